/*
 * Keeps pending callbacks in a list held by the engine context and runs those that are due from a
 * frame hook. After and RunDue both renew the hook, so timers set without an engine are picked up
 * later.
 */
#include "engine/native/StandInTimers.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Time.h"

namespace zumbra {

namespace {

struct Timer {
    StandInTimers::Id id = 0;
    double due = 0;
    long scheduledFrame = 0;
    std::function<void()> callback;
};

struct State {
    std::vector<Timer> timers;
    StandInTimers::Id nextId = 0;
    Engine* hooked = nullptr;
    int hook = -1;
    // The stored engine is used only while it is still the current one, as it may have been
    // destroyed earlier.
    ~State() {
        if (hooked && Engine::Current() == hooked) hooked->RemoveFrameHook(hook);
    }
};

State& S() {
    return EngineContext::Get().Module<State>();
}

void Hook(State& s) {
    Engine* engine = Engine::Current();
    if (!engine || engine == s.hooked) return;
    s.hooked = engine;
    s.hook = engine->AddFrameHook([] { StandInTimers::RunDue(); });
}

double Now() {
    return Engine::Current() ? Time::realtimeSinceStartup() : 0.0;
}

long Frame() {
    return Engine::Current() ? Time::frameCount() : 0;
}

}  // namespace

StandInTimers::Id StandInTimers::After(double seconds, std::function<void()> callback) {
    State& s = S();
    Hook(s);
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(seconds > 0)) seconds = 0;
    Timer t;
    t.id = ++s.nextId;
    t.due = Now() + seconds;
    t.scheduledFrame = Frame();
    t.callback = std::move(callback);
    s.timers.push_back(std::move(t));
    return s.nextId;
}

bool StandInTimers::Cancel(Id id) {
    auto& timers = S().timers;
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->id == id) {
            timers.erase(it);
            return true;
        }
    }
    return false;
}

std::size_t StandInTimers::pending() {
    return S().timers.size();
}

void StandInTimers::RunDue() {
    State& s = S();
    Hook(s);
    const double now = Now();
    const long frame = Frame();
    // Due ones in the order scheduled; what they schedule waits for a later hook.
    std::vector<Timer> due;
    for (auto it = s.timers.begin(); it != s.timers.end();) {
        // The frame test holds back a zero delay until the next frame. Without an engine Frame()
        // stays 0, so the test is waived.
        if (it->due <= now && (it->scheduledFrame < frame || !Engine::Current())) {
            due.push_back(std::move(*it));
            it = s.timers.erase(it);
        } else {
            ++it;
        }
    }
    // Due timers have already left the list, so callbacks may call After or Cancel freely; Cancel
    // no longer reaches one waiting in this batch.
    for (auto& t : due)
        if (t.callback) t.callback();
}

}  // namespace zumbra
