#pragma once
// Easing curves and clamped 0-1 counters that shape the game's animations.
#include <glm/vec3.hpp>

namespace zumbra {
class SceneObject;
}

namespace zumbra::game {

class TweenMath {
public:
    static float TweenOut(float f);      // f^2
    static float TweenIn(float f);       // 1 - (f - 1)^2
    static float TweenOut2(float f);     // f^4
    static float TweenIn2(float f);      // 1 - (f - 1)^4
    static float TweenInOut(float f);    // 1 - (2f - 1)^2: 0 -> 1 -> 0
    static float TweenInOutSS(float f);  // S-curve up to 1 at 0.5 and back down
    // Rises to s at q, then settles to 1 at f = 1.
    static float TweenShowSmooth(float f, float q, float s);

    static glm::vec3 SetY(glm::vec3 v, float y);

    // value += delta; true (and clamped) when it reached 1 or more, or 0 or less.
    static bool UpdateIn01Range(float& value, float delta);
    // value += delta; true (and clamped) when it reached 1.
    static bool UpdateTo1Range(float& value, float delta);
    // value += delta; on reaching 1 subtracts 1 and returns true (a repeating phase).
    static bool UpdateRound1(float& value, float delta);

    // Degrees: turns angle towards targetAngle the short way round by at most speed * dt.
    // The result is in the 0-360 frame of angle plus the step, not wrapped.
    static float RotateTo(float angle, float targetAngle, float speed, float dt);

    static void SetLocalScale(SceneObject& t, float s);
};

}  // namespace zumbra::game
