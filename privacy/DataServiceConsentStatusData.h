#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "privacy/IConsentStatusData.h"

namespace vornix {

class IDataService;

// The statuses as properties ("consent_status_" + the type's name, default Unknown) of the data
// service's default local container. Needs the data module: without it construction throws.
class DataServiceConsentStatusData : public IConsentStatusData {
public:
    static constexpr std::string_view kTypeName = "vornix.DataServiceConsentStatusData";

    DataServiceConsentStatusData();  // throws std::runtime_error without the data module

    zumbra::Task<void> WaitForInitialization() override;
    ConsentStatus GetConsentStatus(ConsentType type) override;
    void SetConsentStatus(ConsentType type, ConsentStatus status) override;
    zumbra::Task<bool> SaveConsentStatuses() override;

    // Whether a data service class is part of the program.
    static bool DataModuleInstalled();

private:
    // The service and its container key, or null after logging why not.
    std::shared_ptr<IDataService> Container(std::string& containerKey) const;
};

}  // namespace vornix
