/*
 * Serves interstitials, rewarded videos and banners through the static IronSourceSdk and turns its
 * named callbacks into the provider's own events. Initialize must come first: it subscribes
 * OnCallback and sets subscribed_, without which the public load, show and readiness methods do
 * nothing or answer false. A full-screen show sets isAdShow_ or isVideoShowed_ before the SDK
 * call, and the matching close or failure callback clears it, so repeated endings are dropped. The
 * ending of a rewarded video goes on to the base class, which waits for the reward and keeps the
 * counters that Segment reads.
 */
#include "sdk/ads/IronSourceProvider.h"

#include <fmt/core.h>
#include <unistd.h>

#include <algorithm>

#include "engine/native/AdSdks.h"
#include "engine/native/StandInCalls.h"
#include "engine/storage/SettingsStore.h"
#include "sdk/AppService.h"

namespace zumbra::sdk {

namespace {

// Physical memory is page count times page size; sysconf gives -1 for a value it cannot tell,
// which becomes 0 here. For example, 2097152 pages of 4096 bytes make 8192 MB.
long long SystemMemoryMegabytes() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && size > 0 ? (long long)pages * size / (1024 * 1024) : 0;
}

std::string Replace(std::string text, std::string_view what, std::string_view with) {
    // The search goes on after the inserted text, so a replacement that contains the searched text
    // is not replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

IronSourceProvider::IronSourceProvider(AdsProviderConfig config) : MediationProvider(std::move(config)) {}

IronSourceProvider::~IronSourceProvider() {
    // The handler holds a raw this, so it must leave the SDK's callback event before the object is
    // gone.
    if (subscribed_) IronSourceSdk::callbacks().Unsubscribe(token_);
}

std::vector<std::pair<std::string, std::string>> IronSourceProvider::Segment() const {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string name = Parameter("ironsource_segment_custom_property_name");
    const std::string value = Parameter("ironsource_segment_custom_property_value");
    if (!name.empty() && !value.empty()) out.emplace_back(name, value);
    const SettingsStore& prefs = Prefs::Get();
    const int shown = prefs.GetInt(kShowedVideoKey, 0), canceled = prefs.GetInt(kCanceledVideoKey, 0);
    // Share of the shown videos that were cancelled, rounded down: 3 of 8 gives 300 / 8 = 37. A
    // missing counter or more cancels than shows gives 0, which keeps the result within 0 to 100.
    // The LL makes the product 64-bit, so a large count does not overflow.
    const int percent = shown < 1 || canceled < 1 || canceled > shown ? 0 : int(canceled * 100LL / shown);
    out.emplace_back("CancelPercent", std::to_string(percent));
    out.emplace_back("RAMMemory", std::to_string(SystemMemoryMegabytes()));
    // The dots are spelled out: 1.27.0 is sent as 1dot27dot0.
    out.emplace_back("OrvSDKVersion", Replace(kSdkVersion, ".", "dot"));
    if (prefs.HasKey("OrvSDK_ad_source")) {
        std::string source = prefs.GetString("OrvSDK_ad_source", "");
        std::erase_if(source, [](char c) { return c == '-' || c == '_' || c == ' '; });
        out.emplace_back("AdSource", source);
    }
    out.emplace_back("FbInstalled", "FALSE");  // the desktop has no social app
    return out;
}

void IronSourceProvider::Initialize(const std::vector<std::string>& ids, bool autoInterstitialCaching) {
    if (subscribed_) return;
    EngineLog("START Init IronSource");
    // Segment, callback mode and consent are set before Init, so the SDK starts with them. The
    // subscription also precedes it, so a callback raised during Init is received.
    IronSourceSdk::SetSegment(Segment());
    IronSourceSdk::SetClientSideCallbacks(true);
    token_ = IronSourceSdk::callbacks().Subscribe([this](const AdSdkCallback& c) { OnCallback(c); });
    subscribed_ = true;
    isBannerCached_ = bannerShowed_ = isBannerCaching_ = isBannerVisible_ = false;
    ChangeConsent(consent_);
    IronSourceSdk::Init(ids.empty() ? std::string() : ids[0]);
    if (autoInterstitialCaching) AtEndOfFrame(life_, [this] { LoadInterstitial(); });
    EngineLog("END Init IronSource");
}

// Unlike SetConsent, which only stores the choice for Initialize to apply, this passes it to the
// SDK at once.
void IronSourceProvider::ChangeConsent(bool hasConsent) {
    if (hasConsent) StandInCalls::Record("social", "AudienceNetwork.SetDataProcessingOptions", "[] 0 0");
    consent_ = hasConsent;
    IronSourceSdk::SetConsent(hasConsent);
    IronSourceSdk::SetMetaData("do_not_sell", hasConsent ? "false" : "true");
}

void IronSourceProvider::OnCallback(const AdSdkCallback& c) {
    const std::string& n = c.name;
    if (n == "onInterstitialAdReadyEvent") {
        whileCachingInterstitial_ = false;
        InterstitialCachedSuccessfulEvent.Raise();
    } else if (n == "onInterstitialAdLoadFailedEvent") {
        if (!whileCachingInterstitial_) return;  // a repeated failure
        whileCachingInterstitial_ = false;
        InterstitialCachedFailEvent.Raise();
    } else if (n == "onInterstitialAdShowFailedEvent") {
        if (!isAdShow_) return;
        // Cleared before the event is raised, so a listener that asks for another interstitial is
        // not turned away by ShowAdWithLocation.
        isAdShow_ = false;
        AdFailEvent.Raise();
        LoadInterstitial();
    } else if (n == "onInterstitialAdClosedEvent") {
        if (!isAdShow_) return;  // a repeated close
        isAdShow_ = false;
        EndOfAdEvent.Raise();
        LoadInterstitial();
    } else if (n == "onInterstitialAdOpenedEvent") {
        InterstitialDisplayEvent.Raise(lastInterstitialPlacement_);
    } else if (n == "onInterstitialAdClickedEvent") {
        InterstitialClickedEvent.Raise();
    } else if (n == "onRewardedVideoAdOpenedEvent") {
        VideoDisplayEvent.Raise(lastRewardedPlacement_);
    } else if (n == "onRewardedVideoAdRewardedEvent") {
        // This only marks the reward. Success or cancel is decided after the close, as the reward
        // may come on either side of it.
        VideoRewarded();
    } else if (n == "onRewardedVideoAdClosedEvent") {
        if (!isVideoShowed_) return;
        isVideoShowed_ = false;
        VideoClosed();
    } else if (n == "onRewardedVideoAdShowFailedEvent") {
        if (!isVideoShowed_) return;
        isVideoShowed_ = false;
        VideoFailedToPlay(lastRewardedPlacement_);
    } else if (n == "onRewardedVideoAdClickedEvent") {
        VideoClickEvent.Raise();
    } else if (n == "onBannerAdLoadedEvent") {
        BannerShowEvent.Raise();
        isBannerCached_ = true;
        isBannerCaching_ = false;
        // HideBanner may have withdrawn the request during the load. The banner is then kept
        // cached but hidden, and a later ShowBanner displays it without a new load.
        if (!bannerShowed_) {
            IronSourceSdk::HideBanner();
            isBannerVisible_ = false;
        } else {
            IronSourceSdk::DisplayBanner();
            isBannerVisible_ = true;
            BannerShowEvent.Raise();
        }
    } else if (n == "onBannerAdLoadFailedEvent") {
        IronSourceSdk::DestroyBanner();
        isBannerCached_ = isBannerCaching_ = isBannerVisible_ = false;
        BannerIsNotShownEvent.Raise();
        // Tries again while a banner is still wanted. The flags are read once more at the end of
        // the frame, since ShowBanner may have started a load in between.
        if (bannerShowed_) AtEndOfFrame(life_, [this] { if (bannerShowed_ && !isBannerCaching_) LoadBanner(); });
    } else if (n == "onBannerAdClickedEvent") {
        ClickOnBannerEvent.Raise(AdMediationName);
    } else if (n == "onImpressionSuccessEvent") {
        AppService::SendEvent("ad_impression", {{"ad_platform", "ironSource"},
                                                {"ad_source", c.network},
                                                {"ad_format", AdFormatName(c.format)},
                                                {"ad_unit_name", c.adUnit},
                                                {"currency", "USD"},
                                                {"value", fmt::format("{}", c.revenue)}});
    }
}

void IronSourceProvider::LoadInterstitial() {
    if (!subscribed_ || whileCachingInterstitial_) return;
    EngineLog("IronSourceProvider :: LoadInterstitial");
    GetInterstitialRequestEvent.Raise();
    whileCachingInterstitial_ = true;
    IronSourceSdk::LoadInterstitial();
}

void IronSourceProvider::LoadBanner() {
    isBannerCached_ = false;
    isBannerCaching_ = true;
    IronSourceSdk::LoadBanner();
}

void IronSourceProvider::StartCachingInterstitial() {
    if (subscribed_ && !IronSourceSdk::IsInterstitialReady()) LoadInterstitial();
}

bool IronSourceProvider::IsInterstitialReady(const std::string& placement) {
    if (!subscribed_) return false;
    // A capped placement counts as not ready even when an ad is loaded; a false answer also asks
    // for a load.
    if (IronSourceSdk::IsInterstitialReady() && !IronSourceSdk::IsInterstitialPlacementCapped(placement)) return true;
    LoadInterstitial();
    return false;
}

void IronSourceProvider::ShowAdWithLocation(const std::string& placement) {
    if (!subscribed_ || isAdShow_) return;
    if (!IronSourceSdk::IsInterstitialReady() || IronSourceSdk::IsInterstitialPlacementCapped(placement)) {
        LoadInterstitial();
        return;
    }
    lastInterstitialPlacement_ = placement;
    isAdShow_ = true;
    IronSourceSdk::ShowInterstitial(placement);
}

bool IronSourceProvider::IsVideoAvailable(const std::string& placement) {
    return subscribed_ && IronSourceSdk::IsRewardedVideoAvailable() &&
           !IronSourceSdk::IsRewardedVideoPlacementCapped(placement);
}

void IronSourceProvider::ShowVideo(const std::string& placement) {
    if (!subscribed_) return;
    EngineLog(fmt::format("IronSourceProvider :: ShowVideoForCoin :: {}", placement));
    lastRewardedPlacement_ = placement;
    if (!IsVideoAvailable(placement)) {
        EngineLog("IronSourceProvider :: showRewardedVideo FAIL");
        // Reported at the end of the frame, so the caller gets the failure after ShowVideo has
        // returned.
        AtEndOfFrame(life_, [this, placement] { VideoFailEvent.Raise(placement); });
        return;
    }
    EngineLog("IronSourceProvider :: showRewardedVideo OK");
    // The flag and BeginVideo come before the SDK call: a close or failure raised during that call
    // would otherwise be dropped as a repeat, and the caller would get no result.
    isVideoShowed_ = true;
    GetVideoRequestEvent.Raise();
    BeginVideo();
    IronSourceSdk::ShowRewardedVideo(placement);
}

void IronSourceProvider::ShowBanner() {
    if (!subscribed_ || !IronSourceSdk::IsInitialized() || isBannerCaching_) return;
    bannerShowed_ = true;
    if (!isBannerCached_) {
        LoadBanner();
        return;
    }
    BannerShowEvent.Raise();
    IronSourceSdk::DisplayBanner();
    isBannerVisible_ = true;
}

void IronSourceProvider::HideBanner() {
    if (!subscribed_ || !IronSourceSdk::IsInitialized()) return;
    if (isBannerCaching_) {
        // During a load only the wish is withdrawn, and the loaded callback then keeps the banner
        // hidden. BannerHideEvent is not raised on this path.
        bannerShowed_ = false;
        return;
    }
    if (!isBannerCached_) return;
    IronSourceSdk::HideBanner();
    isBannerVisible_ = false;
    AtEndOfFrame(life_, [this] { BannerHideEvent.Raise(); });
}

void IronSourceProvider::OnPause(bool paused) { IronSourceSdk::OnApplicationPause(paused); }

}  // namespace zumbra::sdk
