#pragma once
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "framework/core/IService.h"

namespace vornix {

// The framework's data module: named containers of properties that it loads and saves itself.
// This app does not ship the module; DataServiceConsentStatusData works with any implementation
// that is registered as "vornix.IDataService".
class IDataService : public IService {
public:
    static constexpr std::string_view kIdentifyingTypeName = "vornix.IDataService";

    // The container for data that stays on the device; empty when the module is not set up.
    virtual std::string DefaultLocalContainerKey() const = 0;
    virtual zumbra::Task<void> WaitForContainerInitialization(std::string_view containerKey) = 0;
    virtual int GetInt(std::string_view containerKey, std::string_view property, int defaultValue) = 0;
    virtual void SetInt(std::string_view containerKey, std::string_view property, int value) = 0;
    virtual zumbra::Task<bool> SaveContainer(std::string_view containerKey) = 0;
};

}  // namespace vornix
