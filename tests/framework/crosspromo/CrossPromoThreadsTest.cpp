// The queue and the prefetcher reached from other threads while downloads complete, and a whole
// waterfall with its prefetch over the HTTP client's and the server's threads (run under
// ThreadSanitizer by scripts/test).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CrossPromoFixture.h"
#include "framework/crosspromo/AdData.h"
#include "framework/crosspromo/AdQueue.h"
#include "framework/crosspromo/AssetsDownloadManager.h"

namespace vornix::testing::threads {
namespace {

// Completes every download it is given on the thread that finishes them (the test's main thread).
class QueuedSource : public ITemporaryAssetSource {
public:
    // Only stores the request, under the lock because several threads can get here. Nothing
    // completes inside the call.
    void DownloadTemporaryResource(const std::string& url, std::uint32_t, Succeeded succeeded,
                                   Failed failed) override {
        std::lock_guard lock(mutex);
        pending.push_back({url, std::move(succeeded), std::move(failed)});
    }
    // Finishes what waits; every third fails. False when nothing waited.
    bool FinishAll() {
        std::vector<Item> items;
        {
            // The list is swapped out under the lock and the callbacks run without it. A callback
            // can start the next download, which locks this same mutex again and would otherwise
            // deadlock.
            std::lock_guard lock(mutex);
            items.swap(pending);
        }
        for (auto& item : items) {
            if (++finished % 3 == 0)
                item.failed(item.url);
            else
                item.succeeded(item.url, "/cache" + item.url.substr(item.url.rfind('/')));
        }
        // Tells whether this call finished something, not whether more was added meanwhile.
        return !items.empty();
    }

private:
    struct Item {
        std::string url;
        Succeeded succeeded;
        Failed failed;
    };
    std::mutex mutex;
    std::vector<Item> pending;
    int finished = 0;
};

TEST(CrossPromoThreads, QueuesAreReadWhileDownloadsComplete) {
    zumbra::EngineContext context;
    LogCapture log;
    auto source = std::make_shared<QueuedSource>();
    auto downloads = std::make_shared<AssetsDownloadManager>([source] { return source; });
    downloads->SetMaximumActiveDownloads(4);
    std::atomic<int> filterCalls{0};
    // The filter runs on several threads at once, hence the atomic counter. It turns down every
    // seventh call.
    auto queue = std::make_shared<AdQueue>(
        "default", [&](const AdFilterArgs&) { return ++filterCalls % 7 != 0; }, downloads);
    for (int i = 0; i < 40; ++i) {
        WaterfallEntry entry;
        entry.internalId = "app" + std::to_string(i);
        // The 40 ads share 25 videos and 10 pages, 35 files in all. Ad 30, for example, reuses
        // v5.mp4 and p0.html.
        entry.contentAssetsUrl["video"] = "http://h/v" + std::to_string(i % 25) + ".mp4";
        entry.hostAssetUrl = "http://h/p" + std::to_string(i % 10) + ".html";
        queue->Append(AdData::FromEntry(entry));
    }

    std::atomic<bool> stop{false};
    std::atomic<int> found{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        // The loop variable t is captured by value, since it changes while the readers run.
        readers.emplace_back([&, t] {
            for (int i = 0; i < 20000 && !stop; ++i) {
                if (queue->GetNextReadyQueueElement(t != 0, true)) ++found;
                if (i % 50 == 0) queue->Advance();
                (void)downloads->IsQueued("http://h/v3.mp4");
                (void)downloads->counts();
            }
        });
    }
    std::thread walker([&] {
        for (int i = 0; i < 200 && !stop; ++i) queue->QueueNextAdForDownload();
    });
    queue->StartDownloadingAssets(5);
    for (int round = 0; round < 2000; ++round) {
        if (!source->FinishAll()) std::this_thread::yield();
        queue->QueueNextAdForDownload();
    }
    // The walker is joined before stop is set, so it makes all of its 200 calls.
    walker.join();
    stop = true;
    for (auto& r : readers) r.join();
    // With the other threads gone, finishing one batch can still start downloads that were
    // waiting, so this repeats until a pass finds nothing. Only then do the counts below have to
    // add up.
    while (source->FinishAll()) {
    }
    const auto counts = downloads->counts();
    EXPECT_EQ(counts.active, 0);
    EXPECT_EQ(counts.succeeded + counts.failed, counts.started);
    EXPECT_LE(counts.started, 35) << "each of the 35 files at most once";
    EXPECT_GT(found.load(), 0);
}

class CrossPromoThreadsServerTest : public CrossPromoTest {};

TEST_F(CrossPromoThreadsServerTest, AWaterfallIsFetchedRetriedAndPrefetchedOverTheNetworkThreads) {
    Serve("banner.png", SolidPng(320, 50, 10, 200, 90));
    Serve("banner.html", "<html></html>");
    Json banners = Json::array();
    for (int i = 0; i < 4; ++i)
        banners.push_back(
            QueueElement("com.b" + std::to_string(i),
                         {{"standardBannerUrl", Url("/assets/banner.png")}, {"ipadBannerUrl", ""}}));
    ServeQueue(Json{{"appId", "com.tarnwick.zumbra"}, {"queueAdUnits", {{"banners", banners}}}});
    // The first queue request is answered with a 500 and the next one from the file, which is why
    // two requests are expected below.
    server.Script("/api/queue", {{.status = 500}});
    auto service = StartCore(Config());
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(RunUntil([&] { return service->IsAdAvailable(AdUnit::Banner); }));
    EXPECT_EQ(QueueRequests(), 2);
    auto ad = service->GetAd(AdUnit::Banner);
    ASSERT_NE(ad, nullptr);
    int shown = 0;
    ad->Shown.Subscribe([&] { ++shown; });
    ad->Show();
    // These banners carry no impression URL, so the display arrives as a post to /api/event.
    ASSERT_TRUE(RunUntil([&] { return shown == 1 && Posts("/api/event").size() == 1; }));
    EXPECT_EQ(server.CountRequests("GET", "/assets/banner.png"), 1) << "one download for the shared image";
}

}  // namespace
}  // namespace vornix::testing::threads
