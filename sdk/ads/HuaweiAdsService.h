#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "sdk/ads/AdsTiming.h"
#include "sdk/ads/IAdsProvider.h"

namespace zumbra {
class HuaweiAdsPlugin;
class SceneObject;
}  // namespace zumbra

namespace zumbra::sdk {

class HuaweiAdsComponent;

// The provider on the store's own ads kit, over the maker's plug-in (HuaweiAdsPlugin), whose
// answers come as named messages to a receiver object. Loads wait a delay in real time that starts
// at 0.5 s and doubles after every failed load (0.5, 1, 2, 4 ...); a load resets it.
class HuaweiAdsService : public IAdsProvider {
public:
    static constexpr float STARTING_INTERSTITIAL_LOAD_DELAY = 0.5f;
    static constexpr float STARTING_VIDEO_LOAD_DELAY = 0.5f;

    explicit HuaweiAdsService(AdsProviderConfig config = {}, float interstitialLoadDelay = STARTING_INTERSTITIAL_LOAD_DELAY,
                              float videoLoadDelay = STARTING_VIDEO_LOAD_DELAY);
    ~HuaweiAdsService() override;

    void Initialize(const std::vector<std::string>& ids, bool autoInterstitialCaching) override;
    void SetConsent(bool hasConsent) override;
    void StartCachingInterstitial() override;
    bool IsInterstitialReady(const std::string& placement) override;
    void ShowAdWithLocation(const std::string& placement) override;
    bool IsVideoAvailable(const std::string& placement) override;
    bool IsVideoShowed() override;
    void ShowVideo(const std::string& placement) override;
    void ShowBanner() override;
    void HideBanner() override;
    const char* ClassName() const override { return "HuaweiAdsService"; }

    float interstitialLoadDelay() const { return interstitialLoadDelay_; }
    float videoLoadDelay() const { return videoLoadDelay_; }

    // The plug-in's messages, by name (the receiver object calls them).
    void OnNativeMessage(std::string_view method);

private:
    void Log(std::string_view name) const;
    void LoadNextInterstitial();
    void LoadNextVideo();

    AdsProviderConfig config_;
    std::shared_ptr<HuaweiAdsPlugin> plugin_;
    std::string receiverName_;
    bool hasConsent_ = false;
    std::string interstitialId_, videoId_, bannerId_;
    bool shouldAutoloadInterstitials_ = false;
    bool shouldFallbackVideoToInterstitial_ = false, fallingBackVideoToInterstitial_ = false;
    float interstitialLoadDelay_, videoLoadDelay_;
    bool interstitialLoadWaiting_ = false, videoLoadWaiting_ = false;
    // One closing event per show, whatever the plug-in repeats.
    bool interstitialShowing_ = false, videoResultPending_ = false, videoRewarded_ = false;
    Ref<SceneObject> receiver_;
    AdsLife life_;
};

}  // namespace zumbra::sdk
