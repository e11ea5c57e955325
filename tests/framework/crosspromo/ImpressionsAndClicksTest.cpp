// Impressions and clicks against the local publisher server: the ad's own impression URL (up to 3
// GETs), the display event for ads without one, and clicks whose 302 leads to the store.
#include <gtest/gtest.h>

#include "CrossPromoFixture.h"
#include "engine/device/InstalledApps.h"
#include "framework/crosspromo/ImpressionAndClickTargets.h"
#include "framework/crosspromo/QuentaImpressionTarget.h"

namespace vornix::testing::targets {
namespace {

using Status = ICrossPromoConsent::Status;
using zumbra::AppStore;
using zumbra::SystemBrowser;
using zumbra::publisher::FailureStep;

// Tests drive a target directly or through a started service, then judge it by the requests the
// server saw, the addresses opened and the lines logged.
class TargetsTest : public CrossPromoTest {
protected:
    void SetUp() override {
        CrossPromoTest::SetUp();
        SystemBrowser::ClearOpened();
        AppStore::ClearOpened();
        // Each key is the last part of a /click/ path and its value the address that path
        // redirects to, so /click/com.web leads to the games.example page. The cases of the click
        // test depend on these entries.
        zumbra::testing::WriteFile(
            root_.path() / "clicks.json",
            Json{{"com.store", "https://play.google.com/store/apps/details?id=com.store&referrer=promo"},
                 {"com.www", "https://WWW.Play.Google.com/store/apps/details?id=com.www"},
                 {"com.lookalike", "https://play.google.com.example/store/apps/details?id=com.lookalike"},
                 {"com.scheme", "market://details?id=com.scheme"},
                 {"com.web", "https://games.example/com.web"}}
                .dump());
        // The Location is a proper store link, so following the 301 would open com.moved in the
        // store and the click test would see it.
        server.AddRoute("GET", "/moved", [](const auto&, auto& reply) {
            reply.status = 301;
            reply.headers.emplace_back("Location", "https://play.google.com/store/apps/details?id=com.moved");
        });
    }

    // Both addresses go in exactly as given, and an empty one means the ad has none. Callers add
    // the server's base with Url(), which leaves them free to pass unreachable or unsupported
    // addresses.
    DisplayedAdInfo Info(const std::string& impressionUrl, const std::string& clickUrl = "") const {
        DisplayedAdInfo info;
        info.placementIdentifier = "default";
        info.creationId = Url("/assets/b.png");
        info.promotedAppId = "com.promoted";
        info.promotedAppName = "Promoted";
        info.impressionTrackingUrl = impressionUrl;
        info.clickTrackingUrl = clickUrl;
        info.promotedMediaType = "image";
        return info;
    }

    int Gets(const std::string& path) const { return server.CountRequests("GET", path); }
    int Events() const { return int(Posts("/api/event").size()); }
};

TEST_F(TargetsTest, AnImpressionUrlIsTriedUpToThreeTimes) {
    struct Case {
        const char* name;
        std::vector<int> failures;
        int gets;
        bool handled;
    };
    // The number of GETs is the failures plus the final success, capped at three: {500} gives 1 +
    // 1 = 2, while three failures end at 3 without a fourth try.
    const std::vector<Case> cases = {
        {"answers at once", {}, 1, true},
        {"500 then 200", {500}, 2, true},
        {"500 three times", {500, 500, 500}, 3, false},
    };
    DefaultImpressionTarget target;
    target.Initialize();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Reset();
        log.Clear();
        std::vector<FailureStep> steps;
        // Steps are used up one per request; after the last one the server answers normally, which
        // is how {500} succeeds on its second GET.
        for (int s : c.failures) steps.push_back({.status = s});
        server.Script("/impression/ad1", steps);
        EXPECT_EQ(Await(target.ExecuteImpression(AdUnit::Banner, Info(Url("/impression/ad1")))), c.handled);
        EXPECT_EQ(Gets("/impression/ad1"), c.gets);
        // The third failure is logged like the first two, so warnings equal failures. An HTTP
        // error status is an ordinary outcome here and must not reach the exception path.
        EXPECT_EQ(log.CountContaining("[cp] Can't execute impression request on attempt"),
                  int(c.failures.size()));
        EXPECT_EQ(log.CountContaining("[cp] Unexpected exception when sending impression."), 0);
    }
    EXPECT_FALSE(Await(target.ExecuteImpression(AdUnit::Banner, Info("")))) << "no URL: another target's ad";
}

TEST_F(TargetsTest, AnImpressionOfAnAdWithoutItsOwnUrlIsADisplayEventUnlessAnalyticsIsDenied) {
    auto service = StartCore(Config());
    ASSERT_NE(service, nullptr);
    struct Case {
        const char* name;
        Status analytics, advertisingIdentifier;
        std::string impressionUrl;
        int events;
    };
    // Only Denied holds the event back; Unknown analytics still sends it. The last case leaves the
    // advertising identifier undecided as well, which leads to the zero identifier checked further
    // down.
    const std::vector<Case> cases = {
        {"no impression URL", Status::Granted, Status::Granted, "", 1},
        {"its own URL: the default target's", Status::Granted, Status::Granted, "/impression/x", 0},
        {"analytics denied", Status::Denied, Status::Granted, "", 0},
        {"analytics undecided", Status::Unknown, Status::Unknown, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearPosts();
        // Consent changes while the service keeps running, so the cases rely on the targets
        // reading it per impression rather than once at the start.
        ScriptedConsent::analytics = c.analytics;
        ScriptedConsent::advertisingIdentifier = c.advertisingIdentifier;
        // Neither the statistics nor the log is reset between cases, so the end of a dispatch is
        // recognised by growth over these two values.
        const int handled = service->stats().impressionsHandled;
        const int declined = log.Count("[cp] Could not find suitable target for impression!");
        service->ExecuteImpression(AdUnit::Interstitial,
                                   Info(c.impressionUrl.empty() ? "" : Url(c.impressionUrl)));
        // The dispatch ends either way: a target took it, or every one declined.
        ASSERT_TRUE(RunUntil([&] {
            return service->stats().impressionsHandled > handled ||
                   log.Count("[cp] Could not find suitable target for impression!") > declined;
        }));
        // A display event travels to the server on its own; wait for it where one is due.
        if (c.events > 0) RunUntil([&] { return Events() >= c.events; });
        RunFrames(10);
        EXPECT_EQ(Events(), c.events);
        if (c.events == 1 && Events() == 1) {
            const Json body = Posts("/api/event")[0].body;
            EXPECT_EQ(body["eventType"], "display");
            EXPECT_EQ(body["adUnitType"], "interstitial");
            EXPECT_EQ(body["promotedAppId"], "com.promoted");
            EXPECT_EQ(body["assetUrl"], Url("/assets/b.png"));
            EXPECT_EQ(body["idfv"], nullptr);
            EXPECT_EQ(body["appId"], "com.tarnwick.zumbra");
            if (c.advertisingIdentifier != Status::Granted) {
                EXPECT_EQ(body["idfa"], "00000000-0000-0000-0000-000000000000");
            }
        }
    }
}

TEST_F(TargetsTest, WhenNoTargetTakesTheImpressionOneWarningSaysSo) {
    auto service = StartCore(Config());
    // One failure for each permitted attempt; with fewer, a retry would succeed and the impression
    // would count as handled.
    server.Script("/impression/gone", {{.status = 500}, {.status = 500}, {.status = 500}});
    service->ExecuteImpression(AdUnit::Banner, Info(Url("/impression/gone")));
    ASSERT_TRUE(
        RunUntil([&] { return log.Count("[cp] Could not find suitable target for impression!") == 1; }, 400));
    Frames(20);
    EXPECT_EQ(log.Count("[cp] Could not find suitable target for impression!"), 1);
    EXPECT_EQ(Gets("/impression/gone"), 3);
    EXPECT_EQ(Events(), 0) << "the server's target declines ads with their own impression URL";
    EXPECT_EQ(service->stats().impressionsDispatched, 1);
    EXPECT_EQ(service->stats().impressionsHandled, 0);
}

TEST_F(TargetsTest, AClickFollowsOne302AndOpensTheStoreForItsHost) {
    auto service = StartCore(Config());
    struct Case {
        const char* name;
        std::string clickPath;
        std::string store;    // deep link opened, or empty
        std::string browser;  // address opened in the browser, or empty
    };
    const std::vector<Case> cases = {
        {"302 to the store's web host", "/click/com.store", "market://details?id=com.store&referrer=promo",
         ""},
        {"302 to a subdomain of it, any case", "/click/com.www", "market://details?id=com.www", ""},
        {"302 to a look-alike host", "/click/com.lookalike", "",
         "https://play.google.com.example/store/apps/details?id=com.lookalike"},
        {"302 to another web page", "/click/com.web", "", "https://games.example/com.web"},
        {"302 to another scheme: not followed, the click URL opens", "/click/com.scheme", "",
         "/click/com.scheme"},
        {"301 is not followed", "/moved", "", "/moved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppStore::ClearOpened();
        SystemBrowser::ClearOpened();
        Await(service->ExecuteClickAsync(AdUnit::Banner, Info("", Url(c.clickPath))));
        EXPECT_EQ(AppStore::Opened(),
                  c.store.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.store});
        // A value starting with a slash is a path on the local server and gets its base address,
        // as with /moved; full addresses and the empty string stay as they are.
        const std::string browser = c.browser.empty() || c.browser[0] != '/' ? c.browser : Url(c.browser);
        EXPECT_EQ(SystemBrowser::Opened(),
                  browser.empty() ? std::vector<std::string>{} : std::vector<std::string>{browser});
    }
    // All six cases count, those with an unfollowed redirect too, since opening the click URL in
    // the browser also handles the click.
    EXPECT_EQ(service->stats().clicksHandled, int(cases.size()));
}

TEST_F(TargetsTest, AClickUrlThatCannotBeReachedOpensDirectlyAndOtherSchemesNever) {
    auto service = StartCore(Config());
    // A port that was free a moment ago: nobody answers there.
    std::string unreachable;
    {
        zumbra::testing::TempDir root("crosspromo-closed");
        zumbra::publisher::PublisherServer closed({.root = root.path()});
        ASSERT_TRUE(closed.Start());
        unreachable = closed.BaseUrl() + "/click/x";
    }
    Await(service->ExecuteClickAsync(AdUnit::Interstitial, Info("", unreachable)));
    EXPECT_EQ(SystemBrowser::Opened(), std::vector<std::string>{unreachable});
    EXPECT_TRUE(AppStore::Opened().empty());

    SystemBrowser::ClearOpened();
    for (const std::string url : {"javascript:alert(1)", "file:///etc/passwd", "market://details?id=x", ""}) {
        SCOPED_TRACE(url);
        log.Clear();
        Await(service->ExecuteClickAsync(AdUnit::Banner, Info("", url)));
        EXPECT_EQ(log.Count("[cp] Could not find suitable target for invoking click!"), 1);
    }
    EXPECT_TRUE(SystemBrowser::Opened().empty());
    EXPECT_TRUE(AppStore::Opened().empty());
}

TEST(StoreLinks, TheStoreHostMatchesExactlyOrAsADotSuffix) {
    struct Case {
        const char* destination;
        const char* opens;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=a", "market://details?id=a"},
        {"https://PLAY.google.COM/x?id=b&c=d", "market://details?id=b&c=d"},
        {"https://m.play.google.com/?id=c#top", "market://details?id=c"},
        {"https://play.google.com", "market://details"},
        {"https://play.google.com:443/p?id=e", "market://details?id=e"},
        // Addresses with credentials are never opened, so they are no store links either.
        {"https://user@play.google.com/?id=f", "https://user@play.google.com/?id=f"},
        {"https://xplay.google.com/?id=g", "https://xplay.google.com/?id=g"},
        {"https://play.google.com.evil.example/?id=h", "https://play.google.com.evil.example/?id=h"},
        {"https://evil.example/play.google.com?id=i", "https://evil.example/play.google.com?id=i"},
        {"https://evil.example/?u=https://play.google.com",
         "https://evil.example/?u=https://play.google.com"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RedirectAndOpenStoreClickTarget::UrlToOpen(c.destination), c.opens) << c.destination;
}

TEST(LocalAdFilter, AnInstalledAppIsNotOfferedAndAFailingQueryAllowsTheAd) {
    zumbra::EngineContext context;
    LocalAdFilter filter;
    AdFilterArgs args;
    args.bundleId = "com.installed";
    // The same arguments give true here and false after SetInstalled, so the answer is looked up
    // on each call and not remembered.
    EXPECT_TRUE(filter.CanShowAd(args));
    zumbra::InstalledApps::SetInstalled({"com.installed"});
    EXPECT_FALSE(filter.CanShowAd(args));
    args.bundleId = "com.other";
    EXPECT_TRUE(filter.CanShowAd(args));
    zumbra::InstalledApps::SetQueryFails(true);
    // Still in the installed list, so only the failing query can explain the true.
    args.bundleId = "com.installed";
    EXPECT_TRUE(filter.CanShowAd(args)) << "the filter fails open";
}

}  // namespace
}  // namespace vornix::testing::targets
