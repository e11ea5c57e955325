#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace zumbra {

// Wall clock of the device: the calls read the current engine context's WallClock, which a run
// may freeze so runs and tests are reproducible.
class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint Now();
    // 100-nanosecond ticks since 0001-01-01 00:00 UTC: the 64-bit tick count stored as text.
    static std::int64_t UtcNowTicks();
    static std::int64_t ToTicks(TimePoint t);
    static TimePoint FromTicks(std::int64_t ticks);
    static std::string TicksText(std::int64_t ticks);                        // decimal
    static std::optional<std::int64_t> ParseTicks(const std::string& text);  // none when not a tick count
    // FromTicks clamps ticks outside TimePoint's range (about 1678-2261) to its ends.

    // The platform's 64-bit date-time form: ticks in the low 62 bits, kind flags in the top two
    // (a local time keeps its universal ticks with the top bit set, so its decimal text is negative).
    static constexpr std::uint64_t kDateTimeTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
    static constexpr std::uint64_t kDateTimeUtcFlag = 0x4000'0000'0000'0000ull;
    static std::int64_t TicksOfDateTimeBinary(std::int64_t binary);    // the ticks, kind flags dropped
    static std::int64_t DateTimeBinaryOfUtcTicks(std::int64_t ticks);  // marked as universal time

    // Freeze the clock at a moment (tests, `sim`); Advance moves a frozen clock.
    static void SetFixed(std::optional<TimePoint> t);
    static void Advance(std::chrono::nanoseconds d);
    static bool IsFixed();
};

// One context's wall clock: the device's, or frozen at a moment. Any thread.
class WallClock {
public:
    Clock::TimePoint Now() const;
    void SetFixed(std::optional<Clock::TimePoint> t);
    void Advance(std::chrono::nanoseconds d);
    bool IsFixed() const;

private:
    mutable std::mutex mutex_;
    std::optional<Clock::TimePoint> fixed_;
};

// Seconds since the program started on the process's monotonic clock (std::chrono::steady_clock):
// the device's real time, unaffected by the wall clock.
double MonotonicSeconds();

}  // namespace zumbra
