/*
 * Turns progress values into animation shapes and advances the counters that feed them. The easing
 * functions expect 0 to 1 and do not clamp, so callers keep the range, for instance with the
 * Update functions, which change the counter in place and report when it reaches an end.
 */
#include "game/util/TweenMath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"

namespace zumbra::game {

namespace {

float Square(float x) {
    return x * x;
}

// Two parabolas that meet at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875.
float SCurve(float x) {
    return x < 0.5f ? 2.0f * x * x : 0.5f + 0.5f * (1.0f - Square(2.0f - 2.0f * x));
}

float To360(float a) {
    a = std::fmod(a, 360.0f);
    // fmod keeps the sign, so -30 stays -30 and needs the added turn to become 330.
    if (a < 0.0f) a += 360.0f;
    return a;
}

}  // namespace

float TweenMath::TweenOut(float f) {
    return f * f;
}

float TweenMath::TweenIn(float f) {
    return 1.0f - Square(f - 1.0f);
}

float TweenMath::TweenOut2(float f) {
    return Square(f * f);
}

float TweenMath::TweenIn2(float f) {
    return 1.0f - Square(Square(f - 1.0f));
}

float TweenMath::TweenInOut(float f) {
    return 1.0f - Square(2.0f * f - 1.0f);
}

float TweenMath::TweenInOutSS(float f) {
    // The second half is the first mirrored: 0.25 and 0.75 both give 0.5.
    return f < 0.5f ? SCurve(2.0f * f) : 1.0f - SCurve(2.0f * f - 1.0f);
}

float TweenMath::TweenShowSmooth(float f, float q, float s) {
    if (f < q) return s * (1.0f - Square(f / q - 1.0f));
    // With q at 1 there is no settling phase: already settled.
    if (q >= 1.0f) return 1.0f;
    float g = (f - q) / (1.0f - q);
    // With q = 0.6 and s = 1.2, f = 0.8 gives g = 0.5 and a result of 1.15.
    return s - (s - 1.0f) * g * g;
}

glm::vec3 TweenMath::SetY(glm::vec3 v, float y) {
    v.y = y;
    return v;
}

// Resting on an end also returns true, even with a delta of 0.
bool TweenMath::UpdateIn01Range(float& value, float delta) {
    value += delta;
    if (value >= 1.0f) {
        value = 1.0f;
        return true;
    }
    if (value <= 0.0f) {
        value = 0.0f;
        return true;
    }
    return false;
}

// There is no lower bound: a negative delta can take the value below 0.
bool TweenMath::UpdateTo1Range(float& value, float delta) {
    value += delta;
    if (value >= 1.0f) {
        value = 1.0f;
        return true;
    }
    return false;
}

bool TweenMath::UpdateRound1(float& value, float delta) {
    value += delta;
    if (value >= 1.0f) {
        // Keeps the overshoot so the phase stays even: 0.95 plus 0.1 leaves 0.05. Only one turn is
        // removed per call.
        value -= 1.0f;
        return true;
    }
    return false;
}

float TweenMath::RotateTo(float angle, float targetAngle, float speed, float dt) {
    angle = To360(angle);
    targetAngle = To360(targetAngle);
    float diff = targetAngle - angle;
    float size = std::fabs(diff);
    // From 350 to 10 the plain difference is -340; this makes it +20, across the 0 mark.
    if (size > 180.0f) diff = (diff > 0.0f ? -1.0f : 1.0f) * (360.0f - size);
    // The absolute value keeps the clamp bounds in order when speed is negative.
    float maxStep = std::fabs(speed * dt);
    return angle + std::clamp(diff, -maxStep, maxStep);
}

void TweenMath::SetLocalScale(SceneObject& t, float s) {
    t.localScale = glm::vec3(s);
}

}  // namespace zumbra::game
