#pragma once
// The ads and services SDK as the game sees it: reads its local configuration, waits for the player's
// consent decisions, starts attribution, remote configuration and the social SDK in order, then picks
// and creates the ad-mediation provider. One per app run, owned by the app context; the class-wide
// calls reach the current one and are inert (false, empty) while there is none.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "sdk/ads/IAdsProvider.h"
#include "sdk/startup/PropertyList.h"

namespace zumbra {
class Engine;
struct Life;
}  // namespace zumbra

namespace zumbra::sdk {

class AppsFlyerProvider;
class FirebaseRemoteConfig;

struct OrvSDKOptions {
    // The local configuration ("Android/AndroidConfiguration"); a missing or unreadable file is
    // logged and the SDK runs without one.
    std::filesystem::path configuration;
    std::optional<PropertyListValues> configurationValues;  // instead of the file (tests)
    bool huaweiStorefront = false;  // the store the app was installed from is the Huawei app gallery
    std::string appVersion;          // compared with "REVIEW_MODE"
    // Makes the provider of that class name ("MoPubProvider", "IronSourceProvider",
    // "HuaweiAdsService"); none leaves the SDK without ads.
    std::function<std::unique_ptr<IAdsProvider>(std::string_view className, const AdsProviderConfig& config)>
        makeProvider;
    // Handed the provider right after it was initialised (the mechanisms take it).
    std::function<void(IAdsProvider& provider)> onProviderCreated;
};

// "1.4.2" -> "1.4"; fewer than three pieces stay as they are.
std::string ShortenVersion(std::string_view version);

class OrvSDK {
public:
    static constexpr const char* kVersion = "1.27.0";

    OrvSDK(Engine& engine, OrvSDKOptions options);  // StartOrvSDK: the start-up steps run here
    ~OrvSDK();                                      // afterwards every class-wide call is inert
    OrvSDK(const OrvSDK&) = delete;
    OrvSDK& operator=(const OrvSDK&) = delete;

    static OrvSDK* Instance();  // none before the start and after the end
    static bool InitializationComplete();

    static std::string GetLocalParameter(std::string_view key);
    static std::string GetRemoteParameter(std::string_view key);
    static std::string GetParameter(std::string_view key);  // the remote value when not empty, else the local one
    static std::string GetAppId();
    static void DisableAds(bool permanent);

    // Class-wide events (of the current engine context).
    static Event<>& InitializationStartEvent();
    static Event<>& BackFromBackgroundEvent();
    static Event<>& FbInitComplete();
    // The ad events the mechanisms report, re-published class-wide.
    static Event<>& InterstitialCloseEvent();
    static Event<>& InterstitialFailEvent();
    static Event<>& InterstitialDisplayEvent();
    static Event<>& InterstitialClickEvent();
    static Event<>& VideoSuccessEvent();
    static Event<>& VideoFailEvent();
    static Event<>& VideoCancelEvent();
    static Event<>& VideoDisplayEvent();
    static Event<>& VideoClickEvent();
    static Event<>& BannerDisplayEvent();
    // Closing events raised so far in this context, by name ("InterstitialCloseEvent", ...).
    static std::map<std::string, int> closingEvents();

    // State for tools and tests.
    IAdsProvider* adsProvider() const { return adsProvider_.get(); }
    AppsFlyerProvider* attribution() const { return appsFlyer_.get(); }
    bool isFirstSession() const { return isFirstSession_; }
    bool noAds() const { return noAds_; }
    bool adsInitialized() const { return adsInitialized_; }
    bool reviewMode() const { return reviewMode_; }
    const std::string& mediationTag() const { return mediationTag_; }
    int providerChecks() const { return providerChecks_; }
    bool hasConfiguration() const { return configuration_.has_value(); }
    // Without the consent service nothing can start (the decisions are never known).
    bool canStart() const { return consentToken_ != 0; }
    // Real seconds of the ads start's deep-link wait (0 when there is none).
    double deepLinkWait() const { return deepLinkWait_; }

    // The app went to the background or came back.
    void OnPause(bool paused);

private:
    void OnConsentStatusChanged();
    void CheckAndInitProviders();
    void InitRemoteConfig();
    void StartRemoteConfig();
    void WaitForFetchConfig();
    void StartWaitBeforeInitAds();
    void InitAds();
    void SetAdEvents();
    void OnFbInitComplete();
    void UpdateReviewMode();
    bool ConfigIs(std::string_view key, std::string_view value) const;

    class SocialReceiver;
    friend class SocialReceiver;
    friend struct OrvSDKRoutines;

    Engine& engine_;
    OrvSDKOptions options_;
    std::shared_ptr<Life> life_;
    std::optional<PropertyListValues> configuration_;
    std::unique_ptr<IAdsProvider> adsProvider_;
    std::unique_ptr<AppsFlyerProvider> appsFlyer_;
    std::unique_ptr<FirebaseRemoteConfig> remoteConfig_;
    std::shared_ptr<SocialReceiver> socialReceiver_;
    bool isPaused_ = false;
    bool isFirstSession_ = false;
    bool noAds_ = false;
    bool adsInitialized_ = false;
    bool fConsent_ = false;
    bool isFbCcpaSet_ = false;
    bool isFbInitStarted_ = false;
    bool fbInitialized_ = false;
    bool remoteConfigStarted_ = false;
    bool reviewMode_ = false;
    bool inCheck_ = false, checkAgain_ = false;
    int providerChecks_ = 0;
    double deepLinkWait_ = 0;
    std::string mediationTag_;
    std::uint64_t consentToken_ = 0;
    std::uint64_t fetchOkToken_ = 0, fetchFailToken_ = 0;  // the ads start waiting for the first fetch
    std::uint64_t refetchToken_ = 0, initOkToken_ = 0, reviewToken_ = 0, conversionToken_ = 0;
    bool waitingForFetch_ = false;
    bool adEventsSet_ = false;
};

}  // namespace zumbra::sdk
