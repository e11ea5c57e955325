// One file downloaded into the cache over real HTTP from the local publisher server.
#include <gtest/gtest.h>

#include "../support/LogCapture.h"
#include "AssetsFixture.h"
#include "framework/assets/AssetFileDownloadRequest.h"
#include "framework/assets/AssetRequest.h"
#include "framework/assets/AssetsResourcesLoader.h"
#include "framework/assets/AssetsUtility.h"

namespace vornix {
namespace {

namespace fs = std::filesystem;
using zumbra::publisher::FailureStep;
using zumbra::testing::ReadFile;

// Runs whole downloads against the fixture's server. A test serves a file or scripts a failure,
// starts a request, pumps until a callback has come, and then looks at the request, the cache and
// the files under the data folder.
class ThreadAssetDownload : public testing::AssetsFixture {
protected:
    // What the callbacks of one request reported. They hold it by reference, so it has to live
    // until the transfer has ended.
    struct Outcome {
        // Counted rather than flagged, so that a callback arriving twice shows up.
        int succeeded = 0, failed = 0;
        std::vector<float> progress;
        std::shared_ptr<IAssetFileDownloadRequest> request;
        int calls() const { return succeeded + failed; }
    };
    // Starts the download of url into the URL's temporary path and waits for its end.
    std::shared_ptr<AssetFileDownloadRequest> Download(const std::string& url, std::uint32_t version, Outcome& outcome,
                                                       std::int64_t timeoutMs = 5000) {
        // The path passed here has no extension; the request adds one from the content type of the
        // reply.
        auto request = std::make_shared<AssetFileDownloadRequest>(
            url, AssetsUtility::GetTemporaryCachePathForUrl(url), version, timeoutMs, TheCache());
        Start(request, outcome);
        // An EXPECT, because GoogleTest's ASSERT macros return without a value and this function
        // has to return the request.
        EXPECT_TRUE(PumpUntil([&] { return outcome.calls() > 0; })) << url;
        return request;
    }
    // Does not wait, so a test can act while the transfer is still under way.
    static void Start(const std::shared_ptr<AssetFileDownloadRequest>& request, Outcome& outcome) {
        request->StartDownload([&outcome](float p) { outcome.progress.push_back(p); },
                               [&outcome](const std::shared_ptr<IAssetFileDownloadRequest>& r) {
                                   ++outcome.succeeded;
                                   outcome.request = r;
                               },
                               [&outcome](const std::shared_ptr<IAssetFileDownloadRequest>& r) {
                                   ++outcome.failed;
                                   outcome.request = r;
                               });
    }
    std::string TempBase(const std::string& url) const { return AssetsUtility::GetTemporaryCachePathForUrl(url); }
};

TEST_F(ThreadAssetDownload, AVideoIsSavedWithItsExtensionAndMetadata) {
    const std::string video = zumbra::testing::Pattern(600 * 1024);
    Serve("ads/clip.mp4", video);
    const std::string url = Url("/assets/ads/clip.mp4");
    Outcome outcome;
    auto request = Download(url, 3, outcome);
    ASSERT_EQ(outcome.succeeded, 1) << request->Error();
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsSuccessful());
    EXPECT_EQ(request->StatusCode(), AssetsRequestStatusCode::Success);
    const std::string base = TempBase(url);
    // The path is made of the file name without its extension and the absolute hash of the URL.
    // Two URLs that both end in clip.mp4 thus stay apart as long as their hashes differ.
    EXPECT_EQ(base, "Temp/clip_" + std::to_string(std::abs(AssetsUtility::UrlHash(url))));
    EXPECT_EQ(request->RelativeSavePath(), base + ".mp4");
    EXPECT_EQ(request->DestinationPath(), Persistent(base + ".mp4"));
    EXPECT_EQ(ReadFile(Persistent(base + ".mp4")), video);
    const auto meta = nlohmann::json::parse(ReadFile(Persistent(base + ".meta")));
    // Compares the whole object, so an added or missing key fails as well as a wrong value.
    EXPECT_EQ(meta, (nlohmann::json{{"fileVersion", 3}, {"mimeType", "video/mp4"}, {"fileExtension", ".mp4"}}));
    // The exact list of files, so a leftover from the transfer would show.
    EXPECT_EQ(FilesUnderData(), (std::vector<std::string>{"persistent/" + base + ".meta", "persistent/" + base + ".mp4"}))
        << "no partial file is left";
    ASSERT_FALSE(outcome.progress.empty());
    EXPECT_FLOAT_EQ(outcome.progress.back(), 1.0f);
}

TEST_F(ThreadAssetDownload, AContentTypeWithParametersKeepsNoExtension) {
    Serve("page.html", "<html></html>");
    // Sets the content type the server sends for this path.
    zumbra::testing::WriteFile(serverRoot_.path() / "content-types.json",
                               R"({"/assets/page.html": "text/html; charset=utf-8"})");
    const std::string url = Url("/assets/page.html");
    Outcome outcome;
    auto request = Download(url, 1, outcome);
    ASSERT_EQ(outcome.succeeded, 1);
    // With parameters after the type no extension is found, so the file is saved under the bare
    // base path. Plain text/html gives .html, as a later test shows. The metadata keeps the header
    // value in full.
    EXPECT_EQ(request->RelativeSavePath(), TempBase(url));
    EXPECT_EQ(ReadFile(Persistent(TempBase(url))), "<html></html>");
    EXPECT_EQ(nlohmann::json::parse(ReadFile(Persistent(TempBase(url) + ".meta"))).at("mimeType"),
              "text/html; charset=utf-8");
}

TEST_F(ThreadAssetDownload, FailuresEndWithTheirStatusAndLeaveNothingBehind) {
    Serve("a.mp4", "video");
    // Each request for the file uses up one step, in this order, so the first four cases must stay
    // in the order of the steps. The redirect cases ask for another path and use none.
    server_.Script("/assets/a.mp4", {FailureStep{.status = 404}, FailureStep{.status = 503}, FailureStep{.drop = true},
                                     FailureStep{.delayMs = 2000}});
    struct Case {
        const char* name;
        std::string url;
        // The time-out case waits 150 ms for a reply that is held back for 2000 ms; the other
        // cases have time to spare.
        std::int64_t timeoutMs;
        int status;
    };
    const Case cases[] = {
        {"not found", Url("/assets/a.mp4"), 5000, AssetsRequestStatusCode::BadWebRequest},
        {"server error", Url("/assets/a.mp4"), 5000, AssetsRequestStatusCode::ServerError},
        // Cut after a 200: an error with a 2xx status is an unknown error.
        {"connection cut", Url("/assets/a.mp4"), 5000, AssetsRequestStatusCode::UnknownError},
        {"time-out", Url("/assets/a.mp4"), 150, AssetsRequestStatusCode::UnknownError},
        {"redirect to a file", Url("/redirect?to=file:///etc/hostname"), 5000, AssetsRequestStatusCode::BadWebRequest},
        {"redirect to ftp", Url("/redirect?to=ftp://127.0.0.1/a.mp4"), 5000, AssetsRequestStatusCode::BadWebRequest},
    };
    for (const auto& c : cases) {
        Outcome outcome;
        // Download returns as soon as one callback has come, so exactly one failure and no success
        // are expected at that point.
        auto request = Download(c.url, 1, outcome, c.timeoutMs);
        EXPECT_EQ(outcome.failed, 1) << c.name;
        EXPECT_EQ(outcome.succeeded, 0) << c.name;
        EXPECT_FALSE(request->IsSuccessful()) << c.name;
        EXPECT_EQ(request->StatusCode(), c.status) << c.name << ": " << request->Error();
        EXPECT_FALSE(request->Error().empty()) << c.name;
    }
    // Checked once after all the cases, so a file left by any of them would be found.
    EXPECT_EQ(FilesUnderData(), std::vector<std::string>{}) << "no partial file, no metadata";
    // The scripted failures are used up: the file now arrives.
    Outcome outcome;
    // The fifth request for this path, one more than there are steps, so the server answers it
    // normally.
    Download(Url("/assets/a.mp4"), 1, outcome);
    EXPECT_EQ(outcome.succeeded, 1);
}

TEST_F(ThreadAssetDownload, AFailedRefreshKeepsTheCopyItWasToReplace) {
    Serve("a.mp4", "version one");
    const std::string url = Url("/assets/a.mp4");
    Outcome first;
    Download(url, 1, first);
    ASSERT_EQ(first.succeeded, 1);
    // Scripted after the first download, so only the refresh to version 2 fails.
    server_.Script("/assets/a.mp4", {FailureStep{.status = 500}});
    Outcome second;
    Download(url, 2, second);
    EXPECT_EQ(second.failed, 1);
    // Asks for version 1, the one still on disk. Up to date here means that the failed refresh
    // changed neither the file nor its recorded version.
    const auto cached = TheCache().GetCachedFilePathForUrl(url, 1);
    EXPECT_TRUE(cached.upToDate);
    EXPECT_EQ(ReadFile(Persistent(*cached.path)), "version one");
}

TEST_F(ThreadAssetDownload, ACompletedDownloadReplacesTheOlderCopyAndItsExtension) {
    Serve("a.mp4", "old");
    const std::string url = Url("/assets/a.mp4");
    Outcome first;
    Download(url, 1, first);
    Serve("a.mp4", "new");
    Outcome second;
    Download(url, 2, second);
    ASSERT_EQ(second.succeeded, 1);
    EXPECT_EQ(ReadFile(Persistent(TempBase(url) + ".mp4")), "new");
    // The version comes from the cache under the path without extension, so the metadata must have
    // been replaced together with the file.
    EXPECT_EQ(TheCache().GetFileVersion(TempBase(url)), 2u);
}

TEST_F(ThreadAssetDownload, ACopyOfAnotherTypeIsReplacedNotLeftBehind) {
    Serve("ad", "<html>");
    zumbra::testing::WriteFile(serverRoot_.path() / "content-types.json", R"({"/assets/ad": "text/html"})");
    const std::string url = Url("/assets/ad");
    Outcome first;
    Download(url, 1, first);
    // Makes sure the first copy really had the other extension; otherwise the final list would
    // prove nothing about its removal.
    ASSERT_TRUE(fs::exists(Persistent(TempBase(url) + ".html")));
    zumbra::testing::WriteFile(serverRoot_.path() / "content-types.json", R"({"/assets/ad": "video/mp4"})");
    Outcome second;
    Download(url, 2, second);
    ASSERT_EQ(second.succeeded, 1);
    // Both copies share one base path and differ only in extension. Writing the .mp4 does not
    // overwrite the .html, so the old file has to be removed on its own.
    EXPECT_EQ(FilesUnderData(), (std::vector<std::string>{"persistent/" + TempBase(url) + ".meta",
                                                          "persistent/" + TempBase(url) + ".mp4"}));
}

TEST_F(ThreadAssetDownload, MetadataThatCannotBeWrittenFailsTheDownload) {
    testing::LogCapture log;
    Serve("a.mp4", "video");
    const std::string url = Url("/assets/a.mp4");
    // A file cannot be opened for writing where a folder of that name exists, so the transfer
    // succeeds and only the metadata step fails.
    fs::create_directories(Persistent(TempBase(url) + ".meta"));  // a folder where the metadata goes
    Outcome outcome;
    auto request = Download(url, 1, outcome);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(request->StatusCode(), AssetsRequestStatusCode::ResourceSaveFailed);
    EXPECT_EQ(log.Count("Could not create meta file for asset '" + TempBase(url) + "' in version '1'. The file might "
                        "be corrupted."),
              1);
    EXPECT_EQ(FilesUnderData(), std::vector<std::string>{}) << "the downloaded file does not stay without metadata";
}

TEST_F(ThreadAssetDownload, EventsForTheMainThreadGoThroughTheDispatcherSet) {
    Serve("a.mp4", "video");
    int posted = 0;
    // Still runs the calls on the main thread, but wraps each to count it when it is executed, not
    // when it is handed over.
    FileDownloadRequest::SetMainThreadDispatcher([&posted](std::function<void()> call) {
        ThreadUtility::ExecuteOnMainThread([&posted, call = std::move(call)] {
            ++posted;
            call();
        });
    });
    Outcome outcome;
    Download(Url("/assets/a.mp4"), 1, outcome);
    // The dispatcher is shared by all requests and refers to the local counter, so it has to be
    // cleared before the test ends.
    FileDownloadRequest::SetMainThreadDispatcher({});
    EXPECT_EQ(outcome.succeeded, 1);
    // Only a lower bound, because the number of events in one download is not fixed here.
    EXPECT_GE(posted, 1);
}

TEST_F(ThreadAssetDownload, StartingTwiceLogsAndStartsNothing) {
    testing::LogCapture log;
    Serve("a.mp4", "video");
    // Keeps the reply back, so that the second start surely meets a transfer still in progress.
    server_.Hold("/assets/a.mp4");
    const std::string url = Url("/assets/a.mp4");
    auto request = std::make_shared<AssetFileDownloadRequest>(url, TempBase(url), 1, 5000, TheCache());
    Outcome outcome;
    Start(request, outcome);
    // Refused with a log line. The callbacks given first stay in place, as the single call counted
    // at the end shows.
    request->StartDownload();
    EXPECT_EQ(log.Count("The download process has already been started"), 1);
    ASSERT_TRUE(server_.WaitForHeld("/assets/a.mp4", 1, std::chrono::seconds(5)));
    server_.Release("/assets/a.mp4");
    ASSERT_TRUE(PumpUntil([&] { return outcome.calls() > 0; }));
    // A finished request cannot be started again either, but says so with a different message.
    request->StartDownload();
    EXPECT_EQ(log.Count("The download process has already been finalized."), 1);
    // One request at the server proves that neither of the extra starts reached the network.
    EXPECT_EQ(server_.CountRequests("GET", "/assets/a.mp4"), 1);
    EXPECT_EQ(outcome.calls(), 1);
}

// Two things end here at different times: the load, which the cancel finishes at once, and the
// transfer below it, which reports its own failure later. The test checks that the second does not
// finish the first again.
TEST_F(ThreadAssetDownload, ACancelledLoadFinishesOnceAndTheFailureArrivesOnce) {
    testing::LogCapture log;
    Serve("a.png", "png");
    server_.Hold("/assets/a.png");
    const std::string url = Url("/assets/a.png");
    auto request = std::make_shared<TextureRequest>();
    int finished = 0;
    request->Finished = [&](const std::shared_ptr<ITextureRequest>&) { ++finished; };
    int ended = 0;
    AssetsResourcesLoader loader(TheCache());
    // The last argument is called when the download has ended, here after the cancelled transfer
    // has reported.
    loader.DownloadThenLoad(request, url, TempBase(url), 1, 5000, [&] { ++ended; });
    EXPECT_EQ(request->State(), AssetRequestState::Downloading);
    // Waits until the server has the request, so that the cancel hits a running transfer and not
    // one still to be sent.
    ASSERT_TRUE(server_.WaitForHeld("/assets/a.png", 1, std::chrono::seconds(5)));
    request->CancelDownload();
    // Checked before any pumping, so the cancel itself has to finish the request.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->StatusCode(), AssetsRequestStatusCode::ClientClosedRequest);
    EXPECT_EQ(request->Error(), "Client closed the request.");
    EXPECT_EQ(request->State(), AssetRequestState::Idle);
    ASSERT_TRUE(PumpUntil([&] { return ended == 1; }));
    // Released only after the end was seen, so the cancelled transfer cannot have waited for the
    // server's reply.
    server_.Release("/assets/a.png");
    // The transfer has a status of its own, different from the one the load shows to its caller.
    EXPECT_EQ(request->FileDownloadRequest()->StatusCode(), AssetsRequestStatusCode::WebRequestCanceled);
    EXPECT_EQ(finished, 1) << "the cancelled transfer's failure does not finish it again";
    EXPECT_EQ(request->StatusCode(), AssetsRequestStatusCode::ClientClosedRequest);
    EXPECT_EQ(FilesUnderData(), std::vector<std::string>{});

    // The state is back to Idle, so another cancel only logs.
    request->CancelDownload();
    EXPECT_EQ(log.Count("Cannot cancel request which is currently not downloading file."), 1);
}

TEST_F(ThreadAssetDownload, AFailedRequestWithoutErrorTextIsAnUnknownError) {
    testing::LogCapture log;
    auto request = std::make_shared<AssetRequest>();
    // A status without error text is not kept: finishing as failed replaces it with the unknown
    // error and supplies a text.
    request->SetStatusCode(AssetsRequestStatusCode::ServerError);
    request->Finish(false);
    EXPECT_EQ(request->StatusCode(), AssetsRequestStatusCode::UnknownError);
    EXPECT_EQ(request->Error(), "Unknown texture request error.");
    EXPECT_EQ(log.Count("Asset request finished with an unknown error."), 1);
    // Progress reaches 1 after a failure too, so it says that the request has ended and not that
    // it succeeded.
    EXPECT_FLOAT_EQ(request->Progress(), 1);
    request->Finish(true);
    EXPECT_FALSE(request->IsSuccessful()) << "a request finishes once";
}

TEST_F(ThreadAssetDownload, AnExistingDestinationIsKeptWhenOverwritingIsOff) {
    Serve("a.mp4", "new");
    zumbra::testing::WriteFile(Persistent("Temp/kept"), "old");
    // Uses the lower request directly, without a cache. Overwriting is not asked for, so the file
    // already there must block the download.
    auto download = std::make_shared<FileDownloadRequest>(Url("/assets/a.mp4"), "Temp/kept",
                                                          TargetDirectory::PersistentDataPath, 5000);
    int failed = 0;
    download->failed.Subscribe([&] { ++failed; });
    download->StartDownload();
    ASSERT_TRUE(PumpUntil([&] { return failed == 1; }));
    EXPECT_EQ(download->StatusCode(), FileDownloaderStatusCode::FileAlreadyExist);
    // The downloader's codes are translated for asset requests, where an existing file counts as a
    // failure to save.
    EXPECT_EQ(MapFileDownloaderStatusCode(download->StatusCode()), AssetsRequestStatusCode::ResourceSaveFailed);
    // Searching backwards from position 0 can only match at the start, so this checks the
    // beginning of the message.
    EXPECT_EQ(download->Error().rfind("Destination target file (", 0), 0u);
    EXPECT_EQ(ReadFile(Persistent("Temp/kept")), "old");
    // The destination is checked before anything is sent, so the server sees no request.
    EXPECT_EQ(server_.CountRequests("GET", "/assets/a.mp4"), 0);
}

TEST_F(ThreadAssetDownload, CompletionIsMatchedByTheUrlAskedEvenWhenRedirected) {
    Serve("real.mp4", "video");
    // The address asked for differs from the one that finally sends the file.
    const std::string asked = Url("/redirect?to=" + Url("/assets/real.mp4"));
    Outcome outcome;
    auto request = Download(asked, 1, outcome);
    ASSERT_EQ(outcome.succeeded, 1) << request->Error();
    EXPECT_EQ(outcome.request->FileUrl(), asked);
    // The base path comes from the address asked for and the extension from the final reply. A
    // later look-up by the same address thus finds the file.
    EXPECT_EQ(request->RelativeSavePath(), TempBase(asked) + ".mp4");
}

}  // namespace
}  // namespace vornix
