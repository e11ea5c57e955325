#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"

namespace zumbra::game {

// The bee's model animation: flapping wings, bobbing, turning to the heading, leaning with speed
// and while eating, and a scale pulse on request. Parts not given are found under this object by
// name ("Model", "Model/LeftWing", "Model/RightWing") when first animated.
class AnimatedBee : public Behaviour {
public:
    static constexpr float TIME_MULTIPLIER = 11.0f;
    static constexpr float BOB_HEIGHT = 0.1f;
    static constexpr float TURN_SPEED = 360.0f;

    Ref<SceneObject> model, leftWing, rightWing;
    bool doScaleBump = false;
    glm::quat leftWingQ{1, 0, 0, 0}, rightWingQ{1, 0, 0, 0};  // this frame's wing rotations
    glm::quat leftRest{1, 0, 0, 0}, rightRest{1, 0, 0, 0};
    float isEatingMultiplier = 0.0f;
    float scaleBumpCounter = 0.0f;
    float yaw = 0.0f;
    float roll = 0.0f;
    float uniformScale = 1.0f;

    void Animate(float speedTilt, float targetAngle, bool isEating);
    void ScaleBump();
    // Where the model is (the bee's own position when there is no model).
    glm::vec3 ModelPosition() const;

private:
    void Resolve();
    bool resolved_ = false;
    glm::vec3 basePosition_{0.0f};
    float baseScale_ = 1.0f;
    float lastScale_ = -1.0f;
};

}  // namespace zumbra::game
