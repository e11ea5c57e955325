#pragma once
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace vornix {

// Thrown inside a worker to abort it; nested inside another error it still counts as an abort.
class ThreadAbortError : public std::runtime_error {
public:
    ThreadAbortError() : std::runtime_error("Thread was being aborted.") {}
};

// Thrown by an awaited task that was cancelled.
class TaskCanceledError : public std::runtime_error {
public:
    TaskCanceledError() : std::runtime_error("A task was canceled.") {}
};

// A worker started by ThreadUtility. Dropping the handle lets the thread run on by itself.
class WorkerThread {
public:
    WorkerThread() = default;
    explicit WorkerThread(std::thread thread) : thread_(std::move(thread)) {}
    WorkerThread(WorkerThread&&) noexcept = default;
    WorkerThread& operator=(WorkerThread&& other) noexcept;
    ~WorkerThread();

    bool joinable() const { return thread_.joinable(); }
    std::thread::id id() const { return thread_.get_id(); }
    void Join();

private:
    std::thread thread_;
};

// Main-thread dispatch and worker threads.
class ThreadUtility {
public:
    // Once, on the main thread, at start-up.
    static void SetMainThreadId();
    static bool IsMainThread();
    static bool WasDispatched();

    // On the main thread runs callback now; elsewhere queues it (lock-free, any thread) for the next
    // InvokeAwaitingCallbacks. An empty callback is ignored. The queue is the current engine context's.
    static void ExecuteOnMainThread(std::function<void()> callback);
    // Runs, in registration order, the callbacks queued before this call; callbacks queued while it
    // runs wait for the next call. Called once per frame by the app's frame loop.
    static void InvokeAwaitingCallbacks();

    // Starts a thread named name that runs target, logs its start and result, then runs callback on
    // the worker thread.
    static WorkerThread RunMethodInThread(std::string name, std::function<void()> target,
                                          std::function<void()> callback = {});
    // The same for a target that returns a task; the task is awaited on the worker thread.
    static WorkerThread RunMethodInThreadAsync(std::string name, std::function<std::future<void>()> target,
                                               std::function<void()> callback = {});
};

}  // namespace vornix
