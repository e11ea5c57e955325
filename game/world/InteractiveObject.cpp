#include "game/world/InteractiveObject.h"

namespace zumbra::game {

void InteractiveObject::CameraAnimatorPlay(CameraAnimator& animator) {
    object().AddBehaviour<SimpleCameraWait>()->Setup(animator, 0.75f);
}

}  // namespace zumbra::game
