/*
 * Hands out interstitials and takes in the native events that belong to them. The static entry
 * points look up the registered controller themselves, so the native side needs no pointer to it;
 * the event methods then act on the ad with the given id.
 */
#pragma once
#include <map>
#include <memory>
#include <string>

#include "framework/crosspromo/AdUnitControllerBase.h"

namespace vornix {

class Interstitial;

class InterstitialController : public AdUnitControllerBase,
                               public std::enable_shared_from_this<InterstitialController> {
public:
    explicit InterstitialController(CrossPromoService& service) : AdUnitControllerBase(service) {}

    AdUnit SupportedAdUnit() const override { return AdUnit::Interstitial; }
    void Initialize() override;
    void Deinitialize() override;
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;

    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);
    static void OnAndroidAdEventReceived(const std::string& adId, const std::string& eventId,
                                         const std::string& data) {
        HandleAdEvent(adId, eventId, data);
    }
    // Null when no living controller is registered, so callers must check the result.
    static std::shared_ptr<InterstitialController> controller();

    void OnAdExecuted(const std::string& adId, bool success);
    void OnAdClicked(const std::string& adId);
    void OnAdHidden(const std::string& adId);

    const std::map<std::string, std::shared_ptr<Interstitial>>& activeAds() const { return activeAds_; }

private:
    std::shared_ptr<Interstitial> Find(const std::string& adId) const;
    // Keyed by ad identifier. GetAdForPlacement adds an entry, and the ad's own leave callback
    // erases it on hiding.
    std::map<std::string, std::shared_ptr<Interstitial>> activeAds_;
};

}  // namespace vornix
