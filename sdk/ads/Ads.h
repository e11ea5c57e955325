#pragma once
// The SDK's two ad mechanisms of the current engine context and the seam to the start-up: OrvSDK
// makes its provider with MakeAdsProvider, hands it over with SetAdsProvider once initialised, and
// configures the mechanisms with Initialize. The app service asks through ShowInterstitial and
// ShowRewarded, which always answer once. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "sdk/ads/AdMechanismHooks.h"
#include "sdk/ads/IAdsProvider.h"

namespace zumbra::sdk {

class InterstitialMechanism;
class RewardedMechanism;

// "MoPubProvider", "IronSourceProvider" or "HuaweiAdsService" over the desktop's stand-ins; null
// for any other name.
std::unique_ptr<IAdsProvider> MakeAdsProvider(std::string_view className, const AdsProviderConfig& config);

class Ads {
public:
    enum class Result { Finished = 0, Failed = 1, Canceled = 2 };

    static InterstitialMechanism& Interstitial();
    static RewardedMechanism& Rewarded();

    // Reads the configuration now and after every successful fetch (when given).
    static void Initialize(AdMechanismHooks hooks, Event<>* fetchedSuccessfully = nullptr);
    // The provider, held by reference (the SDK owns it); only the first one counts.
    static void SetAdsProvider(IAdsProvider& provider);
    static IAdsProvider* provider();

    // The SDK's no-ads state (OrvSDK::DisableAds, stored "ORVSDK_NO_ADS" 1): interstitial requests
    // are dropped, yet still end with their failure on a later frame. Rewarded videos still show.
    static void SetNoAds(bool noAds);
    static bool noAds();

    // True when an interstitial could show now (the provider's, or cross-promotion's).
    static bool IsInterstitialReady(std::string_view placement);
    // done(true) once the ad closed, done(false) when it failed or none could show — always once,
    // on a later frame.
    static void ShowInterstitial(std::string_view placement, std::function<void(bool shown)> done);
    static bool IsRewardedReady(std::string_view placement);
    // done(result) once, on a later frame.
    static void ShowRewarded(std::string_view placement, std::function<void(Result)> done);
    // A full-screen ad of the mechanisms is on screen.
    static bool showing();
};

}  // namespace zumbra::sdk
