/*
 * Runs named worker threads with a logged outcome and hands callbacks over to the main thread.
 * Other threads push callbacks onto a lock-free list kept per engine context;
 * InvokeAwaitingCallbacks detaches the whole list and runs it oldest first. SetMainThreadId has to
 * come first: until then no running thread counts as the main one, so even the main thread's
 * callbacks are queued. Workers go through Start, where RunGuarded turns whatever the target
 * throws into a result text before the completion callback runs on the same worker.
 */
#include "framework/core/ThreadUtility.h"

#include <pthread.h>

#include <atomic>
#include <exception>
#include <string>
#include <utility>

#include "engine/core/EngineContext.h"
#include "framework/core/Config.h"
#include "framework/core/Log.h"

namespace vornix {

namespace {

struct Pending {
    std::function<void()> callback;
    Pending* next = nullptr;
};

// The callbacks waiting for one engine context's main thread.
struct Awaiting {
    std::atomic<Pending*> head{nullptr};  // newest first
    // Set by the first InvokeAwaitingCallbacks and not cleared again; it decides the warning in
    // ExecuteOnMainThread and does not affect queueing.
    std::atomic<bool> wasDispatched{false};
    ~Awaiting() {
        // Callbacks still waiting here are freed without being run. p->next is read before the
        // delete, so the walk does not touch a freed node.
        for (Pending* p = head.exchange(nullptr); p;) delete std::exchange(p, p->next);
    }
};

Awaiting& Queue() {
    return zumbra::EngineContext::Get().Module<Awaiting>();
}

// One id for the whole process, while the callback lists are separate for each engine context.
std::atomic<std::thread::id> mainThreadId{};

// A name over the limit makes pthread_setname_np fail and leaves the thread's name unchanged,
// hence the cut.
void NameThisThread(const std::string& name) {
    // The kernel keeps 15 characters.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

// Text of an error and the errors nested in it.
std::string FullText(const std::exception& e) {
    std::string text = TypeName(typeid(e)) + ": " + e.what();
    // Rethrowing is the way to reach the nested error; it does nothing when there is none. An
    // error A holding B gives A's line followed by " ---> " and B's line, and so on down the
    // chain.
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        text += "\n ---> " + FullText(inner);
    } catch (...) {
        text += "\n ---> unknown error";
    }
    return text;
}

// Looks only below e, because RunGuarded catches a bare ThreadAbortError earlier. An abort at any
// depth counts, but a nested object that is not a std::exception ends the search.
bool NestsAbort(const std::exception& e) {
    try {
        std::rethrow_if_nested(e);
    } catch (const ThreadAbortError&) {
        return true;
    } catch (const std::exception& inner) {
        return NestsAbort(inner);
    } catch (...) {
    }
    return false;
}

// The order of the handlers matters: ThreadAbortError and TaskCanceledError are both
// std::exceptions, so the general handler would swallow them if it came first. A cancelled task is
// a normal outcome when async is true and is logged as an error otherwise.
template <class Run>
std::string RunGuarded(const std::string& name, Run run, bool async) {
    try {
        run();
        return "Success";
    } catch (const ThreadAbortError&) {
        Log::Error("Thread aborted while executing " + name);
        return "Aborted";
    } catch (const TaskCanceledError& e) {
        if (async) return "Async task cancelled.";
        Log::ErrorFormat("Exception while executing thread:\n{0}", FullText(e));
        return "Unexpected error";
    } catch (const std::exception& e) {
        if (NestsAbort(e)) {
            Log::Error("Thread aborted with nested exception while executing " + name);
            return "Aborted with nested exception";
        }
        Log::ErrorFormat("Exception while executing thread:\n{0}", FullText(e));
        return "Unexpected error";
    } catch (...) {
        Log::ErrorFormat("Exception while executing thread:\n{0}", std::string("unknown error"));
        return "Unexpected error";
    }
}

// The closure owns name, target and callback, so the worker does not depend on the caller's
// copies. The callback follows every result, failures included, but an empty target returns before
// it.
template <class Target>
WorkerThread Start(std::string name, Target target, std::function<void()> callback, bool async) {
    return WorkerThread(std::thread([name = std::move(name), target = std::move(target),
                                     callback = std::move(callback), async]() mutable {
        NameThisThread(name);
        if (!target) {
            Log::Error("Target method passed to the thread is null");
            return;
        }
        Log::InfoFormat("[Thread / {0}] Started", name);
        std::string result = RunGuarded(
            name,
            [&] {
                // The target's type picks the branch at compile time. get() waits for the task and
                // rethrows its stored exception, which is how a failure inside the task reaches
                // RunGuarded; calling it on a future without a task is undefined, so valid() is
                // checked first.
                if constexpr (std::is_same_v<Target, std::function<std::future<void>()>>) {
                    std::future<void> task = target();
                    if (!task.valid()) throw std::runtime_error("the target returned no task");
                    task.get();
                } else {
                    target();
                }
            },
            async);
        Log::InfoFormat("[Thread / {0}] Result: {1}", name, result);
        if (callback) callback();
    }));
}

}  // namespace

// Assigning over a std::thread that is still joinable ends the process, so the old thread is
// detached first. Without the self-check, an assignment to itself would detach its own thread.
WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
    if (this != &other) {
        if (thread_.joinable()) thread_.detach();
        thread_ = std::move(other.thread_);
    }
    return *this;
}

// Destroying a joinable std::thread calls std::terminate; detaching avoids that.
WorkerThread::~WorkerThread() {
    if (thread_.joinable()) thread_.detach();
}

// Does nothing for an empty, moved-from or already joined handle, nor on the worker itself, which
// would otherwise wait for its own end.
void WorkerThread::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void ThreadUtility::SetMainThreadId() {
    mainThreadId.store(std::this_thread::get_id());
}

bool ThreadUtility::IsMainThread() {
    return mainThreadId.load() == std::this_thread::get_id();
}

bool ThreadUtility::WasDispatched() {
    return Queue().wasDispatched.load();
}

void ThreadUtility::ExecuteOnMainThread(std::function<void()> callback) {
    if (!callback) return;
    Awaiting& queue = Queue();
    if (IsMainThread()) {
        if (!queue.wasDispatched.load()) {
            Log::Warning(
                "ThreadUtility.InvokeAwaitingCallbacks has never been called. It must be run on the main "
                "thread "
                "every frame, or callbacks sent from other threads will never run.");
        }
        // Runs ahead of anything other threads have queued, and its exceptions go to the caller
        // instead of the log.
        callback();
        return;
    }
    auto* node = new Pending{std::move(callback), queue.head.load(std::memory_order_relaxed)};
    // A failed exchange writes the current head into node->next, so the empty body is enough to
    // retry with the right link. The release order pairs with the acquire in
    // InvokeAwaitingCallbacks and makes the node's contents visible there.
    while (!queue.head.compare_exchange_weak(node->next, node, std::memory_order_release,
                                             std::memory_order_relaxed)) {
    }
}

void ThreadUtility::InvokeAwaitingCallbacks() {
    Awaiting& queue = Queue();
    queue.wasDispatched.store(true);
    Pending* taken = queue.head.exchange(nullptr, std::memory_order_acquire);
    // The list is newest first; turn it into registration order.
    Pending* ordered = nullptr;
    // Pushes A, B, C arrive linked as C, B, A; moving each front node to the front of ordered
    // gives A, B, C.
    while (taken) {
        Pending* next = taken->next;
        taken->next = ordered;
        ordered = taken;
        taken = next;
    }
    while (ordered) {
        // The node is owned before its callback runs, so it is freed even after a throw; ordered
        // moves on while the node still exists.
        std::unique_ptr<Pending> node(ordered);
        ordered = ordered->next;
        // One failing callback must not drop the ones queued after it.
        try {
            node->callback();
        } catch (const std::exception& e) {
            Log::ErrorFormat("Exception in a main-thread callback:\n{0}", FullText(e));
        } catch (...) {
            Log::Error("Exception in a main-thread callback: unknown error");
        }
    }
}

WorkerThread ThreadUtility::RunMethodInThread(std::string name, std::function<void()> target,
                                              std::function<void()> callback) {
    return Start(std::move(name), std::move(target), std::move(callback), false);
}

WorkerThread ThreadUtility::RunMethodInThreadAsync(std::string name,
                                                   std::function<std::future<void>()> target,
                                                   std::function<void()> callback) {
    return Start(std::move(name), std::move(target), std::move(callback), true);
}

}  // namespace vornix
