#include "game/world/Bridge.h"

#include "game/core/GameManager.h"

namespace zumbra::game {

void Bridge::Init() {
    Island::Init();
    if (GameManager::instance) ApplyBridge(GameManager::instance->worldBalance, bridgeId, price, levelToUnlock);
    locked = paid < EffectivePrice();
    ready = !locked;
}

void Bridge::CameraAnimatorPlay(CameraAnimator& animator) {
    object().AddBehaviour<SimpleCameraWait>()->Setup(animator, 1.0f);
}

void ExitIsland::Init() {
    Island::Init();
    unlockCurrency = Currency::Diamonds;
    if (GameManager::instance) price = EffectiveExitPrice(GameManager::instance->worldBalance, price);
    locked = paid < price;
    ready = !locked;
}

void ExitIsland::CameraAnimatorPlay(CameraAnimator& animator) {
    object().AddBehaviour<SimpleCameraWait>()->Setup(animator, 1.0f);
}

}  // namespace zumbra::game
