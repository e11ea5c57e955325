/*
 * Converts between time points, tick counts, decimal text and the flagged 64-bit form, and keeps a
 * wall clock that can be frozen. The static Clock calls go to the current EngineContext's
 * WallClock, whose mutex guards the frozen moment; MonotonicSeconds reads the steady clock and
 * ignores any freeze.
 */
#include "engine/core/Clock.h"

#include <charconv>
#include <limits>

#include "engine/core/EngineContext.h"

namespace zumbra {

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in ticks since 0001-01-01

// Started when the program loads, so MonotonicSeconds counts from start-up.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

}  // namespace

Clock::TimePoint WallClock::Now() const {
    {
        std::lock_guard lock(mutex_);
        if (fixed_) return *fixed_;
    }
    return std::chrono::system_clock::now();
}

void WallClock::SetFixed(std::optional<Clock::TimePoint> t) {
    std::lock_guard lock(mutex_);
    // An empty optional unfreezes the clock: Now reads the system clock again.
    fixed_ = t;
}

void WallClock::Advance(std::chrono::nanoseconds d) {
    std::lock_guard lock(mutex_);
    // A running clock is left alone. The cast drops what the system clock cannot hold: at
    // microsecond resolution, 1500 ns adds 1 µs.
    if (fixed_) *fixed_ += std::chrono::duration_cast<Clock::TimePoint::duration>(d);
}

bool WallClock::IsFixed() const {
    std::lock_guard lock(mutex_);
    return fixed_.has_value();
}

Clock::TimePoint Clock::Now() {
    return EngineContext::Get().clock().Now();
}

std::int64_t Clock::UtcNowTicks() {
    return ToTicks(Now());
}

std::int64_t Clock::ToTicks(TimePoint t) {
    // floor rounds towards the past before 1970 too: 50 ns before the epoch is tick -1, where a
    // truncating cast would give 0.
    return std::chrono::floor<Ticks>(t.time_since_epoch()).count() + kUnixEpochTicks;
}

Clock::TimePoint Clock::FromTicks(std::int64_t ticks) {
    // A time_point covers a few centuries around 1970 only; ticks outside that are clamped.
    using Rep = TimePoint::rep;
    using Period = TimePoint::period;
    // 128 bits, because both the subtraction and the scaling below can leave the 64-bit range.
    // With a nanosecond clock a tick becomes 100 units, so 10,000,000 ticks past the epoch give
    // 1,000,000,000.
    __int128 sinceEpoch = static_cast<__int128>(ticks) - kUnixEpochTicks;
    __int128 native = sinceEpoch * Period::den / (10'000'000 * Period::num);
    if (native > std::numeric_limits<Rep>::max()) return TimePoint::max();
    if (native < std::numeric_limits<Rep>::min()) return TimePoint::min();
    return TimePoint(TimePoint::duration(static_cast<Rep>(native)));
}

std::string Clock::TicksText(std::int64_t ticks) {
    return std::to_string(ticks);
}

std::optional<std::int64_t> Clock::ParseTicks(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be one number: "12a" stops early at the letter, and a value beyond 64
    // bits sets ec.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::int64_t Clock::TicksOfDateTimeBinary(std::int64_t binary) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(binary) & kDateTimeTicksMask);
}

std::int64_t Clock::DateTimeBinaryOfUtcTicks(std::int64_t ticks) {
    // Masking first keeps stray top bits of the input out of the kind flags.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(ticks) & kDateTimeTicksMask) |
                                     kDateTimeUtcFlag);
}

void Clock::SetFixed(std::optional<TimePoint> t) {
    EngineContext::Get().clock().SetFixed(t);
}

void Clock::Advance(std::chrono::nanoseconds d) {
    EngineContext::Get().clock().Advance(d);
}

bool Clock::IsFixed() {
    return EngineContext::Get().clock().IsFixed();
}

double MonotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
}

}  // namespace zumbra
