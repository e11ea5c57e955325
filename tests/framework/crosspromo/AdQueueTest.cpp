// The queues of one placement and the prefetcher under them, with a scripted assets service.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EngineContext.h"
#include "framework/crosspromo/AdData.h"
#include "framework/crosspromo/AdQueue.h"
#include "framework/crosspromo/AssetsDownloadManager.h"
#include "framework/support/LogCapture.h"

namespace vornix::testing::adqueue {
namespace {

// An assets service whose downloads end when the test says so.
class ScriptedSource : public ITemporaryAssetSource {
public:
    // One download that was asked for. Finish empties succeeded to mark it as ended but keeps the
    // record, so Urls still shows the full history of starts.
    struct Started {
        std::string url;
        Succeeded succeeded;
        Failed failed;
    };
    std::vector<Started> started;
    std::set<std::string> cached;  // answered at once, inside the call

    // A cached address is answered before the call returns and never enters started; for others
    // the callbacks are kept until Finish is called.
    void DownloadTemporaryResource(const std::string& url, std::uint32_t version, Succeeded succeeded,
                                   Failed failed) override {
        EXPECT_EQ(version, 1u);
        if (cached.count(url)) {
            succeeded(url, "/cache/" + Name(url));
            return;
        }
        started.push_back({url, std::move(succeeded), std::move(failed)});
    }
    std::vector<std::string> Urls() const {
        std::vector<std::string> urls;
        for (const auto& s : started) urls.push_back(s.url);
        return urls;
    }
    // Ends the download of url (the first unfinished one) with success or failure.
    void Finish(const std::string& url, bool ok = true) {
        auto it = std::find_if(started.begin(), started.end(),
                               [&](const Started& s) { return s.url == url && s.succeeded; });
        ASSERT_NE(it, started.end()) << url << " was not started";
        // The callbacks are moved out and the record is marked before either one is called,
        // because the answer can start the next download inside the call. That pushes to started,
        // which may reallocate it and leave the iterator dangling.
        auto succeeded = std::move(it->succeeded);
        auto failed = std::move(it->failed);
        it->succeeded = nullptr;
        if (ok)
            succeeded(url, "/cache/" + Name(url));
        else
            failed(url);
    }
    // Keeps what follows the last slash, so h/v0.mp4 gives v0.mp4 and the local path
    // /cache/v0.mp4.
    static std::string Name(const std::string& url) { return url.substr(url.rfind('/') + 1); }
};

// The id is also what the tests put into blocked to have an ad rejected; an empty video or page
// makes an ad without that file.
std::shared_ptr<AdData> Ad(const std::string& id, const std::string& video, const std::string& page) {
    WaterfallEntry entry;
    entry.internalId = id;
    entry.displayName = id;
    entry.targetPlacement = "default";
    entry.contentAssetsUrl["video"] = video;
    entry.hostAssetUrl = page;
    return AdData::FromEntry(entry);
}

// Gives each test a scripted source, a download manager on top of it and a filter that rejects the
// ids in blocked. Queues built by Queue share the manager held in downloads at that moment, so
// requests from two queues for one address meet in one place. The filter reads blocked whenever it
// is called, so a test may change the set after building a queue.
class AdQueueTest : public ::testing::Test {
protected:
    std::shared_ptr<AdQueue> Queue(const std::vector<std::shared_ptr<AdData>>& ads) {
        auto queue = std::make_shared<AdQueue>(
            "default", [this](const AdFilterArgs& a) { return !blocked.count(a.bundleId); }, downloads);
        for (const auto& ad : ads) queue->Append(ad);
        return queue;
    }
    // Five ads with their own video and page each.
    std::vector<std::shared_ptr<AdData>> Five() {
        std::vector<std::shared_ptr<AdData>> ads;
        for (int i = 0; i < 5; ++i)
            ads.push_back(Ad("app" + std::to_string(i), "http://h/v" + std::to_string(i) + ".mp4",
                             "http://h/p" + std::to_string(i) + ".html"));
        return ads;
    }

    zumbra::EngineContext context;
    LogCapture log;
    std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
    std::shared_ptr<AssetsDownloadManager> downloads =
        std::make_shared<AssetsDownloadManager>([this] { return source; });
    std::set<std::string> blocked;  // promoted apps the filter rejects
};

TEST_F(AdQueueTest, PrefetchStartsTheFilesOfExactlyTheFirstAllowedAdsThatAreNotReady) {
    struct Case {
        const char* name;
        int inAdvance;
        std::set<std::string> blocked;
        std::vector<std::string> expected;
    };
    // Each ad brings two files, video then page. Two ads ahead make four requests, but with three
    // slots only v0, p0 and v1 start and p1 waits; the request count checked below still is 4.
    const std::vector<Case> cases = {
        {"one ad ahead", 1, {}, {"http://h/v0.mp4", "http://h/p0.html"}},
        {"the filter's rejection is skipped", 1, {"app0"}, {"http://h/v1.mp4", "http://h/p1.html"}},
        {"two ads ahead, three at a time", 2, {}, {"http://h/v0.mp4", "http://h/p0.html", "http://h/v1.mp4"}},
    };
    for (const auto& c : cases) {
        source->started.clear();
        // A fresh manager forgets the files and counts of the previous case. It must be in place
        // before Queue is called, since a queue receives its manager when it is built.
        downloads = std::make_shared<AssetsDownloadManager>([this] { return source; });
        blocked = c.blocked;
        auto queue = Queue(Five());
        queue->StartDownloadingAssets(c.inAdvance);
        EXPECT_EQ(source->Urls(), c.expected) << c.name;
        EXPECT_EQ(downloads->counts().requests, c.inAdvance * 2) << c.name;
    }
}

TEST_F(AdQueueTest, AFailedOrInFlightFileDoesNotStallThePrefetch) {
    auto ads = Five();
    // A sixth ad shares the first ad's video.
    ads.insert(ads.begin() + 1, Ad("twin", "http://h/v0.mp4", "http://h/p0.html"));
    // Ten slots keep the limit out of play, so a file that is requested starts at once.
    downloads->SetMaximumActiveDownloads(10);
    auto queue = Queue(ads);
    queue->StartDownloadingAssets(1);
    ASSERT_EQ(source->Urls(), (std::vector<std::string>{"http://h/v0.mp4", "http://h/p0.html"}));

    // The first ad's files are in flight: the next round goes past it and its twin.
    EXPECT_TRUE(queue->QueueNextAdForDownload());
    EXPECT_EQ(source->Urls(), (std::vector<std::string>{"http://h/v0.mp4", "http://h/p0.html",
                                                        "http://h/v1.mp4", "http://h/p1.html"}));

    // Its video fails: later rounds skip it instead of re-queueing it to no effect.
    source->Finish("http://h/v0.mp4", false);
    EXPECT_TRUE(downloads->HasFailed("http://h/v0.mp4"));
    // The first ad and its twin lack a failed file and app1 is in flight, so a round of two has to
    // reach app2 and its v2.mp4.
    queue->StartDownloadingAssets(2);
    const auto urls = source->Urls();
    EXPECT_EQ(std::count(urls.begin(), urls.end(), "http://h/v0.mp4"), 1)
        << "a failed file is not tried again";
    EXPECT_NE(std::find(urls.begin(), urls.end(), "http://h/v2.mp4"), urls.end());
    EXPECT_EQ(downloads->counts().failed, 1);
    // The 15 is the length of the video's address: 9 characters up to the last slash and 6 for
    // v0.mp4.
    EXPECT_EQ(log.Count("[CP] Could not download asset <15 bytes, not logged in release builds>"), 1)
        << "the address came from the server";
}

TEST_F(AdQueueTest, OneUrlServesEveryAdThatAsksForIt) {
    auto first = Ad("a", "http://h/shared.mp4", "");
    auto second = Ad("b", "http://h/shared.mp4", "");
    auto late = Ad("c", "http://h/shared.mp4", "");
    downloads->QueueAssetDownload("http://h/shared.mp4", true, first, 2);
    // Joins the running download as a further receiver; if only the first ad were kept, the second
    // would never get its path.
    downloads->QueueAssetDownload("http://h/shared.mp4", true, second, 2);
    EXPECT_EQ(source->Urls(), std::vector<std::string>{"http://h/shared.mp4"}) << "one download";
    source->Finish("http://h/shared.mp4");
    EXPECT_EQ(first->localContentAssetUrl(), "/cache/shared.mp4");
    EXPECT_EQ(second->localContentAssetUrl(), "/cache/shared.mp4");
    EXPECT_EQ(downloads->QueueAssetDownload("http://h/shared.mp4", true, late, 2),
              AssetsDownloadManager::QueueResult::AlreadyLocal);
    EXPECT_EQ(late->localContentAssetUrl(), "/cache/shared.mp4") << "at once, without a download";
    EXPECT_EQ(source->started.size(), 1u);
}

TEST_F(AdQueueTest, AFileWaitingForOneUnitReachesTheAdOfAnotherThatNeedsIt) {
    // An interstitial and a rewarded ad of one promoted app share their page; the page still waits
    // (one download at a time) when the second unit's prefetch asks for it.
    downloads->SetMaximumActiveDownloads(1);
    auto interstitial = Ad("app", "http://h/promo.png", "http://h/promo.html");
    auto rewarded = Ad("app", "http://h/promo.png", "http://h/promo.html");
    auto interstitials = Queue({interstitial});
    auto rewardeds = Queue({rewarded});
    interstitials->StartDownloadingAssets(1);
    ASSERT_TRUE(downloads->IsQueued("http://h/promo.html"));
    // With one slot the image is running and the page is waiting, both requested for the
    // interstitial. The rewarded ad has to be added to the running file and to the waiting one,
    // although nothing new can start.
    rewardeds->StartDownloadingAssets(1);
    // Ending the image frees the only slot and starts the page within this call; otherwise the
    // next Finish would not find it.
    source->Finish("http://h/promo.png");
    source->Finish("http://h/promo.html");
    EXPECT_EQ(source->Urls(), (std::vector<std::string>{"http://h/promo.png", "http://h/promo.html"}));
    for (const auto& ad : {interstitial, rewarded}) {
        EXPECT_EQ(ad->localContentAssetUrl(), "/cache/promo.png");
        EXPECT_EQ(ad->localHostAssetUrl(), "/cache/promo.html") << "the page reaches both ads";
    }
    EXPECT_EQ(rewardeds->GetNextReadyQueueElement(true, true), rewarded);
}

TEST_F(AdQueueTest, AtMostThreeRunAndEachCompletionStartsTheNextByPriorityThenOrder) {
    downloads->SetMaximumActiveDownloads(3);
    auto ad = Ad("a", "", "");
    for (int i = 0; i < 5; ++i) downloads->QueueAssetDownload("http://h/f" + std::to_string(i), true, ad, 2);
    EXPECT_EQ(source->Urls(), (std::vector<std::string>{"http://h/f0", "http://h/f1", "http://h/f2"}));
    EXPECT_TRUE(downloads->IsQueued("http://h/f3"));
    EXPECT_FALSE(downloads->IsQueued("http://h/f0")) << "a running download is not queued";
    // Asked for again while waiting: f4 moves ahead of f3.
    EXPECT_EQ(downloads->QueueAssetDownload("http://h/f4", true, ad, 2),
              AssetsDownloadManager::QueueResult::MovedUp);
    // A failure frees a slot just as a success does. f1 ends and f4 starts, then f0 ends and f3
    // starts, which leaves f2, f4 and f3 running and nothing waiting.
    source->Finish("http://h/f1", false);
    EXPECT_EQ(source->Urls().back(), "http://h/f4");
    source->Finish("http://h/f0");
    EXPECT_EQ(source->Urls().back(), "http://h/f3");
    EXPECT_EQ(downloads->counts().active, 3);
    EXPECT_EQ(downloads->counts().waiting, 0);
}

TEST_F(AdQueueTest, ACachedCopyAnsweringInsideTheCallNeedsNoLockHeld) {
    // Both files of the first ad are answered before the source's call returns, so the manager's
    // success callback runs while its own request is still on the stack.
    source->cached = {"http://h/v0.mp4", "http://h/p0.html"};
    auto queue = Queue(Five());
    queue->StartDownloadingAssets(1);  // a lock held across the answer would deadlock here
    EXPECT_EQ(queue->elements()[0]->localContentAssetUrl(), "/cache/v0.mp4");
    EXPECT_EQ(queue->GetNextReadyQueueElement(true, true), queue->elements()[0]);
}

TEST_F(AdQueueTest, SelectionStaysOnAnAdUntilItIsAdvancedAndWrapsAtTheEnd) {
    auto ads = Five();
    for (auto& ad : ads) {
        // Paths set by hand make all five ads ready without a download, so only the selection is
        // under test.
        ad->SetLocalContentAssetUrl("/v");
        ad->SetLocalHostAssetUrl("/p");
    }
    auto queue = Queue(ads);
    EXPECT_EQ(queue->GetNextReadyQueueElement(true, true), ads[0]);
    EXPECT_EQ(queue->GetNextReadyQueueElement(true, true), ads[0]) << "the queue does not move on its own";
    // Choosing and moving on are separate steps: four calls to Advance lead to ads 1 to 4, and a
    // fifth returns to ad 0.
    for (int i = 1; i < 5; ++i) {
        queue->Advance();
        EXPECT_EQ(queue->GetNextReadyQueueElement(true, true), ads[std::size_t(i)]);
    }
    queue->Advance();
    EXPECT_EQ(queue->GetNextReadyQueueElement(true, true), ads[0]) << "after the last it wraps to the first";
}

TEST_F(AdQueueTest, AnAdThatBecameReadyAfterBeingSkippedComesFirst) {
    auto ads = Five();
    // Ads 1 and 4 stay without files. The later search stops at ad 2, so it never reaches 4 and
    // records only 1 as not ready.
    for (std::size_t i : {0u, 2u, 3u}) {
        ads[i]->SetLocalContentAssetUrl("/v");
        ads[i]->SetLocalHostAssetUrl("/p");
    }
    auto queue = Queue(ads);
    EXPECT_EQ(queue->GetNextReadyQueueElement(true, true), ads[0]);
    queue->Advance();
    EXPECT_EQ(queue->GetNextReadyQueueElement(true, true), ads[2]) << "ad 1 is not ready: deferred";
    EXPECT_EQ(queue->notReadyElements(), std::vector<std::int32_t>{1});
    ads[1]->SetLocalContentAssetUrl("/v");
    ads[1]->SetLocalHostAssetUrl("/p");
    // Deferred ads are tried before the current position: ad 1 now has both files, so it is
    // returned and leaves the deferred list, while ad 2 keeps its turn.
    EXPECT_EQ(queue->GetNextReadyQueueElement(true, true), ads[1]);
    EXPECT_EQ(queue->currentAdIndex(), 2) << "the position did not move for it";
    EXPECT_TRUE(queue->notReadyElements().empty());
}

TEST_F(AdQueueTest, RequirementsAndTheFilterDecideReadiness) {
    auto noFiles = Ad("plain", "", "");
    auto noPage = Ad("video-only", "http://h/v.mp4", "");
    noPage->SetLocalContentAssetUrl("/v");
    struct Case {
        const char* name;
        std::shared_ptr<AdData> ad;
        bool requireHost, requireContent;
        bool ready;
    };
    // The same ad can be ready for one unit and not for another: the one with only its video local
    // passes until the page is required as well.
    const std::vector<Case> cases = {
        {"nothing to download counts as ready", noFiles, false, false, true},
        {"but not when the creative is required", noFiles, false, true, false},
        {"a video alone for a unit without pages", noPage, false, true, true},
        {"not for a unit that needs its page", noPage, true, true, false},
    };
    for (const auto& c : cases) {
        auto queue = Queue({c.ad});
        EXPECT_EQ(queue->GetNextReadyQueueElement(c.requireHost, c.requireContent) != nullptr, c.ready)
            << c.name;
        // The unready ads here have no address for the file they lack, so waiting could not help
        // them; ad 1 in the test above was deferred because its files could still arrive.
        EXPECT_TRUE(queue->notReadyElements().empty()) << c.name << ": never deferred";
    }
    // Nothing is required in this call, so the filter alone turns away an ad that was ready in the
    // first row.
    blocked = {"plain"};
    EXPECT_EQ(Queue({noFiles})->GetNextReadyQueueElement(false, false), nullptr)
        << "an installed app is not offered";
}

}  // namespace
}  // namespace vornix::testing::adqueue
