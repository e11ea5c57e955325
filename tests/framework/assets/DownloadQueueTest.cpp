// The download queue over the assets service and the local publisher server.
#include "framework/assets/AssetsDownloadQueue.h"

#include <gtest/gtest.h>

#include "AssetsFixture.h"
#include "framework/assets/AssetsService.h"

namespace vornix {
namespace {

using zumbra::publisher::FailureStep;

// Runs the queue against a server that can hold requests back, which lets a test freeze downloads
// midway and inspect the queue. PumpUntil gives the main thread its turns while it waits, and the
// callbacks depend on those turns.
class ThreadDownloadQueue : public testing::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        service_ = std::make_shared<AssetsService>();
        service_->Initialize({});
        for (const char* name : {"a", "b", "c", "d", "e"}) Serve(std::string(name) + ".mp4", std::string("video ") + name);
    }
    void TearDown() override {
        // The order reverses SetUp: the queue goes first, while the service it was given is still
        // initialized, and the base fixture goes last.
        queue_.reset();
        service_->Deinitialize();
        AssetsFixture::TearDown();
    }
    static std::string PathOf(const std::string& name) { return "/assets/" + name + ".mp4"; }
    // Adds up the requests the server is holding now for these names. A finished download or one
    // still waiting in the queue adds nothing.
    int Held(const std::vector<std::string>& names) const {
        int held = 0;
        for (const auto& n : names) held += server_.HeldCount(PathOf(n));
        return held;
    }
    int Requested(const std::string& name) const { return server_.CountRequests("GET", PathOf(name)); }

    std::shared_ptr<AssetsService> service_;
    // A placeholder without a service; each test replaces it before queueing anything.
    std::unique_ptr<AssetsDownloadQueue> queue_ = std::make_unique<AssetsDownloadQueue>(nullptr);
    // Keyed by URL, so two callbacks for the same URL leave one entry. A present key with an empty
    // path means the download ended in failure, while a missing key means no answer yet.
    std::map<std::string, std::optional<std::filesystem::path>> done_;
    AssetsDownloadQueue::Done Record() {
        // The callback keeps a pointer to the fixture, so it must not run after the fixture is
        // gone.
        return [this](const std::string& url, const std::optional<std::filesystem::path>& path) { done_[url] = path; };
    }
};

TEST_F(ThreadDownloadQueue, AtMostThreeRunAndEachEndStartsTheNextByPriority) {
    queue_ = std::make_unique<AssetsDownloadQueue>(service_);
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    for (const auto& n : names) server_.Hold(PathOf(n));
    // In order a to e: c (1) goes first, then a and b (2), which were queued before e (2). That
    // fills the three slots and leaves e and d (3) waiting.
    const float priorities[] = {2, 2, 1, 3, 2};
    for (std::size_t i = 0; i < names.size(); ++i) queue_->QueueAssetDownload(Url(PathOf(names[i])), priorities[i], Record());

    ASSERT_TRUE(PumpUntil([&] { return Held(names) == 3; }));
    EXPECT_EQ(queue_->ActiveDownloads(), 3);
    EXPECT_EQ(queue_->QueuedCount(), 2);
    // The smallest priority first, insertion order among equals.
    EXPECT_EQ(Held({"c", "a", "b"}), 3);
    EXPECT_TRUE(queue_->IsQueued(Url(PathOf("d"))));
    EXPECT_TRUE(queue_->IsQueued(Url(PathOf("e"))));
    EXPECT_FALSE(queue_->IsQueued(Url(PathOf("a")))) << "a download that runs is not queued";

    server_.Release(PathOf("a"));
    ASSERT_TRUE(PumpUntil([&] { return Held({"e"}) == 1; }));
    EXPECT_EQ(Held({"d"}), 0) << "e (2) goes before d (3)";
    // With a finished, the held requests are b, c and e, so the limit of three is still met
    // exactly.
    EXPECT_EQ(Held(names), 3);
    EXPECT_EQ(queue_->ActiveDownloads(), 3);
    // The next file starts as the transfer ends; the main thread hears of a's end at its next turn.
    ASSERT_TRUE(PumpUntil([&] { return done_.count(Url(PathOf("a"))) == 1; }));
    EXPECT_TRUE(done_[Url(PathOf("a"))]);

    // This includes d, which has not been requested yet; it must be released as well, or its later
    // request would stay held.
    for (const auto& n : names) server_.Release(PathOf(n));
    ASSERT_TRUE(PumpUntil([&] { return done_.size() == names.size(); }));
    EXPECT_EQ(queue_->ActiveDownloads(), 0);
    for (const auto& n : names) {
        ASSERT_TRUE(done_[Url(PathOf(n))]) << n;
        EXPECT_EQ(zumbra::testing::ReadFile(*done_[Url(PathOf(n))]), "video " + n);
        EXPECT_EQ(Requested(n), 1) << n;
    }
}

TEST_F(ThreadDownloadQueue, TheEndOfATransferStartsTheNextWithoutWaitingForTheMainThread) {
    queue_ = std::make_unique<AssetsDownloadQueue>(service_);
    queue_->SetMaximumActiveDownloads(1);
    server_.Hold(PathOf("a"));
    server_.Hold(PathOf("b"));
    queue_->QueueAssetDownload(Url(PathOf("a")), 2, Record());
    queue_->QueueAssetDownload(Url(PathOf("b")), 2, Record());
    ASSERT_TRUE(PumpUntil([&] { return Held({"a"}) == 1; }));
    server_.Release(PathOf("a"));
    // No main-thread turn: a game that runs its frames slowly still keeps its downloads going.
    ASSERT_TRUE(zumbra::testing::PumpUntil([&] { return Held({"b"}) == 1; }, [] {}));
    EXPECT_TRUE(done_.empty()) << "the callbacks still wait for the main thread";
    // The one slot has already passed from a to b although a's callback has not run, so slots are
    // freed by the end of a transfer and not by its callback.
    EXPECT_EQ(queue_->ActiveDownloads(), 1);
    server_.Release(PathOf("b"));
    ASSERT_TRUE(PumpUntil([&] { return done_.size() == 2; }));
    EXPECT_TRUE(done_[Url(PathOf("a"))]);
    EXPECT_TRUE(done_[Url(PathOf("b"))]);
    EXPECT_EQ(queue_->ActiveDownloads(), 0);
}

TEST_F(ThreadDownloadQueue, ASharedUrlIsFetchedOnceIntoOneFile) {
    queue_ = std::make_unique<AssetsDownloadQueue>(service_);
    server_.Hold(PathOf("a"));
    const std::string url = Url(PathOf("a"));
    std::vector<std::filesystem::path> paths;
    // A list is used instead of Record() because the map would merge the two answers for one URL.
    // A failure would show up as an empty path.
    auto collect = [&](const std::string&, const std::optional<std::filesystem::path>& path) {
        paths.push_back(path.value_or(""));
    };
    queue_->QueueAssetDownload(url, 2, collect);
    queue_->QueueAssetDownload(url, 2, collect);
    ASSERT_TRUE(PumpUntil([&] { return Held({"a"}) == 1; }));
    server_.Release(PathOf("a"));
    ASSERT_TRUE(PumpUntil([&] { return paths.size() == 2; }));
    EXPECT_EQ(paths[0], paths[1]);
    queue_->QueueAssetDownload(url, 2, collect);
    // Nothing is pumped between the call and this check, so the answer has to come from within the
    // call itself.
    EXPECT_EQ(paths.size(), 3u) << "a later ask gets the path at once";
    EXPECT_EQ(paths[2], paths[0]);
    EXPECT_EQ(Requested("a"), 1);
    std::vector<std::string> files = FilesUnderData();
    EXPECT_EQ(files.size(), 2u) << "one file and its metadata";
}

TEST_F(ThreadDownloadQueue, AskingAgainWhileWaitingHalvesThePriority) {
    queue_ = std::make_unique<AssetsDownloadQueue>(service_);
    queue_->SetMaximumActiveDownloads(1);
    server_.Hold(PathOf("a"));
    queue_->QueueAssetDownload(Url(PathOf("a")), 2, Record());
    queue_->QueueAssetDownload(Url(PathOf("b")), 2, Record());
    queue_->QueueAssetDownload(Url(PathOf("c")), 2, Record());
    queue_->QueueAssetDownload(Url(PathOf("c")), 2, Record());
    // The second ask for c halves its priority from 2 to 1 and adds no second download. Since
    // smaller goes first, c now passes b, which was queued earlier and stays at 2.
    EXPECT_EQ(queue_->QueuedPriority(Url(PathOf("c"))), 1.0f);
    EXPECT_EQ(queue_->QueuedPriority(Url(PathOf("b"))), 2.0f);
    // These holds are set in time because the single slot is still taken by a, so neither b nor c
    // has reached the server.
    server_.Hold(PathOf("b"));
    server_.Hold(PathOf("c"));
    server_.Release(PathOf("a"));
    ASSERT_TRUE(PumpUntil([&] { return Held({"c"}) == 1; }));
    EXPECT_EQ(Held({"b"}), 0) << "c moved ahead of b";
    server_.Release(PathOf("b"));
    server_.Release(PathOf("c"));
    // Three entries are enough although c was asked for twice, as both of its answers share one
    // key.
    ASSERT_TRUE(PumpUntil([&] { return done_.size() == 3; }));
}

TEST_F(ThreadDownloadQueue, AFailedUrlIsNotRetriedAndStoppingEmptiesTheWaitQueue) {
    queue_ = std::make_unique<AssetsDownloadQueue>(service_);
    server_.Script(PathOf("a"), {FailureStep{.status = 404}});
    queue_->QueueAssetDownload(Url(PathOf("a")), 2, Record());
    ASSERT_TRUE(PumpUntil([&] { return done_.size() == 1; }));
    EXPECT_EQ(done_[Url(PathOf("a"))], std::nullopt);
    // The URL has failed before, so this ask sends no request and takes no slot, as the two checks
    // below show.
    queue_->QueueAssetDownload(Url(PathOf("a")), 2, Record());
    EXPECT_EQ(Requested("a"), 1);
    EXPECT_EQ(queue_->ActiveDownloads(), 0);

    queue_->SetMaximumActiveDownloads(1);
    server_.Hold(PathOf("b"));
    queue_->QueueAssetDownload(Url(PathOf("b")), 2, Record());
    queue_->QueueAssetDownload(Url(PathOf("c")), 2, Record());
    ASSERT_TRUE(PumpUntil([&] { return Held({"b"}) == 1; }));
    // Only the waiting c is dropped. The running b keeps its slot and its callback, so stopping
    // does not mean that no more callbacks arrive.
    queue_->StopAllDownloads();
    EXPECT_FALSE(queue_->IsQueued(Url(PathOf("c"))));
    server_.Release(PathOf("b"));
    ASSERT_TRUE(PumpUntil([&] { return done_.count(Url(PathOf("b"))) == 1; }));
    EXPECT_TRUE(done_[Url(PathOf("b"))]) << "a started download runs to its end";
    EXPECT_EQ(Requested("c"), 0);
}

TEST_F(ThreadDownloadQueue, ACachedUrlCompletesWithoutTheNetwork) {
    queue_ = std::make_unique<AssetsDownloadQueue>(service_);
    const std::string url = Url(PathOf("d"));
    int downloaded = 0;
    // Fetches the file through the service alone, so the queue has never seen this URL and can
    // only answer from the cache. The request count stays at the one made here.
    service_->DownloadTemporaryResource(url, 1, {}, [&](const auto&) { ++downloaded; }, {});
    ASSERT_TRUE(PumpUntil([&] { return downloaded == 1; }));
    queue_->QueueAssetDownload(url, 2, Record());
    EXPECT_EQ(done_.size(), 1u) << "answered before the call returns";
    EXPECT_EQ(Requested("d"), 1);
    EXPECT_EQ(queue_->ActiveDownloads(), 0);
}

}  // namespace
}  // namespace vornix
