/*
 * Checks the queue that carries callbacks from workers to the main thread, and the wrapper that
 * runs a method on its own thread and logs how it ended. On a worker, ExecuteOnMainThread only
 * queues, and the callback runs when the main thread calls InvokeAwaitingCallbacks; on the main
 * thread it runs at once. The queue tests share a fixture that claims the test thread as the main
 * one. The wrapper tests join the worker before they read its results or log lines.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "../support/LogCapture.h"
#include "engine/core/EngineContext.h"
#include "framework/core/ThreadUtility.h"

namespace vornix {
namespace {

using testing::LogCapture;

class Dispatch : public ::testing::Test {
protected:
    // The empty dispatch comes first because running a callback on the main thread before any
    // dispatch logs a warning, which would add lines to a capture. The context_ member is built
    // before SetUp runs, so both calls already work with it in place.
    void SetUp() override {
        ThreadUtility::SetMainThreadId();
        ThreadUtility::InvokeAwaitingCallbacks();  // a frame loop that already dispatches
    }
    zumbra::EngineContext context_;  // a queue of this test's own
};

TEST_F(Dispatch, CallbacksFromManyThreadsRunOnceInOrderPerThread) {
    constexpr int kThreads = 16;
    constexpr int kPerThread = 500;
    std::vector<std::vector<int>> ran(kThreads);  // touched only on the main thread
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t, &ran, &finished] {
            for (int i = 0; i < kPerThread; ++i) {
                // Captures t and i by value because the callback runs after the loop has moved on;
                // ran is taken by reference and outlives the final dispatch.
                ThreadUtility::ExecuteOnMainThread([t, i, &ran] {
                    EXPECT_TRUE(ThreadUtility::IsMainThread());
                    ran[t].push_back(i);
                });
            }
            ++finished;
        });
    }
    // Dispatch while the workers are still queueing, as the frame loop would.
    while (finished.load() < kThreads) ThreadUtility::InvokeAwaitingCallbacks();
    for (auto& w : workers) w.join();
    // The loop above can see the last worker finish after its latest dispatch, so callbacks queued
    // in between are still waiting and need this one.
    ThreadUtility::InvokeAwaitingCallbacks();
    // Order is checked within each thread only; how the 16 sequences interleave is left open.
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(ran[t].size(), static_cast<std::size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(ran[t][i], i) << "thread " << t;
    }
}

TEST_F(Dispatch, ThreeCallbacksFromAWorkerRunInOrderAtTheNextDispatch) {
    std::vector<int> order;
    std::thread([&] {
        for (int i = 1; i <= 3; ++i) ThreadUtility::ExecuteOnMainThread([i, &order] { order.push_back(i); });
    }).join();
    EXPECT_TRUE(order.empty()) << "nothing runs before the dispatch";
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(Dispatch, CallbackQueuedDuringADispatchWaitsForTheNextOne) {
    std::vector<std::string> order;
    std::thread([&] {
        ThreadUtility::ExecuteOnMainThread([&] {
            order.push_back("first");
            // Queued from a worker while this dispatch runs.
            std::thread([&] {
                // This must come from another thread, since on the main thread the callback would
                // run at once instead of being queued. The join inside the callback also means
                // that a queue lock held while callbacks run would hang here.
                ThreadUtility::ExecuteOnMainThread([&] { order.push_back("later"); });
            }).join();
        });
    }).join();
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(order, std::vector<std::string>{"first"});
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "later"}));
}

TEST_F(Dispatch, OnTheMainThreadCallbacksRunAtOnceAndEmptyOnesAreIgnored) {
    int runs = 0;
    ThreadUtility::ExecuteOnMainThread([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_NO_THROW(ThreadUtility::ExecuteOnMainThread({}));
    EXPECT_TRUE(ThreadUtility::WasDispatched());
}

TEST_F(Dispatch, AFailingCallbackDoesNotDropTheOthers) {
    LogCapture capture;
    std::vector<int> order;
    std::thread([&] {
        ThreadUtility::ExecuteOnMainThread([&] { order.push_back(1); });
        // The exception is logged and must not leave InvokeAwaitingCallbacks, or the third
        // callback would not run; order ends as 1, 3.
        ThreadUtility::ExecuteOnMainThread([] { throw std::runtime_error("boom"); });
        ThreadUtility::ExecuteOnMainThread([&] { order.push_back(3); });
    }).join();
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(capture.CountContaining("boom"), 1);
}

TEST(ThreadUtility, WarnsWhenRunOnTheMainThreadBeforeAnyDispatch) {
    zumbra::EngineContext context;  // nothing dispatched in it yet
    LogCapture capture;
    ThreadUtility::SetMainThreadId();
    int runs = 0;
    // The warning does not replace the call: the callback still runs at once.
    ThreadUtility::ExecuteOnMainThread([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(capture.CountContaining("InvokeAwaitingCallbacks has never been called"), 1);
}

struct WorkerCase {
    const char* name;
    std::function<void()> target;
    std::string result;
    const char* errorLine;  // a line that must be logged, or null
};

TEST(ThreadUtility, WorkerResults) {
    const std::vector<WorkerCase> cases = {
        {"ok", [] {}, "Success", nullptr},
        {"abort", [] { throw ThreadAbortError(); }, "Aborted", "Thread aborted while executing abort"},
        {"nested",
         [] {
             try {
                 throw ThreadAbortError();
             } catch (...) {
                 // Throwing from inside the catch keeps the ThreadAbortError as the nested
                 // exception of a runtime_error. The wrapper has to look into the nesting, since
                 // by its outer type alone this would be an unexpected error.
                 std::throw_with_nested(std::runtime_error("wrapped"));
             }
         },
         "Aborted with nested exception", "Thread aborted with nested exception while executing nested"},
        {"fails", [] { throw std::logic_error("bad state"); }, "Unexpected error",
         "Exception while executing thread:\n"},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        std::atomic<bool> callbackRan{false};
        // A plain variable is enough: the worker writes it before it ends, and it is read only
        // after Join.
        std::thread::id callbackThread;
        auto worker = ThreadUtility::RunMethodInThread(c.name, c.target, [&] {
            callbackThread = std::this_thread::get_id();
            callbackRan = true;
        });
        const auto workerId = worker.id();
        worker.Join();
        // The callback runs after each of these outcomes, failures included; in contrast, a
        // missing target skips it.
        EXPECT_TRUE(callbackRan) << c.name;
        EXPECT_EQ(callbackThread, workerId) << "the callback runs on the worker";
        EXPECT_EQ(capture.Count(std::string("[Thread / ") + c.name + "] Started"), 1) << c.name;
        EXPECT_EQ(capture.Count(std::string("[Thread / ") + c.name + "] Result: " + c.result), 1) << c.name;
        if (c.errorLine) {
            EXPECT_EQ(capture.CountContaining(c.errorLine), 1) << c.name;
        } else {
            EXPECT_EQ(capture.CountSeverity(Severity::Error), 0) << c.name;
        }
    }
}

TEST(ThreadUtility, FailureTextNamesTheError) {
    LogCapture capture;
    ThreadUtility::RunMethodInThread("typed", [] { throw std::logic_error("bad state"); }).Join();
    EXPECT_EQ(capture.Count("Exception while executing thread:\nstd::logic_error: bad state"), 1);
}

TEST(ThreadUtility, MissingTargetIsLoggedAndTheCallbackSkipped) {
    LogCapture capture;
    bool callbackRan = false;
    ThreadUtility::RunMethodInThread("none", {}, [&] { callbackRan = true; }).Join();
    EXPECT_FALSE(callbackRan);
    EXPECT_EQ(capture.Count("Target method passed to the thread is null"), 1);
}

TEST(ThreadUtility, AsyncTargetsAreAwaitedOnTheWorker) {
    LogCapture capture;
    std::promise<void> gate;
    // The worker may reach the future before or after set_value, and both orders must end in
    // success. Join has to come last, because the worker cannot finish until the gate is set.
    auto worker = ThreadUtility::RunMethodInThreadAsync("awaits", [&] { return gate.get_future(); });
    gate.set_value();
    worker.Join();
    EXPECT_EQ(capture.Count("[Thread / awaits] Result: Success"), 1);

    ThreadUtility::RunMethodInThreadAsync("cancelled", [] {
        std::promise<void> p;
        // The exception is stored before p is destroyed, so the returned future delivers it and
        // not a broken-promise error.
        p.set_exception(std::make_exception_ptr(TaskCanceledError()));
        return p.get_future();
    }).Join();
    EXPECT_EQ(capture.Count("[Thread / cancelled] Result: Async task cancelled."), 1);
    EXPECT_EQ(capture.CountSeverity(Severity::Error), 0) << "a cancelled task is not an error";
}

}  // namespace
}  // namespace vornix
