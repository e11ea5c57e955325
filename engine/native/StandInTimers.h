#pragma once
// Delayed answers of the stand-ins of native SDKs. The real SDKs answer on a later frame, after
// their own latency in real time; so do the stand-ins: a callback given here runs from a frame hook
// of the running engine once the engine's real time (Time::realtimeSinceStartup, unaffected by the
// time scale) has reached its moment — never inside the call that scheduled it, even with delay 0.
// Timers belong to the current engine context. Main thread only.
#include <cstdint>
#include <functional>

namespace zumbra {

class StandInTimers {
public:
    using Id = std::uint64_t;
    // Runs `callback` at the first frame hook at least `seconds` of real time from now (a negative
    // or NaN delay counts as 0). Without a running engine the callback waits for the next one.
    static Id After(double seconds, std::function<void()> callback);
    static bool Cancel(Id id);
    static std::size_t pending();
    // Runs what is due now (the frame hook calls it; tests may too).
    static void RunDue();
};

}  // namespace zumbra
