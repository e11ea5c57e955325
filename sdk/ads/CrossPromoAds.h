#pragma once
// The cross-promotion service as the ad mechanisms see it: a loaded house ad of a unit, and whether
// a rewarded one earned its reward.
#include <memory>

#include "framework/crosspromo/AdUnit.h"
#include "framework/crosspromo/Interfaces.h"

namespace zumbra::sdk {

class ICrossPromoAds {
public:
    virtual ~ICrossPromoAds() = default;
    // An ad of the unit ready to show, or null.
    virtual std::shared_ptr<vornix::IAd> GetAd(vornix::AdUnit unit) = 0;
    virtual bool GrantReward(const vornix::IAd& ad) const = 0;
};

// The initialised framework service that offers ICrossPromoAds; else the framework's own
// cross-promotion service; else null (cross-promotion has nothing to give).
std::shared_ptr<ICrossPromoAds> FindCrossPromoAds();

}  // namespace zumbra::sdk
