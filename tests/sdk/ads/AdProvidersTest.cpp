// The three ad providers over the simulated network: their retry rules, what a failed or missing
// video ends with, and one closing event whatever the native SDK repeats.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Time.h"
#include "engine/storage/SettingsStore.h"
#include "sdk/ads/HuaweiAdsService.h"
#include "sdk/ads/IronSourceProvider.h"
#include "sdk/ads/MoPubProvider.h"
#include "AdsFixture.h"

namespace zumbra::sdk::adstest {
namespace {

// Drives the MoPub, IronSource and Huawei providers through timed scenarios on a simulated ad
// network, checking when they load and which events close a request. A test builds its AdsFixture
// first, because that configures the network, then makes the provider, subscribes, initializes and
// steps the engine in fixed frames. ExpectGaps turns recorded call times into waits between loads,
// while Ends counts the closing events. The parameterized suites share one scenario across
// providers through ProviderKind, whose address also tells Huawei apart where its expectations
// differ.
struct ProviderKind {
    const char* name;
    std::function<std::shared_ptr<IAdsProvider>()> make;
    const char* interstitialLoad;  // the recorded call that loads an interstitial
    const char* videoLoad;
};

const ProviderKind kMoPub{"MoPub", [] { return std::make_shared<MoPubProvider>(); }, "MoPub.RequestInterstitialAd",
                          "MoPub.RequestRewardedVideo"};
const ProviderKind kIronSource{"IronSource", [] { return std::make_shared<IronSourceProvider>(); },
                               "IronSource.loadInterstitial", ""};
const ProviderKind kHuawei{"Huawei", [] { return std::make_shared<HuaweiAdsService>(); },
                           "HuaweiAds.loadInterstitial", "HuaweiAds.loadRewardedVideo"};

// What one provider raised that ends a request.
struct Ends {
    int endOfAd = 0, adFail = 0, success = 0, canceled = 0, failed = 0;
    std::string failedPlacement;
    // Sums all five counters, so comparing it with 1 also catches a second closing event of
    // another kind, such as a cancel after a success.
    int total() const { return endOfAd + adFail + success + canceled + failed; }
    // The handlers capture this, so the object must stay at its address while the provider can
    // raise events. Subscribe before Initialize, or early events go uncounted.
    void Watch(IAdsProvider& p) {
        p.EndOfAdEvent.Subscribe([this] { ++endOfAd; });
        p.AdFailEvent.Subscribe([this] { ++adFail; });
        p.VideoSuccessEvent.Subscribe([this] { ++success; });
        p.VideoCaneceledEvent.Subscribe([this] { ++canceled; });
        p.VideoFailEvent.Subscribe([this](const std::string& pl) {
            ++failed;
            failedPlacement = pl;
        });
    }
};

// Starts at index 1, so n times give n - 1 gaps and an empty or single-entry list gives none:
// {0.1, 0.6, 3.1} becomes {0.5, 2.5}.
std::vector<double> Gaps(const std::vector<double>& times) {
    std::vector<double> out;
    for (std::size_t i = 1; i < times.size(); ++i) out.push_back(times[i] - times[i - 1]);
    return out;
}

void ExpectGaps(const std::vector<double>& times, const std::vector<double>& expected) {
    const auto gaps = Gaps(times);
    ASSERT_GE(gaps.size(), expected.size()) << "too few loads";
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(gaps[i], expected[i], 0.11) << "gap " << i;
}

TEST(AdProviderBackOff, MoPubRetriesAfterTwoSecondsTimesTheFailuresSoFarAndALoadResetsIt) {
    AdsFixture world("fillInterstitial=0,latency=0.5");
    auto provider = std::make_shared<MoPubProvider>();
    provider->Initialize({"rv", "int", "ban"}, true);
    // With the first load near 0.1 s, the others follow near 0.6, 3.1 and 7.6 s. The fourth is
    // still waiting for its answer at 8 s, which is why the count below is 3 and not 4.
    world.Seconds(8);
    // Each load fails 0.5 s after it started; the retries wait 0, 2 and 4 s more.
    ExpectGaps(AdsFixture::CallTimes("MoPub.RequestInterstitialAd"), {0.5, 2.5, 4.5});
    EXPECT_EQ(provider->interstitialFailCount(), 3);

    AdEngineSettings filled = AdEngine::settings();
    filled.fill[0] = 1;
    AdEngine::Configure(filled);
    // Long enough even if the load in flight still fails: that failure comes near 8.1 s, the retry
    // after 6 s more, and its fill near 14.6 s, before the 15 s mark.
    world.Seconds(7);
    EXPECT_EQ(provider->interstitialFailCount(), 0) << "a load resets the back-off";
    EXPECT_TRUE(provider->IsInterstitialReady("p"));

    // The next failure is retried at once again.
    filled.fill[0] = 0;
    AdEngine::Configure(filled);
    // Drops the loads recorded so far; otherwise the first gaps compared below would be those of
    // the earlier back-off.
    StandInCalls::Clear();
    provider->ShowAdWithLocation("p");
    world.Seconds(7);  // shown, closed by itself, the next loads fail and are retried
    ExpectGaps(AdsFixture::CallTimes("MoPub.RequestInterstitialAd"), {0.5, 2.5});
}

TEST(AdProviderBackOff, IronSourceDoesNotRetryAFailedInterstitialTheNextReadinessCheckLoads) {
    AdsFixture world("fillInterstitial=0");
    auto provider = std::make_shared<IronSourceProvider>();
    int cachedFails = 0;
    provider->InterstitialCachedFailEvent.Subscribe([&] { ++cachedFails; });
    provider->Initialize({"appkey"}, true);
    world.Seconds(10);
    EXPECT_EQ(AdsFixture::CallTimes("IronSource.loadInterstitial").size(), 1u);
    EXPECT_EQ(cachedFails, 1);
    // This check is also the trigger: it answers false but starts the second load, which the count
    // after the next second shows. Ten seconds without a check left the count at 1.
    EXPECT_FALSE(provider->IsInterstitialReady("p"));
    world.Seconds(1);
    EXPECT_EQ(AdsFixture::CallTimes("IronSource.loadInterstitial").size(), 2u);
}

TEST(AdProviderBackOff, HuaweiDoublesItsLoadDelayAfterEveryFailureAndAFillResetsIt) {
    AdsFixture world("fillRewarded=0,latency=0.5");
    auto provider = std::make_shared<HuaweiAdsService>();
    provider->Initialize({}, false);
    world.Seconds(10);
    // A load fails 0.5 s after it starts, then waits 1, 2, 4 s (the delay doubled each time).
    const auto loads = AdsFixture::CallTimes("HuaweiAds.loadRewardedVideo");
    ASSERT_FALSE(loads.empty());
    EXPECT_NEAR(loads[0], 0.5, 0.11) << "the first load waits the starting delay";
    ExpectGaps(loads, {1.5, 2.5, 4.5});
    // Four loads have failed by now, near 1, 2.5, 5 and 9.5 s, taking the delay from 0.5 through
    // 1, 2 and 4 to 8.
    EXPECT_FLOAT_EQ(provider->videoLoadDelay(), 8.0f);

    AdEngineSettings filled = AdEngine::settings();
    filled.fill[1] = 1;
    AdEngine::Configure(filled);
    // The pending 8 s delay is not cut short by the new fill setting. It runs out near 17.5 s and
    // the fill arrives near 18 s, inside these ten seconds.
    world.Seconds(10);
    EXPECT_TRUE(provider->IsVideoAvailable("p"));
    EXPECT_FLOAT_EQ(provider->videoLoadDelay(), 0.5f);
}

// A video played to its end whose reward comes late or never: the mediation providers wait 1 s of
// real time after the close; the store's kit has no reward for it either way but must still end.
struct RewardCase {
    const ProviderKind* kind;
    const char* settings;
    bool success;
};

class AdProviderReward : public ::testing::TestWithParam<RewardCase> {};

// Runs on real time throughout, because the time scale is 0 while the video shows; a wait counted
// in game time would not advance. The scale must be back at 1 once the request has ended.
TEST_P(AdProviderReward, ARewardAfterTheCloseCountsOneThatNeverComesCancels) {
    const RewardCase& c = GetParam();
    AdsFixture world(c.settings);
    auto provider = c.kind->make();
    Ends ends;
    ends.Watch(*provider);
    provider->Initialize({"rv", "int", "ban"}, false);
    world.Seconds(2);
    ASSERT_TRUE(provider->IsVideoAvailable("RV_ISLAND"));
    provider->ShowVideo("RV_ISLAND");
    world.Frames(2);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the game stands still under the video";
    EXPECT_TRUE(AdEngine::showing().active);
    // For "reward=1.5" the cancel is due about 3 s in and the late reward about 3.5 s in. Both
    // fall within these 5 s, so the total of 1 also proves that the late reward adds no success.
    world.Seconds(5);  // played (2 s), closed, reward or not, the ending wait
    EXPECT_FALSE(AdEngine::showing().active);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(ends.total(), 1);
    EXPECT_EQ(ends.success, c.success ? 1 : 0);
    EXPECT_EQ(ends.canceled, c.success ? 0 : 1);
    if (c.kind != &kHuawei) {
        EXPECT_EQ(Prefs::Get().GetInt("orvsdk_showed_video"), 1);
        EXPECT_EQ(Prefs::Get().GetInt("orvsdk_canceled_video"), c.success ? 0 : 1);
    }
}

// The 0.5 and 1.5 s rewards lie on either side of the 1 s wait, so MoPub succeeds with the first
// and cancels with the second.
INSTANTIATE_TEST_SUITE_P(Timings, AdProviderReward,
                         ::testing::Values(RewardCase{&kMoPub, "reward=0.5", true},
                                           RewardCase{&kMoPub, "reward=never", false},
                                           RewardCase{&kMoPub, "reward=1.5", false},
                                           RewardCase{&kIronSource, "reward=0.5", true},
                                           RewardCase{&kIronSource, "reward=never", false},
                                           RewardCase{&kHuawei, "reward=0.5", true},
                                           RewardCase{&kHuawei, "reward=never", false},
                                           RewardCase{&kHuawei, "reward=before", true}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique, so "MoPub_reward=0.5" becomes
                             // "MoPub_reward_0_5".
                             std::string n = std::string(info.param.kind->name) + "_" + info.param.settings;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Every callback of the network delivered twice: still one closing event per request, and the
// provider keeps caching.
class AdProviderDuplicates : public ::testing::TestWithParam<const ProviderKind*> {};

TEST_P(AdProviderDuplicates, RepeatedNativeCallbacksEndEachRequestOnce) {
    AdsFixture world("duplicate=*");
    auto provider = GetParam()->make();
    Ends ends;
    ends.Watch(*provider);
    provider->Initialize({"rv", "int", "ban"}, true);
    world.Seconds(2);
    // The second round can pass its readiness checks only if new ads were cached after the first,
    // despite the doubled callbacks. Two rounds of one interstitial and one video make the final
    // total 4.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(provider->IsInterstitialReady("p")) << "round " << round;
        provider->ShowAdWithLocation("p");
        world.Seconds(4);
        EXPECT_EQ(ends.endOfAd, round + 1);
        ASSERT_TRUE(provider->IsVideoAvailable("p")) << "round " << round;
        provider->ShowVideo("p");
        world.Seconds(5);
        EXPECT_EQ(ends.success, round + 1);
    }
    EXPECT_EQ(ends.total(), 4);
}

// The total is read right after each show call and again 3 s later. Callers may therefore rely on
// the show call returning before the failure event, for videos and interstitials alike.
TEST_P(AdProviderDuplicates, AnAdThatFailsToPlayFailsOnceOnALaterFrame) {
    AdsFixture world("fail=1,duplicate=*");
    auto provider = GetParam()->make();
    Ends ends;
    ends.Watch(*provider);
    provider->Initialize({"rv", "int", "ban"}, true);
    world.Seconds(2);
    ASSERT_TRUE(provider->IsVideoAvailable("p"));
    provider->ShowVideo("p");
    EXPECT_EQ(ends.total(), 0) << "never inside the call";
    world.Seconds(3);
    EXPECT_EQ(ends.failed, 1);
    EXPECT_EQ(ends.total(), 1);
    ASSERT_TRUE(provider->IsInterstitialReady("p"));
    provider->ShowAdWithLocation("p");
    EXPECT_EQ(ends.total(), 1);
    world.Seconds(3);
    EXPECT_EQ(ends.adFail, 1);
    EXPECT_EQ(ends.total(), 2);
}

INSTANTIATE_TEST_SUITE_P(Providers, AdProviderDuplicates, ::testing::Values(&kMoPub, &kIronSource, &kHuawei),
                         [](const auto& info) { return std::string(info.param->name); });

// Nothing loaded: the video fails with the requested placement, at the end of a frame.
class AdProviderNoFill : public ::testing::TestWithParam<const ProviderKind*> {};

// A single frame is enough for the failure to arrive. The further 3 s check that nothing else,
// such as a cancel, follows for the same request.
TEST_P(AdProviderNoFill, ShowVideoWithNothingLoadedFailsOnceAtTheEndOfTheFrame) {
    AdsFixture world("fill=0");
    auto provider = GetParam()->make();
    Ends ends;
    ends.Watch(*provider);
    provider->Initialize({"rv", "int", "ban"}, false);
    world.Seconds(1);
    EXPECT_FALSE(provider->IsVideoAvailable("RV_ISLAND"));
    provider->ShowVideo("RV_ISLAND");
    EXPECT_EQ(ends.total(), 0) << "never inside the call";
    world.Frames(1);
    EXPECT_EQ(ends.failed, 1);
    world.Seconds(3);
    EXPECT_EQ(ends.total(), 1);
    if (GetParam() != &kHuawei) {
        EXPECT_EQ(ends.failedPlacement, "RV_ISLAND");
    }
}

INSTANTIATE_TEST_SUITE_P(Providers, AdProviderNoFill, ::testing::Values(&kMoPub, &kIronSource, &kHuawei),
                         [](const auto& info) { return std::string(info.param->name); });

// Nine parameters serve seven networks, since AdColony and Chartboost need two each. One lost
// parameter therefore drops one whole network.
TEST(MoPubNetworks, ANetworkWithAMissingParameterIsLeftOutTheOthersStay) {
    AdsFixture world;
    std::map<std::string, std::string> values = {
        {"Fyber_AppId", "f"},       {"AdColony_appId", "a"},      {"adColony_allZoneIds", "z"},
        {"AppLovin_id", "l"},       {"ChartBoost_id", "c"},       {"ChartBoost_signature", "s"},
        {"Pangle_id", "p"},         {"Vungle_id", "v"},           {"IronSource_moPub_id", "i"},
    };
    // The lookup holds the map by reference, so the change made below reaches this same provider,
    // and MediatedNetworks must ask again on each call.
    MoPubProvider provider(AdsProviderConfig{[&](const std::string& k) {
        auto it = values.find(k);
        return it == values.end() ? std::string() : it->second;
    }, {}});
    EXPECT_EQ(provider.MediatedNetworks(), (std::vector<std::string>{"Fyber", "AdColony", "AppLovin", "Chartboost",
                                                                     "Pangle", "Vungle", "IronSource"}));
    values["ChartBoost_signature"] = "";
    EXPECT_EQ(provider.MediatedNetworks().size(), 6u);
}

}  // namespace
}  // namespace zumbra::sdk::adstest
