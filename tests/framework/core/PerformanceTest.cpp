/*
 * Compares the log lines of a keyed stopwatch as whole texts, which works because the clock is
 * fixed and moves only when the test advances it.
 */
#include <gtest/gtest.h>

#include "../support/LogCapture.h"
#include "engine/core/Clock.h"
#include "engine/core/EngineContext.h"
#include "framework/core/Performance.h"

namespace vornix {
namespace {

using testing::LogCapture;

TEST(Performance, StopwatchLinesOnAFrozenClock) {
    zumbra::EngineContext context;  // a clock of the test's own
    LogCapture capture;
    zumbra::Clock::SetFixed(zumbra::Clock::FromTicks(638000000000000000));
    Performance::StartExecution("load");
    Performance::StartExecution("load");
    zumbra::Clock::Advance(std::chrono::milliseconds(500));
    Performance::EndExecution("load");
    Performance::EndExecution("load");
    EXPECT_EQ(capture.Count("The key load already is measured. ignoring"), 1);
    // The clock moved 500 ms between start and end, hence 0.5; half a second at 60 frames a second
    // is about 30, printed here unrounded.
    EXPECT_EQ(
        capture.Count("Execution of load ended. Measured time: 0.5. Approx: 29.999998435378156 60FPS frames"),
        1);
    EXPECT_EQ(capture.Count("The key load already not being currently measured. ignoring"), 1);
}

}  // namespace
}  // namespace vornix
