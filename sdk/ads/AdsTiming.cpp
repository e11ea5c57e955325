/*
 * Runs a step later as a coroutine on the current scheduler, after the end of the frame or a span
 * of real time. Both public calls go through Start, which wraps the step in a check of the owner's
 * token and, when no scheduler is current, posts the start itself to the native bridge.
 */
#include "sdk/ads/AdsTiming.h"

#include <fmt/core.h>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/native/NativeBridge.h"

namespace zumbra::sdk {

namespace {

Task<void> EndOfFrameStep(std::function<void()> step) {
    co_await EndOfFrame{};
    step();
}

Task<void> RealSecondsStep(float seconds, std::function<void()> step) {
    RealSeconds wait{seconds};
    co_await wait;
    step();
}

void Start(const AdsLife& owner, Task<void> (*make)(float, std::function<void()>), float seconds,
           std::function<void()> step) {
    // The step keeps the token, not the owner, so alive can still be read after the owner is
    // destroyed.
    std::shared_ptr<const Life> token = owner.token();
    auto guarded = [token, step = std::move(step)] {
        if (token->alive) step();
    };
    if (Scheduler* scheduler = Scheduler::Current()) {
        scheduler->Start(make(seconds, std::move(guarded)), token);
        return;
    }
    // No engine runs now: start the step with the first frame of one.
    NativeBridge::Post([make, seconds, token, guarded = std::move(guarded)]() mutable {
        if (Scheduler* scheduler = Scheduler::Current()) scheduler->Start(make(seconds, std::move(guarded)), token);
    });
}

// Gives the end-of-frame wait the signature Start takes; the seconds are ignored.
Task<void> EndOfFrameAdapter(float, std::function<void()> step) { return EndOfFrameStep(std::move(step)); }

}  // namespace

void AtEndOfFrame(const AdsLife& owner, std::function<void()> step) {
    Start(owner, EndOfFrameAdapter, 0, std::move(step));
}

void AfterRealSeconds(const AdsLife& owner, double seconds, std::function<void()> step) {
    Start(owner, RealSecondsStep, float(seconds), std::move(step));
}

void EngineLog(std::string_view line) {
    fmt::print(stderr, "{}\n", line);
}

}  // namespace zumbra::sdk
