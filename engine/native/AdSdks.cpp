/*
 * Translates between three ad SDK interfaces and AdEngine, in both directions. Commands are
 * recorded and, where AdEngine has a part in them, passed on under the SDK's kName; readiness
 * queries go through without a record. Events come back as an AdCallback with a neutral name and a
 * format, and one handler per SDK renames them: the two mediation SDKs raise an AdSdkCallback on
 * an Event, the store plug-in queues messages through NativeBridge. A handler must be connected
 * before its events can be translated; the mediation SDKs connect on init or on a requested load,
 * the plug-in in initialize. Connection flags, events and the plug-in object live in EngineContext
 * modules.
 */
#include "engine/native/AdSdks.h"

#include <fmt/core.h>

#include "engine/core/EngineContext.h"
#include "engine/native/NativeBridge.h"
#include "engine/native/StandInCalls.h"

namespace zumbra {

namespace {

// Joins SDK and method into one call name, so ("MoPub", "RequestBanner") is logged as
// "MoPub.RequestBanner".
void Record(const char* sdk, const char* method, const std::string& detail = {}) {
    StandInCalls::Record("ads", fmt::format("{}.{}", sdk, method), detail);
}

// Copies the fields the mediation SDKs pass on and swaps the neutral name for the SDK's own. The
// available flag keeps its default of false here; IronAvailability sets it afterwards.
AdSdkCallback From(const AdCallback& c, const char* name) {
    AdSdkCallback out;
    out.name = name;
    out.format = c.format;
    out.adUnit = c.adUnit;
    out.placement = c.placement;
    out.network = c.network;
    out.error = c.error;
    out.revenue = c.revenue;
    return out;
}

// ---- the first mediation SDK ----

struct MoPubState {
    Event<const AdSdkCallback&> callbacks;
    // Set by ConnectMoPub on its first run, so that later requests do not hand AdEngine another
    // handler.
    bool connected = false;
};

MoPubState& MoPub() {
    return EngineContext::Get().Module<MoPubState>();
}

// Returns null when this SDK has no callback for the event, and the caller then raises nothing. A
// clicked rewarded video is such a case: no branch matches and it reaches the final return.
const char* MoPubName(const AdCallback& c) {
    const std::string& n = c.name;
    switch (c.format) {
        case AdFormat::Interstitial:
            if (n == "loaded") return "OnInterstitialLoadedEvent";
            // Both failures share one name for interstitials, so a listener cannot tell them apart
            // by name. Rewarded videos have a separate name for each.
            if (n == "loadFailed" || n == "showFailed") return "OnInterstitialFailedEvent";
            if (n == "shown") return "OnInterstitialShownEvent";
            if (n == "clicked") return "OnInterstitialClickedEvent";
            if (n == "closed") return "OnInterstitialDismissedEvent";
            if (n == "expired") return "OnInterstitialExpiredEvent";
            // Breaks instead of returning, because the names that do not depend on a format are
            // still to be tested below the switch.
            break;
        case AdFormat::Rewarded:
            if (n == "loaded") return "OnRewardedVideoLoadedEvent";
            if (n == "loadFailed") return "OnRewardedVideoFailedEvent";
            if (n == "showFailed") return "OnRewardedVideoFailedToPlayEvent";
            if (n == "shown") return "OnRewardedVideoShownEvent";
            if (n == "rewarded") return "OnRewardedVideoReceivedRewardEvent";
            if (n == "closed") return "OnRewardedVideoClosedEvent";
            if (n == "expired") return "OnRewardedVideoExpiredEvent";
            break;
        case AdFormat::Banner:
            if (n == "loaded") return "OnAdLoadedEvent";
            if (n == "loadFailed") return "OnAdFailedEvent";
            if (n == "clicked") return "OnAdClickedEvent";
            break;
    }
    // Reached from whatever format the event carries, so these two names work for all three
    // formats.
    if (n == "initialized") return "OnSdkInitializedEvent";
    if (n == "impression") return "OnImpressionTrackedEvent";
    return nullptr;
}

void ConnectMoPub() {
    MoPubState& s = MoPub();
    if (s.connected) return;
    s.connected = true;
    // The handler captures nothing and looks the state up again for each event, so it holds no
    // reference to a module.
    AdEngine::Connect(MoPubSdk::kName, [](const AdCallback& c) {
        if (const char* name = MoPubName(c)) MoPub().callbacks.Raise(From(c, name));
    });
}

// ---- the second mediation SDK ----

struct IronSourceState {
    Event<const AdSdkCallback&> callbacks;
    bool connected = false;
    // Starts false, so a first load failure with nothing loaded is no change and raises no event.
    bool available = false;  // what it last reported for rewarded videos
};

IronSourceState& Iron() {
    return EngineContext::Get().Module<IronSourceState>();
}

void IronRaise(const AdCallback& c, const char* name) {
    Iron().callbacks.Raise(From(c, name));
}

// Raises the availability event only on a change. With available false, a "loaded" event that
// finds a video raises true; a second one finds true again and returns early; an "expired" event
// that finds none raises false.
void IronAvailability(const AdCallback& c) {
    IronSourceState& s = Iron();
    // Asks AdEngine for the current state instead of deducing it from the event's name, which lets
    // loaded, expired, shown and failed events share this function.
    const bool now = AdEngine::IsLoaded(IronSourceSdk::kName, AdFormat::Rewarded);
    if (now == s.available) return;
    // Stored before raising, so that a listener which leads back here is compared with the new
    // value.
    s.available = now;
    AdSdkCallback out = From(c, "onRewardedVideoAvailabilityChangedEvent");
    out.available = now;
    s.callbacks.Raise(out);
}

// It keeps a rewarded video loaded by itself.
void IronLoadVideo() {
    // Not recorded, since this load is the SDK's own doing and not a call from the game.
    // OnIronSource starts it after initialization, after a failed load or show, and after a video
    // closes.
    AdEngine::Load(IronSourceSdk::kName, AdFormat::Rewarded, "DefaultRewardedVideo");
}

// Turns one neutral event into zero, one or several SDK callbacks, and restarts the rewarded video
// load where needed. The order of the calls in each branch is the order listeners see. Names with
// no branch are dropped.
void OnIronSource(const AdCallback& c) {
    const std::string& n = c.name;
    if (n == "initialized") {
        // Listeners hear that the SDK is ready before the first automatic load is requested.
        IronRaise(c, "onSdkInitializationCompletedEvent");
        IronLoadVideo();
        return;
    }
    // Tested ahead of the switch because an impression has the same callback name for every
    // format.
    if (n == "impression") return IronRaise(c, "onImpressionSuccessEvent");
    switch (c.format) {
        case AdFormat::Interstitial:
            if (n == "loaded") return IronRaise(c, "onInterstitialAdReadyEvent");
            if (n == "loadFailed") return IronRaise(c, "onInterstitialAdLoadFailedEvent");
            if (n == "shown") {
                // This SDK reports a successful show in two steps, so one "shown" event becomes
                // opened and then show succeeded, both with the same data.
                IronRaise(c, "onInterstitialAdOpenedEvent");
                return IronRaise(c, "onInterstitialAdShowSucceededEvent");
            }
            if (n == "showFailed") return IronRaise(c, "onInterstitialAdShowFailedEvent");
            if (n == "clicked") return IronRaise(c, "onInterstitialAdClickedEvent");
            if (n == "closed") return IronRaise(c, "onInterstitialAdClosedEvent");
            return;  // an expired interstitial is just no longer ready
        case AdFormat::Rewarded:
            if (n == "loaded" || n == "expired") return IronAvailability(c);
            if (n == "loadFailed") {
                // Availability is settled before the next load is requested, so the report
                // describes the state the failure left behind.
                IronAvailability(c);
                return IronLoadVideo();
            }
            if (n == "shown") {
                // If showing used up the loaded video, listeners learn that none is available
                // before they hear that the video opened.
                IronAvailability(c);
                IronRaise(c, "onRewardedVideoAdOpenedEvent");
                return IronRaise(c, "onRewardedVideoAdStartedEvent");
            }
            if (n == "showFailed") {
                // The failure itself is reported first here, then any change of availability, and
                // only then is a replacement requested.
                IronRaise(c, "onRewardedVideoAdShowFailedEvent");
                IronAvailability(c);
                return IronLoadVideo();
            }
            if (n == "clicked") return IronRaise(c, "onRewardedVideoAdClickedEvent");
            if (n == "rewarded") return IronRaise(c, "onRewardedVideoAdRewardedEvent");
            if (n == "closed") {
                // No availability check is made on closing. The load requested below leads to a
                // loaded or failed event, and that one makes the check.
                IronRaise(c, "onRewardedVideoAdEndedEvent");
                IronRaise(c, "onRewardedVideoAdClosedEvent");
                return IronLoadVideo();
            }
            return;
        case AdFormat::Banner:
            if (n == "loaded") return IronRaise(c, "onBannerAdLoadedEvent");
            if (n == "loadFailed") return IronRaise(c, "onBannerAdLoadFailedEvent");
            if (n == "clicked") return IronRaise(c, "onBannerAdClickedEvent");
            return;
    }
}

void ConnectIronSource() {
    IronSourceState& s = Iron();
    if (s.connected) return;
    s.connected = true;
    AdEngine::Connect(IronSourceSdk::kName, OnIronSource);
}

// ---- the store's ads plug-in ----

void HuaweiSend(const char* message) {
    // Only queues the message. The receiver is looked up by name when NativeBridge delivers, and
    // if no such object exists then, the message is dropped with a line on stderr.
    NativeBridge::SendMessage(HuaweiAdsPlugin::kReceiverName, message, "");
}

// Has no branches for initialization, impressions or expiry, so these events end at a return
// without a message.
void OnHuawei(const AdCallback& c) {
    const std::string& n = c.name;
    switch (c.format) {
        case AdFormat::Interstitial:
            if (n == "loaded") return HuaweiSend("OnInterstitialLoadSucceeded");
            if (n == "loadFailed") return HuaweiSend("OnInterstitialLoadFailed");
            if (n == "shown") return HuaweiSend("OnInterstitialOpened");
            if (n == "clicked") return HuaweiSend("OnInterstitialClicked");
            if (n == "closed") return HuaweiSend("OnInterstitialClosed");
            if (n == "showFailed") return HuaweiSend("OnInterstitialFailed");
            return;
        case AdFormat::Rewarded:
            if (n == "loaded") return HuaweiSend("OnVideoLoadSucceeded");
            if (n == "loadFailed") return HuaweiSend("OnVideoLoadFailed");
            if (n == "shown") return HuaweiSend("OnVideoOpened");
            if (n == "clicked") return HuaweiSend("OnVideoClicked");
            if (n == "rewarded") return HuaweiSend("OnVideoRewarded");
            if (n == "showFailed") return HuaweiSend("OnVideoFailed");
            if (n == "closed") {
                // Closed before its end: the kit reports a cancel first.
                HuaweiSend(c.played ? "OnVideoFinished" : "OnVideoCancelled");
                // The queue keeps its order, so the receiver gets the finished or cancelled
                // message before this one. A video closed early gives "OnVideoCancelled", then
                // "OnVideoClosed".
                return HuaweiSend("OnVideoClosed");
            }
            return;
        case AdFormat::Banner:
            if (n == "loaded") return HuaweiSend("OnBannerLoadSucceeded");
            if (n == "loadFailed") return HuaweiSend("OnBannerLoadFailed");
            if (n == "clicked") return HuaweiSend("OnBannerClicked");
            return;
    }
}

struct HuaweiState {
    // Empty until the first getInstance call, then kept so that later callers share one object and
    // its ids.
    std::shared_ptr<HuaweiAdsPlugin> instance;
};

HuaweiState& Huawei() {
    return EngineContext::Get().Module<HuaweiState>();
}

}  // namespace

// ---- MoPubSdk ----

void MoPubSdk::InitializeSdk(const std::string& adUnitId, int logLevel, const std::vector<std::string>& networks) {
    std::string list;
    // Joins the network names with a plus sign for the record: {"a", "b"} becomes "a+b", and an
    // empty list stays empty.
    for (const auto& n : networks) list += (list.empty() ? "" : "+") + n;
    Record(kName, "InitializeSdk", fmt::format("adUnit={} logLevel={} networks={}", adUnitId, logLevel, list));
    // Connected before initialization starts, so the handler is in place for the event that
    // reports it done.
    ConnectMoPub();
    AdEngine::Initialize(kName);
}
bool MoPubSdk::IsSdkInitialized() { return AdEngine::IsInitialized(kName); }
// Granting or revoking consent is only recorded here; neither call reaches AdEngine.
void MoPubSdk::GrantConsent() { Record(kName, "PartnerApi.GrantConsent"); }
void MoPubSdk::RevokeConsent() { Record(kName, "PartnerApi.RevokeConsent"); }
void MoPubSdk::RequestInterstitialAd(const std::string& id) {
    Record(kName, "RequestInterstitialAd", id);
    // Connects here as well, so a request made before InitializeSdk still has its events
    // translated.
    ConnectMoPub();
    AdEngine::Load(kName, AdFormat::Interstitial, id);
}
// The ad unit is ignored because AdEngine is asked by SDK and format. The answer is the same
// whichever id is passed.
bool MoPubSdk::IsInterstitialReady(const std::string&) { return AdEngine::IsLoaded(kName, AdFormat::Interstitial); }
void MoPubSdk::ShowInterstitialAd(const std::string& id) {
    Record(kName, "ShowInterstitialAd", id);
    // Showing does not connect the handler; that was done by the request which loaded the ad.
    AdEngine::Show(kName, AdFormat::Interstitial, id);
}
void MoPubSdk::RequestRewardedVideo(const std::string& id) {
    Record(kName, "RequestRewardedVideo", id);
    ConnectMoPub();
    AdEngine::Load(kName, AdFormat::Rewarded, id);
}
// As with interstitials, the id plays no part in the answer.
bool MoPubSdk::HasRewardedVideo(const std::string&) { return AdEngine::IsLoaded(kName, AdFormat::Rewarded); }
void MoPubSdk::ShowRewardedVideo(const std::string& id) {
    Record(kName, "ShowRewardedVideo", id);
    AdEngine::Show(kName, AdFormat::Rewarded, id);
}
void MoPubSdk::RequestBanner(const std::string& id) {
    Record(kName, "RequestBanner", id);
    ConnectMoPub();
    AdEngine::Load(kName, AdFormat::Banner, id);
}
void MoPubSdk::ShowBanner(const std::string& id, bool show) {
    Record(kName, "ShowBanner", fmt::format("{} {}", id, show));
    // The id appears only in the record, since AdEngine addresses the banner by SDK name alone.
    AdEngine::SetBannerVisible(kName, show);
}
void MoPubSdk::DestroyBanner(const std::string& id) {
    Record(kName, "DestroyBanner", id);
    AdEngine::DestroyBanner(kName);
}
// Hands out the event held by the current engine context, so subscriptions belong to that context.
Event<const AdSdkCallback&>& MoPubSdk::callbacks() { return MoPub().callbacks; }

// ---- IronSourceSdk ----

void IronSourceSdk::Init(const std::string& appKey) {
    Record(kName, "init", appKey);
    ConnectIronSource();
    AdEngine::Initialize(kName);
}
bool IronSourceSdk::IsInitialized() { return AdEngine::IsInitialized(kName); }
// Consent, metadata, segment and callback mode are recorded without affecting AdEngine.
void IronSourceSdk::SetConsent(bool consent) { Record(kName, "setConsent", consent ? "true" : "false"); }
void IronSourceSdk::SetMetaData(const std::string& key, const std::string& value) {
    Record(kName, "setMetaData", key + "=" + value);
}
void IronSourceSdk::SetSegment(const std::vector<std::pair<std::string, std::string>>& properties) {
    std::string detail;
    // Builds a space-separated list of pairs: {level, 5} and {payer, no} give "level=5 payer=no".
    for (const auto& [k, v] : properties) detail += (detail.empty() ? "" : " ") + k + "=" + v;
    Record(kName, "setSegment", detail);
}
void IronSourceSdk::SetClientSideCallbacks(bool on) {
    Record(kName, "setRewardedVideoServerParameters", on ? "clientSide" : "serverSide");
}
void IronSourceSdk::LoadInterstitial() {
    Record(kName, "loadInterstitial");
    ConnectIronSource();
    // LoadInterstitial takes no ad unit, so a fixed one is passed where MoPubSdk passes the
    // caller's id.
    AdEngine::Load(kName, AdFormat::Interstitial, "DefaultInterstitial");
}
bool IronSourceSdk::IsInterstitialReady() { return AdEngine::IsLoaded(kName, AdFormat::Interstitial); }
// No placement has a cap here, so this is false for any name.
bool IronSourceSdk::IsInterstitialPlacementCapped(const std::string&) { return false; }
void IronSourceSdk::ShowInterstitial(const std::string& placement) {
    Record(kName, "showInterstitial", placement);
    // The placement goes in the argument that MoPubSdk fills with an ad unit id.
    AdEngine::Show(kName, AdFormat::Interstitial, placement);
}
// Reads the live state, whereas IronSourceState::available holds what listeners were last told.
// The two can differ until the next event is handled.
bool IronSourceSdk::IsRewardedVideoAvailable() { return AdEngine::IsLoaded(kName, AdFormat::Rewarded); }
bool IronSourceSdk::IsRewardedVideoPlacementCapped(const std::string&) { return false; }
void IronSourceSdk::ShowRewardedVideo(const std::string& placement) {
    Record(kName, "showRewardedVideo", placement);
    AdEngine::Show(kName, AdFormat::Rewarded, placement);
}
void IronSourceSdk::LoadBanner() {
    Record(kName, "loadBanner");
    ConnectIronSource();
    AdEngine::Load(kName, AdFormat::Banner, "DefaultBanner");
}
void IronSourceSdk::DisplayBanner() {
    Record(kName, "displayBanner");
    AdEngine::SetBannerVisible(kName, true);
}
void IronSourceSdk::HideBanner() {
    Record(kName, "hideBanner");
    AdEngine::SetBannerVisible(kName, false);
}
void IronSourceSdk::DestroyBanner() {
    Record(kName, "destroyBanner");
    AdEngine::DestroyBanner(kName);
}
void IronSourceSdk::OnApplicationPause(bool paused) { Record(kName, "onApplicationPause", paused ? "true" : "false"); }
Event<const AdSdkCallback&>& IronSourceSdk::callbacks() { return Iron().callbacks; }

// ---- HuaweiAdsPlugin ----

std::shared_ptr<HuaweiAdsPlugin> HuaweiAdsPlugin::getInstance() {
    HuaweiState& s = Huawei();
    // Created on first use without a lock, which relies on the main-thread rule for this
    // interface.
    if (!s.instance) s.instance = std::make_shared<HuaweiAdsPlugin>();
    return s.instance;
}

void HuaweiAdsPlugin::initialize(const std::string& interstitialId, const std::string& videoId,
                                 const std::string& bannerId) {
    Record(kName, "initialize", fmt::format("{} {} {}", interstitialId, videoId, bannerId));
    // The load and show methods read these ids by index: 0 interstitial, 1 rewarded video, 2
    // banner. Until initialize has run they are empty strings.
    ids_[0] = interstitialId;
    ids_[1] = videoId;
    ids_[2] = bannerId;
    // The load methods do not connect, unlike those of the mediation SDKs, so initialize has to
    // come first for their events to become messages.
    AdEngine::Connect(kName, OnHuawei);
    AdEngine::Initialize(kName);
}
void HuaweiAdsPlugin::setTestMode(bool testMode) { Record(kName, "setTestMode", testMode ? "true" : "false"); }
void HuaweiAdsPlugin::setConsent(bool consent) { Record(kName, "setConsent", consent ? "true" : "false"); }
void HuaweiAdsPlugin::loadInterstitial() {
    Record(kName, "loadInterstitial", ids_[0]);
    AdEngine::Load(kName, AdFormat::Interstitial, ids_[0]);
}
bool HuaweiAdsPlugin::isInterstitialLoaded() { return AdEngine::IsLoaded(kName, AdFormat::Interstitial); }
bool HuaweiAdsPlugin::isInterstitialLoading() { return AdEngine::IsLoading(kName, AdFormat::Interstitial); }
void HuaweiAdsPlugin::showInterstitial() {
    Record(kName, "showInterstitial", ids_[0]);
    AdEngine::Show(kName, AdFormat::Interstitial, ids_[0]);
}
void HuaweiAdsPlugin::loadRewardedVideo() {
    Record(kName, "loadRewardedVideo", ids_[1]);
    AdEngine::Load(kName, AdFormat::Rewarded, ids_[1]);
}
bool HuaweiAdsPlugin::isRewardedVideoLoaded() { return AdEngine::IsLoaded(kName, AdFormat::Rewarded); }
bool HuaweiAdsPlugin::isRewardedVideoShown() {
    const auto& sh = AdEngine::showing();
    // What is showing may belong to another SDK or format, so all three tests are needed. An
    // interstitial of this plug-in on screen gives false.
    return sh.active && sh.sdk == kName && sh.format == AdFormat::Rewarded;
}
void HuaweiAdsPlugin::showRewardedVideo() {
    Record(kName, "showRewardedVideo", ids_[1]);
    AdEngine::Show(kName, AdFormat::Rewarded, ids_[1]);
}
void HuaweiAdsPlugin::loadBanner() {
    Record(kName, "loadBanner", ids_[2]);
    AdEngine::Load(kName, AdFormat::Banner, ids_[2]);
}
bool HuaweiAdsPlugin::isBannerLoaded() { return AdEngine::IsLoaded(kName, AdFormat::Banner); }
void HuaweiAdsPlugin::showBanner() {
    Record(kName, "showBanner", ids_[2]);
    AdEngine::SetBannerVisible(kName, true);
    // Reads the visibility back instead of assuming the call took effect, so the message goes out
    // only if the banner is really visible.
    if (AdEngine::bannerVisible(kName)) HuaweiSend("OnBannerOpened");
}
void HuaweiAdsPlugin::hideBanner() {
    Record(kName, "hideBanner", ids_[2]);
    // Read before hiding, because afterwards the old state is gone. Hiding a banner that was not
    // visible sends no message.
    const bool was = AdEngine::bannerVisible(kName);
    AdEngine::SetBannerVisible(kName, false);
    if (was) HuaweiSend("OnBannerClosed");
}

}  // namespace zumbra
