// The assets service against the local publisher server: named and temporary resources, loaded,
// downloaded and cleaned.
#include "framework/assets/AssetsService.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../support/LogCapture.h"
#include "AssetsFixture.h"
#include "engine/render/Mesh.h"
#include "framework/assets/AssetBundle.h"
#include "framework/assets/AssetRequest.h"
#include "framework/assets/AssetsUtility.h"
#include "framework/core/Exceptions.h"

namespace vornix {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using zumbra::publisher::FailureStep;
using zumbra::testing::ReadFile;
using zumbra::testing::WriteFile;

// The explicit length of 70 is needed because the literal contains zero bytes: a string built from
// the pointer alone would end after the first 8 bytes.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00"
    "\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\x60\xf8\x5f\x0f\x00\x02\x87\x01\x80"
    "\xeb\x47\xba\x92\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);

// Adds a standard set of served files, a matching CoreAssets configuration and a restartable
// service to the base fixture. Tests prepare the server, configuration or cached files first and
// then call Start, since moving old files and cleaning the cache happen during initialization.
class ThreadAssetsService : public testing::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        // Rejected arguments arrive here as exceptions, and only their messages are kept. The
        // handler captures this, so TearDown has to unsubscribe it before the fixture is
        // destroyed.
        throwToken_ = Exceptions::SubscribeWouldThrow([this](const std::exception& e) { argumentErrors.emplace_back(e.what()); });
        Serve("hero/hd.png", kPng);
        Serve("hero/sd.png", kPng);
        Serve("logo.png", kPng);
        Serve("map.bundle", "bundle bytes");
        Configure();
    }
    void TearDown() override {
        // The service goes first, while the HTTP client and the server it may still be using
        // exist; the base TearDown removes both.
        if (service) service->Deinitialize();
        service.reset();
        Exceptions::UnsubscribeWouldThrow(throwToken_);
        // Loaded bundles are found by name through a static lookup, not through the service. A
        // "map" left loaded would be handed to the next test from memory instead of being
        // downloaded.
        AssetBundle::UnloadAll();
        AssetsFixture::TearDown();
    }

    // The order of hero's variants matters: hd comes before sd, and a test relies on that. Hero's
    // server paths start with a slash and the others don't, so both forms of joining with the
    // server URL are used.
    Json Resources() const {
        return Json::array({
            {{"identifier", "hero"},
             {"variants",
              Json::array({{{"identifier", "hd"}, {"serverRelativePath", "/hero/hd.png"}},
                           {{"identifier", "sd"}, {"serverRelativePath", "/hero/sd.png"}}})}},
            {{"identifier", "logo"}, {"defaultVariant", {{"serverRelativePath", "logo.png"}, {"requiredVersion", 2}}}},
            {{"identifier", "map"},
             {"defaultVariant", {{"serverRelativePath", "map.bundle"}, {"resourceName", "map"}}}},
        });
    }
    // Null resources stand for the standard set, so Configure(nullptr, 5) changes only the
    // retention. A test that reconfigures calls Start afterwards to get a service initialized with
    // the new values.
    void Configure(Json resources = nullptr, int retentionDays = 7) {
        if (resources.is_null()) resources = Resources();
        SetConfig(Json{{"CoreAssets",
                        {{"timeout", 5000},
                         {"temporaryResourcesRetention", retentionDays},
                         {"serverConfig", {{"url", Url("/assets/")}}},
                         {"resources", resources}}}});
    }
    // Replaces the running service with a new one, as a restart of the application would. A
    // reference returned by an earlier call must not be used after the next call; tests that
    // restart go through the service member instead.
    AssetsService& Start() {
        if (service) service->Deinitialize();
        service = std::make_shared<AssetsService>();
        bool done = false;
        // The callback writes to a local variable that is checked right after the call, so
        // initialization is expected to finish before Initialize returns, without pumping
        // callbacks.
        service->Initialize([&](bool ok) { done = ok; });
        EXPECT_TRUE(done);
        return *service;
    }
    // A cached file as an earlier run left it.
    void PutCached(const std::string& base, const std::string& extension, std::uint32_t version,
                   const std::string& content = "cached") {
        // The content carries the extension but the metadata file doesn't: base
        // "AssetBundles/logo" with ".png" gives logo.png beside logo.meta, and the metadata
        // records the extension needed to get from one to the other.
        WriteFile(Persistent(base + extension), content);
        WriteFile(Persistent(base + ".meta"),
                  Json{{"fileVersion", version}, {"mimeType", ""}, {"fileExtension", extension}}.dump());
    }
    // Sets both the access and the modification time, in whole seconds, so neither still shows
    // when the test wrote the file. An age of 24 * 8 hours puts both eight days back.
    void SetAccessTime(const std::string& relative, std::chrono::hours ago) {
        const auto when = std::chrono::system_clock::now() - ago;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Persistent(relative).c_str(), times, 0), 0);
    }
    // Waits for the end of the load, not for its success, so failure tests can use it too. On a
    // timeout the expectation fails, but the unfinished request is still returned.
    std::shared_ptr<ITextureRequest> LoadTextureAndWait(std::string_view resource, IAssetsService::Variant variant = {}) {
        auto request = service->LoadTexture(resource, variant);
        EXPECT_TRUE(PumpUntil([&] { return request->IsDone(); }));
        return request;
    }

    std::shared_ptr<AssetsService> service;
    std::vector<std::string> argumentErrors;
    int throwToken_ = 0;
};

TEST_F(ThreadAssetsService, TheResourcesOwnOrderOfVariantsDecides) {
    auto& assets = Start();
    assets.AddDefaultVariant("sd");
    assets.AddDefaultVariant("hd");
    EXPECT_EQ(assets.GetDefaultVariants(), (std::vector<std::string>{"sd", "hd"}));
    // Although "sd" was added as a preference first, "hd" wins because hero declares it first. The
    // preferences only select which variants are eligible.
    EXPECT_EQ(assets.GetCachedResourcePath("hero"), Persistent("AssetBundles/hero/hd"));
    EXPECT_EQ(assets.GetCachedResourcePath("hero", "sd"), Persistent("AssetBundles/hero/sd"));
    // A resource with a defaultVariant needs no preference, and its path has no variant part.
    EXPECT_EQ(assets.GetCachedResourcePath("logo"), Persistent("AssetBundles/logo"));
    EXPECT_TRUE(argumentErrors.empty());

    // The only preference is now "ld", which hero doesn't have. If "sd" and "hd" had survived the
    // restart, the next line would get a path instead of an empty one.
    Start().AddDefaultVariant("ld");  // a new start forgets the preferences
    EXPECT_EQ(service->GetCachedResourcePath("hero"), fs::path());
    EXPECT_EQ(service->GetCachedResourcePath("villain"), fs::path());
    EXPECT_EQ(service->GetCachedResourcePath("hero", "xl"), fs::path());
    // Each of the three failed lookups reports one message, in call order: no matching default
    // variant, unknown resource, unknown variant. The caller itself only sees an empty path.
    EXPECT_EQ(argumentErrors,
              (std::vector<std::string>{
                  "Resource with identifier \"hero\" contains at least one variant. None from default variants were "
                  "found. Use GetVariant with variantName instead.",
                  "Could not find resource named \"villain\" in Assets config.",
                  "Variant with identifier \"xl\" does not exist in \"hero\" resource."}));
}

TEST_F(ThreadAssetsService, ATextureIsDownloadedOnceThenLoadedFromTheCache) {
    testing::LogCapture log;
    auto& assets = Start();
    EXPECT_FALSE(assets.IsResourceUpToDate("logo"));
    std::vector<float> progress;
    // The empty third argument is the completion callback and the fourth is the progress callback,
    // which receives the request itself.
    auto request = assets.LoadTexture("logo", std::nullopt, {}, [&](const std::shared_ptr<ITextureRequest>& r) {
        progress.push_back(r->Progress());
    });
    // The download has begun by the time LoadTexture returns, so this state can be checked before
    // any callback is pumped.
    EXPECT_EQ(request->State(), AssetRequestState::Downloading);
    EXPECT_TRUE(assets.IsDownloadingResource("logo"));
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    ASSERT_TRUE(request->IsSuccessful()) << request->Error();
    ASSERT_TRUE(request->LoadedTexture());
    EXPECT_EQ(request->LoadedTexture()->width, 1);
    // One pixel with four channels gives 4 bytes.
    EXPECT_EQ(request->LoadedTexture()->rgba.size(), 4u);
    EXPECT_FALSE(assets.IsDownloadingResource("logo"));
    EXPECT_EQ(log.Count("Downloading resource \"logo\" from remote server..."), 1);
    EXPECT_FALSE(progress.empty());

    // Stored with the extension of its content type, found again without it.
    EXPECT_TRUE(fs::exists(Persistent("AssetBundles/logo.png")));
    // The stored version is the requiredVersion of 2 from the configuration. This is what makes
    // the next check report the resource as up to date.
    EXPECT_EQ(nlohmann::json::parse(ReadFile(Persistent("AssetBundles/logo.meta"))).at("fileVersion"), 2);
    EXPECT_TRUE(assets.IsResourceUpToDate("logo"));
    auto again = LoadTextureAndWait("logo");
    EXPECT_TRUE(again->IsSuccessful()) << again->Error();
    EXPECT_EQ(log.Count("Loading resource \"logo\" from local cache..."), 1);
    // Still one request after two loads, so the second was served from the cache.
    EXPECT_EQ(server_.CountRequests("GET", "/assets/logo.png"), 1);
}

TEST_F(ThreadAssetsService, TheServerUrlAndPathAreJoinedWithOneSlash) {
    Start();
    auto request = LoadTextureAndWait("hero", "hd");
    EXPECT_TRUE(request->IsSuccessful()) << request->Error();
    // The configured URL ends in "/assets/" and the path starts with "/hero", so plain
    // concatenation would request "/assets//hero/hd.png" and this count would be 0.
    EXPECT_EQ(server_.CountRequests("GET", "/assets/hero/hd.png"), 1);
}

TEST_F(ThreadAssetsService, ServerFailuresEndTheLoadWithTheirStatus) {
    // The steps are used up in order: the first load meets the 404 and the second the 500. A
    // failed load leaves nothing behind that would block the next attempt.
    server_.Script("/assets/logo.png", {FailureStep{.status = 404}, FailureStep{.status = 500}});
    Start();
    auto notFound = LoadTextureAndWait("logo");
    EXPECT_FALSE(notFound->IsSuccessful());
    EXPECT_EQ(notFound->StatusCode(), AssetsRequestStatusCode::BadWebRequest);
    auto serverError = LoadTextureAndWait("logo");
    EXPECT_EQ(serverError->StatusCode(), AssetsRequestStatusCode::ServerError);
    EXPECT_FALSE(service->IsDownloadingResource("logo"));
    // Neither content, metadata nor a partial download may remain after the failures, so the whole
    // data folder is compared with an empty list.
    EXPECT_EQ(FilesUnderData(), std::vector<std::string>{});
    Serve("broken.png", "not an image");
    Configure(Json::array({{{"identifier", "broken"}, {"defaultVariant", {{"serverRelativePath", "broken.png"}}}}}));
    Start();
    // This transfer itself succeeds; the failure comes later, when the bytes can't be decoded as
    // an image. That is why the status differs from the two web errors above.
    auto undecodable = LoadTextureAndWait("broken");
    EXPECT_EQ(undecodable->StatusCode(), AssetsRequestStatusCode::ResourceLoadFailed);
    EXPECT_EQ(undecodable->Error(), "Requested texture cannot be loaded. Make sure it is encoded as jpg or png.");
}

TEST_F(ThreadAssetsService, ASecondLoadWhileTheFirstDownloadsIsRefusedAtOnce) {
    // Holding the reply keeps the first download open for as long as the test needs, so the
    // overlap doesn't depend on timing.
    server_.Hold("/assets/logo.png");
    auto& assets = Start();
    auto first = assets.LoadTexture("logo");
    ASSERT_TRUE(server_.WaitForHeld("/assets/logo.png", 1, std::chrono::seconds(5)));
    int ended = 0;
    // The completion callback runs inside this call, before the request is returned, which is why
    // ended is already 1 without any pumping.
    auto second = assets.LoadTexture("logo", std::nullopt, [&](const std::shared_ptr<ITextureRequest>&) { ++ended; });
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(second->StatusCode(), AssetsRequestStatusCode::AlreadyDownloading);
    // The refused request never started work, so it stays Idle even though it is done. IsDone, not
    // State, tells whether a request has ended.
    EXPECT_EQ(second->State(), AssetRequestState::Idle);
    EXPECT_EQ(second->Error(),
              "Another request is already downloading the resource variant. Check if any request is downloading the "
              "variant before starting the download. ");
    // The refusal must not replace the registered download: the first request is still the one
    // that can be looked up or cancelled.
    EXPECT_EQ(assets.GetCurrentDownloadRequest("logo"), std::dynamic_pointer_cast<IAssetRequest>(first));
    server_.Release("/assets/logo.png");
    ASSERT_TRUE(PumpUntil([&] { return first->IsDone(); }));
    EXPECT_TRUE(first->IsSuccessful());
    EXPECT_EQ(server_.CountRequests("GET", "/assets/logo.png"), 1);
}

TEST_F(ThreadAssetsService, AnExplicitDownloadRunsOnceAndACancelEndsItOnce) {
    testing::LogCapture log;
    server_.Hold("/assets/logo.png");
    auto& assets = Start();
    int succeeded = 0, failed = 0, secondFailed = 0;
    std::vector<float> secondProgress;
    // Keeps the request given to the failure callback. It later shows a different status from the
    // running request, so the two are separate objects and both need checking.
    std::shared_ptr<IAssetFileDownloadRequest> failure;
    assets.DownloadResource("logo", std::nullopt, {}, [&](const auto&) { ++succeeded; },
                            [&](const auto& r) {
                                ++failed;
                                failure = r;
                            });
    auto running = assets.GetCurrentDownloadRequest("logo");
    ASSERT_TRUE(running);
    EXPECT_EQ(running->State(), AssetRequestState::Downloading);
    // The refused download still gives its caller a complete ending: one progress report of 1.0
    // and then one failure, both before the call returns.
    assets.DownloadResource("logo", std::nullopt, [&](float p) { secondProgress.push_back(p); }, {},
                            [&](const auto& r) {
                                ++secondFailed;
                                EXPECT_TRUE(r->IsDone());
                                EXPECT_FALSE(r->IsSuccessful());
                            });
    EXPECT_EQ(secondFailed, 1) << "a second download of the variant fails at once";
    EXPECT_EQ(secondProgress, std::vector<float>{1.0f});

    ASSERT_TRUE(server_.WaitForHeld("/assets/logo.png", 1, std::chrono::seconds(5)));
    // Cancelling ends the running request at once with ClientClosedRequest. The caller's failure
    // callback comes only once callbacks are pumped, and its request then reports
    // WebRequestCanceled.
    assets.CancelDownload("logo");
    EXPECT_TRUE(running->IsDone());
    EXPECT_EQ(running->StatusCode(), AssetsRequestStatusCode::ClientClosedRequest);
    ASSERT_TRUE(PumpUntil([&] { return failed > 0; }));
    server_.Release("/assets/logo.png");
    // The condition never holds, so this pumps for the full 50 ms. It gives a late reply from the
    // released server the chance to trigger a second ending, which the counts below would reveal.
    zumbra::testing::PumpUntil([] { return false; }, [] { ThreadUtility::InvokeAwaitingCallbacks(); },
                               std::chrono::milliseconds(50));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(succeeded, 0);
    EXPECT_EQ(failure->StatusCode(), AssetsRequestStatusCode::WebRequestCanceled);
    EXPECT_EQ(running->StatusCode(), AssetsRequestStatusCode::ClientClosedRequest) << "finished once";
    EXPECT_FALSE(assets.IsDownloadingResource("logo"));

    // With nothing left to cancel, the calls only write a log line. The variant is named in it
    // only when one was passed.
    assets.CancelDownload("logo");
    assets.CancelDownload("hero", "hd");
    EXPECT_EQ(log.Count("There is no asset download request being active for the resource: logo."), 1);
    EXPECT_EQ(log.Count("There is no asset download request being active for the resource: hero with variant hd."), 1);

    // A cancelled download must not block a new one, so the same resource is fetched again and now
    // succeeds.
    assets.DownloadResource("logo", std::nullopt, {}, [&](const auto&) { ++succeeded; }, {});
    ASSERT_TRUE(PumpUntil([&] { return succeeded == 1; }));
    int cached = 0;
    assets.DownloadResource("logo", std::nullopt, {}, [&](const auto& r) {
        ++cached;
        EXPECT_TRUE(r->IsSuccessful());
    });
    EXPECT_EQ(cached, 1) << "an up-to-date variant succeeds at once";
    // The two requests are the cancelled one and its repeat. The third download found version 2 in
    // the cache and never reached the server.
    EXPECT_EQ(server_.CountRequests("GET", "/assets/logo.png"), 2);
}

TEST_F(ThreadAssetsService, AShippedCopyIsUsedOnlyWhenItIsRecentEnough) {
    testing::LogCapture log;
    WriteFile(ApplicationPaths::StreamingAssetsPath() / "Shipped" / "logo.png", kPng);
    auto shipped = [&](int versionInStreamingAssets, int requiredVersion) {
        return Json::array({{{"identifier", "logo"},
                             {"defaultVariant",
                              {{"serverRelativePath", "logo.png"},
                               {"streamingAssetsPath", "Shipped/logo.png"},
                               {"versionInStreamingAssets", versionInStreamingAssets},
                               {"requiredVersion", requiredVersion}}}}});
    };
    // The shipped version 2 exceeds the required version 1, so the load reads the shipped copy,
    // logs that it is newer than required, and sends no request.
    Configure(shipped(2, 1));
    auto& assets = Start();
    EXPECT_TRUE(assets.IsResourceUpToDate("logo"));
    auto fromShipped = LoadTextureAndWait("logo");
    EXPECT_TRUE(fromShipped->IsSuccessful());
    EXPECT_EQ(log.Count("Loading resource \"logo\" from streaming assets..."), 1);
    EXPECT_EQ(log.CountContaining("version in streaming assets is higher than required"), 1);
    EXPECT_EQ(server_.CountRequests("GET", "/assets/logo.png"), 0);

    // The versions are now reversed: shipped 1 is below required 2, so the copy is passed over
    // although it is still there, and the server is asked once.
    Configure(shipped(1, 2));
    Start();
    EXPECT_FALSE(service->IsResourceUpToDate("logo"));
    auto fromServer = LoadTextureAndWait("logo");
    EXPECT_TRUE(fromServer->IsSuccessful());
    EXPECT_EQ(server_.CountRequests("GET", "/assets/logo.png"), 1);
}

TEST_F(ThreadAssetsService, BundlesComeFromMemoryOrFromTheirFileOnce) {
    auto& assets = Start();
    auto first = assets.LoadBundle("map");
    ASSERT_TRUE(PumpUntil([&] { return first->IsDone(); }));
    ASSERT_TRUE(first->IsSuccessful()) << first->Error();
    EXPECT_EQ(first->Bundle()->data(), "bundle bytes");
    // Registered under the configured resourceName, "map", not under the file name "map.bundle".
    // Later loads look it up by that name.
    EXPECT_EQ(AssetBundle::FindLoaded("map"), first->Bundle());

    testing::LogCapture log;
    auto again = assets.LoadBundle("map");
    EXPECT_TRUE(again->IsDone()) << "a loaded bundle of the variant's name is handed over at once";
    EXPECT_EQ(again->Bundle(), first->Bundle());
    EXPECT_EQ(log.Count("Loading asset bundle \"map\" from memory..."), 1);

    // The same file loaded as a temporary bundle meets a bundle of its name already loaded.
    first->Bundle()->Unload();
    // With the bundle unloaded, the service can't answer from memory and has to load it from its
    // file. The result keeps the name "map" occupied for the next step.
    auto loaded = assets.LoadBundle("map");
    ASSERT_TRUE(PumpUntil([&] { return loaded->IsDone(); }));
    EXPECT_TRUE(loaded->IsSuccessful());
    // A different file with different content, yet with the same name. The empty fileExtension in
    // its metadata means the content is stored as "Temp/map" itself.
    WriteFile(Persistent("Temp/map"), "other");
    WriteFile(Persistent("Temp/map.meta"), R"({"fileVersion": 1, "mimeType": "", "fileExtension": ""})");
    auto request = std::make_shared<BundleRequest>();
    // Calls the loader directly, because LoadBundle on the service would return the bundle in
    // memory and never reach the name conflict.
    AssetsResourcesLoader(TheCache()).LoadResourceFromFile(request, "Temp/map", TargetDirectory::PersistentDataPath);
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->StatusCode(), AssetsRequestStatusCode::ResourceLoadFailed);
    EXPECT_EQ(request->Error(), "Requested asset bundle cannot be loaded. Make sure it has not been loaded already.");
}

TEST_F(ThreadAssetsService, CleaningKeepsDeclaredFilesWhateverTheirExtension) {
    testing::LogCapture log;
    PutCached("AssetBundles/logo", ".png", 2, kPng);    // declared, stored with its content's extension
    PutCached("AssetBundles/hero/hd", ".png", 1, kPng);  // declared variant
    PutCached("AssetBundles/retired", "", 1);           // no longer declared
    PutCached("AssetBundles/gone/deep/item", ".mp4", 1);
    // An interrupted download has no metadata file of its own, so it has to be recognized by its
    // name alone.
    WriteFile(Persistent("AssetBundles/logo.7.download"), "partial");  // an interrupted download
    Start();
    EXPECT_TRUE(fs::exists(Persistent("AssetBundles/logo.png")));
    EXPECT_TRUE(fs::exists(Persistent("AssetBundles/hero/hd.png")));
    EXPECT_FALSE(fs::exists(Persistent("AssetBundles/retired")));
    EXPECT_FALSE(fs::exists(Persistent("AssetBundles/retired.meta")));
    EXPECT_FALSE(fs::exists(Persistent("AssetBundles/logo.7.download")));
    // The log gives the name as stored: "retired" was cached without an extension, while the
    // deeper item below is listed with its ".mp4".
    EXPECT_EQ(log.Count("Removed undefined assets resource from the cache: AssetBundles/retired"), 1);
    EXPECT_EQ(log.Count("Removed undefined assets resource from the cache: AssetBundles/gone/deep/item.mp4"), 1);
    EXPECT_FALSE(fs::exists(Persistent("AssetBundles/gone"))) << "emptied folders go too";
    // Exactly two lines, for retired and for item.mp4. Removing the partial download isn't
    // reported as an undefined resource.
    EXPECT_EQ(log.CountContaining("Removed undefined"), 2);

    // And at the next start nothing declared goes either.
    log.Clear();
    Start();
    EXPECT_EQ(log.CountContaining("Removed undefined"), 0);
    auto request = LoadTextureAndWait("logo");
    EXPECT_TRUE(request->IsSuccessful());
    // The cached version 2 satisfies logo's requiredVersion of 2, so the file that survived both
    // cleanings is loaded without a request.
    EXPECT_EQ(server_.CountRequests("GET", "/assets/logo.png"), 0);
}

TEST_F(ThreadAssetsService, FilesOfTheOldLayoutMoveBeforeCleaningAndOnLoad) {
    testing::LogCapture log;
    // The server paths differ from the identifiers, so the old and new places can be told apart:
    // "v1/hero-hd.png" is the old one and "hero/hd" the new one.
    Configure(Json::array({{{"identifier", "hero"},
                            {"variants", Json::array({{{"identifier", "hd"}, {"serverRelativePath", "v1/hero-hd.png"}},
                                                      {{"identifier", "sd"}, {"serverRelativePath", "v1/hero-sd.png"}}})}}}));
    // The extension is empty because in the old layout ".png" is part of the base name, which
    // makes the metadata file "hero-hd.png.meta".
    PutCached("AssetBundles/v1/hero-hd.png", "", 1, kPng);  // where earlier versions kept it
    Start();
    EXPECT_EQ(log.Count("Moving resource \"hero\" variant \"hd\" to the new path..."), 1);
    // No resource is declared at the old path, so cleaning before the move would have deleted the
    // file and logged it here.
    EXPECT_EQ(log.CountContaining("Removed undefined"), 0);
    EXPECT_EQ(ReadFile(Persistent("AssetBundles/hero/hd")), kPng);
    EXPECT_TRUE(fs::exists(Persistent("AssetBundles/hero/hd.meta")));
    EXPECT_FALSE(fs::exists(Persistent("AssetBundles/v1")));

    PutCached("AssetBundles/v1/hero-sd.png", "", 1, kPng);  // appears while running
    // Start has already run, so only the load itself can find and move this file. It then
    // continues from the local cache, as the two log lines show.
    auto request = LoadTextureAndWait("hero", "sd");
    EXPECT_TRUE(request->IsSuccessful()) << request->Error();
    EXPECT_EQ(log.Count("Moving resource \"hero\" variant \"sd\" to the new path..."), 1);
    EXPECT_EQ(log.Count("Loading resource \"hero\" variant \"sd\" from local cache..."), 1);
    EXPECT_FALSE(fs::exists(Persistent("AssetBundles/v1/hero-sd.png")));
    EXPECT_EQ(server_.CountRequests("GET", "/assets/v1/hero-sd.png"), 0);
    // Neither variant was fetched: moving the old files took the place of downloading them again.
    EXPECT_EQ(server_.CountRequests("GET", "/assets/v1/hero-hd.png"), 0);
}

TEST_F(ThreadAssetsService, TemporaryFilesGoWhenUnusedForTheRetention) {
    testing::LogCapture log;
    PutCached("Temp/old_1", ".mp4", 1);
    PutCached("Temp/recent_2", ".html", 1);
    PutCached("Temp/fresh_3", "", 1);
    // With the configured retention of 7 days, the file unused for 8 days is removed and the one
    // unused for 6 days is kept. The third file keeps the time of its writing.
    SetAccessTime("Temp/old_1.mp4", std::chrono::hours(24 * 8));
    SetAccessTime("Temp/recent_2.html", std::chrono::hours(24 * 6));
    Start();
    EXPECT_FALSE(fs::exists(Persistent("Temp/old_1.mp4")));
    // Content and metadata go together; metadata left alone would describe a file that no longer
    // exists.
    EXPECT_FALSE(fs::exists(Persistent("Temp/old_1.meta")));
    EXPECT_TRUE(fs::exists(Persistent("Temp/recent_2.html")));
    EXPECT_TRUE(fs::exists(Persistent("Temp/fresh_3")));
    EXPECT_EQ(log.Count("Removed unused assets temporary file from the cache: Temp/old_1.mp4"), 1);

    // Lowering the retention to 5 days makes the file unused for 6 days too old, although it
    // survived the previous start unchanged.
    Configure(nullptr, 5);
    Start();
    EXPECT_FALSE(fs::exists(Persistent("Temp/recent_2.html"))) << "a shorter retention from the configuration";
}

TEST_F(ThreadAssetsService, ATemporaryResourceIsFetchedOncePerVersion) {
    testing::LogCapture log;
    Serve("ads/clip.mp4", "video v1");
    const std::string url = Url("/assets/ads/clip.mp4");
    auto& assets = Start();
    int succeeded = 0;
    std::shared_ptr<IAssetFileDownloadRequest> last;
    // The failure callback is empty, so a failed download shows up as a PumpUntil that runs out of
    // time waiting for succeeded.
    auto download = [&](std::uint32_t version) {
        assets.DownloadTemporaryResource(url, version, {}, [&](const auto& r) {
            ++succeeded;
            last = r;
        }, {});
    };
    download(1);
    ASSERT_TRUE(PumpUntil([&] { return succeeded == 1; }));
    EXPECT_TRUE(assets.IsTemporaryResourceUpToDate(url, 1));
    // The cached version 1 doesn't satisfy a request for version 2, which is what makes
    // download(2) below go to the server again.
    EXPECT_FALSE(assets.IsTemporaryResourceUpToDate(url, 2));
    const auto path = assets.GetCachedTemporaryResourcePath(url);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->extension(), ".mp4");
    EXPECT_EQ(ReadFile(*path), "video v1");

    download(1);
    EXPECT_EQ(succeeded, 2) << "a cached v1 asked as v1 succeeds at once";
    // Even when nothing is transferred, the request reports the path of the cached file, so
    // callers can treat both endings alike.
    EXPECT_EQ(last->DestinationPath(), *path);
    EXPECT_EQ(server_.CountRequests("GET", "/assets/ads/clip.mp4"), 1);

    Serve("ads/clip.mp4", "video v2");
    download(2);
    ASSERT_TRUE(PumpUntil([&] { return succeeded == 3; }));
    EXPECT_EQ(server_.CountRequests("GET", "/assets/ads/clip.mp4"), 2);
    // The new version replaces the old one at the same path, since the path depends on the URL and
    // not on the version.
    EXPECT_EQ(ReadFile(*path), "video v2");
    EXPECT_EQ(TheCache().GetFileVersion(*TheCache().GetCachedFilePathForUrl(url, 2).path), 2u);

    auto texture = assets.LoadTemporaryTexture(url, 2);
    // The content is text, not an image, so only the end of the request is awaited. The log line
    // proves that the cached file was chosen; success isn't expected.
    ASSERT_TRUE(PumpUntil([&] { return texture->IsDone(); }));
    EXPECT_EQ(log.CountContaining("Will load resource '" + url + "' from local cache under path"), 1);

    assets.DeleteTemporaryResource(url);
    EXPECT_EQ(assets.GetCachedTemporaryResourcePath(url), std::nullopt);
    // Deleting removes the metadata as well as the content, leaving the data folder without files.
    EXPECT_EQ(FilesUnderData(), std::vector<std::string>{});

    int failedWithNone = 0;
    // For an empty URL no request is created: the failure callback runs at once with a null
    // pointer, so callbacks must check it before use. The sum grows only when the pointer is null.
    assets.DownloadTemporaryResource("", 1, {}, {}, [&](const auto& r) { failedWithNone += r == nullptr; });
    EXPECT_EQ(failedWithNone, 1);
    EXPECT_EQ(log.Count("Invalid url ``."), 1);
}

TEST_F(ThreadAssetsService, AnAccessedTemporaryFileIsKeptByCleaning) {
    Serve("ads/clip.mp4", "video");
    const std::string url = Url("/assets/ads/clip.mp4");
    auto& assets = Start();
    int succeeded = 0;
    assets.DownloadTemporaryResource(url, 1, {}, [&](const auto&) { ++succeeded; }, {});
    ASSERT_TRUE(PumpUntil([&] { return succeeded == 1; }));
    const std::string content = *TheCache().GetCachedFilePathForUrl(url, 1).path;
    // Thirty days is well beyond the retention of 7, so without a renewed time the next start
    // would delete the file.
    SetAccessTime(content, std::chrono::hours(24 * 30));
    assets.DownloadTemporaryResource(url, 1, {}, [&](const auto&) { ++succeeded; }, {});  // used from the cache
    // The restart runs the cleaning. The file can only survive if the cached download before it
    // renewed the recorded time.
    Start();
    EXPECT_TRUE(fs::exists(Persistent(content))) << "use counts as access even where reads are not recorded";
}

TEST_F(ThreadAssetsService, HostileIdentifiersNeverReachTheFileSystem) {
    zumbra::testing::TempDir outside("assets-outside");
    // Valid metadata with version 9 makes the outside file look like a current cached resource. If
    // a path ever led to it, the resource would count as up to date and the checks below would
    // fail.
    WriteFile(outside.path() / "victim.meta", R"({"fileVersion": 9, "mimeType": "", "fileExtension": ""})");
    WriteFile(outside.path() / "victim", "keep me");
    // A real relative path from the AssetBundles folder to the outside file, so joining it
    // unchecked would reach an existing file rather than a missing one.
    const std::string escape = fs::relative(outside.path() / "victim", Persistent("AssetBundles")).string();
    Configure(Json::array({
        {{"identifier", escape}, {"defaultVariant", {{"serverRelativePath", "logo.png"}}}},
        {{"identifier", "/abs"}, {"defaultVariant", {{"serverRelativePath", "logo.png"}}}},
        {{"identifier", "a\\..\\b"}, {"defaultVariant", {{"serverRelativePath", "logo.png"}}}},
        {{"identifier", "ok"}, {"variants", Json::array({{{"identifier", "../../x"}, {"serverRelativePath", "logo.png"}}})}},
        {{"identifier", "old"}, {"defaultVariant", {{"serverRelativePath", "../../" + escape}}}},
        {{"identifier", "fine"}, {"defaultVariant", {{"serverRelativePath", "logo.png"}}}},
    }));
    auto& assets = Start();
    for (const std::string& id : {escape, std::string("/abs"), std::string("a\\..\\b")}) {
        // Cleared for each identifier, so that the final check of the loop sees only errors raised
        // by this one.
        argumentErrors.clear();
        EXPECT_FALSE(assets.IsResourceUpToDate(id)) << id;
        auto request = LoadTextureAndWait(id);
        EXPECT_FALSE(request->IsSuccessful()) << id;
        // The most harmful call if the identifier were joined to a path: it would delete the
        // outside file, whose content and metadata are checked at the end.
        assets.DeleteCachedResource(id);
        EXPECT_EQ(assets.GetCachedResourcePath(id), fs::path()) << id;
        EXPECT_FALSE(argumentErrors.empty()) << id;
    }
    // Here the resource name is plain and only the variant name climbs out, so variants must be
    // checked separately.
    EXPECT_FALSE(LoadTextureAndWait("ok", "../../x")->IsSuccessful());
    // Its old-layout path would climb out to the victim (version 9): it is never looked at.
    EXPECT_FALSE(assets.IsResourceUpToDate("old"));
    // The identifier "old" is harmless, but its server path isn't. The load fails, and the request
    // count below shows that the server wasn't asked either.
    EXPECT_FALSE(LoadTextureAndWait("old")->IsSuccessful());
    EXPECT_TRUE(LoadTextureAndWait("fine")->IsSuccessful());
    EXPECT_EQ(server_.CountRequests("GET", "/assets/logo.png"), 1) << "only the safe resource was fetched";
    EXPECT_EQ(ReadFile(outside.path() / "victim"), "keep me");
    EXPECT_TRUE(fs::exists(outside.path() / "victim.meta"));
    // A rfind from position 0 that returns 0 means the name starts with the prefix, so every file
    // written lies under AssetBundles.
    for (const auto& file : FilesUnderData()) EXPECT_EQ(file.rfind("persistent/AssetBundles/", 0), 0u) << file;
}

TEST_F(ThreadAssetsService, NamesFromHostileUrlsStayInTheTemporaryFolder) {
    // Answers any name under /any/ with a video, so that a download isn't stopped merely because
    // no such file is served.
    server_.AddRoute("GET", "/any/.*", [](const zumbra::publisher::ServerRequest&, zumbra::publisher::ServerReply& reply) {
        reply.contentType = "video/mp4";
        reply.body = "video";
    });
    auto& assets = Start();
    // Covers plain and percent-encoded parent steps, encoded slashes, a name of 400 letters, a
    // bare parent step and encoded zero bytes.
    const std::string urls[] = {
        Url("/any/../x"),
        Url("/any/%2e%2e%2f%2e%2e%2fescape.mp4"),
        Url("/any/..%2F..%2F..%2Fetc%2Fpasswd"),
        Url("/any/" + std::string(400, 'n') + ".mp4"),
        Url("/any/.."),
        Url("/any/name%00with%00nul.mp4"),
    };
    int ended = 0;
    for (const auto& url : urls) {
        // Success and failure both count as an end. Rejecting such a URL is as acceptable as
        // storing it under a harmless name, but each of the six must end.
        assets.DownloadTemporaryResource(url, 1, {}, [&](const auto&) { ++ended; }, [&](const auto&) { ++ended; });
    }
    ASSERT_TRUE(PumpUntil([&] { return ended == int(std::size(urls)); }));
    const auto files = FilesUnderData();
    // Without at least one stored file, the loop below would pass without checking anything.
    EXPECT_FALSE(files.empty());
    for (const auto& file : files) {
        EXPECT_EQ(file.rfind("persistent/Temp/", 0), 0u) << file;
        // A slash after the prefix would mean a subfolder, so each file has to lie directly in
        // Temp.
        EXPECT_EQ(file.find('/', std::string("persistent/Temp/").size()), std::string::npos) << file;
        // The limit includes the extension and applies to metadata files too, so the name with 400
        // letters can't be stored at its full length.
        EXPECT_LE(fs::path(file).filename().string().size(), 90u) << file;
    }
}

}  // namespace
}  // namespace vornix
