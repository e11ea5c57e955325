/*
 * Keeps consent statuses as integers in the default local container of the registered data
 * service. The service and the container key are looked up again on each call, so nothing is
 * cached here and a service or key that appears later is picked up. When either is absent, reads
 * give Unknown, writes are dropped, waiting ends at once and saving returns false.
 */
#include "privacy/DataServiceConsentStatusData.h"

#include <stdexcept>

#include "framework/core/Core.h"
#include "framework/core/Log.h"
#include "framework/core/ServiceRegistry.h"
#include "privacy/IDataService.h"
#include "privacy/SettingsConsentStatusData.h"

namespace vornix {

// Checks the declarations, not running instances, so it can be true while Core::GetService still
// returns null. That is why the other methods test the service again.
bool DataServiceConsentStatusData::DataModuleInstalled() {
    for (const auto& d : ServiceRegistry::All()) {
        if (d.identifyingTypeName == IDataService::kIdentifyingTypeName) return true;
    }
    return false;
}

DataServiceConsentStatusData::DataServiceConsentStatusData() {
    if (!DataModuleInstalled()) {
        throw std::runtime_error(
            "DataServiceConsentStatusData requires Data module that is not installed. Either install Data "
            "module or change '$consentStatusDataTypeName' in '$ConsentConfigNode'.");
    }
}

// Fills containerKey as a side effect; callers may use it only when the returned pointer is not
// null.
std::shared_ptr<IDataService> DataServiceConsentStatusData::Container(std::string& containerKey) const {
    auto service = Core::GetService<IDataService>();
    if (!service) {
        Log::ErrorFormat("{0} not found. Make sure Data module is installed when using '{1}'.",
                         "IDataService", "DataServiceConsentStatusData");
        return nullptr;
    }
    containerKey = service->DefaultLocalContainerKey();
    if (containerKey.empty()) {
        Log::ErrorFormat("{0} requires '{1}' to be set. Setting/Getting status of consents will not work.",
                         "DataServiceConsentStatusData", "DefaultLocalContainerKey");
        return nullptr;
    }
    return service;
}

// Looks the service up directly instead of through Container, so a missing service or key ends the
// wait without logging an error.
zumbra::Task<void> DataServiceConsentStatusData::WaitForInitialization() {
    auto service = Core::GetService<IDataService>();
    if (!service) co_return;
    const std::string key = service->DefaultLocalContainerKey();
    if (key.empty()) co_return;
    co_await service->WaitForContainerInitialization(key);
}

ConsentStatus DataServiceConsentStatusData::GetConsentStatus(ConsentType type) {
    std::string container;
    auto service = Container(container);
    if (!service) return ConsentStatus::Unknown;
    const std::string property = SettingsConsentStatusData::Key(type);
    return StoredConsentStatus(service->GetInt(container, property, int(ConsentStatus::Unknown)), property);
}

void DataServiceConsentStatusData::SetConsentStatus(ConsentType type, ConsentStatus status) {
    std::string container;
    if (auto service = Container(container))
        service->SetInt(container, SettingsConsentStatusData::Key(type), int(status));
}

zumbra::Task<bool> DataServiceConsentStatusData::SaveConsentStatuses() {
    // The local shared_ptr keeps the service alive across the suspended save. SetConsentStatus
    // only calls SetInt, so saving the container is a separate step left to the caller.
    auto service = Core::GetService<IDataService>();
    if (!service) co_return false;
    const std::string key = service->DefaultLocalContainerKey();
    if (key.empty()) co_return false;
    co_return co_await service->SaveContainer(key);
}

}  // namespace vornix
