/*
 * Checks how the clock converts between wall-clock time points and 64-bit ticks, how ticks travel
 * as text and in a binary form that carries a kind, and how the time can be pinned for a test. A
 * tick is 100 ns, which the expected values show as 10,000,000 per second and 10 per microsecond.
 * The fixture owns an engine context, and the pinned time lives in it, so a test may leave the
 * clock fixed without touching the next one.
 */
#include "engine/core/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "engine/core/EngineContext.h"

using namespace std::chrono;
using zumbra::Clock;

namespace {

class ClockTest : public ::testing::Test {
protected:
    zumbra::EngineContext context_;  // a wall clock of this test's own
};

TEST_F(ClockTest, TicksOfKnownDates) {
    struct Case {
        sys_days day;
        std::int64_t ticks;
    };
    const Case cases[] = {
        {sys_days{1970y / January / 1}, 621355968000000000},
        {sys_days{2000y / January / 1}, 630822816000000000},
        {sys_days{1900y / January / 1}, 599266080000000000},
        {sys_days{2024y / February / 29}, 638447616000000000},
        {sys_days{2038y / January / 19}, 642830688000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(Clock::ToTicks(c.day), c.ticks);
        EXPECT_EQ(Clock::FromTicks(c.ticks), c.day);
    }
    // 13:05:07 is 47,107 s, so the expected value is the day's ticks plus 471,070,000,000 and 10
    // more for the microsecond. A whole number of ticks survives the way back unchanged.
    const auto withTime =
        sys_days{2000y / January / 1} + hours(13) + minutes(5) + seconds(7) + microseconds(1);
    EXPECT_EQ(Clock::ToTicks(withTime), 630822816000000000 + (13 * 3600 + 5 * 60 + 7) * 10'000'000LL + 10);
    EXPECT_EQ(Clock::FromTicks(Clock::ToTicks(withTime)), withTime);
}

TEST_F(ClockTest, PartialTicksRoundDownAlsoBeforeTheUnixEpoch) {
    const auto epoch = sys_days{1970y / January / 1};
    EXPECT_EQ(Clock::ToTicks(epoch + nanoseconds(99)), 621355968000000000);
    // Truncating towards zero would give the epoch itself here. Rounding down gives the tick
    // before it, so time order is kept across 1970.
    EXPECT_EQ(Clock::ToTicks(epoch - nanoseconds(1)), 621355968000000000 - 1);
}

TEST_F(ClockTest, TicksOutsideTheTimePointRangeClamp) {
    // Ticks reach further in both directions than the time point can. Such values must saturate at
    // its ends, since a plain conversion would overflow and wrap to an unrelated date.
    EXPECT_EQ(Clock::FromTicks(0), Clock::TimePoint::min());
    EXPECT_EQ(Clock::FromTicks(LLONG_MIN), Clock::TimePoint::min());
    EXPECT_EQ(Clock::FromTicks(3155378975999999999), Clock::TimePoint::max());  // 9999-12-31
}

TEST_F(ClockTest, FixedClockStaysAndAdvances) {
    const auto t = sys_days{2021y / June / 15} + hours(8);
    EXPECT_FALSE(Clock::IsFixed());
    Clock::Advance(hours(1));  // no effect on a running clock
    EXPECT_FALSE(Clock::IsFixed());

    Clock::SetFixed(t);
    EXPECT_TRUE(Clock::IsFixed());
    EXPECT_EQ(Clock::Now(), t);
    EXPECT_EQ(Clock::Now(), t);
    Clock::Advance(seconds(90));
    EXPECT_EQ(Clock::Now(), t + seconds(90));
    // 90 s at 10,000,000 ticks each make the 900,000,000.
    EXPECT_EQ(Clock::UtcNowTicks(), Clock::ToTicks(t) + 900'000'000);

    Clock::SetFixed(std::nullopt);
    EXPECT_FALSE(Clock::IsFixed());
    // The two clocks are read one after the other, so a few seconds of slack are allowed instead
    // of equality.
    EXPECT_LT(abs(duration_cast<seconds>(Clock::Now() - system_clock::now()).count()), 5);
}

TEST_F(ClockTest, TicksTextRoundTripsAndRejectsNonNumbers) {
    // The negative literal is LLONG_MIN plus 636222627000000000. Its sign bit is set, as in the
    // local form tested below, so the text form has to carry the sign.
    const std::int64_t values[] = {0, 1, 621355968000000000, -8587149409854775808LL, LLONG_MAX, LLONG_MIN};
    for (auto v : values) EXPECT_EQ(Clock::ParseTicks(Clock::TicksText(v)), v);
    EXPECT_EQ(Clock::TicksText(630822816000000000), "630822816000000000");

    // Parsing takes the whole text or nothing: spaces, a plus sign, trailing characters and a lone
    // minus all give an empty optional. The last entry has only digits but is above LLONG_MAX, so
    // overflow counts as a failure too.
    const char* bad[] = {"", " 1", "1 ", "12a", "+5", "1.5", "0x10", "-", "99999999999999999999"};
    for (const char* b : bad) EXPECT_FALSE(Clock::ParseTicks(b).has_value()) << '"' << b << '"';
}

TEST_F(ClockTest, DateTimeBinaryFormCarriesKindInTopBits) {
    const std::int64_t ticks = 638447616000000000;  // 2024-02-29
    const std::int64_t utc = Clock::DateTimeBinaryOfUtcTicks(ticks);
    // Ticks of real dates stay below 2^62, which leaves the top two bits free for the kind. UTC
    // sets the lower of the two, so the number stays positive.
    EXPECT_EQ(static_cast<std::uint64_t>(utc), static_cast<std::uint64_t>(ticks) | 0x4000000000000000ull);
    EXPECT_GT(utc, 0);
    EXPECT_EQ(Clock::TicksOfDateTimeBinary(utc), ticks);

    // The OR is done unsigned because the sign bit itself is the flag. Getting the ticks back
    // means clearing both top bits, not negating the number.
    const auto local = static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) | 0x8000000000000000ull);
    EXPECT_LT(local, 0);  // local times are stored as negative text
    EXPECT_EQ(Clock::TicksOfDateTimeBinary(local), ticks);
    EXPECT_EQ(Clock::TicksOfDateTimeBinary(ticks), ticks);  // no kind
}

TEST_F(ClockTest, MonotonicSecondsNeverGoesBack) {
    double a = zumbra::MonotonicSeconds();
    Clock::SetFixed(sys_days{2000y / January / 1});  // the wall clock does not affect it
    double b = zumbra::MonotonicSeconds();
    EXPECT_GE(a, 0.0);
    EXPECT_GE(b, a);
}

}  // namespace
