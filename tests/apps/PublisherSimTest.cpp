// The game pointed at the local publisher server: the cross-promotion fetches its ads, prefetches
// their files into the cache, shows the banner and reports it; the sim snapshot tells what it did.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "PublisherServer.h"
#include "apps/zumbra/AppContext.h"
#include "apps/zumbra/Commands.h"
#include "apps/zumbra/CrossPromoPresence.h"
#include "apps/zumbra/GameSession.h"
#include "apps/zumbra/Presentation.h"
#include "apps/zumbra/Snapshot.h"
#include "engine/core/Engine.h"
#include "engine/device/AppStore.h"
#include "engine/native/WebViewPlugin.h"
#include "framework/core/Core.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/Interstitial.h"
#include "sdk/ads/InterstitialMechanism.h"
#include "sdk/ads/RewardedMechanism.h"
#include "support/GameFixture.h"
#include "support/GoldenImage.h"
#include "support/NetTesting.h"

namespace zumbra {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path kDemo = fs::path(ZUMBRA_CONTENT_DIR) / ".." / "tools" / "publisher-server" / "demo";

// Gives each test its own server and its own folder of files, so request counts start from zero
// and one test's held files cannot reach another.
class PublisherSim : public ::testing::Test {
protected:
    // The server starts first because its address, which goes into the queue file below, is read
    // from the running server. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        const std::string base = server_.BaseUrl();
        fs::copy(kDemo / "assets", root_.path() / "assets", fs::copy_options::recursive);
        fs::copy_file(kDemo / "clicks.json", root_.path() / "clicks.json");
        // The demo's answer, with the addresses of this server's port.
        std::ifstream in(kDemo / "api" / "queue.json");
        // The empty braces are a default-made iterator, which marks the end of the stream, so this
        // reads the whole file.
        std::string queue((std::istreambuf_iterator<char>(in)), {});
        for (std::size_t at; (at = queue.find("http://127.0.0.1:8765")) != std::string::npos;)
            queue.replace(at, 21, base);
        testing::WriteFile(root_.path() / "api" / "queue.json", queue);
    }

    // Frames until done() holds, with real time passing so the server's answers land.
    static bool FramesUntil(app::GameSession& session, const std::function<bool()>& done) {
        // Each round runs one frame and then sleeps 2 ms. Without the sleep many frames could pass
        // before the server's thread has answered.
        return testing::PumpUntil(done, [&] {
            session.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    }

    // Must stay declared before the server, whose initializer uses this path. Members are
    // destroyed in reverse order, so the server also goes before its folder is removed.
    testing::TempDir root_{"publisher-sim"};
    publisher::PublisherServer server_{{.root = root_.path()}};
};

TEST_F(PublisherSim, TheGameFetchesItsAdsShowsTheBannerAndTheSnapshotTellsIt) {
    app::SessionOptions options;
    // The address ends in a slash here and has none in the other tests, so both spellings have to
    // lead to the same request paths.
    options.publisherUrl = server_.BaseUrl() + "/";
    auto game = testing::GameFixture::Shipped(options);
    ASSERT_TRUE(game.Start()) << game.lastError;
    app::GameSession& session = *game.session;
    ASSERT_NE(session.app().crossPromoPresence(), nullptr);
    // The impression comes at the end of a chain: queue fetched, banner files stored, banner
    // shown. Waiting for it means the banner checks below need no waits of their own.
    ASSERT_TRUE(FramesUntil(session, [&] { return server_.CountRequests("GET", "/impression/banner-1") == 1; }))
        << "the banner is shown and its impression sent";
    EXPECT_TRUE(session.app().crossPromoPresence()->bannerShown());
    EXPECT_FALSE(WebViewPlugin::bannerId().empty());
    EXPECT_TRUE(WebViewPlugin::bannerVisible());
    EXPECT_EQ(server_.CountRequests("POST", "/api/queue"), 1);
    ASSERT_TRUE(FramesUntil(session, [&] { return server_.CountRequests("GET", "/assets/promo.png") == 1; }));
    // A negative progress means that no bar is shown. The snapshot is taken only after that,
    // because its counts of files and entries would still be changing during a download.
    ASSERT_TRUE(FramesUntil(session, [&] {
        return session.app().crossPromoPresence()->shownProgress() < 0;  // nothing downloads any more
    }));

    // The snapshot is parsed back from its text, so the checks see what a reader of the JSON would
    // see. `at()` throws when a whole section is absent.
    const json snap = json::parse(app::SnapshotJson(session));
    const json& cp = snap.at("crosspromo");
    EXPECT_TRUE(cp["initialized"].get<bool>());
    const json& banners = cp["units"]["Banner"]["placements"]["default"];
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0]["app"], "com.example.hexhoney");
    EXPECT_TRUE(banners[0]["contentReady"].get<bool>());
    EXPECT_EQ(cp["units"]["Interstitial"]["placements"]["default"].size(), 1u);
    EXPECT_EQ(cp["units"]["Rewarded"]["placements"]["default"][0]["hostReady"], true)
        << "the page the interstitial shares reaches the rewarded ad too";
    EXPECT_EQ(cp["prefetch"]["failed"], 0);
    EXPECT_EQ(cp["prefetch"]["files"].size(), 4u) << "banner image and page, promo image and page";
    EXPECT_EQ(cp["impressions"]["dispatched"], 1);
    EXPECT_EQ(cp["clicks"]["dispatched"], 0);
    EXPECT_EQ(server_.CountRequests("GET", "/assets/promo.html"), 1) << "one download of a shared file";

    int images = 0;
    // Four files were prefetched, so four entries are expected, two of them PNG images and the
    // other two the pages.
    for (const json& entry : snap.at("assets")["entries"]) {
        EXPECT_EQ(entry["version"], 1);
        // A reverse search limited to position 0 can match only at the very start, so this asks
        // whether the path begins with `Temp/`.
        EXPECT_EQ(entry["path"].get<std::string>().rfind("Temp/", 0), 0u) << entry.dump();
        if (entry["mimeType"] == "image/png") ++images;
    }
    EXPECT_EQ(snap["assets"]["entries"].size(), 4u);
    EXPECT_EQ(images, 2);
}

TEST_F(PublisherSim, TheBarShowsWhileTheServerHoldsAFileAndGoesWhenItLands) {
    // The file is held before the game starts; later, its download might already be over and the
    // bar would never be seen waiting.
    server_.Hold("/assets/promo.png");
    app::SessionOptions options;
    options.publisherUrl = server_.BaseUrl();
    auto game = testing::GameFixture::Shipped(options);
    ASSERT_TRUE(game.Start()) << game.lastError;
    app::GameSession& session = *game.session;
    auto* presence = session.app().crossPromoPresence();
    ASSERT_TRUE(FramesUntil(session, [&] { return server_.HeldCount("/assets/promo.png") == 1; }));
    // With one file held the bar must get to at least 0.5 and still stay below 1. Only the release
    // below lets it go negative, which is the sign that it is gone.
    ASSERT_TRUE(FramesUntil(session, [&] { return presence->shownProgress() >= 0.5f; }));
    EXPECT_LT(presence->shownProgress(), 1.0f) << "one file is still on its way";
    server_.Release("/assets/promo.png");
    ASSERT_TRUE(FramesUntil(session, [&] { return presence->shownProgress() < 0; }));
}

// The interstitial's prefetched image drawn over the world with its "Ad" mark and close button;
// it counts as shown only once a frame with it was drawn, and closing it hides it once.
TEST_F(PublisherSim, TheInterstitialIsDrawnFromItsPrefetchedImageAndShownAfterThatFrame) {
    {
        // The probe engine lives in this block only, so it is gone before the game is set up.
        // GTEST_SKIP returns from the test on a machine that cannot draw off screen.
        Engine probe;
        std::string skip;
        if (!testing::OffscreenPlatform(probe, skip)) GTEST_SKIP() << skip;
    }
    app::InstallPresentation();
    app::SessionOptions options;
    options.publisherUrl = server_.BaseUrl();
    auto game = testing::GameFixture::Shipped(options);
    std::string error;
    // The view is attached to the session before the game starts. The session already exists at
    // this point, as the fixture makes it before Start.
    auto view = app::OffscreenView::Attach(*game.session, &error);
    ASSERT_NE(view, nullptr) << error;
    ASSERT_TRUE(game.Start()) << game.lastError;
    app::GameSession& session = *game.session;
    auto service = vornix::Core::GetService<vornix::CrossPromoService>();
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(FramesUntil(session, [&] { return service->IsAdAvailable(vornix::AdUnit::Interstitial); }));
    auto ad = service->GetAd<vornix::Interstitial>();
    ASSERT_NE(ad, nullptr);
    // The three handlers write to these locals by reference. Counters rather than flags let the
    // test tell one event from a repeated one.
    int shown = 0, hidden = 0, failed = 0;
    ad->Shown.Subscribe([&] { ++shown; });
    ad->Hidden.Subscribe([&] { ++hidden; });
    ad->ShowFailed.Subscribe([&] { ++failed; });
    ad->Show();
    EXPECT_EQ(WebViewPlugin::overlay(), WebViewPlugin::Overlay::Interstitial);
    EXPECT_EQ(shown, 0) << "not before a frame with it was drawn";
    // One frame is not enough for the event: the update runs before the drawing of the same frame,
    // so it can report the ad at the earliest in the next frame.
    session.Frame();
    EXPECT_EQ(shown, 0) << "the frame that draws it is not over yet when its update runs";
    ASSERT_TRUE(FramesUntil(session, [&] { return shown == 1; }));
    EXPECT_EQ(failed, 0);

    const testing::TempDir shots("publisher-shot");
    const fs::path file = shots.path() / "interstitial.png";
    ASSERT_TRUE(view->Save(file));
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file has, so pixel i starts at byte i
    // * 4. The file's own channel count lands in n and is not used.
    unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    long petals = 0, dimmed = 0;
    for (long i = 0; i < long(w) * h; ++i) {
        const int r = px[i * 4], g = px[i * 4 + 1], b = px[i * 4 + 2];
        // Colours are counted by range, not compared exactly. A pixel of (230, 90, 160) counts as
        // a petal, one of (40, 50, 45) as dimmed, and one of (150, 150, 150) as neither.
        if (r > 200 && g < 120 && b > 110) ++petals;  // the promo image's pink flower
        if (r < 70 && g < 70 && b < 70) ++dimmed;     // the world behind the dimmed screen
    }
    stbi_image_free(px);
    // The limits are shares of the picture, so they hold at any view size. At 600 by 400, which is
    // 240000 pixels, more than 8000 must be petals and more than 2400 dimmed.
    EXPECT_GT(petals, long(w) * h / 30) << "the prefetched image is drawn";
    EXPECT_GT(dimmed, long(w) * h / 100) << "over the dimmed world";

    ASSERT_TRUE(WebViewPlugin::CloseOverlay());
    ASSERT_TRUE(FramesUntil(session, [&] { return hidden == 1; }));
    // Ten more frames give a second Hidden event the chance to arrive; checking right after the
    // wait would miss it.
    session.Frames(10);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(WebViewPlugin::overlay(), WebViewPlugin::Overlay::None);
}

// The SDK's mechanisms take their cross-promotion turns from the service the app registered: the
// server's house interstitial shows, its display, click and close come back once each.
TEST_F(PublisherSim, TheInterstitialMechanismShowsTheServersHouseAd) {
    app::SessionOptions options;
    options.publisherUrl = server_.BaseUrl();
    auto game = testing::GameFixture::Shipped(options);
    ASSERT_TRUE(game.Start()) << game.lastError;
    app::GameSession& session = *game.session;
    auto service = vornix::Core::GetService<vornix::CrossPromoService>();
    ASSERT_TRUE(FramesUntil(session, [&] { return service->IsAdAvailable(vornix::AdUnit::Interstitial); }));

    sdk::InterstitialMechanism mechanism;
    sdk::AdMechanismHooks hooks;
    // Only the interval key has a value, the text "1". The other parameters come back as empty
    // text, as if they were not set.
    hooks.getParameter = [](const std::string& key) {
        return key == sdk::InterstitialMechanism::kIntervalKey ? std::string("1") : std::string();
    };
    mechanism.Initialize(hooks);
    int displayed = 0, clicked = 0, closed = 0, failed = 0;
    // The placement is checked inside the handler, because the event is the only place where the
    // name given to ShowInterstitial comes back.
    mechanism.InterstitialDisplayEvent.Subscribe([&](const std::string& placement) {
        EXPECT_EQ(placement, "level_end");
        ++displayed;
    });
    mechanism.InterstitialClickEvent.Subscribe([&] { ++clicked; });
    mechanism.InterstitialCloseEvent.Subscribe([&] { ++closed; });
    mechanism.InterstitialFailEvent.Subscribe([&] { ++failed; });
    ASSERT_TRUE(mechanism.IsCpInterstitalReady());
    mechanism.ShowInterstitial("level_end");
    EXPECT_EQ(WebViewPlugin::overlay(), WebViewPlugin::Overlay::Interstitial);
    ASSERT_TRUE(FramesUntil(session, [&] { return displayed == 1; }));
    // Without an impression address the display goes to the server as an event.
    ASSERT_TRUE(FramesUntil(session, [&] { return server_.CountRequests("POST", "/api/event") == 1; }));

    // A click leaves the ad open: the overlay is still there to be closed further down, and the
    // close is counted separately from the click.
    ASSERT_TRUE(WebViewPlugin::ClickOverlay());
    ASSERT_TRUE(FramesUntil(session, [&] { return clicked == 1; }));
    EXPECT_EQ(server_.CountRequests("GET", "/click/com.example.petalpop"), 1);
    // The whole list is compared, so a second opened link would fail the test as well as a wrong
    // one.
    EXPECT_EQ(AppStore::Opened(), std::vector<std::string>{"market://details?id=com.example.petalpop"})
        << "the click's 302 to the store's web page becomes the store's own link";

    ASSERT_TRUE(WebViewPlugin::CloseOverlay());
    ASSERT_TRUE(FramesUntil(session, [&] { return closed == 1; }));
    session.Frames(10);
    EXPECT_EQ(displayed, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(mechanism.showing());
}

TEST_F(PublisherSim, TheRewardedMechanismGrantsTheHouseAdsRewardOnceItWasOnScreenLongEnough) {
    app::SessionOptions options;
    options.publisherUrl = server_.BaseUrl();
    auto game = testing::GameFixture::Shipped(options);
    ASSERT_TRUE(game.Start()) << game.lastError;
    app::GameSession& session = *game.session;
    auto service = vornix::Core::GetService<vornix::CrossPromoService>();
    ASSERT_TRUE(FramesUntil(session, [&] { return service->IsAdAvailable(vornix::AdUnit::Rewarded); }));

    // Exactly one of the two counts is 1 in each case, so the checks below also show that a show
    // never ends as both a success and a cancel.
    struct Case {
        const char* name;
        bool waitForReward;
        int successes, cancels;
    };
    for (const Case& c : {Case{"closed at once", false, 0, 1}, Case{"watched to its reward", true, 1, 0}}) {
        // A new mechanism for each case, with its own counters, while the session and its ads
        // carry over from the first case to the second.
        sdk::RewardedMechanism mechanism;
        sdk::AdMechanismHooks hooks;
        hooks.getParameter = [](const std::string& key) {
            return key == sdk::RewardedMechanism::kIntervalKey ? std::string("1") : std::string();
        };
        mechanism.Initialize(hooks);
        int displayed = 0, successes = 0, cancels = 0, failures = 0;
        mechanism.VideoDisplayEvent.Subscribe([&](const std::string&) { ++displayed; });
        mechanism.VideoSuccessEvent.Subscribe([&] { ++successes; });
        mechanism.VideoCanceledEvent.Subscribe([&] { ++cancels; });
        mechanism.VideoFailEvent.Subscribe([&](const std::string&) { ++failures; });
        // Readiness is waited for in both rounds, since the second one starts from a session that
        // has just closed an ad.
        ASSERT_TRUE(FramesUntil(session, [&] { return mechanism.IsCpRewardedReady(); })) << c.name;
        mechanism.ShowRewarded("double_honey");
        ASSERT_EQ(WebViewPlugin::overlay(), WebViewPlugin::Overlay::Rewarded) << c.name;
        ASSERT_TRUE(FramesUntil(session, [&] { return displayed == 1; })) << c.name;
        if (c.waitForReward) {
            // The stand-in grants a still creative's reward after its seconds on screen.
            const auto until = std::chrono::steady_clock::now() +
                               std::chrono::milliseconds(int(WebViewPlugin::kRewardSeconds * 1000) + 200);
            // Both must hold: the reward is earned, and the time on screen plus 200 ms has passed
            // since the display was noticed. With a kRewardSeconds of 5 that would be 5200 ms. In
            // the other case the ad is closed straight after its display, which must count as a
            // cancel.
            ASSERT_TRUE(FramesUntil(session, [&] {
                return WebViewPlugin::rewardEarned() && std::chrono::steady_clock::now() > until;
            })) << c.name;
        }
        ASSERT_TRUE(WebViewPlugin::CloseOverlay()) << c.name;
        // Waits for whichever outcome comes first. A wrong one therefore ends the wait at once and
        // is named by the checks below, instead of running into a timeout.
        ASSERT_TRUE(FramesUntil(session, [&] { return successes + cancels + failures > 0; })) << c.name;
        session.Frames(10);
        EXPECT_EQ(successes, c.successes) << c.name;
        EXPECT_EQ(cancels, c.cancels) << c.name;
        EXPECT_EQ(failures, 0) << c.name;
    }
}

TEST_F(PublisherSim, WithoutAServerTheCrossPromotionAsksNobody) {
    auto game = testing::GameFixture::Shipped();
    ASSERT_TRUE(game.Start()) << game.lastError;
    game.session->Frames(60);
    // The snapshot has its cross-promotion section even when the presence is null, so a reader can
    // rely on the keys and finds no started download and no placements.
    EXPECT_EQ(game.session->app().crossPromoPresence(), nullptr);
    const json snap = json::parse(app::SnapshotJson(*game.session));
    EXPECT_EQ(snap["crosspromo"]["prefetch"]["started"], 0);
    for (const auto& [unit, state] : snap["crosspromo"]["units"].items())
        EXPECT_TRUE(state["placements"].empty()) << unit;
}

TEST(PublisherOption, OnlyHttpAndHttpsAddressesAreTaken) {
    struct Case {
        const char* url;
        bool taken;
    };
    for (const Case& c : {Case{"http://127.0.0.1:8765", true}, Case{"https://ads.example/", true},
                          Case{"ftp://127.0.0.1/", false}, Case{"127.0.0.1:8765", false},
                          Case{"http://", false}, Case{"", false}, Case{"file:///etc/passwd", false}}) {
        EXPECT_EQ(app::AppContext::IsPublisherUrl(c.url), c.taken) << c.url;
    }
    // The same rule seen from the command line: sim and play both answer an ftp address with 2,
    // the code for a mistake in the options.
    EXPECT_EQ(app::Main({"sim", "--frames", "1", "--publisher", "ftp://127.0.0.1/"}), 2);
    EXPECT_EQ(app::Main({"play", "--publisher", "ftp://127.0.0.1/"}), 2);
}

}  // namespace
}  // namespace zumbra
