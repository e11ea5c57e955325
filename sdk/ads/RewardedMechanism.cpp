/*
 * Shows one rewarded video at a time, from the ads provider or from cross-promo, and reports how
 * it ended. ShowRewarded picks the source and showing_ is set; TakeResult clears it at the first
 * ending, so later endings are dropped. The interval read by GetConfiguration steers the choice:
 * below 0 cross-promo is off, at 0 it only fills in when the provider has no video, and above 0 it
 * also takes regular turns.
 */
#include "sdk/ads/RewardedMechanism.h"

#include "sdk/ads/CrossPromoAds.h"
#include "sdk/ads/IAdsProvider.h"

namespace zumbra::sdk {

RewardedMechanism::~RewardedMechanism() {
    if (fetched_) fetched_->Unsubscribe(fetchedToken_);
    if (IAdsProvider* p = adsProvider()) {
        p->VideoCachedSuccessfulEvent.Unsubscribe(providerTokens_[0]);
        p->VideoDisplayEvent.Unsubscribe(providerTokens_[1]);
        p->VideoSuccessEvent.Unsubscribe(providerTokens_[2]);
        p->VideoFailEvent.Unsubscribe(providerTokens_[3]);
        p->VideoCaneceledEvent.Unsubscribe(providerTokens_[4]);
        p->VideoClickEvent.Unsubscribe(providerTokens_[5]);
    }
    DestroyCp();
}

void RewardedMechanism::Initialize(AdMechanismHooks hooks, Event<>* fetchedSuccessfully) {
    hooks_ = std::move(hooks);
    if (fetchedSuccessfully && !fetched_) {
        fetched_ = fetchedSuccessfully;
        fetchedToken_ = fetched_->Subscribe([this] { GetConfiguration(); });
    }
    GetConfiguration();
}

void RewardedMechanism::GetConfiguration() {
    const std::string value = hooks_.getParameter ? hooks_.getParameter(kIntervalKey) : std::string();
    cpRewardedInterval_ = ParseCpInterval(value, cpRewardedInterval_);
    // Only a positive interval loads ahead; at 0 the ad is fetched when it is first asked for.
    if (cpRewardedInterval_ > 0 && !cpRewarded_) LoadCpRewarded();
}

bool RewardedMechanism::TakeResult() {
    if (!showing_) return false;
    showing_ = false;
    return true;
}

void RewardedMechanism::SetAdsProvider(std::shared_ptr<IAdsProvider> provider) {
    if (adsProviderLife_ || !provider) return;
    ownedProvider_ = provider;
    SetAdsProvider(*provider);
}

void RewardedMechanism::SetAdsProvider(IAdsProvider& provider) {
    // The first provider stays, as the six tokens can belong to one provider only.
    if (adsProviderLife_) return;
    adsProvider_ = &provider;
    adsProviderLife_ = provider.life();
    IAdsProvider& p = *adsProvider_;
    providerTokens_[0] = p.VideoCachedSuccessfulEvent.Subscribe([this] { OnVideoCachedSuccessfulEvent(); });
    providerTokens_[1] = p.VideoDisplayEvent.Subscribe([this](const std::string& pl) { OnVideoDisplayEvent(pl); });
    providerTokens_[2] = p.VideoSuccessEvent.Subscribe([this] {
        if (TakeResult()) OnVideoSuccessEvent();
    });
    providerTokens_[3] = p.VideoFailEvent.Subscribe([this](const std::string& pl) {
        if (TakeResult()) OnVideoFailEvent(pl);
    });
    providerTokens_[4] = p.VideoCaneceledEvent.Subscribe([this] {
        if (TakeResult()) OnVideoCanceledEvent();
    });
    providerTokens_[5] = p.VideoClickEvent.Subscribe([this] { OnVideoClickEvent(); });
}

void RewardedMechanism::LoadCpRewarded() {
    if (cpRewardedInterval_ < 0 || cpRewarded_) return;
    auto source = hooks_.crossPromo ? hooks_.crossPromo() : FindCrossPromoAds();
    auto ad = source ? source->GetAd(vornix::AdUnit::Rewarded) : nullptr;
    if (!ad) return;
    cpRewarded_ = ad;
    cpSource_ = source;
    // The handlers hold the ad weakly, since a shared pointer inside the ad's own events would
    // keep it alive for ever.
    std::weak_ptr<vornix::IAd> weak = ad;
    cpTokens_[0] = ad->Clicked.Subscribe([this] { OnVideoClickEvent(); });
    cpTokens_[1] = ad->Shown.Subscribe([this] { OnVideoDisplayEvent(lastPlacement_); });
    cpTokens_[2] = ad->Hidden.Subscribe([this, weak] {
        // DestroyCp unsubscribes from the ad and destroys it, so it waits until the ad has
        // finished raising Hidden. By then a repeated Hidden may have replaced the ad already,
        // hence the check against cpRewarded_.
        AtEndOfFrame(life_, [this, weak] {
            auto ad = weak.lock();
            if (!ad || cpRewarded_ != ad) return;
            const bool granted = cpSource_ && cpSource_->GrantReward(*ad);
            if (TakeResult()) granted ? OnVideoSuccessEvent() : OnVideoCanceledEvent();
            DestroyCp();
            LoadCpRewarded();
        });
    });
    cpTokens_[3] = ad->ShowFailed.Subscribe([this, weak] {
        AtEndOfFrame(life_, [this, weak] {
            auto ad = weak.lock();
            if (!ad || cpRewarded_ != ad) return;
            if (TakeResult()) OnVideoFailEvent(lastPlacement_);
            DestroyCp();
            LoadCpRewarded();
        });
    });
}

void RewardedMechanism::DestroyCp() {
    if (!cpRewarded_) return;
    // The member is emptied first, so end-of-frame calls still waiting for this ad no longer match
    // it; the local pointer keeps the ad alive until Destroy.
    auto ad = std::move(cpRewarded_);
    cpRewarded_.reset();
    ad->Clicked.Unsubscribe(cpTokens_[0]);
    ad->Shown.Unsubscribe(cpTokens_[1]);
    ad->Hidden.Unsubscribe(cpTokens_[2]);
    ad->ShowFailed.Unsubscribe(cpTokens_[3]);
    ad->Destroy();
}

bool RewardedMechanism::ShowCp() {
    if (!cpRewarded_) LoadCpRewarded();
    if (!cpRewarded_) return false;
    normalAdsCounter_ = 0;
    showing_ = true;
    auto ad = cpRewarded_;
    ad->Show();
    return true;
}

bool RewardedMechanism::IsRewardedReady(const std::string& placement) {
    if (IAdsProvider* p = adsProvider()) return p->IsVideoAvailable(placement);
    return IsCpRewardedReady();
}

bool RewardedMechanism::IsRewardedShowed() {
    IAdsProvider* p = adsProvider();
    return p && p->IsVideoShowed();
}

bool RewardedMechanism::IsCpRewardedReady() {
    if (!cpRewarded_) LoadCpRewarded();
    return cpRewarded_ != nullptr;
}

void RewardedMechanism::ShowRewarded(const std::string& placement) {
    auto failLater = [this](std::string placement) {
        // Calls the fail handler directly, because going through TakeResult would end the video
        // that is on screen.
        AtEndOfFrame(life_, [this, placement] { OnVideoFailEvent(placement); });
    };
    if (showing_) {
        // One video at a time: this request fails, the one on screen goes on.
        failLater(placement);
        return;
    }
    lastPlacement_ = placement;
    const int n = cpRewardedInterval_;
    // With n = 3, two provider videos take the counter from 0 to 2; then 2 + 1 >= 3 gives
    // cross-promo its turn and ShowCp resets the counter. If no cross-promo ad is there, the
    // provider is asked and the next request tries cross-promo again.
    if (n > 0 && normalAdsCounter_ + 1 >= n && ShowCp()) return;
    IAdsProvider* p = adsProvider();
    if (!p || !p->IsVideoAvailable(placement)) {
        if (n >= 0 && ShowCp()) return;
        failLater(lastPlacement_);
        return;
    }
    ++normalAdsCounter_;
    // Set before ShowVideo, since TakeResult drops a result that arrives while showing_ is false.
    showing_ = true;
    p->ShowVideo(placement);
}

}  // namespace zumbra::sdk
