/*
 * Serves each interstitial request from the provider or from a cross-promotion ad and reports how
 * it ended. ShowInterstitial makes the choice and sets showing_; the source's closing event clears
 * it and leads to the close or fail event. The provider's endings are passed on at once, while
 * those of a cross-promotion ad wait for the end of the frame, because the ad is destroyed then.
 */
#include "sdk/ads/InterstitialMechanism.h"

#include <charconv>

#include "sdk/ads/CrossPromoAds.h"
#include "sdk/ads/IAdsProvider.h"

namespace zumbra::sdk {

// An empty value keeps the current interval. Otherwise the whole text must be an integer that
// fits: "3" gives 3, while "3x", " 3" or an overflowing number gives -1, which turns
// cross-promotion off.
int ParseCpInterval(const std::string& value, int current) {
    if (value.empty()) return current;
    int n = 0;
    auto r = std::from_chars(value.data(), value.data() + value.size(), n);
    if (r.ec != std::errc{} || r.ptr != value.data() + value.size()) return -1;
    return n;
}

InterstitialMechanism::~InterstitialMechanism() {
    // The fetch event is held by a plain pointer and must outlive this object. The provider may be
    // gone already, in which case adsProvider() gives null.
    if (fetched_) fetched_->Unsubscribe(fetchedToken_);
    if (IAdsProvider* p = adsProvider()) {
        p->EndOfAdEvent.Unsubscribe(providerTokens_[0]);
        p->InterstitialClickedEvent.Unsubscribe(providerTokens_[1]);
        p->AdFailEvent.Unsubscribe(providerTokens_[2]);
        p->InterstitialDisplayEvent.Unsubscribe(displayToken_);
    }
    DestroyCp();
}

void InterstitialMechanism::Initialize(AdMechanismHooks hooks, Event<>* fetchedSuccessfully) {
    hooks_ = std::move(hooks);
    if (fetchedSuccessfully && !fetched_) {
        fetched_ = fetchedSuccessfully;
        fetchedToken_ = fetched_->Subscribe([this] { GetConfiguration(); });
    }
    GetConfiguration();
}

void InterstitialMechanism::GetConfiguration() {
    const std::string value = hooks_.getParameter ? hooks_.getParameter(kIntervalKey) : std::string();
    cpInterstitialInterval_ = ParseCpInterval(value, cpInterstitialInterval_);
    // A positive interval loads the ad ahead of its turn; with 0 it is loaded only when asked for.
    if (cpInterstitialInterval_ > 0 && !cpInterstitial_) LoadCpInterstitial();
}

void InterstitialMechanism::SetAdsProvider(std::shared_ptr<IAdsProvider> provider) {
    if (adsProviderLife_ || !provider) return;
    // Keeps the shared provider alive, since the overload below stores just a pointer and its life
    // token.
    ownedProvider_ = provider;
    SetAdsProvider(*provider);
}

void InterstitialMechanism::SetAdsProvider(IAdsProvider& provider) {
    if (adsProviderLife_) return;
    adsProvider_ = &provider;
    adsProviderLife_ = provider.life();
    providerTokens_[0] = adsProvider_->EndOfAdEvent.Subscribe([this] {
        if (!showing_) return;  // one closing event per request
        Close();
    });
    providerTokens_[1] = adsProvider_->InterstitialClickedEvent.Subscribe([this] { InterstitialClickEvent.Raise(); });
    displayToken_ = adsProvider_->InterstitialDisplayEvent.Subscribe(
        [this](const std::string& placement) { InterstitialDisplayEvent.Raise(placement); });
    providerTokens_[2] = adsProvider_->AdFailEvent.Subscribe([this] {
        if (!showing_) return;
        showing_ = false;
        InterstitialFailEvent.Raise();
    });
}

void InterstitialMechanism::Close() {
    showing_ = false;
    if (showBannerAgain_) {
        if (hooks_.showBanner) hooks_.showBanner();
        showBannerAgain_ = false;
    }
    InterstitialCloseEvent.Raise();
}

void InterstitialMechanism::LoadCpInterstitial() {
    // Only a negative interval stops loading, as 0 still uses cross-promotion as the fallback.
    if (cpInterstitialInterval_ < 0 || cpInterstitial_) return;
    auto source = hooks_.crossPromo ? hooks_.crossPromo() : FindCrossPromoAds();
    auto ad = source ? source->GetAd(vornix::AdUnit::Interstitial) : nullptr;
    if (!ad) return;
    cpInterstitial_ = ad;
    // The handlers are stored in the ad's own events, so a shared pointer in them would make the
    // ad keep itself alive.
    std::weak_ptr<vornix::IAd> weak = ad;
    cpTokens_[0] = ad->Clicked.Subscribe([this] { InterstitialClickEvent.Raise(); });
    cpTokens_[1] = ad->Shown.Subscribe([this] {
        if (hooks_.bannerOnScreen && hooks_.bannerOnScreen()) {
            if (hooks_.hideBanner) hooks_.hideBanner();
            showBannerAgain_ = true;
        }
        InterstitialDisplayEvent.Raise(lastPlacement_);
    });
    cpTokens_[2] = ad->Hidden.Subscribe([this, weak] {
        AtEndOfFrame(life_, [this, weak] {
            if (cpInterstitial_ != weak.lock()) return;  // already handled
            DestroyCp();
            if (showing_) Close();
        });
    });
    cpTokens_[3] = ad->ShowFailed.Subscribe([this, weak] {
        AtEndOfFrame(life_, [this, weak] {
            if (cpInterstitial_ != weak.lock()) return;
            DestroyCp();
            if (showing_) Fail();
        });
    });
}

void InterstitialMechanism::DestroyCp() {
    if (!cpInterstitial_) return;
    // The member is emptied before the ad is destroyed, so any call back into this object finds no
    // ad.
    auto ad = std::move(cpInterstitial_);
    cpInterstitial_.reset();
    ad->Clicked.Unsubscribe(cpTokens_[0]);
    ad->Shown.Unsubscribe(cpTokens_[1]);
    ad->Hidden.Unsubscribe(cpTokens_[2]);
    ad->ShowFailed.Unsubscribe(cpTokens_[3]);
    ad->Destroy();
}

bool InterstitialMechanism::ShowCp() {
    if (!cpInterstitial_) LoadCpInterstitial();
    if (!cpInterstitial_) return false;
    // Any cross-promotion show restarts the count, including one used as the fallback.
    normalAdsCounter_ = 0;
    showing_ = true;
    // A second reference keeps the ad alive through Show, even if a handler drops the member.
    auto ad = cpInterstitial_;
    ad->Show();
    return true;
}

void InterstitialMechanism::Fail() {
    showing_ = false;
    InterstitialFailEvent.Raise();
}

// Leaves showing_ alone, so refusing a request does not disturb the ad on screen.
void InterstitialMechanism::FailRequest() {
    AtEndOfFrame(life_, [this] { InterstitialFailEvent.Raise(); });
}

bool InterstitialMechanism::IsInterstitialReady(const std::string& placement) {
    if (IAdsProvider* p = adsProvider(); p && p->IsInterstitialReady(placement)) return true;
    return IsCpInterstitalReady();
}

bool InterstitialMechanism::IsCpInterstitalReady() {
    if (!cpInterstitial_) LoadCpInterstitial();
    return cpInterstitial_ != nullptr;
}

void InterstitialMechanism::ShowInterstitial(const std::string& placement) {
    if (showing_) {
        // One full-screen ad at a time: this request ends at once, the one on screen goes on.
        FailRequest();
        return;
    }
    lastPlacement_ = placement;
    const int n = cpInterstitialInterval_;
    // With interval 3 the provider serves two requests, taking the counter to 2; on the third, 2 +
    // 1 >= 3 picks cross-promotion and resets it to 0. If no such ad can be had, the provider is
    // tried and the next request tries cross-promotion again.
    if (n > 0 && normalAdsCounter_ + 1 >= n && ShowCp()) return;
    if (IAdsProvider* p = adsProvider(); p && p->IsInterstitialReady(placement)) {
        ++normalAdsCounter_;
        // Set before the provider is called, because its closing events are ignored while this is
        // false.
        showing_ = true;
        p->ShowAdWithLocation(placement);
        return;
    }
    if (n >= 0 && ShowCp()) return;
    FailRequest();
}

void InterstitialMechanism::StartCachingInterstitial() {
    if (IAdsProvider* p = adsProvider()) p->StartCachingInterstitial();
}

}  // namespace zumbra::sdk
