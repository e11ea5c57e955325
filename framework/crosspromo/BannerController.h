/*
 * Declares the controller that owns the banners handed out for placements and receives their web
 * view events. The events arrive through static methods, which look up the live controller and
 * call its instance handlers.
 */
#pragma once
#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "framework/crosspromo/AdUnitControllerBase.h"

namespace vornix {

class Banner;
class BannerCommunication;

// Must be owned by a shared_ptr before Initialize runs: weak_from_this would otherwise be empty,
// and controller() would return null for each event.
class BannerController : public AdUnitControllerBase, public std::enable_shared_from_this<BannerController> {
public:
    explicit BannerController(CrossPromoService& service) : AdUnitControllerBase(service) {}

    AdUnit SupportedAdUnit() const override { return AdUnit::Banner; }
    void Initialize() override;
    void Deinitialize() override;
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;

    // The web view's events by name ("shown", "click", "hidden", "override", "unloaded"), for the
    // live controller.
    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);
    static void OnAndroidAdEventReceived(const std::string& adId, const std::string& eventId,
                                         const std::string& data) {
        HandleAdEvent(adId, eventId, data);
    }
    static std::shared_ptr<BannerController> controller();
    // The banner size the web view supports: 320 × 50.
    static glm::vec2 supportedBannerSize();

    void OnAdExecuted(const std::string& adId, bool success);
    void OnAdClicked(const std::string& adId);
    void OnAdOverriden(const std::string& adId);
    void OnBannerUnloaded(const std::string& adId);

    const std::map<std::string, std::shared_ptr<Banner>>& banners() const { return banners_; }

private:
    std::shared_ptr<Banner> Find(const std::string& adId) const;
    // Keyed by the banner's identifier, the adId of the events. Entries are shared with the
    // callers of GetAdForPlacement, so erasing one does not destroy a banner still held elsewhere.
    std::map<std::string, std::shared_ptr<Banner>> banners_;
};

}  // namespace vornix
