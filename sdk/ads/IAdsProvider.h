#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace zumbra::sdk {

// What a provider reads of the SDK's configuration. Both may be empty functions (then every value
// is empty).
struct AdsProviderConfig {
    // Remote value first, else the local configuration (OrvSDK::GetParameter).
    std::function<std::string(const std::string&)> getParameter;
    // The local configuration only (the property list).
    std::function<std::string(const std::string&)> localValue;
};

// One ad-mediation SDK behind one contract: caches one interstitial and one rewarded video, shows
// them on request, drives the bottom banner and turns the SDK's callbacks into these events.
// An interstitial request ends with EndOfAdEvent or AdFailEvent; a rewarded request with exactly one
// of VideoSuccessEvent, VideoCaneceledEvent, VideoFailEvent. The readiness checks may start caching.
// Main thread only; no closing or caching result is raised inside the call that caused it.
class IAdsProvider {
public:
    virtual ~IAdsProvider() { life_->alive = false; }
    // Alive while the provider is: who holds it by reference checks this before touching it.
    std::shared_ptr<const Life> life() const { return life_; }

    Event<> AdFailEvent;
    Event<> EndOfAdEvent;
    Event<> InterstitialCachedSuccessfulEvent;
    Event<> InterstitialCachedFailEvent;
    Event<const std::string&> InterstitialDisplayEvent;  // placement
    Event<> InterstitialClickedEvent;
    Event<> GetInterstitialRequestEvent;
    Event<> VideoCachedSuccessfulEvent;
    Event<> VideoCachedFailEvent;
    Event<const std::string&> VideoDisplayEvent;  // placement
    Event<> VideoSuccessEvent;
    Event<const std::string&> VideoFailEvent;  // placement
    Event<> VideoCaneceledEvent;
    Event<> VideoClickEvent;
    Event<> GetVideoRequestEvent;
    Event<> BannerShowEvent;
    Event<> BannerHideEvent;
    Event<> BannerIsNotShownEvent;
    Event<const std::string&> ClickOnBannerEvent;  // network name

    // ids: rewarded, interstitial, banner ad-unit ids (a provider may not use them).
    virtual void Initialize(const std::vector<std::string>& ids, bool autoInterstitialCaching) = 0;
    // The privacy-policy consent; set before Initialize.
    virtual void SetConsent(bool hasConsent) = 0;
    virtual void StartCachingInterstitial() = 0;
    virtual bool IsInterstitialReady(const std::string& placement) = 0;
    virtual void ShowAdWithLocation(const std::string& placement) = 0;
    virtual bool IsVideoAvailable(const std::string& placement) = 0;
    virtual bool IsVideoShowed() = 0;
    virtual void ShowVideo(const std::string& placement) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;

    // The class name ("MoPubProvider", "IronSourceProvider", "HuaweiAdsService").
    virtual const char* ClassName() const = 0;
    // The app went to the background (true) or came back; only some SDKs care.
    virtual void OnPause(bool /*paused*/) {}

private:
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
};

}  // namespace zumbra::sdk
