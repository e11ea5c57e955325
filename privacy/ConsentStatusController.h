#pragma once
#include <memory>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "privacy/ConsentType.h"

namespace vornix {

class IConsentStatusData;
class IAdvertisingIdentifierStatusData;

// Routes statuses: AdvertisingIdentifier to the platform's store, every other type to the configured
// status store. A missing store reads Unknown.
class ConsentStatusController {
public:
    // Creates the status store named statusDataTypeName and the platform's advertising-identifier store.
    explicit ConsentStatusController(std::string_view statusDataTypeName);
    ~ConsentStatusController();
    ConsentStatusController(const ConsentStatusController&) = delete;
    ConsentStatusController& operator=(const ConsentStatusController&) = delete;

    // Only the advertising-identifier store's changes: the service announces the others itself.
    zumbra::Event<ConsentType, ConsentStatus> ConsentStatusChanged;

    ConsentStatus GetConsentStatus(ConsentType type) const;
    void SetConsentStatus(ConsentType type, ConsentStatus status);
    // The advertising-identifier store first, then the status store.
    zumbra::Task<void> WaitForInitialization();
    zumbra::Task<bool> SaveConsentStatuses();

    IConsentStatusData* consentStatusData() const { return consentStatusData_.get(); }
    IAdvertisingIdentifierStatusData* advertisingIdentifierStatusData() const {
        return advertisingIdentifierStatusData_.get();
    }

private:
    std::shared_ptr<IConsentStatusData> consentStatusData_;
    std::shared_ptr<IAdvertisingIdentifierStatusData> advertisingIdentifierStatusData_;
    zumbra::Event<ConsentStatus>::Token forwardToken_ = 0;
};

}  // namespace vornix
