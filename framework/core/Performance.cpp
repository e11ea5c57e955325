/*
 * Measures the time between a start and an end call that share a key, and logs it in seconds and
 * 60 FPS frames. The start ticks sit in a mutex-guarded map per engine context until the end call
 * removes them, so a key can be measured again afterwards.
 */
#include "framework/core/Performance.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/EngineContext.h"
#include "framework/core/Log.h"

namespace vornix {

namespace {

struct Executions {
    std::mutex mutex;
    std::map<std::string, std::int64_t, std::less<>> started;  // key -> start in 100-ns ticks
};

// The measurements of one engine context.
Executions& RegisteredExecutions() {
    return zumbra::EngineContext::Get().Module<Executions>();
}

}  // namespace

void Performance::StartExecution(std::string_view key) {
    const std::int64_t now = zumbra::Clock::ToTicks(zumbra::Clock::Now());
    bool running;
    {
        auto& e = RegisteredExecutions();
        std::lock_guard lock(e.mutex);
        // emplace leaves an existing entry alone, so a second start keeps the first start time.
        running = !e.started.emplace(std::string(key), now).second;
    }
    if (running) Log::InfoFormat("The key {0} already is measured. ignoring", key);
}

void Performance::EndExecution(std::string_view key) {
    const std::int64_t now = zumbra::Clock::ToTicks(zumbra::Clock::Now());
    std::int64_t start = 0;
    bool found = false;
    {
        auto& e = RegisteredExecutions();
        std::lock_guard lock(e.mutex);
        if (auto it = e.started.find(key); it != e.started.end()) {
            start = it->second;
            e.started.erase(it);
            found = true;
        }
    }
    if (!found) {
        Log::InfoFormat("The key {0} already not being currently measured. ignoring", key);
        return;
    }
    // Ticks are 100 ns, so 5,000,000 ticks give 0.5 seconds, which is about 30 frames.
    const double seconds = static_cast<double>(now - start) / 1e7;
    const double frames = seconds / static_cast<double>(0.016666668f);
    Log::InfoFormat("Execution of {0} ended. Measured time: {1}. Approx: {2} 60FPS frames", key, seconds,
                    frames);
}

}  // namespace vornix
