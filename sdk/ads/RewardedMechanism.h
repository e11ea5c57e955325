/*
 * Declares the mechanism that shows one rewarded video at a time, from the regular ads provider or
 * from a cross-promotion ad. Callers hand over the hooks and a provider, ask whether a placement
 * is ready, show it, and then learn the outcome through the public events. The protected On...
 * methods stand between the mechanism and those events, so a subclass can step in before a raise.
 * The subscription tokens are kept beside the objects they belong to.
 */
#pragma once
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "framework/crosspromo/Interfaces.h"
#include "sdk/ads/AdMechanismHooks.h"
#include "sdk/ads/AdsTiming.h"

namespace zumbra::sdk {

class IAdsProvider;

// The rewarded counterpart of InterstitialMechanism: each request ends with exactly one of
// VideoSuccessEvent, VideoCanceledEvent or VideoFailEvent.
class RewardedMechanism {
public:
    static constexpr const char* kIntervalKey = "QuentaRewardedInterval";

    Event<> VideoCachedSuccessfulEvent;
    Event<const std::string&> VideoDisplayEvent;
    Event<> VideoSuccessEvent;
    Event<const std::string&> VideoFailEvent;
    Event<> VideoCanceledEvent;
    Event<> VideoClickEvent;

    RewardedMechanism() = default;
    virtual ~RewardedMechanism();
    // A copy would carry the same subscription tokens as the original, and both would then try to
    // give up the same subscriptions.
    RewardedMechanism(const RewardedMechanism&) = delete;
    RewardedMechanism& operator=(const RewardedMechanism&) = delete;

    void Initialize(AdMechanismHooks hooks, Event<>* fetchedSuccessfully = nullptr);
    void GetConfiguration();
    void SetAdsProvider(std::shared_ptr<IAdsProvider> provider);
    // Held by reference: the mechanism stops using it once it is destroyed.
    void SetAdsProvider(IAdsProvider& provider);
    // The life flag is tested before the raw pointer is handed out, so a provider that was
    // destroyed, or never set, reads as null instead of a dangling address.
    IAdsProvider* adsProvider() const { return adsProviderLife_ && adsProviderLife_->alive ? adsProvider_ : nullptr; }

    bool IsRewardedReady(const std::string& placement);
    void ShowRewarded(const std::string& placement);
    bool IsRewardedShowed();
    bool IsCpRewardedReady();

    int normalAdsCounter() const { return normalAdsCounter_; }
    int cpRewardedInterval() const { return cpRewardedInterval_; }
    bool showing() const { return showing_; }

protected:
    // An override replaces the raise: unless it calls the base method, subscribers of the matching
    // public event hear nothing.
    virtual void OnVideoCachedSuccessfulEvent() { VideoCachedSuccessfulEvent.Raise(); }
    virtual void OnVideoDisplayEvent(const std::string& placement) { VideoDisplayEvent.Raise(placement); }
    virtual void OnVideoSuccessEvent() { VideoSuccessEvent.Raise(); }
    virtual void OnVideoFailEvent(const std::string& placement) { VideoFailEvent.Raise(placement); }
    virtual void OnVideoCanceledEvent() { VideoCanceledEvent.Raise(); }
    virtual void OnVideoClickEvent() { VideoClickEvent.Raise(); }

private:
    void LoadCpRewarded();
    bool ShowCp();
    void DestroyCp();
    // The request's one closing event; a repeat is dropped.
    bool TakeResult();

    AdMechanismHooks hooks_;
    Event<>* fetched_ = nullptr;
    Event<>::Token fetchedToken_ = 0;
    int normalAdsCounter_ = 0;
    // Reads as -1 through cpRewardedInterval() until a value is assigned.
    int cpRewardedInterval_ = -1;
    std::shared_ptr<vornix::IAd> cpRewarded_;
    std::shared_ptr<ICrossPromoAds> cpSource_;
    Event<>::Token cpTokens_[4] = {};
    std::string lastPlacement_;
    std::shared_ptr<IAdsProvider> ownedProvider_;
    IAdsProvider* adsProvider_ = nullptr;
    // Shared, so the alive flag can still be read after the provider that it describes is gone.
    std::shared_ptr<const Life> adsProviderLife_;
    Event<>::Token providerTokens_[6] = {};
    bool showing_ = false;
    AdsLife life_;
};

}  // namespace zumbra::sdk
