// The ad units end to end: the waterfall from the local server, the files prefetched through the
// assets service, the ads shown by the web-view stand-in in a headless engine, and their events.
#include <gtest/gtest.h>

#include "CrossPromoFixture.h"
#include "engine/native/NativeBridge.h"
#include "engine/native/WebViewPlugin.h"
#include "engine/render/Mesh.h"
#include "framework/crosspromo/AssetsDownloadManager.h"
#include "framework/crosspromo/Banner.h"
#include "framework/crosspromo/BannerController.h"
#include "framework/crosspromo/EmbeddedSquare.h"
#include "framework/crosspromo/Interstitial.h"
#include "framework/crosspromo/InterstitialController.h"
#include "framework/crosspromo/Rewarded.h"
#include "framework/crosspromo/RewardedController.h"

namespace vornix::testing::ads {
namespace {

using zumbra::WebViewPlugin;

// What an ad raised, in order.
struct Recorder {
    std::vector<std::string> events;
    // The handlers keep this recorder's address, so it has to stay in place for as long as the ad
    // can raise events.
    void Attach(IAd& ad) {
        ad.Shown.Subscribe([this] { events.push_back("shown"); });
        ad.Hidden.Subscribe([this] { events.push_back("hidden"); });
        ad.ShowFailed.Subscribe([this] { events.push_back("failed"); });
        ad.Clicked.Subscribe([this] { events.push_back("clicked"); });
    }
    int Count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
};

class AdsTest : public CrossPromoTest {
protected:
    // The files the queue answers below can point at. No missing.html is among them, so a test
    // that names it gets a failed download.
    void SetUp() override {
        CrossPromoTest::SetUp();
        Serve("banner.png", SolidPng(320, 50, 40, 160, 220));
        Serve("banner.html", "<html><body><img src=\"$asset_path_0$\"></body></html>");
        Serve("full.png", SolidPng(540, 960, 230, 120, 40));
        Serve("full.html", "<html></html>");
        Serve("clip.mp4", zumbra::testing::Pattern(4096));
        // The only app with a store page here is com.banner. The tests that click it expect the
        // market: form of the address to be opened, not this https one.
        zumbra::testing::WriteFile(
            root_.path() / "clicks.json",
            Json{{"com.banner", "https://play.google.com/store/apps/details?id=com.banner"}}.dump());
    }

    Json Answer(const Json& units) const {
        return Json{{"appId", "com.tarnwick.zumbra"}, {"queueAdUnits", units}};
    }
    // Without an impression URL of its own, the ad's display is reported by a post to /api/event,
    // which is what Events() counts.
    Json Banner(const std::string& appId) const {
        return QueueElement(appId, {{"standardBannerUrl", Url("/assets/banner.png")}, {"ipadBannerUrl", ""}},
                            "", Url("/click/" + appId));
    }
    // An empty impression stays empty here, because Url("") would give the server's base address
    // and the ad would then seem to have an impression URL.
    Json FullScreen(const std::string& appId, const std::string& creative, const std::string& page,
                    const std::string& impression = "") const {
        return QueueElement(appId,
                            {{"videoUrl", Url("/assets/" + creative)}, {"htmlUrl", Url("/assets/" + page)}},
                            impression.empty() ? "" : Url(impression), Url("/click/" + appId));
    }

    // The answer has to be on the server before the core starts, since the service asks for the
    // queue on its own from then on. The check is EXPECT_NE because the ASSERT macros cannot be
    // used in a function that returns a value.
    std::shared_ptr<CrossPromoService> Start(const Json& units) {
        ServeQueue(Answer(units));
        auto service = StartCore(Config());
        EXPECT_NE(service, nullptr);
        return service;
    }
    // Until the prefetch has nothing running or waiting.
    bool DownloadsSettled(CrossPromoService& service) {
        // Before the first download starts, active and waiting are both zero as well, so without
        // the test on started this would hold at once.
        return RunUntil([&] {
            auto c = service.GetAssetsDownloadManager()->counts();
            return c.started > 0 && c.active == 0 && c.waiting == 0;
        });
    }
    int Events() const { return int(Posts("/api/event").size()); }
};

// Follows one banner through its whole life: downloaded, shown, reported, clicked, hidden and
// destroyed. Each stage relies on the state the stage before it left.
TEST_F(AdsTest, ABannerIsShownOnlyAfterAFrameWithItWasDrawnAndReportsOneImpression) {
    auto service = Start({{"banners", {Banner("com.banner")}}});
    ASSERT_TRUE(RunUntil([&] { return service->IsAdAvailable(AdUnit::Banner); }));
    // The name is qualified because inside the fixture a plain Banner is the member function that
    // builds a queue element.
    auto banner = service->GetAd<vornix::Banner>();
    ASSERT_NE(banner, nullptr);
    EXPECT_NE(banner->localContentAssetUrl().find("banner"), std::string::npos);
    Recorder recorder;
    recorder.Attach(*banner);

    banner->Show();
    EXPECT_TRUE(recorder.events.empty()) << "never inside the call";
    // The web view already holds the banner when Show returns; only the event comes later.
    EXPECT_EQ(WebViewPlugin::bannerId(), banner->identifier());
    EXPECT_EQ(WebViewPlugin::skippedPages(), std::vector<std::string>{banner->localHostAssetUrl()})
        << "the HTML page is not rendered here";
    Frame();
    EXPECT_TRUE(recorder.events.empty()) << "the frame that draws it first has to be presented";
    // The 5 is no upper limit: RunUntil gives up only when that many frames have run and ten
    // seconds of wall time have passed too.
    ASSERT_TRUE(RunUntil([&] { return recorder.Count("shown") == 1; }, 5));
    EXPECT_TRUE(WebViewPlugin::bannerVisible());
    // The post travels over the network, so it can reach the server some frames after Shown was
    // raised.
    ASSERT_TRUE(RunUntil([&] { return Events() == 1; }));
    EXPECT_EQ(Posts("/api/event")[0].body["adUnitType"], "banner");
    EXPECT_EQ(Posts("/api/event")[0].body["assetUrl"], Url("/assets/banner.png"));

    // A second "shown" message: Shown again, no second impression.
    zumbra::NativeBridge::SendMessage("core_CrossPromo_banners", "OnBannerShown", banner->identifier());
    // Twenty frames of 0.05 s give one engine second in which a second impression could be sent.
    Frames(20);
    EXPECT_EQ(recorder.Count("shown"), 2);
    EXPECT_EQ(Events(), 1);
    // This is the service's own counter, so it would catch a second impression even if its post
    // had not arrived yet.
    EXPECT_EQ(service->stats().impressionsDispatched, 1);

    // A tap: the click's 302 leads to the store, then Clicked.
    ASSERT_TRUE(WebViewPlugin::ClickBanner());
    ASSERT_TRUE(RunUntil([&] { return recorder.Count("clicked") == 1; }));
    EXPECT_EQ(zumbra::AppStore::Opened(), std::vector<std::string>{"market://details?id=com.banner"});

    banner->Hide();
    banner->Hide();
    EXPECT_EQ(recorder.Count("hidden"), 1) << "one Hidden per showing";
    EXPECT_FALSE(WebViewPlugin::bannerVisible());
    banner->Destroy();
    // Destroy only asks for the removal; the controller's list empties in a later frame, so the
    // test has to wait for it.
    ASSERT_TRUE(RunUntil([&] { return BannerController::controller()->banners().empty(); }, 10))
        << "the web view's unloaded message removes it";
    banner->Show();
    // Using a destroyed ad does not throw here: the error is reported through Exceptions, and the
    // fixture collects its text.
    EXPECT_EQ(WouldThrow("This ad is disposed and should no longer be used."), 1);
    EXPECT_TRUE(WebViewPlugin::bannerId().empty());

    // A release build: the addresses the server named stay out of the service's lines.
    int leaked = 0;
    // Only lines tagged [CP] or [quenta] are judged, since other lines in the same log may name
    // these paths.
    for (const auto& line : log.Lines())
        if ((line.message.find("[CP]") != std::string::npos ||
             line.message.find("[quenta]") != std::string::npos) &&
            line.message.find("/assets/") != std::string::npos)
            ++leaked;
    EXPECT_EQ(leaked, 0);
    // The number in the line is the length of the address text, not the size of the image.
    EXPECT_EQ(log.Count("[CP] Received asset <" + std::to_string(Url("/assets/banner.png").size()) +
                        " bytes, not logged in release builds> " + banner->localContentAssetUrl()),
              1);
}

TEST_F(AdsTest, ABannerShownOverAnotherOverridesIt) {
    auto service = Start({{"banners", {Banner("com.banner")}}});
    ASSERT_TRUE(RunUntil([&] { return service->IsAdAvailable(AdUnit::Banner); }));
    // The queue holds a single element, yet two calls give two separate ads, so taking an ad does
    // not use the element up.
    auto first = service->GetAd<vornix::Banner>();
    auto second = service->GetAd<vornix::Banner>();
    first->Show();
    Frames(3);
    second->Show();
    // Nothing here calls Destroy on the first banner; showing the second one is what brings its
    // end about.
    ASSERT_TRUE(RunUntil([&] { return first->isDestroyed(); }, 10));
    EXPECT_EQ(log.Count("[CP] You've shown another banner w/o properly destroying previous banner."), 1);
    EXPECT_FALSE(second->isDestroyed());
    EXPECT_EQ(WebViewPlugin::bannerId(), second->identifier());
}

TEST_F(AdsTest, AvailabilityAsksWhatShowingNeeds) {
    // The first interstitial's page cannot be downloaded: its creative alone does not make it available.
    auto service =
        Start({{"interstitials", {FullScreen("com.nopage", "full.png", "missing.html")}},
               {"embeddedSquares", {QueueElement("com.square", {{"videoUrl", Url("/assets/clip.mp4")}})}}});
    // Waiting for the prefetch to end matters: while files are still under way the interstitial
    // would be unavailable anyway, and the checks below would prove nothing.
    ASSERT_TRUE(DownloadsSettled(*service));
    // The one failure is missing.html. The image and the clip are both served.
    EXPECT_EQ(service->GetAssetsDownloadManager()->counts().failed, 1);
    EXPECT_FALSE(service->IsAdAvailable(AdUnit::Interstitial));
    EXPECT_EQ(service->GetAd(AdUnit::Interstitial), nullptr);
    EXPECT_TRUE(service->IsAdAvailable(AdUnit::EmbeddedSquare)) << "the square needs no page";
    EXPECT_NE(service->GetAd(AdUnit::EmbeddedSquare), nullptr);
    EXPECT_FALSE(service->IsAdAvailable(AdUnit::Interstitial, "")) << "an empty placement";
}

TEST_F(AdsTest, AnAdWhoseFilesFailedDoesNotKeepTheNextOneFromBeingPrefetched) {
    auto service = Start({{"interstitials",
                           {FullScreen("com.nopage", "full.png", "missing.html"),
                            FullScreen("com.good", "full.png", "full.html")}}});
    ASSERT_TRUE(DownloadsSettled(*service));
    // With the prefetch at rest, the second ad's page has not even been asked for, because the
    // first ad was the one being prepared.
    EXPECT_EQ(server.CountRequests("GET", "/assets/full.html"), 0) << "one ad ahead";
    EXPECT_FALSE(service->IsAdAvailable(AdUnit::Interstitial));
    // The page of com.good had no request up to here, so it is fetched during these frames, after
    // the first ad has turned out to be unusable.
    ASSERT_TRUE(RunUntil([&] { return service->IsAdAvailable(AdUnit::Interstitial); }));
    auto ad = service->GetAd<Interstitial>();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->currentlyDisplayedAdInfo().promotedAppId, "com.good");
    // Both ads name full.png, so the second one has to use the file already fetched for the first.
    EXPECT_EQ(server.CountRequests("GET", "/assets/full.png"), 1)
        << "the shared creative was downloaded once";
}

TEST_F(AdsTest, AnInterstitialRaisesHiddenOnceAndLeavesTheActiveList) {
    auto service =
        Start({{"interstitials", {FullScreen("com.full", "full.png", "full.html", "/impression/full")}}});
    ASSERT_TRUE(RunUntil([&] { return service->IsAdAvailable(AdUnit::Interstitial); }));
    auto ad = service->GetAd<Interstitial>();
    ASSERT_NE(ad, nullptr);
    Recorder recorder;
    recorder.Attach(*ad);
    ad->Show();
    ASSERT_TRUE(RunUntil([&] { return recorder.Count("shown") == 1; }, 10));
    EXPECT_EQ(WebViewPlugin::overlay(), WebViewPlugin::Overlay::Interstitial);
    // The ad's own impression URL is fetched with a GET, so it shows up among the server's
    // requests and not among the posts.
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/impression/full") == 1; }));
    Frames(10);
    EXPECT_EQ(Events(), 0) << "an ad with its own impression URL sends no display event";

    ASSERT_TRUE(WebViewPlugin::CloseOverlay());
    ASSERT_TRUE(RunUntil([&] { return recorder.Count("hidden") == 1; }, 10));
    EXPECT_TRUE(InterstitialController::controller()->activeAds().empty());
    // Neither a second Hide nor a late message from the web view may raise Hidden again. Together
    // they leave exactly one line in the log.
    ad->Hide();
    zumbra::NativeBridge::SendMessage("core_CrossPromo_Interstitials", "OnAdHidden", ad->identifier());
    Frames(5);
    EXPECT_EQ(recorder.Count("hidden"), 1);
    EXPECT_EQ(log.Count("Received a 'hidden' event for interstitial which is no longer available."), 1);
    ad->Show();
    EXPECT_EQ(WouldThrow("This ad is disposed"), 1);
}

TEST_F(AdsTest, AVideoCreativeFailsToShowWithoutADecoder) {
    auto service = Start({{"rewarded", {FullScreen("com.video", "clip.mp4", "full.html")}}});
    // Availability depends on the files being there, not on whether they can be played, so the
    // clip counts as ready.
    ASSERT_TRUE(RunUntil([&] { return service->IsAdAvailable(AdUnit::Rewarded); }));
    auto ad = service->GetAd<Rewarded>();
    Recorder recorder;
    recorder.Attach(*ad);
    ad->Show();
    // As with Shown, a failure is raised in a later frame and not inside the call.
    EXPECT_TRUE(recorder.events.empty());
    ASSERT_TRUE(RunUntil([&] { return recorder.Count("failed") == 1; }, 10));
    // Some more frames, so that a stray shown or hidden after the failure would be recorded and
    // break the comparison below.
    Frames(10);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"failed"});
    EXPECT_EQ(WebViewPlugin::overlay(), WebViewPlugin::Overlay::None);
    EXPECT_EQ(service->stats().impressionsDispatched, 0);
    EXPECT_EQ(Events(), 0);
}

TEST_F(AdsTest, ARewardedAdReportsItsResultOnce) {
    auto service = Start({{"rewarded", {FullScreen("com.reward", "full.png", "full.html")}}});
    ASSERT_TRUE(RunUntil([&] { return service->IsAdAvailable(AdUnit::Rewarded); }));
    struct Case {
        const char* name;
        float watchSeconds;
        bool granted;
    };
    // Frames last 0.05 s, so 1 s is 20 frames and leaves the reward unearned, while 6 s is 120
    // frames and earns it. Both rounds take their ad from the same queue element.
    for (const Case c : {Case{"closed early", 1.0f, false}, Case{"watched", 6.0f, true}}) {
        SCOPED_TRACE(c.name);
        auto ad = service->GetAd<Rewarded>();
        ASSERT_NE(ad, nullptr);
        Recorder recorder;
        recorder.Attach(*ad);
        std::vector<bool> results;
        ad->HiddenWithResult.Subscribe([&](bool granted) {
            results.push_back(granted);
            // The result goes into the same list as the other events, so that the comparison below
            // also proves it comes before Hidden.
            recorder.events.push_back("result");
        });
        ad->Show();
        ASSERT_TRUE(RunUntil([&] { return recorder.Count("shown") == 1; }, 10));
        Frames(int(c.watchSeconds / 0.05f));
        EXPECT_EQ(WebViewPlugin::rewardEarned(), c.granted);
        ASSERT_TRUE(WebViewPlugin::CloseOverlay());
        ASSERT_TRUE(RunUntil([&] { return recorder.Count("hidden") == 1; }, 10));
        EXPECT_EQ(results, std::vector<bool>{c.granted});
        EXPECT_EQ(ad->GrantReward(), c.granted);
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"shown", "result", "hidden"}));
        // This late message claims a granted reward even in the round that was closed early. It
        // must not add to the results or change them.
        RewardedController::HandleAdEvent(ad->identifier(), "hidden", "true");
        ad->Hide();
        EXPECT_EQ(results.size(), 1u) << "the result is reported once";
        EXPECT_TRUE(RewardedController::controller()->activeAds().empty());
    }
    // One line for each of the two rounds.
    EXPECT_EQ(log.Count("Received a 'hidden' event for rewarded which is no longer available."), 2);
    // An unknown event name is only logged, and the id need not belong to an existing ad.
    RewardedController::HandleAdEvent("x", "landed", "1");
    EXPECT_EQ(log.Count("[CP] Unrecognized ad event landed for rewarded with id x and data: 1"), 1);
}

TEST_F(AdsTest, AnEmbeddedSquareSaysItCannotPlayAndStillTakesClicksAndHides) {
    Json config = Config();
    config["CrossPromo"]["embeddedSquareConfiguration"] = {{"behaviourOnClick", 0}};
    // The app id is com.banner again because the click has to end at a store page, and clicks.json
    // knows only that one.
    ServeQueue(Answer({{"embeddedSquares",
                        {QueueElement("com.banner", {{"videoUrl", Url("/assets/clip.mp4")}}, "",
                                      Url("/click/com.banner"))}}}));
    auto service = StartCore(config);
    ASSERT_TRUE(RunUntil([&] { return service->IsAdAvailable(AdUnit::EmbeddedSquare); }));
    auto square = service->GetAd<EmbeddedSquare>();
    ASSERT_NE(square, nullptr);
    Recorder recorder;
    recorder.Attach(*square);
    auto texture = std::make_shared<zumbra::Texture>();
    zumbra::SceneObject* host = engine->scene().CreateObject("SquareHost");
    int handled = 0;
    auto handler = [&](EmbeddedSquare&) { ++handled; };

    // Each of these calls lacks something: the texture, the host, the handler, then all three.
    // They are reported as misuse and raise no event, not even ShowFailed.
    square->Show(nullptr, host, handler);
    square->Show(texture, nullptr, handler);
    square->Show(texture, host, nullptr);
    square->Show();
    EXPECT_EQ(WouldThrow("Parameter name: targetTexture"), 1);
    EXPECT_EQ(WouldThrow("Parameter name: host"), 1);
    EXPECT_EQ(WouldThrow("Parameter name: hideElementDisplayingAdHandler"), 1);
    EXPECT_EQ(WouldThrow("use Show(targetTexture, host, hideElementDisplayingAdHandler)"), 1);
    EXPECT_TRUE(recorder.events.empty());

    square->Show(texture, host, handler);
    // Unlike the web-view ads, the square raises its failure inside the call, so no frame is
    // needed before this check.
    EXPECT_EQ(recorder.events, std::vector<std::string>{"failed"}) << "no video player here";
    EXPECT_EQ(service->stats().impressionsDispatched, 0);

    square->Click();
    square->Click();  // while the first click is being handled
    // Clicked is raised during the first call, before its address has been followed. The second
    // call finds that click still in progress and adds nothing.
    EXPECT_EQ(recorder.Count("clicked"), 1);
    ASSERT_TRUE(RunUntil([&] { return !square->clickInProgress(); }));
    EXPECT_EQ(zumbra::AppStore::Opened(), std::vector<std::string>{"market://details?id=com.banner"});
    EXPECT_EQ(service->stats().clicksDispatched, 1);

    square->Hide();
    square->Destroy();
    // Hide and Destroy together call the handler once and raise Hidden once, although the video
    // never played.
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(recorder.Count("hidden"), 1);
    square->Show(texture, host, handler);
    EXPECT_EQ(WouldThrow("This ad is disposed"), 1);
    // Showing a destroyed square raises ShowFailed as well as reporting the misuse, so the count
    // goes from one to two.
    EXPECT_EQ(recorder.Count("failed"), 2);
}

TEST_F(AdsTest, WithoutAWaterfallSourceNoAdsAreOffered) {
    Json config = Config();
    config["CrossPromo"]["waterfallsSource"] = "";
    Core::Config().SetTrees(config, config);
    RegisterAssetsServices();
    RegisterCrossPromoServices();
    Core::Initialize();
    auto service = Core::GetService<CrossPromoService>();
    ASSERT_NE(service, nullptr);
    EXPECT_FALSE(service->IsInitialized());
    EXPECT_EQ(log.Count("[CP] Could not initialize Cross Promo service. The waterfall source is not set!"),
              1);
    // The source is chosen while the core starts, so the second configuration needs a full stop
    // and start, and the service has to be fetched again afterwards.
    Core::Deinitialize();
    // This names a type that exists but is no waterfall source, which leads to a different message
    // than a source that is not set.
    config["CrossPromo"]["waterfallsSource"] = "vornix.DefaultClickTarget";
    Core::Config().SetTrees(config, config);
    Core::Initialize();
    service = Core::GetService<CrossPromoService>();
    EXPECT_EQ(
        log.Count("[CP] Could not initialize Cross Promo service. The waterfall source instance type is not "
                  "assignable to IWaterfallsSource!"),
        1);
    for (AdUnit unit : kAllAdUnits) {
        EXPECT_FALSE(service->IsAdAvailable(unit));
        EXPECT_EQ(service->GetAd(unit), nullptr);
    }
    // One engine second in which a service without a source must not ask the server for a queue.
    Frames(20);
    EXPECT_EQ(QueueRequests(), 0);
}

}  // namespace
}  // namespace vornix::testing::ads
