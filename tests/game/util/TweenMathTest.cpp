/*
 * Checks the easing curves, the counters and the angle and vector functions of TweenMath against
 * known values. Functions with the same signature share one table through a pointer, with a name
 * to print on failure, so a new case is one more row. The others are called directly or have a
 * table of their own.
 */
#include "game/util/TweenMath.h"

#include <gtest/gtest.h>

namespace zumbra::game {
namespace {

// The values fit f squared for Out, its mirror 1 - (1 - f) squared for In, and the fourth power
// for Out2 and In2: In2 at 0.5 is 1 - 0.0625 = 0.9375. InOut and SS rise to 1 at 0.5 and fall back
// to 0 at 1.
TEST(TweenMathTest, Easings) {
    struct Case {
        float (*ease)(float);
        const char* name;
        float f, expected;
    };
    const Case cases[] = {
        {TweenMath::TweenOut, "Out", 0.5f, 0.25f},
        {TweenMath::TweenOut, "Out", 1, 1},
        {TweenMath::TweenIn, "In", 0, 0},
        {TweenMath::TweenIn, "In", 0.5f, 0.75f},
        {TweenMath::TweenIn, "In", 1, 1},
        {TweenMath::TweenOut2, "Out2", 0.5f, 0.0625f},
        {TweenMath::TweenIn2, "In2", 0.5f, 0.9375f},
        {TweenMath::TweenIn2, "In2", 1, 1},
        {TweenMath::TweenInOut, "InOut", 0, 0},
        {TweenMath::TweenInOut, "InOut", 0.5f, 1},
        {TweenMath::TweenInOut, "InOut", 0.75f, 0.75f},
        {TweenMath::TweenInOut, "InOut", 1, 0},
        {TweenMath::TweenInOutSS, "SS", 0, 0},
        {TweenMath::TweenInOutSS, "SS", 0.125f, 0.125f},
        {TweenMath::TweenInOutSS, "SS", 0.25f, 0.5f},
        {TweenMath::TweenInOutSS, "SS", 0.375f, 0.875f},
        {TweenMath::TweenInOutSS, "SS", 0.5f, 1},
        {TweenMath::TweenInOutSS, "SS", 0.75f, 0.5f},
        {TweenMath::TweenInOutSS, "SS", 1, 0},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.ease(c.f), c.expected) << c.name << '(' << c.f << ')';
}

// By 0.6 of the time the value reaches the peak of 1.2, then it settles at 1. At 0.3 the rise is
// half done: 0.75 * 1.2 = 0.9. At 0.8 the settling is half done: 1.2 - 0.25 * 0.2 = 1.15.
TEST(TweenMathTest, ShowSmoothOvershootsThenSettles) {
    EXPECT_FLOAT_EQ(TweenMath::TweenShowSmooth(0, 0.6f, 1.2f), 0);
    EXPECT_FLOAT_EQ(TweenMath::TweenShowSmooth(0.6f, 0.6f, 1.2f), 1.2f);
    EXPECT_FLOAT_EQ(TweenMath::TweenShowSmooth(0.8f, 0.6f, 1.2f), 1.15f);
    EXPECT_FLOAT_EQ(TweenMath::TweenShowSmooth(1, 0.6f, 1.2f), 1);
    EXPECT_FLOAT_EQ(TweenMath::TweenShowSmooth(0.3f, 0.6f, 1.2f), 0.9f);
    EXPECT_FLOAT_EQ(TweenMath::TweenShowSmooth(1, 1, 1.2f), 1);  // no settling phase, no NaN
}

// Each adds the delta to the value and returns whether it has arrived. In01 stops at either end,
// To1 only at 1 and lets a value go below 0, and Round1 carries the rest over: 0.9 + 0.3 gives
// 0.2.
TEST(TweenMathTest, Counters) {
    struct Case {
        bool (*update)(float&, float);
        const char* name;
        float value, delta, after;
        bool done;
    };
    const Case cases[] = {
        {TweenMath::UpdateIn01Range, "In01", 0.5f, 0.25f, 0.75f, false},
        {TweenMath::UpdateIn01Range, "In01", 0.9f, 0.2f, 1, true},
        {TweenMath::UpdateIn01Range, "In01", 0.1f, -0.2f, 0, true},
        {TweenMath::UpdateIn01Range, "In01", 0.5f, -0.5f, 0, true},
        {TweenMath::UpdateTo1Range, "To1", 0.1f, -0.2f, -0.1f, false},
        {TweenMath::UpdateTo1Range, "To1", 0.75f, 0.25f, 1, true},
        {TweenMath::UpdateTo1Range, "To1", 0.5f, 2, 1, true},
        {TweenMath::UpdateRound1, "Round1", 0.9f, 0.3f, 0.2f, true},
        {TweenMath::UpdateRound1, "Round1", 0.25f, 0.5f, 0.75f, false},
    };
    for (const Case& c : cases) {
        // The counters change their argument, so each case works on a copy.
        float v = c.value;
        EXPECT_EQ(c.update(v, c.delta), c.done) << c.name << ' ' << c.value << '+' << c.delta;
        EXPECT_NEAR(v, c.after, 1e-6f) << c.name << ' ' << c.value << '+' << c.delta;
    }
}

// The step is speed * dt, 360 / 60 = 6 degrees in the first case, and is cut to the distance left:
// from 720, taken as 0, a step of 60 towards 30 stops at 30.
TEST(TweenMathTest, RotateTakesTheShortWayRound) {
    struct Case {
        float angle, target, speed, dt, expected;
    };
    const Case cases[] = {
        {350, 10, 360, 1.0f / 60, 356},  // across 0, not back through 180
        {10, 350, 360, 1.0f / 60, 4},   {0, 90, 60, 0.5f, 30},
        {0, 20, 60, 0.5f, 20},                                     // arrives exactly, no overshoot
        {-10, 10, 360, 1.0f / 60, 356},                            // negatives are mapped into 0-360 first
        {720, 30, 600, 0.1f, 30},       {358, 2, 600, 0.1f, 362},  // not wrapped after the step
        {90, 270, 100, 0.1f, 100},                                 // exactly opposite turns the positive way
        {45, 45, 100, 0.1f, 45},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TweenMath::RotateTo(c.angle, c.target, c.speed, c.dt), c.expected, 1e-3f)
            << c.angle << " -> " << c.target;
}

TEST(TweenMathTest, SetYReplacesOnlyTheHeight) {
    EXPECT_EQ(TweenMath::SetY({1, 2, 3}, 7), glm::vec3(1, 7, 3));
}

}  // namespace
}  // namespace zumbra::game
