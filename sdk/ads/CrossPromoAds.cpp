/*
 * Finds where cross-promotion ads come from: a registered ICrossPromoAds is preferred, otherwise
 * the framework's cross-promotion service is wrapped in an adapter.
 */
#include "sdk/ads/CrossPromoAds.h"

#include "framework/core/Core.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/Rewarded.h"

namespace zumbra::sdk {

namespace {

class ServiceAds : public ICrossPromoAds {
public:
    explicit ServiceAds(std::shared_ptr<vornix::CrossPromoService> service) : service_(std::move(service)) {}
    std::shared_ptr<vornix::IAd> GetAd(vornix::AdUnit unit) override {
        // Until the service is initialised the answer is null, the same as having no ad, so a
        // caller may simply ask again later.
        return service_->IsInitialized() ? service_->GetAd(unit) : nullptr;
    }
    bool GrantReward(const vornix::IAd& ad) const override {
        // An ad of another kind casts to null and earns no reward.
        auto* rewarded = dynamic_cast<const vornix::Rewarded*>(&ad);
        return rewarded && rewarded->GrantReward();
    }

private:
    std::shared_ptr<vornix::CrossPromoService> service_;
};

}  // namespace

std::shared_ptr<ICrossPromoAds> FindCrossPromoAds() {
    if (auto ads = vornix::Core::GetService<ICrossPromoAds>()) return ads;
    if (auto service = vornix::Core::GetService<vornix::CrossPromoService>()) return std::make_shared<ServiceAds>(service);
    return nullptr;
}

}  // namespace zumbra::sdk
