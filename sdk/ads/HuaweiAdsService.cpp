/*
 * Passes the provider's calls down to the plug-in and turns the plug-in's named messages back into
 * provider events. The messages arrive at a scene object whose component forwards them to
 * OnNativeMessage. A show call sets a flag and the first closing message clears it, so repeated
 * messages raise nothing more. Loads made through LoadNextInterstitial and LoadNextVideo wait the
 * current delay, which OnNativeMessage doubles on a failure and resets on a success. Nothing
 * reaches the plug-in before Initialize.
 */
#include "sdk/ads/HuaweiAdsService.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/native/AdSdks.h"
#include "framework/core/Log.h"

namespace zumbra::sdk {

// The scene object the plug-in sends its messages to; it forwards them to the provider.
class HuaweiAdsComponent : public Behaviour {
public:
    // Not owned. The provider's destructor sets it to null, after which a message is logged and
    // goes no further.
    HuaweiAdsService* Service = nullptr;
    void OnNativeMessage(std::string_view method, std::string_view) override {
        vornix::Log::InfoFormat("{0}::{1}", "HuaweiAdsComponent", std::string(method));
        if (Service) Service->OnNativeMessage(method);
    }
    void OnDestroy() override { Service = nullptr; }
};

namespace {
// After a closed video with no result, the reward may still come within this long.
constexpr double kLateRewardSeconds = 1.0;
}  // namespace

HuaweiAdsService::HuaweiAdsService(AdsProviderConfig config, float interstitialLoadDelay, float videoLoadDelay)
    : config_(std::move(config)), interstitialLoadDelay_(interstitialLoadDelay), videoLoadDelay_(videoLoadDelay) {}

HuaweiAdsService::~HuaweiAdsService() {
    if (auto* receiver = receiver_.get()) {
        // The component is detached before the object is destroyed, so a message that still
        // reaches it cannot call into this provider.
        if (auto* c = receiver->Get<HuaweiAdsComponent>()) c->Service = nullptr;
        if (Engine* e = Engine::Current()) e->Destroy(receiver);
    }
}

void HuaweiAdsService::Log(std::string_view name) const {
    vornix::Log::InfoFormat("{0}::{1}", ClassName(), std::string(name));
}

void HuaweiAdsService::SetConsent(bool hasConsent) {
    Log("SetConsent");
    // Only stored here: Initialize hands it to the plug-in, so it has to be set before that call.
    hasConsent_ = hasConsent;
}

void HuaweiAdsService::Initialize(const std::vector<std::string>&, bool autoInterstitialCaching) {
    Log("Initialize");
    // A second call changes nothing, which keeps a single receiver object and the ids read the
    // first time.
    if (plugin_) return;
    shouldAutoloadInterstitials_ = autoInterstitialCaching;
    plugin_ = HuaweiAdsPlugin::getInstance();
    receiverName_ = HuaweiAdsPlugin::kReceiverName;
    if (Engine* e = Engine::Current()) {
        // The receiver carries the plug-in's fixed receiver name and is created before the plug-in
        // is initialised, so it is already there for the first message.
        SceneObject* o = e->persistentScene().CreateObject(receiverName_);
        o->AddBehaviour<HuaweiAdsComponent>()->Service = this;
        receiver_ = Ref<SceneObject>(o);
    } else {
        vornix::Log::WarningFormat("{0}::Initialize without a running engine: no receiver for the plug-in", ClassName());
    }
    auto local = [this](const char* key) { return config_.localValue ? config_.localValue(key) : std::string(); };
    interstitialId_ = local("HUAWEI_ADS_INTERSTITIAL_ID");
    videoId_ = local("HUAWEI_ADS_VIDEO_ID");
    bannerId_ = local("HUAWEI_ADS_BANNER_ID");
    std::string testMode = local("HUAWEI_ADS_TEST_MODE");
    // Case does not matter: "True" and "TRUE" both switch test mode on, while any other text, or
    // no value, leaves it off. The unsigned char parameter matters because tolower is undefined
    // for negative values.
    std::transform(testMode.begin(), testMode.end(), testMode.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    plugin_->initialize(interstitialId_, videoId_, bannerId_);
    plugin_->setTestMode(testMode == "true");
    plugin_->setConsent(hasConsent_);
    if (shouldAutoloadInterstitials_) LoadNextInterstitial();
    LoadNextVideo();
}

void HuaweiAdsService::LoadNextInterstitial() {
    Log("LoadNextInterstitial");
    // With an ad already loaded or a load already waiting there is nothing to schedule, so
    // repeated calls never stack up several waits.
    if (!plugin_ || plugin_->isInterstitialLoaded() || interstitialLoadWaiting_) return;
    interstitialLoadWaiting_ = true;
    // The step is tied to life_ and is dropped once the provider is destroyed, which is what lets
    // it capture this. The waiting flag is cleared before the load, so a failure can schedule the
    // next attempt.
    AfterRealSeconds(life_, interstitialLoadDelay_, [this] {
        interstitialLoadWaiting_ = false;
        plugin_->loadInterstitial();
    });
}

void HuaweiAdsService::LoadNextVideo() {
    Log("LoadNextVideo");
    // Follows the same rule as LoadNextInterstitial, with a delay and a waiting flag of its own,
    // so failing videos do not slow down interstitials.
    if (!plugin_ || plugin_->isRewardedVideoLoaded() || videoLoadWaiting_) return;
    videoLoadWaiting_ = true;
    AfterRealSeconds(life_, videoLoadDelay_, [this] {
        videoLoadWaiting_ = false;
        plugin_->loadRewardedVideo();
    });
}

void HuaweiAdsService::StartCachingInterstitial() {
    Log("StartCachingInterstitial");
    // Asks for the load at once, without the delay that LoadNextInterstitial applies.
    if (plugin_) plugin_->loadInterstitial();
}

bool HuaweiAdsService::IsInterstitialReady(const std::string&) {
    Log("IsInterstitialReady");
    return plugin_ && plugin_->isInterstitialLoaded();
}

bool HuaweiAdsService::IsVideoAvailable(const std::string&) {
    Log("IsVideoAvailable");
    return plugin_ && plugin_->isRewardedVideoLoaded();
}

bool HuaweiAdsService::IsVideoShowed() {
    Log("IsVideoShowed");
    return plugin_ && plugin_->isRewardedVideoShown();
}

void HuaweiAdsService::ShowAdWithLocation(const std::string&) {
    Log("ShowAdWithLocation");
    if (!plugin_) return;
    if (plugin_->isInterstitialLoaded()) {
        // Set before the plug-in is called: OnNativeMessage ignores a close or failure while this
        // is false, even one that arrives during the call.
        interstitialShowing_ = true;
        plugin_->showInterstitial();
    } else if (!plugin_->isInterstitialLoading()) {
        plugin_->loadInterstitial();
    }
}

void HuaweiAdsService::ShowVideo(const std::string&) {
    Log("ShowVideo");
    if (plugin_ && plugin_->isRewardedVideoLoaded()) {
        // Marks that this show still owes a result. The first reward, cancel or failure message
        // clears it, and later ones are ignored.
        videoResultPending_ = true;
        videoRewarded_ = false;
        plugin_->showRewardedVideo();
        return;
    }
    // Known at once, told at the end of the frame, as every other closing event.
    AtEndOfFrame(life_, [this] { VideoFailEvent.Raise(videoId_); });
}

void HuaweiAdsService::ShowBanner() {
    Log("ShowBanner");
    if (!plugin_) return;
    // A banner that is not loaded is only requested here; OnInterstitialLoadSucceeded plays no
    // part, as OnBannerLoadSucceeded calls this method again and then shows it.
    if (plugin_->isBannerLoaded())
        plugin_->showBanner();
    else
        plugin_->loadBanner();
}

void HuaweiAdsService::HideBanner() {
    Log("HideBanner");
    if (plugin_) plugin_->hideBanner();
}

void HuaweiAdsService::OnNativeMessage(std::string_view m) {
    Log(m);
    if (m == "OnInterstitialLoadSucceeded") {
        InterstitialCachedSuccessfulEvent.Raise();
        interstitialLoadDelay_ = STARTING_INTERSTITIAL_LOAD_DELAY;
    } else if (m == "OnInterstitialLoadFailed") {
        InterstitialCachedFailEvent.Raise();
        // Doubled before the retry is scheduled, so the retry already waits the longer time: from
        // 0.5 s, the first failure leads to a wait of 1 s and the second to 2 s.
        interstitialLoadDelay_ *= 2;
        if (shouldAutoloadInterstitials_) LoadNextInterstitial();
    } else if (m == "OnInterstitialOpened") {
        InterstitialDisplayEvent.Raise(interstitialId_);
    } else if (m == "OnInterstitialClicked") {
        InterstitialClickedEvent.Raise();
    } else if (m == "OnInterstitialClosed") {
        if (!interstitialShowing_) return;  // a repeated close
        // Cleared before the event is raised, so a handler that shows another ad does not have its
        // new flag wiped afterwards.
        interstitialShowing_ = false;
        EndOfAdEvent.Raise();
        if (shouldAutoloadInterstitials_) LoadNextInterstitial();
    } else if (m == "OnInterstitialFailed") {
        if (!interstitialShowing_) return;
        interstitialShowing_ = false;
        AdFailEvent.Raise();
    } else if (m == "OnVideoLoadSucceeded") {
        VideoCachedSuccessfulEvent.Raise();
        videoLoadDelay_ = STARTING_VIDEO_LOAD_DELAY;
    } else if (m == "OnVideoLoadFailed") {
        VideoCachedFailEvent.Raise();
        videoLoadDelay_ *= 2;
        LoadNextVideo();
    } else if (m == "OnVideoOpened") {
        VideoDisplayEvent.Raise(videoId_);
    } else if (m == "OnVideoClicked") {
        VideoClickEvent.Raise();
    } else if (m == "OnVideoRewarded") {
        videoRewarded_ = true;
        // The reward may come before or after the close. If it comes first, the flag is already
        // clear when OnVideoClosed arrives and no late-reward wait is started.
        if (!videoResultPending_) return;
        videoResultPending_ = false;
        VideoSuccessEvent.Raise();
    } else if (m == "OnVideoCancelled") {
        if (!videoResultPending_) return;
        videoResultPending_ = false;
        VideoCaneceledEvent.Raise();
    } else if (m == "OnVideoFailed") {
        if (!videoResultPending_) return;
        videoResultPending_ = false;
        VideoFailEvent.Raise(videoId_);
    } else if (m == "OnVideoClosed") {
        LoadNextVideo();
        // Played to its end, yet no reward came: a result must still come, so a late reward counts
        // for a moment, then it is a cancel.
        if (videoResultPending_) {
            AfterRealSeconds(life_, kLateRewardSeconds, [this] {
                // A result that arrived during the wait has already cleared the flag, so no cancel
                // follows it.
                if (!videoResultPending_) return;
                videoResultPending_ = false;
                VideoCaneceledEvent.Raise();
            });
        }
    } else if (m == "OnBannerLoadSucceeded") {
        ShowBanner();
    } else if (m == "OnBannerOpened") {
        BannerShowEvent.Raise();
    } else if (m == "OnBannerClosed") {
        BannerHideEvent.Raise();
    } else if (m == "OnBannerFailed" || m == "OnBannerLoadFailed") {
        // A failed load raises no event; only a banner that failed to show is reported.
        if (m == "OnBannerFailed") BannerIsNotShownEvent.Raise();
    } else if (m == "OnBannerClicked") {
        ClickOnBannerEvent.Raise(bannerId_);
    }
}

}  // namespace zumbra::sdk
