/*
 * Poses the bee's model from the clock and the flight state passed to Animate. The lookup of parts
 * is repeated until a model exists; the pose found then is the rest pose that flapping, bobbing
 * and scaling are applied to, so those offsets do not build up over frames.
 */
#include "game/bee/AnimatedBee.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "game/util/TweenMath.h"

namespace zumbra::game {

void AnimatedBee::Resolve() {
    if (!model) model = object().FindChild("Model");
    SceneObject* m = model.get();
    if (!m) return;  // tried again next frame: the model may be built later
    if (!leftWing) leftWing = m->FindChild("LeftWing");
    if (!rightWing) rightWing = m->FindChild("RightWing");
    if (SceneObject* w = leftWing.get()) leftRest = w->localRotation;
    if (SceneObject* w = rightWing.get()) rightRest = w->localRotation;
    basePosition_ = m->localPosition;
    baseScale_ = m->localScale.x;
    yaw = m->localEulerDegrees().y;
    resolved_ = true;
}

void AnimatedBee::ScaleBump() {
    doScaleBump = true;
    scaleBumpCounter = 0.0f;
}

glm::vec3 AnimatedBee::ModelPosition() const {
    const SceneObject* m = model.get();
    return m ? m->position() : object().position();
}

void AnimatedBee::Animate(float speedTilt, float targetAngle, bool isEating) {
    if (!resolved_) Resolve();
    const float t = float(Time::realtimeSinceStartup());
    const float dt = Time::deltaTime();
    const float flap = glm::radians(30.0f * std::sin(22.0f * t));
    leftWingQ = glm::angleAxis(flap, glm::vec3(0, 0, 1)) * leftRest;
    rightWingQ = glm::angleAxis(-flap, glm::vec3(0, 0, 1)) * rightRest;
    if (SceneObject* w = leftWing.get()) w->localRotation = leftWingQ;
    if (SceneObject* w = rightWing.get()) w->localRotation = rightWingQ;

    // Changes by 0.1 per call, not per second, so the full eating lean takes about ten calls
    // whatever the frame time.
    isEatingMultiplier = std::clamp(isEatingMultiplier + (isEating ? 0.1f : -0.1f), 0.0f, 1.0f);
    float pulse = 0.0f;
    if (doScaleBump) {
        scaleBumpCounter = std::min(scaleBumpCounter + 3.0f * dt, 1.0f);
        // k runs from -1 to 1, making the pulse a parabola: 0 at the start, 0.5 when the counter
        // is 0.5, and 0 again at 1, after a third of a second.
        const float k = 2.0f * scaleBumpCounter - 1.0f;
        pulse = (1.0f - k * k) * 0.5f;
        if (scaleBumpCounter >= 1.0f) doScaleBump = false;
    }
    const float bob = std::sin(TIME_MULTIPLIER * t);
    uniformScale = 1.0f + 0.1f * bob * isEatingMultiplier + pulse;
    yaw = TweenMath::RotateTo(yaw, targetAngle, TURN_SPEED, dt);
    roll = -30.0f * isEatingMultiplier - 20.0f * speedTilt;

    SceneObject* m = model.get();
    if (!m) return;
    m->localPosition = basePosition_ + glm::vec3(0.0f, -BOB_HEIGHT * bob, 0.0f);
    // lastScale_ starts at -1, which the computed scale cannot reach, so the first pass writes it.
    if (uniformScale != lastScale_) {
        m->localScale = glm::vec3(baseScale_ * uniformScale);
        lastScale_ = uniformScale;
    }
    m->SetLocalEulerDegrees({0.0f, yaw, roll});
}

}  // namespace zumbra::game
