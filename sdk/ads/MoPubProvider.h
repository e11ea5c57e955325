#pragma once
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "sdk/ads/MediationProvider.h"

namespace zumbra {
struct AdSdkCallback;
}

namespace zumbra::sdk {

// The provider over the first mediation SDK (MoPubSdk). A failed load is retried after a linear
// back-off: failures so far x 2 s of real time (0, 2, 4, ...), per format; a load resets it.
class MoPubProvider : public MediationProvider {
public:
    static constexpr const char* AdMediationName = "MoPub";
    static constexpr double kBackOffStepSeconds = 2.0;

    explicit MoPubProvider(AdsProviderConfig config = {});
    ~MoPubProvider() override;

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
    const char* ClassName() const override { return "MoPubProvider"; }

    // The mediated networks that have every parameter they need, in the SDK's order.
    std::vector<std::string> MediatedNetworks() const;
    int interstitialFailCount() const { return interstitialFailCoint_; }
    int videoFailCount() const { return videoFailCount_; }

private:
    void OnCallback(const AdSdkCallback& c);
    void LoadInterstitial();
    void LoadVideo();
    void LoadBanner();
    bool Initialized() const;

    bool isBannerCached_ = false, bannerShowed_ = false, isBannerCaching_ = false;
    bool consent_ = false, autoInterstitialCaching_ = false, isAdShow_ = false;
    bool whileCachingInterstitial_ = false, whileVideoCaching_ = false;
    bool isVideoShowed_ = false;
    std::string lastInterstitialPlacement_, lastRewardedPlacement_;
    int videoFailCount_ = 0, interstitialFailCoint_ = 0;
    std::string rewardedId_, interstitialId_, bannerId_;
    bool subscribed_ = false;
    Event<const AdSdkCallback&>::Token token_ = 0;
};

}  // namespace zumbra::sdk
