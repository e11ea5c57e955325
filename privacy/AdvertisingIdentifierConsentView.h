#pragma once
#include <string_view>

#include "privacy/IConsentView.h"

namespace vornix {

// A view without a screen: the advertising-identifier status follows the device's setting, so the
// states come back unchanged.
class AdvertisingIdentifierConsentView : public IConsentView {
public:
    static constexpr std::string_view kTypeName = "vornix.AdvertisingIdentifierConsentView";

    ConsentType SupportedConsentTypes() const override { return ConsentType::AdvertisingIdentifier; }
    zumbra::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override;
};

}  // namespace vornix
