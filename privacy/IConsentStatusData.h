#pragma once
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "privacy/ConsentType.h"

namespace vornix {

// Where the statuses of the single types other than AdvertisingIdentifier are kept.
class IConsentStatusData {
public:
    virtual ~IConsentStatusData() = default;
    virtual zumbra::Task<void> WaitForInitialization() = 0;
    virtual ConsentStatus GetConsentStatus(ConsentType type) = 0;
    virtual void SetConsentStatus(ConsentType type, ConsentStatus status) = 0;
    virtual zumbra::Task<bool> SaveConsentStatuses() = 0;
};

// The AdvertisingIdentifier status, which follows the platform's ad-tracking setting.
class IAdvertisingIdentifierStatusData {
public:
    virtual ~IAdvertisingIdentifierStatusData() = default;
    zumbra::Event<ConsentStatus> ConsentStatusChanged;
    virtual zumbra::Task<void> WaitForInitialization() = 0;
    virtual ConsentStatus GetConsentStatus() = 0;
    virtual void SetConsentStatus(ConsentStatus status) = 0;
};

}  // namespace vornix
