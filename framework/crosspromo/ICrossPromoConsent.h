#pragma once
#include <string_view>

#include "engine/core/Event.h"
#include "framework/core/IService.h"

namespace vornix {

// What the cross-promotion connector needs of the privacy-consent service, which lives in a layer
// above the framework: the status of the two consent types it reads and their changes. The
// privacy layer provides it over its consent service (Core::GetService<ICrossPromoConsent>());
// without one the connector behaves as without a consent service.
class ICrossPromoConsent : public IService {
public:
    static constexpr std::string_view kIdentifyingTypeName = "vornix.ICrossPromoConsent";

    // The values of the consent service's types and statuses.
    enum class Type { Analytics = 2, AdvertisingIdentifier = 8 };
    enum class Status { Unknown = 0, Granted = 1, Denied = 2 };

    virtual Status GetConsentStatus(Type type) = 0;
    // Raised for every change of any consent type; types other than the two above carry their own
    // value and are ignored by the connector.
    zumbra::Event<int, Status> ConsentStatusChanged;
};

}  // namespace vornix
