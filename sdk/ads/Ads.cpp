/*
 * Routes ad requests to an interstitial and a rewarded mechanism and brings their outcome back to
 * the caller. A show call stores the caller's callback in the context's State and starts the
 * mechanism; the mechanism's closing, success, failure or cancel event then takes the callback out
 * and calls it. Both kinds share the screen, so each show call checks the two mechanisms before it
 * starts.
 */
#include "sdk/ads/Ads.h"

#include <utility>

#include "sdk/ads/AdsTiming.h"

#include "engine/core/EngineContext.h"
#include "engine/storage/SettingsStore.h"
#include "sdk/ads/HuaweiAdsService.h"
#include "sdk/ads/InterstitialMechanism.h"
#include "sdk/ads/IronSourceProvider.h"
#include "sdk/ads/MoPubProvider.h"
#include "sdk/ads/RewardedMechanism.h"

namespace zumbra::sdk {

namespace {

struct State {
    InterstitialMechanism interstitial;
    RewardedMechanism rewarded;
    bool initialized = false;
    // The callers waiting for the request on screen (one at a time per kind).
    std::function<void(bool)> interstitialDone;
    // May be empty while an ad is up, if the caller passed no callback; that is why the show calls
    // also ask showing().
    std::function<void(Ads::Result)> rewardedDone;
    AdsLife life;
    bool noAds = false;

    // The handlers capture this, so a State must stay where it was built and not be copied or
    // moved.
    State() {
        interstitial.InterstitialCloseEvent.Subscribe([this] { FinishInterstitial(true); });
        interstitial.InterstitialFailEvent.Subscribe([this] { FinishInterstitial(false); });
        rewarded.VideoSuccessEvent.Subscribe([this] { FinishRewarded(Ads::Result::Finished); });
        rewarded.VideoFailEvent.Subscribe([this](const std::string&) { FinishRewarded(Ads::Result::Failed); });
        rewarded.VideoCanceledEvent.Subscribe([this] { FinishRewarded(Ads::Result::Canceled); });
    }
    void FinishInterstitial(bool shown) {
        // The slot is emptied before the call: a second event for the same request finds nothing
        // to call, and a callback that asks for the next ad does not find its own slot still
        // taken.
        if (auto done = std::exchange(interstitialDone, nullptr)) done(shown);
    }
    void FinishRewarded(Ads::Result result) {
        if (auto done = std::exchange(rewardedDone, nullptr)) done(result);
    }
};

State& S() {
    State& s = EngineContext::Get().Module<State>();
    // First use sets both mechanisms up with empty hooks, so calls made before Ads::Initialize
    // have something to work on. Ads::Initialize later runs their Initialize again with the real
    // hooks. The flag is set first, so a nested S() would not repeat this.
    if (!s.initialized) {
        s.initialized = true;
        s.interstitial.Initialize({});
        s.rewarded.Initialize({});
    }
    return s;
}

}  // namespace

// The class name must match exactly, case included; an unknown name gives null, which the caller
// must handle.
std::unique_ptr<IAdsProvider> MakeAdsProvider(std::string_view className, const AdsProviderConfig& config) {
    if (className == "MoPubProvider") return std::make_unique<MoPubProvider>(config);
    if (className == "IronSourceProvider") return std::make_unique<IronSourceProvider>(config);
    if (className == "HuaweiAdsService") return std::make_unique<HuaweiAdsService>(config);
    return nullptr;
}

InterstitialMechanism& Ads::Interstitial() { return S().interstitial; }
RewardedMechanism& Ads::Rewarded() { return S().rewarded; }

void Ads::Initialize(AdMechanismHooks hooks, Event<>* fetchedSuccessfully) {
    State& s = S();
    // The first mechanism is given hooks while it is still intact; only the last use may move it.
    s.interstitial.Initialize(hooks, fetchedSuccessfully);
    s.rewarded.Initialize(std::move(hooks), fetchedSuccessfully);
}

void Ads::SetAdsProvider(IAdsProvider& provider) {
    State& s = S();
    s.interstitial.SetAdsProvider(provider);
    s.rewarded.SetAdsProvider(provider);
}

// Both mechanisms are given the same provider, so asking one of them is enough.
IAdsProvider* Ads::provider() { return S().interstitial.adsProvider(); }

bool Ads::IsInterstitialReady(std::string_view placement) {
    return S().interstitial.IsInterstitialReady(std::string(placement));
}

void Ads::ShowInterstitial(std::string_view placement, std::function<void(bool)> done) {
    State& s = S();
    if (noAds() || s.interstitialDone || s.interstitial.showing() || s.rewarded.showing()) {
        // Dropped (no ads), or one full-screen ad at a time: this request fails on a later frame
        // (the game that muted its sound for it hears back), the one on screen goes on.
        AtEndOfFrame(s.life, [done = std::move(done)] {
            if (done) done(false);
        });
        return;
    }
    // Stored before the call, because a failure event raised during it would otherwise find no
    // callback, and the one stored afterwards would block later requests.
    s.interstitialDone = std::move(done);
    s.interstitial.ShowInterstitial(std::string(placement));
}

void Ads::SetNoAds(bool noAds) { S().noAds = noAds; }

// Either source is enough: SetNoAds(false) does not lift a stored "ORVSDK_NO_ADS" of 1.
bool Ads::noAds() { return S().noAds || Prefs::Get().GetInt("ORVSDK_NO_ADS", 0) == 1; }

bool Ads::IsRewardedReady(std::string_view placement) { return S().rewarded.IsRewardedReady(std::string(placement)); }

void Ads::ShowRewarded(std::string_view placement, std::function<void(Result)> done) {
    State& s = S();
    // noAds() is not asked here, so rewarded videos still play when interstitials are turned off.
    // A refused request reports Failed through AtEndOfFrame, not from inside this call.
    if (s.rewardedDone || s.rewarded.showing() || s.interstitial.showing()) {
        AtEndOfFrame(s.life, [done = std::move(done)] {
            if (done) done(Result::Failed);
        });
        return;
    }
    s.rewardedDone = std::move(done);
    s.rewarded.ShowRewarded(std::string(placement));
}

bool Ads::showing() {
    State& s = S();
    return s.interstitial.showing() || s.rewarded.showing();
}

}  // namespace zumbra::sdk
