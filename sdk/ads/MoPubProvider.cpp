/*
 * Runs interstitials, rewarded videos and banners through the static MoPubSdk and turns its named
 * callbacks into the provider's own events. Initialize only subscribes OnCallback and starts the
 * SDK; the first loads wait for OnSdkInitializedEvent, because Initialized needs both the
 * subscription and a ready SDK. Each format has a flag for a load in flight, which holds back a
 * second request until a loaded or failed callback clears it. The callbacks also request the next
 * interstitial or video after a failed load, an expiry or a close. Endings of rewarded videos go
 * to the base class, which settles and counts them.
 */
#include "sdk/ads/MoPubProvider.h"

#include <fmt/core.h>

#include "engine/native/AdSdks.h"
#include "engine/native/StandInCalls.h"
#include "sdk/AppService.h"

namespace zumbra::sdk {

namespace {

struct NetworkRow {
    const char* network;
    const char* adapter;
    std::vector<std::pair<const char*, const char*>> options;  // option key <- parameter
};

const std::vector<NetworkRow>& Networks() {
    static const std::vector<NetworkRow> rows = {
        {"Fyber", "FyberAdapterConfiguration", {{"KEY_FYBER_APP_ID", "Fyber_AppId"}}},
        {"AdColony", "AdColonyAdapterConfiguration", {{"appId", "AdColony_appId"}, {"allZoneIds", "adColony_allZoneIds"}}},
        {"AppLovin", "AppLovinAdapterConfiguration", {{"sdk_key", "AppLovin_id"}}},
        {"Chartboost", "ChartboostAdapterConfiguration", {{"appId", "ChartBoost_id"}, {"appSignature", "ChartBoost_signature"}}},
        {"Pangle", "PangleAdapterConfiguration", {{"app_id", "Pangle_id"}}},
        {"Tapjoy", "TapjoyAdapterConfiguration", {{"sdkKey", "Tapjoy_sdk_key"}}},
        {"Vungle", "VungleAdapterConfiguration", {{"appId", "Vungle_id"}}},
        {"IronSource", "IronSourceAdapterConfiguration", {{"applicationKey", "IronSource_moPub_id"}}},
    };
    return rows;
}

// Any other level, including a missing parameter, gives 70.
int LogLevel(const std::string& level) {
    if (level == "Info") return 30;
    if (level == "Debug") return 20;
    return 70;
}

}  // namespace

MoPubProvider::MoPubProvider(AdsProviderConfig config) : MediationProvider(std::move(config)) {}

MoPubProvider::~MoPubProvider() {
    if (subscribed_) MoPubSdk::callbacks().Unsubscribe(token_);
}

bool MoPubProvider::Initialized() const { return subscribed_ && MoPubSdk::IsSdkInitialized(); }

std::vector<std::string> MoPubProvider::MediatedNetworks() const {
    std::vector<std::string> out;
    for (const NetworkRow& row : Networks()) {
        bool complete = true;
        // One empty parameter rules out the whole network: with AdColony_appId set but
        // adColony_allZoneIds empty, AdColony is not returned.
        for (const auto& [option, parameter] : row.options) complete = complete && !Parameter(parameter).empty();
        if (!complete) continue;
        if (std::string_view(row.network) == "AppLovin") EngineLog("MoPubConfiguration :: AddAppLovinIfPossible");
        EngineLog(fmt::format("MoPubConfiguration :: AddProividerIfPossible :: {}", row.adapter));
        out.emplace_back(row.network);
    }
    return out;
}

void MoPubProvider::Initialize(const std::vector<std::string>& ids, bool autoInterstitialCaching) {
    if (subscribed_) return;
    EngineLog("START Init MoPub");
    // The ids are told apart by position: rewarded, interstitial, banner. A shorter list leaves
    // the rest empty, so two ids give no bannerId_.
    rewardedId_ = ids.size() > 0 ? ids[0] : std::string();
    interstitialId_ = ids.size() > 1 ? ids[1] : std::string();
    bannerId_ = ids.size() > 2 ? ids[2] : std::string();
    autoInterstitialCaching_ = autoInterstitialCaching;
    // Subscribed before InitializeSdk, so OnSdkInitializedEvent is received even if it is raised
    // within that call. subscribed_ must be true by then too, or LoadVideo would refuse to start.
    token_ = MoPubSdk::callbacks().Subscribe([this](const AdSdkCallback& c) { OnCallback(c); });
    subscribed_ = true;
    if (consent_) StandInCalls::Record("social", "AudienceNetwork.SetDataProcessingOptions", "[] 0 0");
    MoPubSdk::InitializeSdk(rewardedId_, LogLevel(Parameter("MP_LOG_LEVEL")), MediatedNetworks());
    EngineLog("END Init MoPub");
}

void MoPubProvider::ChangeConsent(bool hasConsent) {
    consent_ = hasConsent;
    if (consent_) StandInCalls::Record("social", "AudienceNetwork.SetDataProcessingOptions", "[] 0 0");
}

void MoPubProvider::OnCallback(const AdSdkCallback& c) {
    const std::string& n = c.name;
    if (n == "OnSdkInitializedEvent") {
        // The stored choice reaches the SDK here, ahead of both loads, so the first ad requests
        // are made under it.
        consent_ ? MoPubSdk::GrantConsent() : MoPubSdk::RevokeConsent();
        if (autoInterstitialCaching_) AtEndOfFrame(life_, [this] { LoadInterstitial(); });
        LoadVideo();
    } else if (n == "OnInterstitialLoadedEvent") {
        whileCachingInterstitial_ = false;
        interstitialFailCoint_ = 0;
        InterstitialCachedSuccessfulEvent.Raise();
    } else if (n == "OnInterstitialFailedEvent") {
        // This one event reports two kinds of failure. With isAdShow_ set, the ad failed to show
        // and a new load starts at once; otherwise a load failed and the back-off applies.
        if (isAdShow_) {
            isAdShow_ = false;
            AdFailEvent.Raise();
            LoadInterstitial();
            return;
        }
        if (!whileCachingInterstitial_) return;  // a repeated failure: one retry per load
        whileCachingInterstitial_ = false;
        InterstitialCachedFailEvent.Raise();
        // The count goes up only when the retry runs, so the delay uses the failures before this
        // one: the first waits 0 x 2 = 0 s, the second 1 x 2 = 2 s. If another load is running by
        // then, for example from a readiness check, LoadInterstitial returns without a second
        // request.
        AfterRealSeconds(life_, interstitialFailCoint_ * kBackOffStepSeconds, [this] {
            ++interstitialFailCoint_;
            LoadInterstitial();
        });
    } else if (n == "OnInterstitialShownEvent") {
        InterstitialDisplayEvent.Raise(lastInterstitialPlacement_);
    } else if (n == "OnInterstitialClickedEvent") {
        InterstitialClickedEvent.Raise();
    } else if (n == "OnInterstitialExpiredEvent") {
        LoadInterstitial();
    } else if (n == "OnInterstitialDismissedEvent") {
        if (isAdShow_) {
            isAdShow_ = false;
            EndOfAdEvent.Raise();
            LoadInterstitial();
        } else if (!whileCachingInterstitial_) {
            // A repeated dismissal while the next load runs is not that load's answer.
            InterstitialCachedFailEvent.Raise();
        }
    } else if (n == "OnRewardedVideoLoadedEvent") {
        whileVideoCaching_ = false;
        videoFailCount_ = 0;
        VideoCachedSuccessfulEvent.Raise();
    } else if (n == "OnRewardedVideoFailedEvent") {
        if (!whileVideoCaching_) return;
        whileVideoCaching_ = false;
        VideoCachedFailEvent.Raise();
        // The same back-off as for interstitials but with its own count, so failures in one format
        // do not slow the other.
        AfterRealSeconds(life_, videoFailCount_ * kBackOffStepSeconds, [this] {
            ++videoFailCount_;
            LoadVideo();
        });
    } else if (n == "OnRewardedVideoExpiredEvent") {
        LoadVideo();
    } else if (n == "OnRewardedVideoShownEvent") {
        VideoDisplayEvent.Raise(lastRewardedPlacement_);
    } else if (n == "OnRewardedVideoReceivedRewardEvent") {
        VideoRewarded();
    } else if (n == "OnRewardedVideoClosedEvent") {
        if (!isVideoShowed_) return;  // a repeated close
        isVideoShowed_ = false;
        VideoClosed();
        // Requests the next video ahead of time; without this the load would start only when
        // IsVideoAvailable is next asked.
        AtEndOfFrame(life_, [this] { LoadVideo(); });
    } else if (n == "OnRewardedVideoFailedToPlayEvent") {
        if (!isVideoShowed_) return;
        isVideoShowed_ = false;
        VideoFailedToPlay(lastRewardedPlacement_);
    } else if (n == "OnAdLoadedEvent") {
        BannerShowEvent.Raise();
        isBannerCached_ = true;
        isBannerCaching_ = false;
        // If HideBanner was called during the load, the banner stays cached but hidden, ready for
        // the next ShowBanner.
        if (!bannerShowed_) {
            MoPubSdk::ShowBanner(bannerId_, false);
        } else {
            MoPubSdk::ShowBanner(bannerId_, true);
            BannerShowEvent.Raise();
        }
    } else if (n == "OnAdFailedEvent") {
        MoPubSdk::DestroyBanner(bannerId_);
        isBannerCached_ = isBannerCaching_ = false;
        BannerIsNotShownEvent.Raise();
        if (bannerShowed_) AtEndOfFrame(life_, [this] { if (bannerShowed_ && !isBannerCaching_) LoadBanner(); });
    } else if (n == "OnAdClickedEvent") {
        ClickOnBannerEvent.Raise(AdMediationName);
    } else if (n == "OnImpressionTrackedEvent") {
        AppService::SendEvent("ad_impression", {{"ad_platform", "MoPub"},
                                                {"ad_source", c.network},
                                                {"ad_format", c.format == AdFormat::Rewarded ? "Rewarded Video"
                                                              : c.format == AdFormat::Banner ? "Banner"
                                                                                             : "Fullscreen"},
                                                {"ad_unit_name", c.adUnit},
                                                {"currency", "USD"},
                                                {"value", fmt::format("{}", c.revenue)}});
    }
}

void MoPubProvider::LoadInterstitial() {
    if (!Initialized() || whileCachingInterstitial_) return;
    GetInterstitialRequestEvent.Raise();
    // Set before the request, so an answer raised during the call can clear it; set afterwards, it
    // would stay true and block further loads.
    whileCachingInterstitial_ = true;
    MoPubSdk::RequestInterstitialAd(interstitialId_);
}

void MoPubProvider::LoadVideo() {
    if (!Initialized() || whileVideoCaching_) return;
    whileVideoCaching_ = true;
    MoPubSdk::RequestRewardedVideo(rewardedId_);
}

void MoPubProvider::LoadBanner() {
    isBannerCached_ = false;
    isBannerCaching_ = true;
    MoPubSdk::RequestBanner(bannerId_);
}

void MoPubProvider::StartCachingInterstitial() {
    if (Initialized() && !MoPubSdk::IsInterstitialReady(interstitialId_)) LoadInterstitial();
}

// Readiness depends on the ad unit alone, so the placement is ignored; a false answer also asks
// for a load.
bool MoPubProvider::IsInterstitialReady(const std::string&) {
    if (!Initialized()) return false;
    if (MoPubSdk::IsInterstitialReady(interstitialId_)) return true;
    LoadInterstitial();
    return false;
}

void MoPubProvider::ShowAdWithLocation(const std::string& placement) {
    if (!Initialized() || isAdShow_) return;
    if (!MoPubSdk::IsInterstitialReady(interstitialId_)) {
        LoadInterstitial();
        return;
    }
    // The SDK call takes no placement, so it is kept here for OnInterstitialShownEvent to report.
    lastInterstitialPlacement_ = placement;
    isAdShow_ = true;
    MoPubSdk::ShowInterstitialAd(interstitialId_);
}

bool MoPubProvider::IsVideoAvailable(const std::string&) {
    if (!Initialized()) return false;
    if (MoPubSdk::HasRewardedVideo(rewardedId_)) return true;
    LoadVideo();
    return false;
}

void MoPubProvider::ShowVideo(const std::string& placement) {
    if (!Initialized()) return;
    lastRewardedPlacement_ = placement;
    if (!MoPubSdk::HasRewardedVideo(rewardedId_)) {
        AtEndOfFrame(life_, [this, placement] { VideoFailEvent.Raise(placement); });
        return;
    }
    isVideoShowed_ = true;
    GetVideoRequestEvent.Raise();
    // Must precede the SDK call, since VideoClosed and VideoFailedToPlay ignore an ending when no
    // result is pending.
    BeginVideo();
    MoPubSdk::ShowRewardedVideo(rewardedId_);
}

void MoPubProvider::ShowBanner() {
    if (!Initialized() || isBannerCaching_) return;
    // Notes that a banner is wanted; the loaded and failed callbacks read it to display the banner
    // or to try again.
    bannerShowed_ = true;
    if (!isBannerCached_) {
        LoadBanner();
        return;
    }
    BannerShowEvent.Raise();
    MoPubSdk::ShowBanner(bannerId_, true);
}

void MoPubProvider::HideBanner() {
    if (!Initialized()) return;
    if (isBannerCaching_) {
        // The load runs on; clearing the wish makes its callback keep the banner hidden.
        bannerShowed_ = false;
        return;
    }
    if (!isBannerCached_) return;
    // isBannerCached_ stays true, so a later ShowBanner displays the same banner without a new
    // request.
    MoPubSdk::ShowBanner(bannerId_, false);
    AtEndOfFrame(life_, [this] { BannerHideEvent.Raise(); });
}

}  // namespace zumbra::sdk
