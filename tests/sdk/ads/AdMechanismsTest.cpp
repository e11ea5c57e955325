// Where each interstitial and rewarded video comes from (the provider or a cross-promotion ad, in
// turns) and that every request ends once, at the end of a frame when nothing can show.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/IService.h"
#include "framework/core/PropertyTree.h"
#include "framework/core/ServiceRegistry.h"
#include "engine/storage/SettingsStore.h"
#include "sdk/AppService.h"
#include "sdk/ads/Ads.h"
#include "sdk/ads/CrossPromoAds.h"
#include "sdk/ads/IAdsProvider.h"
#include "sdk/ads/InterstitialMechanism.h"
#include "sdk/ads/MoPubProvider.h"
#include "sdk/ads/RewardedMechanism.h"
#include "AdsFixture.h"

namespace zumbra::sdk::mechtest {
namespace {

using adstest::AdsFixture;

// A provider that is ready when told and records what it was asked to show.
class FakeProvider : public IAdsProvider {
public:
    // Ready by default, so a test switches off what it wants missing. Showing merely records the
    // call; the test raises the closing events itself.
    bool interstitialReady = true, videoReady = true;
    std::vector<std::string> shown;
    void Initialize(const std::vector<std::string>&, bool) override {}
    void SetConsent(bool) override {}
    void StartCachingInterstitial() override {}
    bool IsInterstitialReady(const std::string&) override { return interstitialReady; }
    void ShowAdWithLocation(const std::string& p) override { shown.push_back("interstitial " + p); }
    bool IsVideoAvailable(const std::string&) override { return videoReady; }
    bool IsVideoShowed() override { return false; }
    void ShowVideo(const std::string& p) override { shown.push_back("video " + p); }
    void ShowBanner() override {}
    void HideBanner() override {}
    const char* ClassName() const override { return "FakeProvider"; }
};

// Raises its events at once, inside the call. Destroy only sets a flag and the service keeps a
// reference, so a test can still look at the ad afterwards.
class FakeAd : public vornix::IAd {
public:
    vornix::AdUnit unit;
    // Whether closing the ad earns the reward; a test sets it before Hide, and GrantReward reads
    // it.
    bool grant = false, destroyed = false;
    int shows = 0;
    explicit FakeAd(vornix::AdUnit u) : unit(u) {}
    void Show() override {
        ++shows;
        Shown.Raise();
    }
    void Click() override { Clicked.Raise(); }
    void Hide() override { Hidden.Raise(); }
    void Destroy() override { destroyed = true; }
    void Impress() override {}
    vornix::AdUnit Unit() const override { return unit; }
};

// The cross-promotion service: hands out a new ad per request while it has some.
class FakeCrossPromo : public vornix::IService, public ICrossPromoAds {
public:
    bool available = true;
    int requests = 0;
    std::vector<std::shared_ptr<FakeAd>> given;
    void Initialize(Done done) override { done(true); }
    std::shared_ptr<vornix::IAd> GetAd(vornix::AdUnit unit) override {
        // Counted even when there is nothing to give, so "never asked" and "asked in vain" can be
        // told apart.
        ++requests;
        if (!available) return nullptr;
        given.push_back(std::make_shared<FakeAd>(unit));
        return given.back();
    }
    // The cast holds because the ads this service hands out are FakeAd objects made in GetAd.
    bool GrantReward(const vornix::IAd& ad) const override { return static_cast<const FakeAd&>(ad).grant; }
    // The newest ad handed out; needs at least one, so a test first makes sure a request reached
    // the service.
    FakeAd& last() { return *given.back(); }
};

// Endings of both mechanisms together: failed counts interstitials and rewarded videos alike.
// Displays are kept apart because showing is not an ending, so total() leaves them out.
struct Closing {
    int closed = 0, failed = 0, success = 0, canceled = 0;
    std::vector<std::string> displays;
    int total() const { return closed + failed + success + canceled; }
};

class AdMechanismTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Looks at the members at each call, so a test can change an interval and have it read
        // again by GetConfiguration. A key other than the interstitial one gets the rewarded
        // interval.
        hooks.getParameter = [this](const std::string& key) { return key == interstitial.kIntervalKey ? intInterval : rvInterval; };
        hooks.crossPromo = [this] { return cp; };
        interstitial.InterstitialCloseEvent.Subscribe([this] { ++ends.closed; });
        interstitial.InterstitialFailEvent.Subscribe([this] { ++ends.failed; });
        interstitial.InterstitialDisplayEvent.Subscribe([this](const std::string& p) { ends.displays.push_back(p); });
        rewarded.VideoSuccessEvent.Subscribe([this] { ++ends.success; });
        rewarded.VideoCanceledEvent.Subscribe([this] { ++ends.canceled; });
        rewarded.VideoFailEvent.Subscribe([this](const std::string& p) {
            ++ends.failed;
            failedPlacement = p;
        });
    }
    // The intervals are set before Initialize, which takes its configuration through the hooks. A
    // test that changes the hooks must do so before calling Start.
    void Start(std::string intervalI, std::string intervalR = "") {
        intInterval = std::move(intervalI);
        rvInterval = std::move(intervalR);
        interstitial.Initialize(hooks);
        rewarded.Initialize(hooks);
        interstitial.SetAdsProvider(provider);
        rewarded.SetAdsProvider(provider);
    }
    // One interstitial request; the ad it took closes. Returns where it came from.
    std::string Request() {
        // The source is found by comparison: whichever side's count of shown ads grew during the
        // call was used, and if neither did the answer is "none".
        const auto before = provider->shown.size();
        const int cpShowsBefore = CpShows();
        interstitial.ShowInterstitial("DefaultInterstitial");
        std::string from = provider->shown.size() > before ? "provider" : CpShows() > cpShowsBefore ? "cp" : "none";
        if (from == "provider") provider->EndOfAdEvent.Raise();
        if (from == "cp") cp->last().Hide();
        // One frame, so that an ending held back to the end of the frame has arrived before the
        // test counts.
        world.Frames(1);
        return from;
    }
    // Sums showings rather than ads handed out, since an ad can be requested in advance and not be
    // shown yet.
    int CpShows() const {
        int n = 0;
        for (auto& a : cp->given) n += a->shows;
        return n;
    }

    // Declared first and so destroyed last, after the mechanisms that run in it.
    AdsFixture world;
    std::shared_ptr<FakeProvider> provider = std::make_shared<FakeProvider>();
    std::shared_ptr<FakeCrossPromo> cp = std::make_shared<FakeCrossPromo>();
    AdMechanismHooks hooks;
    std::string intInterval, rvInterval;
    InterstitialMechanism interstitial;
    RewardedMechanism rewarded;
    Closing ends;
    std::string failedPlacement;
};

TEST_F(AdMechanismTest, IntervalThreeTakesEveryThirdInterstitialFromCrossPromotion) {
    Start("3");
    std::vector<std::string> from;
    std::vector<int> counters;
    for (int i = 0; i < 4; ++i) {
        from.push_back(Request());
        counters.push_back(interstitial.normalAdsCounter());
    }
    // Cross-promotion is due once the counter + 1 reaches the interval. With 3: 0 + 1 and 1 + 1
    // fall short and go to the provider, 2 + 1 is enough and resets the counter to 0, then the
    // count starts again at 1.
    EXPECT_EQ(from, (std::vector<std::string>{"provider", "provider", "cp", "provider"}));
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(ends.closed, 4);
    EXPECT_EQ(ends.total(), 4);
    EXPECT_TRUE(cp->given.front()->destroyed) << "a closed cross-promotion ad is destroyed";
}

TEST_F(AdMechanismTest, IntervalThreeWithoutACrossPromotionAdShowsTheProviderAndTriesAgainNextTime) {
    cp->available = false;
    Start("3");
    Request();
    Request();
    // The third request is due (2 + 1 >= 3) but gets no ad, so the provider steps in and the
    // counter moves on to 3 instead of resetting.
    EXPECT_EQ(Request(), "provider");
    EXPECT_EQ(interstitial.normalAdsCounter(), 3);
    cp->available = true;
    EXPECT_EQ(Request(), "cp") << "3 + 1 >= 3";
    // The reset comes with the cross-promotion ad that is really shown, one request late.
    EXPECT_EQ(interstitial.normalAdsCounter(), 0);
}

TEST_F(AdMechanismTest, IntervalZeroUsesCrossPromotionOnlyWhenTheProviderHasNothing) {
    Start("0");
    EXPECT_EQ(Request(), "provider");
    EXPECT_EQ(Request(), "provider");
    // With interval 0 the turns play no part; what sends the next request to cross-promotion is
    // the provider having nothing ready.
    provider->interstitialReady = false;
    EXPECT_TRUE(interstitial.IsInterstitialReady("DefaultInterstitial")) << "cross-promotion counts for readiness";
    EXPECT_EQ(Request(), "cp");
    EXPECT_EQ(ends.closed, 3);
}

TEST_F(AdMechanismTest, NothingToShowFailsOnceAtTheEndOfTheFrameNeverInsideTheCall) {
    // Neither kind is ready and cross-promotion is off, so both requests have nowhere to go.
    provider->interstitialReady = provider->videoReady = false;
    Start("", "");  // -1: no cross-promotion
    interstitial.ShowInterstitial("DefaultInterstitial");
    rewarded.ShowRewarded("RV_ISLAND");
    EXPECT_EQ(ends.total(), 0) << "not inside the call";
    world.Frames(1);
    // One failure from each mechanism; the failed counter is common to both.
    EXPECT_EQ(ends.failed, 2);
    EXPECT_EQ(failedPlacement, "RV_ISLAND");
    // Thirty more frames show that a reported failure is not repeated.
    world.Frames(30);
    EXPECT_EQ(ends.total(), 2);
    EXPECT_EQ(cp->requests, 0) << "no cross-promotion request with interval -1";
}

TEST_F(AdMechanismTest, ARequestTheSdkDropsStillEndsWithItsFailure) {
    Start("");
    // No ad was requested or shown before; the failure alone is scheduled, and like the others it
    // waits for the frame.
    interstitial.FailRequest();
    EXPECT_EQ(ends.failed, 0);
    world.Frames(1);
    EXPECT_EQ(ends.failed, 1);
}

TEST_F(AdMechanismTest, OnlyTheFirstProviderIsTaken) {
    Start("");
    auto second = std::make_shared<FakeProvider>();
    interstitial.SetAdsProvider(second);
    // The second call is ignored, and the provider from Start stays in use.
    EXPECT_EQ(interstitial.adsProvider(), provider.get());
    Request();
    EXPECT_TRUE(second->shown.empty());
}

TEST_F(AdMechanismTest, RepeatedProviderClosingEventsEndTheRequestOnce) {
    Start("");
    interstitial.ShowInterstitial("DefaultInterstitial");
    // Three endings for one interstitial and, below, three for one video. The first one counts, so
    // there is one close, one success and no failure or cancel.
    provider->EndOfAdEvent.Raise();
    provider->EndOfAdEvent.Raise();
    provider->AdFailEvent.Raise();
    rewarded.ShowRewarded("RV");
    provider->VideoSuccessEvent.Raise();
    provider->VideoCaneceledEvent.Raise();
    provider->VideoFailEvent.Raise("RV");
    world.Frames(2);
    EXPECT_EQ(ends.closed, 1);
    EXPECT_EQ(ends.success, 1);
    EXPECT_EQ(ends.total(), 2);
}

TEST_F(AdMechanismTest, ACrossPromotionInterstitialHidesTheBannerAndBringsItBackBeforeTheClose) {
    bool bannerUp = true;
    std::vector<std::string> order;
    // Set before Start, because Start is what passes the hooks to the mechanism.
    hooks.bannerOnScreen = [&] { return bannerUp; };
    hooks.hideBanner = [&] {
        bannerUp = false;
        order.push_back("hide");
    };
    hooks.showBanner = [&] {
        bannerUp = true;
        order.push_back("show");
    };
    interstitial.InterstitialCloseEvent.Subscribe([&] { order.push_back("close"); });
    interstitial.InterstitialDisplayEvent.Subscribe([&](const std::string&) { order.push_back("display"); });
    // Nothing at the provider and interval 0 together lead the request to cross-promotion.
    provider->interstitialReady = false;
    Start("0");
    interstitial.ShowInterstitial("DefaultInterstitial");
    cp->last().Hide();
    world.Frames(1);
    // The banner is gone before the display is announced and back before the close is, so a
    // listener to the close finds the screen as it was.
    EXPECT_EQ(order, (std::vector<std::string>{"hide", "display", "show", "close"}));
}

TEST_F(AdMechanismTest, RewardedIntervalTwoAlternatesAndAGrantedCrossPromotionAdSucceeds) {
    // Interval 2 worked through: 0 + 1 < 2 goes to the provider and leaves 1; 1 + 1 >= 2 goes to
    // cross-promotion and leaves 0; the third goes to the provider again and leaves 1.
    Start("", "2");
    std::vector<int> counters;
    rewarded.ShowRewarded("RV");
    provider->VideoSuccessEvent.Raise();
    counters.push_back(rewarded.normalAdsCounter());
    rewarded.ShowRewarded("RV");
    counters.push_back(rewarded.normalAdsCounter());
    ASSERT_EQ(CpShows(), 1);
    // Taken while the ad is still showing, so the one further request counted below must come from
    // its closing.
    const int requestsBefore = cp->requests;
    cp->last().grant = true;
    cp->last().Hide();
    // The one success so far belongs to the provider's first video; the one for this ad arrives
    // with the next frame.
    EXPECT_EQ(ends.success, 1) << "a frame later";
    world.Frames(1);
    EXPECT_EQ(ends.success, 2);
    EXPECT_EQ(cp->requests, requestsBefore + 1) << "a new cross-promotion ad is asked for at once";
    rewarded.ShowRewarded("RV");
    counters.push_back(rewarded.normalAdsCounter());
    EXPECT_EQ(counters, (std::vector<int>{1, 0, 1}));
    // The first and the third video; the second was the cross-promotion one.
    EXPECT_EQ(provider->shown.size(), 2u);
}

TEST_F(AdMechanismTest, ACrossPromotionVideoClosedEarlyIsACancel) {
    provider->videoReady = false;
    Start("", "0");
    EXPECT_FALSE(rewarded.IsRewardedReady("RV")) << "with a provider only the provider counts";
    rewarded.ShowRewarded("RV");
    ASSERT_EQ(CpShows(), 1) << "yet a request plays the cross-promotion ad";
    // The grant flag was left false, so closing the ad brings a cancel, not a success or a
    // failure.
    cp->last().Hide();
    world.Frames(1);
    EXPECT_EQ(ends.canceled, 1);
    EXPECT_EQ(ends.total(), 1);
}

TEST_F(AdMechanismTest, AnIntervalThatIsNoNumberSwitchesCrossPromotionOffAnEmptyOneKeepsIt) {
    Start("4");
    EXPECT_EQ(interstitial.cpInterstitialInterval(), 4);
    // An empty value leaves the interval as it was, here 4.
    intInterval = "";
    interstitial.GetConfiguration();
    EXPECT_EQ(interstitial.cpInterstitialInterval(), 4);
    // A word, a fraction, a number too large for an int and a leading space: the whole text has to
    // be a plain int. The space is refused here although Helpers::ParseInt would accept it.
    for (const char* bad : {"three", "3.5", "99999999999", " 3"}) {
        // Put back to 4 before each bad value, so the -1 cannot be left over from the round
        // before.
        intInterval = "4";
        interstitial.GetConfiguration();
        intInterval = bad;
        interstitial.GetConfiguration();
        EXPECT_EQ(interstitial.cpInterstitialInterval(), -1) << bad;
    }
}

// The real path: the cross-promotion source is the service the framework started.
TEST(AdMechanismCrossPromoService, TheMechanismFindsTheRegisteredCrossPromotionService) {
    AdsFixture world;
    vornix::ServiceDeclaration d;
    d.typeName = "test.FakeCrossPromo";
    d.identifyingTypeName = "test.ICrossPromoAds";
    d.createAutomatically = true;
    auto service = std::make_shared<FakeCrossPromo>();
    // Hands out the instance made above, so the test can inspect the very service that the core
    // runs.
    d.factory = [service] { return service; };
    vornix::ServiceRegistry::Register(d);
    auto config = vornix::ParseJsonText(R"({"servicesFacade": {"remoteConfigHandlerTypeName": ""}})");
    vornix::Core::Config().SetTrees(config, config);
    vornix::Core::Initialize();
    ASSERT_TRUE(vornix::Core::IsInitialized());

    InterstitialMechanism mechanism;
    int closed = 0;
    mechanism.InterstitialCloseEvent.Subscribe([&] { ++closed; });
    // Just the parameter hook is filled, answering "0" to any key. The cross-promotion hook stays
    // empty, so the ad has to come from the service registered with the core.
    mechanism.Initialize(AdMechanismHooks{[](const std::string&) { return std::string("0"); }, {}, {}, {}, {}});
    // No provider was set, so with interval 0 the request falls to cross-promotion.
    mechanism.ShowInterstitial("DefaultInterstitial");
    ASSERT_EQ(service->given.size(), 1u);
    EXPECT_EQ(service->last().shows, 1);
    service->last().Hide();
    world.Frames(1);
    EXPECT_EQ(closed, 1);
    // Ends the core here, while the fixture's world it runs in still exists.
    vornix::Core::Deinitialize();
}

// The mechanisms over a real provider and the simulated network: no fill ends once.
TEST(AdMechanismNoFill, ARewardedRequestWithoutFillFailsOnceWithItsPlacement) {
    AdsFixture world("fill=0");
    auto provider = std::make_shared<MoPubProvider>();
    provider->Initialize({"rv", "int", "ban"}, true);
    RewardedMechanism rewarded;
    rewarded.Initialize({});
    rewarded.SetAdsProvider(provider);
    std::vector<std::string> failures;
    rewarded.VideoFailEvent.Subscribe([&](const std::string& p) { failures.push_back(p); });
    // Time for the first loads to be tried; with no fill there is still nothing ready afterwards.
    world.Seconds(2);
    EXPECT_FALSE(rewarded.IsRewardedReady("RV_ISLAND"));
    rewarded.ShowRewarded("RV_ISLAND");
    // The failure is not raised inside the call, even though nothing was ready.
    EXPECT_TRUE(failures.empty());
    // Much longer than the failure needs, so a second report for the same request would show up in
    // the list.
    world.Seconds(5);
    EXPECT_EQ(failures, (std::vector<std::string>{"RV_ISLAND"}));
}

// The game's path: the app service reaches the mechanisms once the SDK handed over its provider.
TEST(AdsAppServicePath, AnInterstitialAndAVideoRequestedThroughTheAppServiceShowAndEndOnce) {
    AdsFixture world("reward=before");
    std::unique_ptr<IAdsProvider> provider = MakeAdsProvider("IronSourceProvider", {});
    ASSERT_TRUE(provider);
    provider->Initialize({"key"}, true);
    // Taken by reference: the test keeps ownership, and the end of this test destroys the provider
    // while it is still set.
    Ads::SetAdsProvider(*provider);
    world.Seconds(2);
    // Any value but 0 would do; it makes the reset after the closed interstitial visible.
    Prefs::Get().SetInt("InterstitialFlowerCounter", 7);
    ASSERT_TRUE(AppService::ShowInterstitial("DefaultInterstitial"));
    world.Frames(3);
    EXPECT_TRUE(AdEngine::showing().active) << "the overlay is up";
    EXPECT_TRUE(Ads::showing());
    std::vector<VideoResult> results;
    // A video asked for while the interstitial is up fails on a later frame; the interstitial goes on.
    ASSERT_TRUE(AppService::ShowRewardedVideo("RV_ISLAND", [&](VideoResult r) { results.push_back(r); }));
    EXPECT_TRUE(results.empty());
    world.Frames(1);
    EXPECT_TRUE(AdEngine::showing().active);
    ASSERT_EQ(results, (std::vector<VideoResult>{VideoResult::Failed}));
    // Emptied so that the later check sees the result of the second video alone.
    results.clear();
    // Long enough for the simulated interstitial to run and close by itself.
    world.Seconds(3);
    EXPECT_FALSE(AdEngine::showing().active);
    EXPECT_EQ(Prefs::Get().GetInt("InterstitialFlowerCounter"), 0) << "a closed interstitial resets the intervals";

    // The earlier refusal must not have used up the ad or blocked later requests.
    ASSERT_TRUE(AppService::VideoAdReady("RV_ISLAND"));
    ASSERT_TRUE(AppService::ShowRewardedVideo("RV_ISLAND", [&](VideoResult r) { results.push_back(r); }));
    world.Seconds(5);
    EXPECT_EQ(results, (std::vector<VideoResult>{VideoResult::Finished}));
    // No ads: the request is dropped, yet its failure comes a frame later.
    Ads::SetNoAds(true);
    std::vector<bool> interstitials;
    // Calls Ads directly; the callback's false means that no ad was shown.
    Ads::ShowInterstitial("DefaultInterstitial", [&](bool shown) { interstitials.push_back(shown); });
    EXPECT_TRUE(interstitials.empty());
    world.Frames(1);
    EXPECT_EQ(interstitials, (std::vector<bool>{false}));
    EXPECT_FALSE(AdEngine::showing().active);

    // Destroying the provider must also clear the pointer that Ads holds, or later requests would
    // reach a dead object.
    provider.reset();
    EXPECT_EQ(Ads::provider(), nullptr) << "a provider that is gone is not used";
}

}  // namespace
}  // namespace zumbra::sdk::mechtest
