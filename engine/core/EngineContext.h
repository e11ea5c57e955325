#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"

namespace zumbra {

// Everything the static modules of one run keep: the wall clock and the random generator here, and
// the state of every module above the engine core (stored settings, device locale, native plug-ins,
// the framework, the SDK) as modules the context owns. Static calls such as Clock::Now(),
// Random::Range() or Prefs::Get() read the current context, so a new context — a new session, a
// second session in the same process, a test — starts from fresh state by construction.
//
// A context is current from its construction until its destruction (then the newest context still
// alive is current again). Without any context the calls use a process-wide fallback context, so
// code run outside a session still works on plain in-memory state.
class EngineContext {
public:
    EngineContext();
    ~EngineContext();  // modules are destroyed newest first
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    static EngineContext* Current();  // null while no context exists
    static EngineContext& Get();      // the current context, else the fallback one
    bool isFallback() const { return fallback_; }

    WallClock& clock() { return clock_; }
    RandomGenerator& random() { return random_; }

    // The one T of this context, made (default-constructed) on first use. Any thread. A module's
    // constructor may use other modules but not its own type; its destructor must not use modules
    // made after it (those are gone by then).
    template <class T>
    T& Module() {
        const std::size_t i = ModuleIndex<T>();
        if (void* p = modules_[i].load(std::memory_order_acquire)) return *static_cast<T*>(p);
        return *static_cast<T*>(
            Make(i, []() -> void* { return new T(); }, [](void* p) { delete static_cast<T*>(p); }));
    }
    // Null when this context has not made a T yet.
    template <class T>
    T* FindModule() const {
        return static_cast<T*>(modules_[ModuleIndex<T>()].load(std::memory_order_acquire));
    }

private:
    struct FallbackTag {};
    explicit EngineContext(FallbackTag);

    static constexpr std::size_t kMaxModules = 64;
    static std::size_t NewModuleIndex();
    template <class T>
    static std::size_t ModuleIndex() {
        static const std::size_t index = NewModuleIndex();
        return index;
    }
    void* Make(std::size_t index, void* (*create)(), void (*destroy)(void*));

    struct Made {
        std::size_t index;
        void (*destroy)(void*);
    };

    bool fallback_ = false;
    WallClock clock_;
    RandomGenerator random_;
    std::array<std::atomic<void*>, kMaxModules> modules_{};
    std::mutex madeMutex_;
    std::vector<Made> made_;  // in the order they were made
};

}  // namespace zumbra
