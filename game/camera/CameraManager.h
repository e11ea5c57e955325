#pragma once
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/core/GameContext.h"
#include "game/util/Bezier.h"

namespace zumbra {
class Camera;
}

namespace zumbra::game {

class CameraAnimator;

// Anything the camera can visit on a tour.
class ICameraAnimatorTarget {
public:
    virtual ~ICameraAnimatorTarget() = default;
    virtual glm::vec3 GetPosition() = 0;
    // Plays the reveal and calls animator.AnimationFinished() when it is over.
    virtual void CameraAnimatorPlay(CameraAnimator& animator) = 0;
    // Liveness of the object behind the target, so a tour skips a target destroyed meanwhile.
    virtual std::shared_ptr<const Life> TargetLife() const { return nullptr; }
};

class CameraManager;

// Walks a list of targets: fly to each, let it reveal itself, then fly back to the bee.
class CameraAnimator {
public:
    explicit CameraAnimator(CameraManager& manager) : cameraManager(&manager) {}

    void Start(std::vector<ICameraAnimatorTarget*> list, std::function<void()> onAnimationFinished,
               SceneObject* hintPanel);
    void CameraMoveFinished();
    void AnimationFinished();
    bool running() const { return running_; }

    static std::vector<ICameraAnimatorTarget*> SortTargetsListByDistance(std::vector<ICameraAnimatorTarget*>& targets);
    static ICameraAnimatorTarget* FindNearestTo(const std::vector<ICameraAnimatorTarget*>& targets,
                                                const glm::vec3& position);

    struct Target {
        ICameraAnimatorTarget* target = nullptr;
        std::shared_ptr<const Life> life;
        bool alive() const { return target && (!life || life->alive); }
    };

    CameraManager* cameraManager;
    std::vector<Target> list;
    bool movingToStartPosition = false;
    std::function<void()> onFinished;
    Ref<SceneObject> shownHintPanel;

private:
    void SetTarget();
    void ListEmpty();
    bool running_ = false;
};

// The camera hangs at a fixed offset from the bee and follows it, or flies a tour.
class CameraManager {
public:
    static constexpr Instance<CameraManager, &GameContext::cameraManager> instance{};
    CameraManager(Camera* camera, SceneObject* bee, glm::vec3 delta);

    static constexpr float CAMERA_SPEED = 30.0f;

    bool ControlsBlocked() const { return !followBee; }
    void FrameUpdate();
    // Starts a tour; one asked for while another runs waits for it to end.
    void ShowAnimation(std::vector<ICameraAnimatorTarget*> list, std::function<void()> onAnimationFinished,
                       SceneObject* hintPanel);
    void MoveTo(const glm::vec3& point);
    void MoveToBee();
    void FollowBee();
    void SetRelativeToBee();

    Ref<Camera> camera;
    Ref<SceneObject> bee;
    glm::vec3 centerPoint{0.0f};
    glm::vec3 cameraDelta{0.0f};
    Bezier bezier;
    float bezierPos = 1.0f;
    float bezierSpeed = 0.0f;
    bool followBee = true;
    CameraAnimator cameraAnimator;

private:
    void MoveOnBezier();
    struct QueuedTour {
        std::vector<ICameraAnimatorTarget*> list;
        std::function<void()> onFinished;
        Ref<SceneObject> hintPanel;
    };
    std::deque<QueuedTour> queued_;
};

// A target's reveal: a pause of 1 / speed seconds.
class SimpleCameraWait : public Behaviour {
public:
    void Setup(CameraAnimator& animator, float timeSpeed);
    void FrameUpdate() override;

    CameraAnimator* cameraAnimator = nullptr;
    float counter = 0.0f;
    float speed = 1.0f;
};

}  // namespace zumbra::game
