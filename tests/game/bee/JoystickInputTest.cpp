// The joystick reads the finger in the frame's input step, so the bee answers a touch in the same
// frame's update: it starts moving in the frame of the press and stops in time after the release.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/bee/Bee.h"
#include "game/bee/TouchJoystick.h"
#include "support/GameFixture.h"

namespace zumbra::game {
namespace {

struct Touch {
    const char* name;
    void (*press)(Input&);
    void (*release)(Input&);
};

const Touch kTouches[] = {
    {"scripted stick", [](Input& in) { in.scriptedStick = glm::vec2(0, 1); },
     [](Input& in) { in.scriptedStick = glm::vec2(0, 0); }},
    // Down and a drag up in the same frame: the joystick leans fully forward at once.
    {"finger",
     [](Input& in) {
         in.QueuePointer({0, PointerPhase::Down, {360, 300}});
         in.QueuePointer({0, PointerPhase::Move, {360, 700}});
     },
     [](Input& in) { in.QueuePointer({0, PointerPhase::Up, {360, 700}}); }},
};

TEST(JoystickInput, TheBeeStartsInTheFrameOfThePressAndStopsElevenFramesAfterTheRelease) {
    for (const Touch& t : kTouches) {
        testing::GameFixture f({}, "BeeWorld");  // 60 frames a second
        ASSERT_TRUE(f.Start()) << f.lastError;
        f.session->Frames(2);
        Bee* bee = Bee::instance;
        ASSERT_NE(bee, nullptr);
        Input& in = f.session->engine().input();
        const glm::vec3 start = bee->object().position();

        t.press(in);
        f.session->Frame();
        EXPECT_GT(bee->speed, 0.0f) << t.name << ": moving in the frame of the press";
        EXPECT_GT(bee->object().position().z, start.z) << t.name;

        f.session->Frames(59);
        ASSERT_FLOAT_EQ(bee->speed, bee->maxSpeed) << t.name;
        t.release(in);
        f.session->Frame();
        EXPECT_LT(bee->speed, bee->maxSpeed) << t.name << ": slowing down in the frame of the release";
        // 18 units a second, losing 100 a second: 0.18 s, the eleventh frame at 60 a second.
        f.session->Frames(9);
        EXPECT_GT(bee->speed, 0.0f) << t.name;
        f.session->Frame();
        EXPECT_EQ(bee->speed, 0.0f) << t.name << ": stopped eleven frames after the release";
        EXPECT_FALSE(TouchJoystick::instance->isTouching) << t.name;
    }
}

}  // namespace
}  // namespace zumbra::game
