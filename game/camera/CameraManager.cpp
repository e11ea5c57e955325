/*
 * Keeps the camera at a fixed offset from the bee, or flies it through a tour of targets and back.
 * FrameUpdate drives both: while followBee is set it copies the bee's position, otherwise it
 * advances the curve set by MoveTo; centerPoint then places the visibility volume and the sea. On
 * arrival the animator lets the target play, and the target's AnimationFinished call starts the
 * next flight. An emptied list leads back to the bee, where FollowBee starts the next queued tour.
 */
#include "game/camera/CameraManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/bee/Bee.h"
#include "game/util/TweenMath.h"
#include "game/camera/WaterScaler.h"
#include "game/core/VisibilityManager.h"

namespace zumbra::game {

CameraManager::CameraManager(Camera* cam, SceneObject* beeObject, glm::vec3 delta)
    : camera(cam), bee(beeObject), cameraAnimator(*this) {
    followBee = true;
    cameraDelta = delta;
    // The scene's camera placement decides the height.
    if (camera && bee) cameraDelta.y = camera->object().position().y - bee->position().y;
    SetRelativeToBee();
}

void CameraManager::SetRelativeToBee() {
    if (!camera || !bee) return;
    centerPoint = bee->position();
    camera->object().SetPosition(centerPoint + cameraDelta);
}

void CameraManager::FrameUpdate() {
    if (followBee)
        SetRelativeToBee();
    else
        MoveOnBezier();
    if (VisibilityManager::instance) VisibilityManager::instance->object().SetPosition(centerPoint);
    if (WaterScaler::instance) WaterScaler::instance->MoveSea(centerPoint);
}

void CameraManager::ShowAnimation(std::vector<ICameraAnimatorTarget*> targets, std::function<void()> onAnimationFinished,
                                  SceneObject* hintPanel) {
    // An empty tour is dropped at once, and its callback is not called.
    if (targets.empty()) return;
    if (cameraAnimator.running()) {
        // Overwriting the running tour would lose its list and callback: run this one after it.
        queued_.push_back({std::move(targets), std::move(onAnimationFinished), hintPanel});
        return;
    }
    followBee = false;
    cameraAnimator.Start(std::move(targets), std::move(onAnimationFinished), hintPanel);
}

void CameraManager::MoveTo(const glm::vec3& o) {
    if (!camera) return;
    const glm::vec3 target = o + cameraDelta;
    const glm::vec3 p0 = camera->object().position();
    const glm::vec3 p2{target.x, p0.y, target.z};
    const glm::vec3 d = p2 - p0;
    const glm::vec3 h = d * 0.5f;
    // Horizontal, at right angles to the path and half as long; a path along x bows toward -z in
    // both directions. For d = (10, 0, 0), side is (0, 0, -5), so the control point is p0 + (5, 0,
    // -2.5).
    const glm::vec3 side = d.x > 0 ? glm::vec3(h.z, 0, -h.x) : glm::vec3(-h.z, 0, h.x);
    bezier.Set(p0, p0 + h + 0.5f * side, p2);
    bezierPos = 0.0f;
    const float len = glm::length(d);
    // Share of the path per second: 60 units give 30 / 60 = 0.5, a flight of two seconds. A
    // zero-length path gets a high speed instead of a division by zero, so its arrival is still
    // reported.
    bezierSpeed = len > 0 ? CAMERA_SPEED / len : 3000.0f;
}

void CameraManager::MoveToBee() {
    if (bee) MoveTo(bee->position());
}

void CameraManager::FollowBee() {
    followBee = true;
    if (!queued_.empty()) {
        QueuedTour next = std::move(queued_.front());
        queued_.pop_front();
        ShowAnimation(std::move(next.list), std::move(next.onFinished), next.hintPanel.get());
    }
}

void CameraManager::MoveOnBezier() {
    if (bezierPos >= 1.0f || !camera) return;
    const float p = bezierPos + bezierSpeed * Time::deltaTime();
    bezierPos = std::min(p, 1.0f);
    camera->object().SetPosition(bezier.GetPoint(TweenMath::TweenIn(bezierPos)));
    centerPoint = camera->object().position() - cameraDelta;
    // Comes last because the animator may call MoveTo from here, which resets bezierPos and the
    // curve.
    if (p >= 1.0f) cameraAnimator.CameraMoveFinished();
}

void CameraAnimator::Start(std::vector<ICameraAnimatorTarget*> targets, std::function<void()> onAnimationFinished,
                           SceneObject* hintPanel) {
    list.clear();
    for (auto* t : targets) list.push_back({t, t ? t->TargetLife() : nullptr});
    movingToStartPosition = false;
    onFinished = std::move(onAnimationFinished);
    running_ = true;
    shownHintPanel.reset();
    if (hintPanel) {
        hintPanel->SetActive(true);
        shownHintPanel = hintPanel;
    }
    SetTarget();
}

void CameraAnimator::SetTarget() {
    while (!list.empty() && !list.front().alive()) list.erase(list.begin());
    if (list.empty()) return ListEmpty();
    cameraManager->MoveTo(list.front().target->GetPosition());
}

void CameraAnimator::CameraMoveFinished() {
    if (list.empty()) return ListEmpty();
    if (!list.front().alive()) {
        list.erase(list.begin());
        return SetTarget();
    }
    list.front().target->CameraAnimatorPlay(*this);
}

void CameraAnimator::AnimationFinished() {
    if (list.empty()) return ListEmpty();
    list.erase(list.begin());
    SetTarget();
}

// Runs twice per tour. The first call, when the targets run out, hides the panel and flies to the
// bee; the second, on arrival there, ends the tour.
void CameraAnimator::ListEmpty() {
    if (shownHintPanel) shownHintPanel->SetActive(false);
    shownHintPanel.reset();
    if (movingToStartPosition) {
        movingToStartPosition = false;
        // Must be cleared before FollowBee, which hands the next queued tour to ShowAnimation;
        // with the animator still running, it would only be queued again.
        running_ = false;
        auto done = std::move(onFinished);
        onFinished = nullptr;
        if (done) done();
        cameraManager->FollowBee();
    } else {
        movingToStartPosition = true;
        cameraManager->MoveToBee();
    }
}

// Each step measures from the target picked last, not from the bee: with the bee at x = 0 and
// targets at 3, -4 and 5, the order is 3, 5, -4. The input list is emptied on the way, and its
// entries must not be null.
std::vector<ICameraAnimatorTarget*> CameraAnimator::SortTargetsListByDistance(
    std::vector<ICameraAnimatorTarget*>& targets) {
    std::vector<ICameraAnimatorTarget*> out;
    glm::vec3 from = Bee::instance ? Bee::instance->object().position() : glm::vec3(0.0f);
    while (!targets.empty()) {
        ICameraAnimatorTarget* nearest = FindNearestTo(targets, from);
        out.push_back(nearest);
        targets.erase(std::find(targets.begin(), targets.end(), nearest));
        from = nearest->GetPosition();
    }
    return out;
}

ICameraAnimatorTarget* CameraAnimator::FindNearestTo(const std::vector<ICameraAnimatorTarget*>& targets,
                                                     const glm::vec3& position) {
    ICameraAnimatorTarget* best = nullptr;
    float bestD = 0;
    for (auto* t : targets) {
        const glm::vec3 d = t->GetPosition() - position;
        const float d2 = glm::dot(d, d);
        if (!best || d2 < bestD) {
            best = t;
            bestD = d2;
        }
    }
    return best;
}

void SimpleCameraWait::Setup(CameraAnimator& animator, float timeSpeed) {
    cameraAnimator = &animator;
    speed = timeSpeed;
    counter = 0.0f;
}

void SimpleCameraWait::FrameUpdate() {
    counter += speed * Time::deltaTime();
    if (counter >= 1.0f) {
        counter = 1.0f;
        // Moved to a local and cleared in the member, so the end of the pause is reported once.
        CameraAnimator* a = cameraAnimator;
        cameraAnimator = nullptr;
        scene().Destroy(this);
        if (a) a->AnimationFinished();
    }
}

}  // namespace zumbra::game
