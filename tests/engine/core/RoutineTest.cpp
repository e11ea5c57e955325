/*
 * Checks how coroutine routines wait, nest, return values, fail and get cancelled. They are handed
 * to the engine's scheduler or started on a behaviour that then owns them, and they move on as the
 * tests step frames. Locals they hold by reference must outlive them.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"

using namespace zumbra;

namespace {

// Counts its steps so that the caller can see which wait it has reached.
Task<int> Answer(int& steps) {
    co_await NextFrame{};
    ++steps;
    co_await Seconds{0.1f};
    ++steps;
    co_return 42;
}

Task<void> Outer(int& steps, int& result) {
    result = co_await Answer(steps);
}

TEST(Routine, NestedTasksRunThroughTheirWaitsAndReturnValues) {
    Engine engine;
    int steps = 0, result = 0;
    engine.scheduler().Start(Outer(steps, result));
    EXPECT_EQ(steps, 0);
    engine.Frame(0.01f);
    EXPECT_EQ(steps, 1);
    // Nine frames give 0.09 s of the 0.1 s wait. The last step is 0.011 s, so float rounding
    // cannot leave the sum just short.
    for (int i = 0; i < 9; ++i) engine.Frame(0.01f);
    EXPECT_EQ(result, 0);
    engine.Frame(0.011f);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(engine.scheduler().count(), 0u);
}

TEST(Routine, ScaledAndRealWaits) {
    Engine engine;
    bool scaled = false, real = false;
    auto s = [&]() -> Task<void> {
        co_await Seconds{1.0f};
        scaled = true;
    };
    auto r = [&]() -> Task<void> {
        co_await RealSeconds{1.0f};
        real = true;
    };
    engine.scheduler().Start(s());
    engine.scheduler().Start(r());
    engine.SetTimeScale(0.0f);
    // 11 frames make 1.1 s of real time, while at scale 0 scaled time stands still.
    for (int i = 0; i < 11; ++i) engine.Frame(0.1f);
    EXPECT_TRUE(real);
    EXPECT_FALSE(scaled);
}

TEST(Routine, UntilAndOwnerCancellation) {
    Engine engine;
    auto* o = engine.scene().CreateObject("owner");
    struct B : Behaviour {};
    auto* b = o->AddBehaviour<B>();
    bool flag = false, after = false;
    auto routine = [&]() -> Task<void> {
        co_await Until{[&] { return flag; }};
        after = true;
        co_await NextFrame{};
        ADD_FAILURE() << "a routine of a destroyed owner must not resume";
    };
    b->StartRoutine(routine());
    engine.Frame(0.01f);
    EXPECT_FALSE(after);
    flag = true;
    engine.Frame(0.01f);
    EXPECT_TRUE(after);
    // The routine is waiting for the next frame at this point and would resume there. Destroying
    // the owner must drop it, which the zero count confirms.
    engine.Destroy(o);
    engine.Frame(0.01f);
    engine.Frame(0.01f);
    EXPECT_EQ(engine.scheduler().count(), 0u);
}

TEST(Routine, AnExceptionFailsTheAwaitingTaskNotTheProgram) {
    Engine engine;
    std::string caught;
    auto failing = []() -> Task<int> {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    };
    auto outer = [&]() -> Task<void> {
        try {
            (void)co_await failing();
        } catch (const std::exception& e) {
            caught = e.what();
        }
    };
    engine.scheduler().Start(outer());
    engine.Frame(0.01f);
    EXPECT_EQ(caught, "boom");

    int reported = 0;
    engine.scheduler().onError = [&](std::exception_ptr) { ++reported; };
    // Nothing catches the exception here, so it leaves the outermost task and goes to onError,
    // once, while the frame carries on.
    auto unguarded = [&]() -> Task<void> { co_await failing(); };
    engine.scheduler().Start(unguarded());
    engine.Frame(0.01f);
    EXPECT_EQ(reported, 1);
}

// The loop asks for the same wait again while that step is still running. If it were served at
// once, the first frame would not end.
TEST(Routine, EndOfFrameAskedDuringEndOfFrameWaitsForTheNextFrame) {
    Engine engine;
    int count = 0;
    auto r = [&]() -> Task<void> {
        for (;;) {
            co_await EndOfFrame{};
            ++count;
        }
    };
    engine.scheduler().Start(r());
    engine.Frame(0.01f);
    EXPECT_EQ(count, 1);
    engine.Frame(0.01f);
    EXPECT_EQ(count, 2);
}

}  // namespace
