#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "sdk/ads/MediationProvider.h"

namespace zumbra {
struct AdSdkCallback;
}

namespace zumbra::sdk {

// The provider over the second mediation SDK (IronSourceSdk), which loads rewarded videos by
// itself. A failed interstitial load is not retried: the next readiness check loads again.
class IronSourceProvider : public MediationProvider {
public:
    static constexpr const char* AdMediationName = "IronSource";
    static constexpr const char* kSdkVersion = "1.27.0";

    explicit IronSourceProvider(AdsProviderConfig config = {});
    ~IronSourceProvider() override;

    void Initialize(const std::vector<std::string>& ids, bool autoInterstitialCaching) override;
    void SetConsent(bool hasConsent) override { consent_ = hasConsent; }
    void ChangeConsent(bool hasConsent);
    void StartCachingInterstitial() override;
    bool IsInterstitialReady(const std::string& placement) override;
    void ShowAdWithLocation(const std::string& placement) override;
    bool IsVideoAvailable(const std::string& placement) override;
    bool IsVideoShowed() override { return isVideoShowed_; }
    void ShowVideo(const std::string& placement) override;
    void ShowBanner() override;
    void HideBanner() override;
    const char* ClassName() const override { return "IronSourceProvider"; }
    void OnPause(bool paused) override;

    // The custom properties of the audience segment, in the order they are sent.
    std::vector<std::pair<std::string, std::string>> Segment() const;

private:
    void OnCallback(const AdSdkCallback& c);
    void LoadInterstitial();
    void LoadBanner();

    bool isBannerCached_ = false, bannerShowed_ = false, isBannerCaching_ = false, isBannerVisible_ = false;
    bool consent_ = false, isAdShow_ = false, whileCachingInterstitial_ = false, isVideoShowed_ = false;
    std::string lastInterstitialPlacement_, lastRewardedPlacement_;
    bool subscribed_ = false;
    Event<const AdSdkCallback&>::Token token_ = 0;
};

}  // namespace zumbra::sdk
