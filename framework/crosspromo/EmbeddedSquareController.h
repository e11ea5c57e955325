#pragma once
#include "framework/crosspromo/AdUnitControllerBase.h"

namespace vornix {

class EmbeddedSquareController : public AdUnitControllerBase {
public:
    explicit EmbeddedSquareController(CrossPromoService& service) : AdUnitControllerBase(service) {}

    AdUnit SupportedAdUnit() const override { return AdUnit::EmbeddedSquare; }
    // The square plays its video itself: no HTML page.
    bool RequiresHostContent() const override { return false; }
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
};

}  // namespace vornix
