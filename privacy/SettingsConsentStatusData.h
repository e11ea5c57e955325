#pragma once
#include <string>
#include <string_view>

#include "privacy/IConsentStatusData.h"

namespace vornix {

// One int per type in the stored settings under "consent_status_" + the type's name; a missing key
// is Unknown. The settings store persists by itself, so there is nothing to wait for.
class SettingsConsentStatusData : public IConsentStatusData {
public:
    static constexpr std::string_view kTypeName = "vornix.SettingsConsentStatusData";
    static constexpr std::string_view kKeyPrefix = "consent_status_";

    static std::string Key(ConsentType type);

    zumbra::Task<void> WaitForInitialization() override;
    ConsentStatus GetConsentStatus(ConsentType type) override;
    void SetConsentStatus(ConsentType type, ConsentStatus status) override;
    zumbra::Task<bool> SaveConsentStatuses() override;
};

// A stored status as read back: values other than 0, 1 and 2 are Unknown (logged).
ConsentStatus StoredConsentStatus(int value, std::string_view key);

}  // namespace vornix
