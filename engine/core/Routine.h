#pragma once
// Routines: C++20 coroutines resumed by the engine's main-thread scheduler. They read like
// step lists: `co_await NextFrame{}; co_await Seconds{0.25f}; co_await Until{[&]{ return ready; }};`
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace zumbra {

template <class T = void>
class Task;

namespace detail {

struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
        if (auto c = h.promise().continuation) return c;
        return std::noop_coroutine();
    }
    void await_resume() const noexcept {}
};

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object();
    template <class U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object();
    void return_void() noexcept {}
};

}  // namespace detail

// A lazily started coroutine. Awaiting it from another routine runs it to completion (through
// any waits) and yields its result or rethrows its exception.
template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Task() {
        if (h_) h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    std::exception_ptr error() const { return h_ ? h_.promise().error : nullptr; }

    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        h_.promise().continuation = awaiting;
        return h_;
    }
    T await_resume() {
        if (!h_) throw std::logic_error("awaited an empty task");
        if (h_.promise().error) std::rethrow_exception(h_.promise().error);
        if constexpr (!std::is_void_v<T>) return std::move(*h_.promise().value);
    }

private:
    Handle h_;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace detail

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class Scheduler;

// Waits. Each suspends the innermost running coroutine until the scheduler's matching step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct Seconds {  // scaled game time
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct RealSeconds {  // unscaled real time
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct Until {  // checked once per frame at the routine step
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

// Runs routines on the main thread. Time comes from the engine (scaled and real seconds).
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Starts a routine now (it runs until its first wait). With an owner, it is cancelled when
    // the owner dies. A routine that throws is ended and its error reported to onError.
    RoutineHandle Start(Task<void> task, std::shared_ptr<const Life> owner = nullptr);
    // As Start, paused (not resumed) while `active` answers false, e.g. while the owner's object is hidden.
    RoutineHandle Start(Task<void> task, std::shared_ptr<const Life> owner, std::function<bool()> active);
    void Stop(RoutineHandle h);
    void StopOwnedBy(const Life* owner);
    void Clear();  // ends every routine at once (engine shutdown)
    bool IsRunning(RoutineHandle h) const;
    std::size_t count() const;

    // Engine steps, in frame order: BeginFrame first, then the routine step, then end of frame.
    void BeginFrame() { ++frame_; }
    void RunFrameStep(double scaledTime, double realTime);
    void RunEndOfFrameStep();
    void SetTimes(double scaledTime, double realTime) {
        scaledTime_ = scaledTime;
        realTime_ = realTime;
    }

    std::function<void(std::exception_ptr)> onError;
    static Scheduler* Current();  // the scheduler of the running engine

private:
    friend struct NextFrame;
    friend struct EndOfFrame;
    friend struct Seconds;
    friend struct RealSeconds;
    friend struct Until;

    enum class Wait { None, NextFrame, EndOfFrame, Scaled, Real, Until };
    struct Entry {
        std::uint64_t id = 0;
        Task<void> task;
        std::shared_ptr<const Life> owner;
        bool hasOwner = false;
        std::coroutine_handle<> leaf;
        Wait wait = Wait::None;
        double until = 0;
        std::uint64_t frameQueued = 0;
        std::function<bool()> predicate;
        std::function<bool()> active;
        bool stopped = false;
    };

    static Entry& Running();
    void Resume(Entry& e);
    void Sweep();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t nextId_ = 0;
    std::uint64_t frame_ = 0;
    double scaledTime_ = 0, realTime_ = 0;
    bool inEndOfFrame_ = false;
    Scheduler* previous_ = nullptr;
};

}  // namespace zumbra
