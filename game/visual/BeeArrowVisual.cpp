/*
 * Points the player to one marked interactive object, with an arrow bobbing above it and a compass
 * on the bee when it is far off. LateFrameUpdate keeps targets_ from frame to frame with newly
 * marked objects added at the end, and target() searches from the end, so the latest mark wins.
 * When that one is cleared, the one before it takes over again.
 */
#include "game/visual/BeeArrowVisual.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/bee/Bee.h"
#include "game/core/GameContext.h"
#include "game/util/TweenMath.h"
#include "game/visual/BeeModel.h"
#include "game/visual/ItemModel.h"
#include "game/world/InteractiveObject.h"

namespace zumbra::game {

void BeeArrowVisual::OnCreate() {
    arrow_ = scene().CreateObject("Arrow", &object());
    arrow_->AddBehaviour<ItemModel>()->model = "TutorialArrow";
    arrow_->SetActive(false);
}

InteractiveObject* BeeArrowVisual::target() const {
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
        if (*it && (*it)->beeArrowTargetIdx >= 0) return it->get();
    return nullptr;
}

void BeeArrowVisual::LateFrameUpdate() {
    // Only the sign of beeArrowTargetIdx counts here, not its size. An object seen unmarked is
    // dropped, so marking it again later puts it last and makes it the target.
    std::erase_if(targets_, [](const Ref<InteractiveObject>& o) { return !o || o->beeArrowTargetIdx < 0; });
    for (InteractiveObject* o : GameContext::Get().interactiveObjects)
        if (o && o->beeArrowTargetIdx >= 0 &&
            std::none_of(targets_.begin(), targets_.end(), [o](const Ref<InteractiveObject>& r) { return r.get() == o; }))
            targets_.emplace_back(o);
    InteractiveObject* t = target();
    if (arrow_) arrow_->SetActive(t != nullptr);
    SceneObject* compass = beeModel ? beeModel->compassArrow() : nullptr;
    if (!t) {
        if (compass) compass->SetActive(false);
        // Leaves before the counter moves, so the bob resumes at the phase where it stopped.
        return;
    }
    arrowCounter += Time::deltaTime();
    // Keeps just the fraction, so even a long frame leaves the counter in the range the curve
    // expects.
    arrowCounter -= std::floor(arrowCounter);
    const glm::vec3 p = t->GetPosition();
    if (arrow_) arrow_->SetPosition({p.x, ARROW_BASE_Y + ARROW_DELTA_Y * TweenMath::TweenInOutSS(arrowCounter), p.z});
    Bee* bee = Bee::instance;
    if (!compass || !bee) return;
    const glm::vec3 b = bee->object().position();
    // Height is ignored, and the squared length is compared with a squared limit, which saves a
    // root.
    const glm::vec2 v(p.x - b.x, p.z - b.z);
    const bool far = glm::dot(v, v) > SHOW_DISTANCE_SQR;
    compass->SetActive(far);
    // A positive turn about Y swings +X towards -Z, hence the negated z. A target straight along
    // +Z gives -90 degrees, which brings the compass's local X axis onto +Z.
    if (far) compass->localRotation = glm::angleAxis(std::atan2(-v.y, v.x), glm::vec3(0, 1, 0));
}

}  // namespace zumbra::game
