#pragma once
// The desktop's stand-ins of the two ad-mediation SDKs and of the store's ads plug-in: thin facades
// over the one simulated network (AdEngine), each with the calls and callback names of the SDK it
// stands for. Every call is recorded (StandInCalls, "ads") with the time and the consent state.
// Callbacks come on the main thread with a later delivery, never inside the call. Main thread.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/native/AdEngine.h"

namespace zumbra {

struct AdSdkCallback {
    std::string name;  // the SDK's own name of the callback
    AdFormat format = AdFormat::Interstitial;
    std::string adUnit, placement, network, error;
    double revenue = 0;
    bool available = false;  // availability changes
};

// The first mediation SDK (the one MoPubProvider wraps). Callback names: "OnSdkInitializedEvent",
// "OnInterstitialLoadedEvent", "OnInterstitialFailedEvent", "OnInterstitialShownEvent",
// "OnInterstitialClickedEvent", "OnInterstitialDismissedEvent", "OnInterstitialExpiredEvent",
// "OnRewardedVideoLoadedEvent", "OnRewardedVideoFailedEvent", "OnRewardedVideoShownEvent",
// "OnRewardedVideoReceivedRewardEvent", "OnRewardedVideoClosedEvent", "OnRewardedVideoExpiredEvent",
// "OnRewardedVideoFailedToPlayEvent", "OnAdLoadedEvent", "OnAdFailedEvent", "OnAdClickedEvent",
// "OnImpressionTrackedEvent".
class MoPubSdk {
public:
    static constexpr const char* kName = "MoPub";
    static void InitializeSdk(const std::string& adUnitId, int logLevel, const std::vector<std::string>& networks);
    static bool IsSdkInitialized();
    static void GrantConsent();
    static void RevokeConsent();
    static void RequestInterstitialAd(const std::string& adUnitId);
    static bool IsInterstitialReady(const std::string& adUnitId);
    static void ShowInterstitialAd(const std::string& adUnitId);
    static void RequestRewardedVideo(const std::string& adUnitId);
    static bool HasRewardedVideo(const std::string& adUnitId);
    static void ShowRewardedVideo(const std::string& adUnitId);
    static void RequestBanner(const std::string& adUnitId);
    static void ShowBanner(const std::string& adUnitId, bool show);
    static void DestroyBanner(const std::string& adUnitId);
    static Event<const AdSdkCallback&>& callbacks();
};

// The second mediation SDK (IronSourceProvider). It loads rewarded videos by itself and reports
// their availability. Callback names: "onSdkInitializationCompletedEvent",
// "onRewardedVideoAvailabilityChangedEvent", "onRewardedVideoAdOpenedEvent",
// "onRewardedVideoAdStartedEvent", "onRewardedVideoAdEndedEvent", "onRewardedVideoAdRewardedEvent",
// "onRewardedVideoAdClosedEvent", "onRewardedVideoAdShowFailedEvent",
// "onRewardedVideoAdClickedEvent", "onInterstitialAdReadyEvent", "onInterstitialAdLoadFailedEvent",
// "onInterstitialAdOpenedEvent", "onInterstitialAdShowSucceededEvent",
// "onInterstitialAdShowFailedEvent", "onInterstitialAdClickedEvent", "onInterstitialAdClosedEvent",
// "onBannerAdLoadedEvent", "onBannerAdLoadFailedEvent", "onBannerAdClickedEvent",
// "onImpressionSuccessEvent".
class IronSourceSdk {
public:
    static constexpr const char* kName = "IronSource";
    static void Init(const std::string& appKey);
    static bool IsInitialized();
    static void SetConsent(bool consent);
    static void SetMetaData(const std::string& key, const std::string& value);
    static void SetSegment(const std::vector<std::pair<std::string, std::string>>& customProperties);
    static void SetClientSideCallbacks(bool on);
    static void LoadInterstitial();
    static bool IsInterstitialReady();
    static bool IsInterstitialPlacementCapped(const std::string& placement);
    static void ShowInterstitial(const std::string& placement);
    static bool IsRewardedVideoAvailable();
    static bool IsRewardedVideoPlacementCapped(const std::string& placement);
    static void ShowRewardedVideo(const std::string& placement);
    static void LoadBanner();
    static void DisplayBanner();
    static void HideBanner();
    static void DestroyBanner();
    static void OnApplicationPause(bool paused);
    static Event<const AdSdkCallback&>& callbacks();
};

// The maker's plug-in over the store's ads kit, called on the object getInstance returns; it answers
// with named messages (one unused text argument) to the scene object kReceiverName names:
// "OnInterstitialLoadSucceeded", "OnInterstitialLoadFailed", "OnInterstitialOpened",
// "OnInterstitialClicked", "OnInterstitialClosed", "OnInterstitialFailed", "OnVideoLoadSucceeded",
// "OnVideoLoadFailed", "OnVideoOpened", "OnVideoClicked", "OnVideoClosed", "OnVideoFinished",
// "OnVideoCancelled", "OnVideoRewarded", "OnVideoFailed", "OnBannerLoadSucceeded",
// "OnBannerLoadFailed", "OnBannerOpened", "OnBannerClicked", "OnBannerClosed", "OnBannerFailed".
class HuaweiAdsPlugin {
public:
    static constexpr const char* kClassName = "com.tarnwick.plugins.huawei.ads.HuaweiAds";
    static constexpr const char* kName = "HuaweiAds";
    // The class-wide text naming the receiving object.
    static constexpr const char* kReceiverName = "HuaweiAdsReceiver";
    static std::shared_ptr<HuaweiAdsPlugin> getInstance();

    void initialize(const std::string& interstitialId, const std::string& videoId, const std::string& bannerId);
    void setTestMode(bool testMode);
    void setConsent(bool consent);
    void loadInterstitial();
    bool isInterstitialLoaded();
    bool isInterstitialLoading();
    void showInterstitial();
    void loadRewardedVideo();
    bool isRewardedVideoLoaded();
    bool isRewardedVideoShown();
    void showRewardedVideo();
    void loadBanner();
    bool isBannerLoaded();
    void showBanner();
    void hideBanner();

private:
    std::string ids_[3];  // by AdFormat
};

}  // namespace zumbra
