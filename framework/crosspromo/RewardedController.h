/*
 * Declares the controller that creates rewarded ads and receives their events by ad id. Static
 * entry points take the events and forward them to the registered instance, whose handlers act on
 * the matching active ad.
 */
#pragma once
#include <map>
#include <memory>
#include <string>

#include "framework/crosspromo/AdUnitControllerBase.h"

namespace vornix {

class Rewarded;

// Must be owned by a shared_ptr before Initialize runs: otherwise weak_from_this gives an empty
// pointer and events find no controller.
class RewardedController : public AdUnitControllerBase,
                           public std::enable_shared_from_this<RewardedController> {
public:
    explicit RewardedController(CrossPromoService& service) : AdUnitControllerBase(service) {}

    AdUnit SupportedAdUnit() const override { return AdUnit::Rewarded; }
    void Initialize() override;
    void Deinitialize() override;
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;

    // The listener's events: "shown" (data: success), "click", "hidden" (data: reward earned).
    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);
    static void OnAndroidAdEventReceived(const std::string& adId, const std::string& eventId,
                                         const std::string& data) {
        HandleAdEvent(adId, eventId, data);
    }
    // Null before Initialize, after Deinitialize, or once the registered controller is gone.
    static std::shared_ptr<RewardedController> controller();

    void OnAdExecuted(const std::string& adId, bool success);
    void OnAdClicked(const std::string& adId);
    void OnAdHidden(const std::string& adId, bool grantReward);

    const std::map<std::string, std::shared_ptr<Rewarded>>& activeAds() const { return activeAds_; }

private:
    std::shared_ptr<Rewarded> Find(const std::string& adId) const;
    // Owns the ads by identifier until their result is reported, even if the caller drops its
    // pointer.
    std::map<std::string, std::shared_ptr<Rewarded>> activeAds_;
};

}  // namespace vornix
