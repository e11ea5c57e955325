/*
 * Runs the start-up of the attribution, analytics, remote-configuration, social and ads SDKs in
 * the order that the player's consent allows. The constructor reads the local configuration, sets
 * up the ad mechanisms and makes a first pass of CheckAndInitProviders; consent changes and the
 * social SDK's answer make further passes, and flags keep finished steps from running twice. Ads
 * come last: an optional wait for the first fetch, then the deep-link wait, then the conversion
 * data, and only then InitAds. The public events and the completion flag live in a module of the
 * engine context, so they outlast the SDK object.
 */
#include "sdk/startup/OrvSDK.h"

#include <fmt/core.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/native/NativePlugins.h"
#include "engine/native/ServicePlugins.h"
#include "engine/storage/SettingsStore.h"
#include "framework/core/Core.h"
#include "privacy/IConsentService.h"
#include "sdk/Helpers.h"
#include "sdk/ads/Ads.h"
#include "sdk/ads/InterstitialMechanism.h"
#include "sdk/ads/RewardedMechanism.h"
#include "sdk/remote/FirebaseRemoteConfig.h"
#include "sdk/startup/AppsFlyerProvider.h"

namespace zumbra::sdk {

using vornix::ConsentStatus;
using vornix::ConsentType;

namespace {

struct State {
    OrvSDK* instance = nullptr;
    bool initializationComplete = false;
    Event<> initializationStart, backFromBackground, fbInitComplete;
    Event<> interstitialClose, interstitialFail, interstitialDisplay, interstitialClick;
    Event<> videoSuccess, videoFail, videoCancel, videoDisplay, videoClick, bannerDisplay;
    std::map<std::string, int> closing;
    bool counting = false;
    // The closing events count themselves, whoever raises them.
    void Count() {
        // S() calls this at each access, so the guard keeps the counters from being subscribed
        // again and reset to 0.
        if (counting) return;
        counting = true;
        const std::pair<Event<>*, const char*> events[] = {
            {&interstitialClose, "InterstitialCloseEvent"}, {&interstitialFail, "InterstitialFailEvent"},
            {&videoSuccess, "VideoSuccessEvent"},           {&videoFail, "VideoFailEvent"},
            {&videoCancel, "VideoCancelEvent"}};
        for (auto [event, name] : events) {
            // Entered at 0, so closingEvents() lists all five names even before one of them was
            // raised.
            closing[name] = 0;
            event->Subscribe([this, name = std::string(name)] { ++closing[name]; });
        }
    }
};

State& S() {
    State& s = EngineContext::Get().Module<State>();
    s.Count();
    return s;
}

// The provider lives as long as the engine context: the mechanisms (a newer module of the context)
// hold it by reference and let go of it when they end.
struct ProviderHolder {
    std::unique_ptr<IAdsProvider> provider;
};

std::shared_ptr<vornix::IConsentService> Consent() {
    return vornix::Core::GetService<vornix::IConsentService>();
}

// Without a consent service the answer is Unknown, which holds back the steps that wait for a
// decision.
ConsentStatus Status(ConsentType type) {
    auto consent = Consent();
    return consent ? consent->GetConsentStatus(type) : ConsentStatus::Unknown;
}

}  // namespace

std::string ShortenVersion(std::string_view version) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = version.find('.', start);
        pieces.push_back(version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (pieces.size() >= 3) return std::string(pieces[0]) + "." + std::string(pieces[1]);
    return std::string(version);
}

// The answers of the social and analytics SDKs.
class OrvSDK::SocialReceiver final : public NativeObject {
public:
    explicit SocialReceiver(OrvSDK* owner) : owner_(owner) {}
    void Detach() { owner_ = nullptr; }
    std::string_view InterfaceName() const override { return "OrvSDK"; }
    void Call(std::string_view method, const std::vector<std::string>& arguments) override {
        if (!owner_) return;
        if (method == "OnInitComplete") owner_->OnFbInitComplete();
        else if (method == "AppInstanceIdReceived") appInstanceId = arguments.empty() ? "" : arguments.front();
    }
    // Stays empty until the analytics plug-in answers, and is not updated after Detach.
    std::string appInstanceId;

private:
    OrvSDK* owner_;
};

// The routines of the start-up, on the engine's scheduler, owned by the SDK's life.
struct OrvSDKRoutines {
    static Task<void> WaitBeforeInitAdsProvider(OrvSDK* sdk, double deepLinkWait) {
        // Even with no deep-link wait this puts InitAds on a later step than the consent pass that
        // started the routine.
        EndOfFrame endOfFrame;
        co_await endOfFrame;
        if (deepLinkWait > 0) {
            RealSeconds wait{float(deepLinkWait)};
            co_await wait;
        }
        // The conversion data may have come, failed or timed out during the waits. In that case
        // the event has already been raised, and subscribing now could wait for a raise that never
        // comes.
        if (sdk->appsFlyer_->HasConversionData()) {
            sdk->InitAds();
        } else {
            sdk->conversionToken_ = sdk->appsFlyer_->ReceivedConversionData.Subscribe([sdk] { sdk->InitAds(); });
        }
    }
    static Task<void> DelayedRemoteConfig(OrvSDK* sdk, float seconds) {
        RealSeconds wait{seconds};
        co_await wait;
        sdk->StartRemoteConfig();
    }
};

OrvSDK::OrvSDK(Engine& engine, OrvSDKOptions options)
    : engine_(engine), options_(std::move(options)), life_(std::make_shared<Life>()) {
    State& s = S();
    if (s.instance) fmt::print(stderr, "OrvSDK: a second SDK replaces the first\n");
    s.instance = this;

    // The local configuration.
    if (options_.configurationValues) {
        // Values given directly win over the file path. With neither, or with an unreadable file,
        // configuration_ stays null and local parameters read as empty.
        configuration_ = options_.configurationValues;
    } else if (!options_.configuration.empty()) {
        std::string error;
        configuration_ = ReadPropertyListFile(options_.configuration, &error);
        if (!configuration_) fmt::print(stderr, "OrvSDK: no local configuration: {}\n", error);
    }

    // The interstitial and rewarded mechanisms, after what they hold on to.
    EngineContext::Get().Module<ProviderHolder>();
    (void)FirebaseRemoteConfig::FirebaseConfigFetched();
    AdMechanismHooks hooks;
    hooks.getParameter = [](const std::string& key) { return GetParameter(key); };
    Ads::Initialize(std::move(hooks), &FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent());

    socialReceiver_ = std::make_shared<SocialReceiver>(this);
    AnalyticsPlugin::RequestAppInstanceId(socialReceiver_);

    SettingsStore& prefs = Prefs::Get();
    // A missing key reads as 1, so the first start counts as the first session; the 0 written here
    // makes later starts ordinary ones.
    if (prefs.GetInt("ORVSDK_FIRST_SESSION", 1) == 1) {
        isFirstSession_ = true;
        prefs.SetInt("ORVSDK_FIRST_SESSION", 0);
    }
    // Restores the choice saved by DisableAds(true) in an earlier session.
    if (prefs.GetInt("ORVSDK_NO_ADS", 0) == 1) {
        noAds_ = true;
        Ads::SetNoAds(true);
    }

    if (auto consent = Consent())
        consentToken_ = consent->ConsentStatusChanged.Subscribe([this](ConsentType, ConsentStatus) { OnConsentStatusChanged(); });
    else
        fmt::print(stderr, "OrvSDK: no consent service; nothing starts\n");

    // Consent that was decided earlier may raise no change event, so one pass runs here without
    // waiting for it.
    CheckAndInitProviders();
}

OrvSDK::~OrvSDK() {
    if (auto consent = Consent(); consent && consentToken_) consent->ConsentStatusChanged.Unsubscribe(consentToken_);
    socialReceiver_->Detach();
    // The routines hold a raw pointer to this object and read appsFlyer_, so they are stopped
    // before any member is released.
    life_->alive = false;
    engine_.scheduler().StopOwnedBy(life_.get());
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent().Unsubscribe(fetchOkToken_);
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent().Unsubscribe(fetchFailToken_);
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent().Unsubscribe(reviewToken_);
    FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent().Unsubscribe(initOkToken_);
    S().backFromBackground.Unsubscribe(refetchToken_);
    // The mechanisms still refer to the provider, so it moves to the context's holder instead of
    // being destroyed with the SDK.
    if (adsProvider_) EngineContext::Get().Module<ProviderHolder>().provider = std::move(adsProvider_);
    appsFlyer_.reset();
    remoteConfig_.reset();
    // A newer SDK may have taken over as the instance; only this object's own entry is cleared.
    if (State* s = EngineContext::Get().FindModule<State>(); s && s->instance == this) s->instance = nullptr;
}

OrvSDK* OrvSDK::Instance() { return S().instance; }
bool OrvSDK::InitializationComplete() { return S().initializationComplete; }

std::string OrvSDK::GetLocalParameter(std::string_view key) {
    OrvSDK* sdk = Instance();
    if (!sdk || !sdk->configuration_) return {};
    auto it = sdk->configuration_->find(key);
    return it == sdk->configuration_->end() ? std::string() : it->second;
}

std::string OrvSDK::GetRemoteParameter(std::string_view key) {
    return FirebaseRemoteConfig::GetValueForKey(key);
}

// The remote value wins unless it is empty: remote "45" over local "30" gives "45", and an absent
// or empty remote value gives "30".
std::string OrvSDK::GetParameter(std::string_view key) {
    std::string remote = GetRemoteParameter(key);
    return remote.empty() ? GetLocalParameter(key) : remote;
}

std::string OrvSDK::GetAppId() { return GetLocalParameter("appId"); }

void OrvSDK::DisableAds(bool permanent) {
    OrvSDK* sdk = Instance();
    // Without an instance nothing happens, and a permanent request is not saved either.
    if (!sdk) return;
    sdk->noAds_ = true;
    Ads::SetNoAds(true);
    // The constructor reads this key at the next start; a call that is not permanent leaves the
    // saved setting alone.
    if (permanent) Prefs::Get().SetInt("ORVSDK_NO_ADS", 1);
}

Event<>& OrvSDK::InitializationStartEvent() { return S().initializationStart; }
Event<>& OrvSDK::BackFromBackgroundEvent() { return S().backFromBackground; }
Event<>& OrvSDK::FbInitComplete() { return S().fbInitComplete; }
Event<>& OrvSDK::InterstitialCloseEvent() { return S().interstitialClose; }
Event<>& OrvSDK::InterstitialFailEvent() { return S().interstitialFail; }
Event<>& OrvSDK::InterstitialDisplayEvent() { return S().interstitialDisplay; }
Event<>& OrvSDK::InterstitialClickEvent() { return S().interstitialClick; }
Event<>& OrvSDK::VideoSuccessEvent() { return S().videoSuccess; }
Event<>& OrvSDK::VideoFailEvent() { return S().videoFail; }
Event<>& OrvSDK::VideoCancelEvent() { return S().videoCancel; }
Event<>& OrvSDK::VideoDisplayEvent() { return S().videoDisplay; }
Event<>& OrvSDK::VideoClickEvent() { return S().videoClick; }
Event<>& OrvSDK::BannerDisplayEvent() { return S().bannerDisplay; }
std::map<std::string, int> OrvSDK::closingEvents() { return S().closing; }

// An exact, case-sensitive match: "true" does not count as "TRUE". A missing configuration or key
// gives false, so callers that got true may use configuration_ without a null check.
bool OrvSDK::ConfigIs(std::string_view key, std::string_view value) const {
    if (!configuration_) return false;
    auto it = configuration_->find(key);
    return it != configuration_->end() && it->second == value;
}

void OrvSDK::OnConsentStatusChanged() { CheckAndInitProviders(); }

// One pass over all the start-up steps. It can be called at any time and any number of times,
// because each step checks its own flag or the consent status before it acts.
void OrvSDK::CheckAndInitProviders() {
    // A consent event raised inside a pass runs the pass again after it, not within it.
    if (inCheck_) {
        checkAgain_ = true;
        return;
    }
    inCheck_ = true;
    do {
        // Cleared before the statuses are read, so a change that arrives during the pass is seen
        // by another round instead of being lost.
        checkAgain_ = false;
        ++providerChecks_;
        const ConsentStatus analytics = Status(ConsentType::Analytics);
        const bool decided = analytics != ConsentStatus::Unknown;

        // Unknown holds the attribution object back. Once there is a decision it is created, and
        // the flag tells it whether that decision was Granted; the flag is set before Initialize.
        if (decided && !appsFlyer_) {
            appsFlyer_ = std::make_unique<AppsFlyerProvider>(engine_);
            appsFlyer_->hasGdprConsent = analytics == ConsentStatus::Granted;
            appsFlyer_->Initialize(GetLocalParameter("AppsFlyer_appId"), GetLocalParameter("AppsFlyer_devKey"));
        }

        if (!fConsent_ && decided) {
            const bool granted = analytics == ConsentStatus::Granted;
            AnalyticsPlugin::SetConsent(granted);
            CrashPlugin::SetCollectionEnabled(granted);
            // Makes this block run once, at the first decision. The consent goes to the analytics
            // and crash SDKs before the remote configuration is started.
            fConsent_ = true;
            InitRemoteConfig();
        }

        // The ads routine reads appsFlyer_ without a null check, so ads must not start before that
        // object exists.
        if (!adsInitialized_ && appsFlyer_) {
            // FirebaseConfigFetched is also true after a failed fetch, so a failure does not hold
            // the ads back.
            if (ConfigIs("initialize_after_remote_config", "TRUE") && !FirebaseRemoteConfig::FirebaseConfigFetched()) {
                // Once, however many passes run before the first fetch ends.
                if (!waitingForFetch_) {
                    waitingForFetch_ = true;
                    fetchOkToken_ = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent().Subscribe([this] { WaitForFetchConfig(); });
                    fetchFailToken_ = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent().Subscribe([this] { WaitForFetchConfig(); });
                }
            } else {
                StartWaitBeforeInitAds();
            }
        }

        // Only starts the social SDK. Its answer comes back through OnFbInitComplete, which runs
        // another pass, and that pass reaches the block below.
        if (!isFbInitStarted_ && !fbInitialized_) {
            isFbInitStarted_ = true;
            SocialPlugin::Init(GetLocalParameter("Facebook_appId"), socialReceiver_);
        }

        if (fbInitialized_) {
            // The data-processing options are sent once, after the privacy policy is granted,
            // whereas the tracking flag below is sent again in each pass, so a changed answer gets
            // through.
            if (!isFbCcpaSet_ && Status(ConsentType::PrivacyPolicy) == ConsentStatus::Granted) {
                SocialPlugin::SetDataProcessingOptions("[]");
                isFbCcpaSet_ = true;
            }
            const ConsentStatus id = Status(ConsentType::AdvertisingIdentifier);
            if (id != ConsentStatus::Unknown) SocialPlugin::SetAdvertiserTracking(id == ConsentStatus::Granted);
        }

        // The once-event "no_tablet" is analytics data: it waits for the analytics decision.
        if (fConsent_) {
            SettingsStore& prefs = Prefs::Get();
            if (prefs.GetInt("event_no_tablet_tracked", 0) == 0) {
                // Saved before the event is logged, so later passes and later sessions skip it.
                prefs.SetInt("event_no_tablet_tracked", 1);
                AnalyticsPlugin::LogEvent("no_tablet");
            }
        }
    } while (checkAgain_);
    inCheck_ = false;
}

// Serves both the success and the failure event. Whichever comes first drops both subscriptions,
// so a later fetch does not come back here.
void OrvSDK::WaitForFetchConfig() {
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent().Unsubscribe(fetchOkToken_);
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent().Unsubscribe(fetchFailToken_);
    fetchOkToken_ = fetchFailToken_ = 0;
    if (!waitingForFetch_) return;
    waitingForFetch_ = false;
    StartWaitBeforeInitAds();
}

void OrvSDK::StartWaitBeforeInitAds() {
    if (adsInitialized_) return;
    // Means that the wait has begun, not that a provider exists; it stops later passes from
    // starting a second routine.
    adsInitialized_ = true;
    deepLinkWait_ = 0;
    if (isFirstSession_ && ConfigIs("wait_for_deeplink", "TRUE")) {
        // Six seconds is the default. A configured "3.5" replaces it, "0" removes the timed wait,
        // and a negative or unparsable text leaves 6. If both spellings of the key exist, the
        // first one tested is used.
        deepLinkWait_ = 6;
        std::string text;
        if (configuration_->count("deeplink_wait_time"))
            text = GetLocalParameter("deeplink_wait_time");
        else if (configuration_->count("deepling_wait_time"))
            text = GetLocalParameter("deepling_wait_time");
        if (auto seconds = Helpers::ParseFloat(text); seconds && *seconds >= 0) deepLinkWait_ = *seconds;
    }
    engine_.scheduler().Start(OrvSDKRoutines::WaitBeforeInitAdsProvider(this, deepLinkWait_), life_);
}

// Reached from the start-up routine, either directly or through the conversion event. It picks a
// provider class, has it made by the factory in the options, and connects it before initializing
// it.
void OrvSDK::InitAds() {
    // The token is set only if the routine had to wait. It is dropped here because a late
    // attribution answer raises the event again.
    if (appsFlyer_ && conversionToken_) {
        appsFlyer_->ReceivedConversionData.Unsubscribe(conversionToken_);
        conversionToken_ = 0;
    }
    State& s = S();
    if (!Consent() || s.initializationComplete) return;
    // Set before the raise and before a provider is made, so it also stays true when the steps
    // below end without one. The flag belongs to the context, so a second call returns above.
    s.initializationComplete = true;
    s.initializationStart.Raise();

    // The ad-unit ids and keys come from the local configuration: without it there is nothing to
    // initialise a provider with.
    if (!configuration_) {
        fmt::print(stderr, "OrvSDK: no local configuration; no ads provider\n");
        return;
    }
    const bool manualCaching = ConfigIs("manual_interstitial_caching", "TRUE");
    std::string className;
    std::vector<std::string> ids;
    if (options_.huaweiStorefront) {
        className = "HuaweiAdsService";
    } else {
        // The tag can be overridden remotely, while the ids below are read from the local
        // configuration only. A tag other than "MP", the empty one included, selects
        // IronSourceProvider.
        mediationTag_ = GetParameter("ads_mediation");
        if (mediationTag_ == "MP") {
            className = "MoPubProvider";
            ids = {GetLocalParameter("MoPub_rewarded"), GetLocalParameter("MoPub_interstitial"),
                   GetLocalParameter("MoPub_banner")};
        } else {
            className = "IronSourceProvider";
            ids = {GetLocalParameter("IronSource_id")};
        }
    }
    AdsProviderConfig config;
    config.getParameter = [](const std::string& key) { return GetParameter(key); };
    config.localValue = [](const std::string& key) { return GetLocalParameter(key); };
    // The factory is optional and may return null; both cases end in the message below, with no
    // provider.
    if (options_.makeProvider) adsProvider_ = options_.makeProvider(className, config);
    if (!adsProvider_) {
        fmt::print(stderr, "OrvSDK: no ads provider {} on this device\n", className);
        return;
    }
    // Consent and event subscriptions come before Initialize, so the provider knows the decision
    // when it starts and events raised during its start are passed on.
    adsProvider_->SetConsent(Status(ConsentType::PrivacyPolicy) == ConsentStatus::Granted);
    SetAdEvents();
    AttributionPlugin::SetAdditionalData(
        nlohmann::json{{"mediation", mediationTag_.empty() ? std::string("IS") : mediationTag_}}.dump());
    // The flag is inverted: "manual_interstitial_caching" set to "TRUE" passes false.
    adsProvider_->Initialize(ids, !manualCaching);
    if (options_.onProviderCreated) options_.onProviderCreated(*adsProvider_);
}

// Passes the events of the two mechanisms and the provider's banner event on to the SDK's public
// ones, dropping the placement text where there is one. The close, fail, success and cancel events
// also advance the counters in State.
void OrvSDK::SetAdEvents() {
    if (adEventsSet_) return;
    adEventsSet_ = true;
    // The handlers capture the context's State and not this object, so they stay valid after the
    // SDK is destroyed.
    State& s = S();
    InterstitialMechanism& interstitial = Ads::Interstitial();
    interstitial.InterstitialCloseEvent.Subscribe([&s] { s.interstitialClose.Raise(); });
    interstitial.InterstitialDisplayEvent.Subscribe([&s](const std::string&) { s.interstitialDisplay.Raise(); });
    interstitial.InterstitialClickEvent.Subscribe([&s] { s.interstitialClick.Raise(); });
    interstitial.InterstitialFailEvent.Subscribe([&s] { s.interstitialFail.Raise(); });
    RewardedMechanism& rewarded = Ads::Rewarded();
    rewarded.VideoSuccessEvent.Subscribe([&s] { s.videoSuccess.Raise(); });
    rewarded.VideoFailEvent.Subscribe([&s](const std::string&) { s.videoFail.Raise(); });
    rewarded.VideoCanceledEvent.Subscribe([&s] { s.videoCancel.Raise(); });
    rewarded.VideoDisplayEvent.Subscribe([&s](const std::string&) { s.videoDisplay.Raise(); });
    rewarded.VideoClickEvent.Subscribe([&s] { s.videoClick.Raise(); });
    if (adsProvider_) adsProvider_->BannerShowEvent.Subscribe([&s] { s.bannerDisplay.Raise(); });
}

void OrvSDK::InitRemoteConfig() {
    std::string delay = GetLocalParameter("delay_for_remote_config");
    // "2.5" starts the configuration after 2.5 real seconds; zero, a negative number or text that
    // is not a number starts it at once.
    if (auto seconds = Helpers::ParseFloat(delay); seconds && *seconds > 0) {
        engine_.scheduler().Start(OrvSDKRoutines::DelayedRemoteConfig(this, *seconds), life_);
        return;
    }
    StartRemoteConfig();
}

void OrvSDK::StartRemoteConfig() {
    if (remoteConfigStarted_) return;
    remoteConfigStarted_ = true;
    // The object must exist before Initialize below, which does its work through the current
    // instance.
    remoteConfig_ = std::make_unique<FirebaseRemoteConfig>();
    // Each return from the background asks for a fresh fetch.
    refetchToken_ = S().backFromBackground.Subscribe([] { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); });
    reviewToken_ = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent().Subscribe([this] { UpdateReviewMode(); });
    FirebaseRemoteConfig::Initialize();
    // Subscribing after Initialize is early enough, because the plug-in answers on a later frame.
    // The first fetch is requested from this handler.
    initOkToken_ = FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent().Subscribe(
        [] { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); });
}

// Runs after each successful fetch. With REVIEW_MODE "1.4.2" and app version "1.4.7" both shorten
// to "1.4" and the mode is on; "0", an empty value or another version turns it off again.
void OrvSDK::UpdateReviewMode() {
    std::string value = GetRemoteParameter("REVIEW_MODE");
    if (value.empty()) value = "0";
    reviewMode_ = value != "0" && ShortenVersion(value) == ShortenVersion(options_.appVersion);
}

void OrvSDK::OnFbInitComplete() {
    // Set before the pass below, which would otherwise skip the social consent settings.
    fbInitialized_ = true;
    S().fbInitComplete.Raise();
    CheckAndInitProviders();
}

void OrvSDK::OnPause(bool paused) {
    // Only a change from paused to running counts, so a repeated OnPause(false) raises nothing.
    // isPaused_ is updated after the raise and still reads true inside the handlers.
    if (!paused && isPaused_) S().backFromBackground.Raise();
    isPaused_ = paused;
}

}  // namespace zumbra::sdk
