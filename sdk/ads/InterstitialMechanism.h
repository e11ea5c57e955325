#pragma once
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "framework/crosspromo/Interfaces.h"
#include "sdk/ads/AdMechanismHooks.h"
#include "sdk/ads/AdsTiming.h"

namespace zumbra::sdk {

class IAdsProvider;

// Decides where each interstitial comes from — the mediation provider, or a cross-promotion
// interstitial every cpInterstitialInterval requests (or as the fallback with interval 0) — and ends
// every request with exactly one of InterstitialCloseEvent or InterstitialFailEvent.
class InterstitialMechanism {
public:
    static constexpr const char* kIntervalKey = "QuentaInterstitialInterval";

    Event<> InterstitialCloseEvent;
    Event<const std::string&> InterstitialDisplayEvent;
    Event<> InterstitialClickEvent;
    Event<> InterstitialFailEvent;

    InterstitialMechanism() = default;
    ~InterstitialMechanism();
    InterstitialMechanism(const InterstitialMechanism&) = delete;
    InterstitialMechanism& operator=(const InterstitialMechanism&) = delete;

    // Reads the configuration now and again on every raise of fetchedSuccessfully (when given).
    void Initialize(AdMechanismHooks hooks, Event<>* fetchedSuccessfully = nullptr);
    void GetConfiguration();
    // Only the first provider is taken.
    void SetAdsProvider(std::shared_ptr<IAdsProvider> provider);
    // Held by reference: the mechanism stops using it once it is destroyed.
    void SetAdsProvider(IAdsProvider& provider);
    IAdsProvider* adsProvider() const { return adsProviderLife_ && adsProviderLife_->alive ? adsProvider_ : nullptr; }

    bool IsInterstitialReady(const std::string& placement);
    void ShowInterstitial(const std::string& placement);
    void StartCachingInterstitial();
    bool IsCpInterstitalReady();
    // A request the SDK drops before it gets here still ends: InterstitialFailEvent at the end of
    // the frame.
    void FailRequest();

    int normalAdsCounter() const { return normalAdsCounter_; }
    int cpInterstitialInterval() const { return cpInterstitialInterval_; }
    bool showing() const { return showing_; }
    const std::string& lastPlacement() const { return lastPlacement_; }

private:
    void LoadCpInterstitial();
    bool ShowCp();
    void DestroyCp();
    void Close();
    void Fail();

    AdMechanismHooks hooks_;
    Event<>* fetched_ = nullptr;
    Event<>::Token fetchedToken_ = 0;
    int normalAdsCounter_ = 0;
    int cpInterstitialInterval_ = -1;
    std::shared_ptr<vornix::IAd> cpInterstitial_;
    Event<>::Token cpTokens_[4] = {};
    std::string lastPlacement_;
    bool showBannerAgain_ = false;
    std::shared_ptr<IAdsProvider> ownedProvider_;
    IAdsProvider* adsProvider_ = nullptr;
    std::shared_ptr<const Life> adsProviderLife_;
    Event<>::Token providerTokens_[3] = {};
    Event<const std::string&>::Token displayToken_ = 0;
    bool showing_ = false;  // a request is on screen: its closing event is still to come
    AdsLife life_;
};

}  // namespace zumbra::sdk
