#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../support/LogCapture.h"
#include "framework/core/Log.h"
#include "framework/core/Logger.h"

namespace vornix {
namespace {

using testing::LogCapture;

// Workers log through the facade while the main thread keeps adding and removing configurations.
TEST(LoggerThreads, LoggingFromWorkersWhileConfigurationsChange) {
    LogCapture capture;
    constexpr int kThreads = 8;
    constexpr int kMessages = 300;
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t, &go] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kMessages; ++i) {
                if (i % 3 == 0) {
                    Log::InfoFormat("worker {0} message {1}", t, i);
                } else if (i % 3 == 1) {
                    Log::Warning(
                        [&] { return "worker " + std::to_string(t) + " built " + std::to_string(i); });
                } else {
                    Log::Error("worker error");
                }
            }
        });
    }
    go = true;
    for (int round = 0; round < 200; ++round) {
        auto churn = std::make_shared<OutputConfig>();
        churn->outputProviderType = "test.NoSuchOutput";  // exercises the fallback path too
        churn->categories = {{"vornix", SeverityMask(false, false, true)}};
        churn->typeFilter = 0;  // writes nothing, so the capture count stays exact
        Log::AddConfig(churn);
        Log::SetAutogenerateCategories(round % 2 == 0);
        Log::RemoveConfig(churn);
    }
    for (auto& w : workers) w.join();
    Log::SetAutogenerateCategories(true);
    EXPECT_EQ(capture.CountContaining("worker"), kThreads * kMessages)
        << "every message reached the capture exactly once";
}

// The first use of the logger from several threads at once creates one logger.
TEST(LoggerThreads, ConcurrentFirstUseCreatesOneLogger) {
    std::vector<std::thread> threads;
    std::vector<Logger*> seen(8, nullptr);
    for (int i = 0; i < 8; ++i) threads.emplace_back([i, &seen] { seen[i] = &Logger::Instance(); });
    for (auto& t : threads) t.join();
    for (auto* l : seen) EXPECT_EQ(l, seen[0]);
}

}  // namespace
}  // namespace vornix
