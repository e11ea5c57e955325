#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/crosspromo/Interfaces.h"

namespace vornix {

class AdQueue;
class CrossPromoService;

// What the four controllers share: one queue per placement from the latest waterfall, built and
// prefetched when it arrives. Main thread.
class AdUnitControllerBase : public IAdUnitController {
public:
    explicit AdUnitControllerBase(CrossPromoService& service) : service_(service) {}

    bool IsAvailable() const override { return isAvailable_; }
    void Initialize() override {}
    void Deinitialize() override {}
    std::shared_ptr<IAd> GetAdForPlacement(const std::string&) override { return nullptr; }
    void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) override;
    // The same test as showing it: the unit's own asset requirements.
    bool IsAdAvailableForPlacement(const std::string& placement) override;
    void AdvanceQueue(const std::string& placement) override;

    virtual AdUnit SupportedAdUnit() const = 0;
    // Whether an ad of this unit needs its HTML page (the web-view units) besides its creative.
    virtual bool RequiresHostContent() const { return true; }

    std::shared_ptr<AdQueue> QueueFor(const std::string& placement) const;
    const std::map<std::string, std::shared_ptr<AdQueue>>& placementQueues() const {
        return placementQueues_;
    }

protected:
    CrossPromoService& service_;
    std::map<std::string, std::shared_ptr<AdQueue>> placementQueues_;
    bool isAvailable_ = false;
};

}  // namespace vornix
