#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/IService.h"

namespace vornix {

// The framework's localization service (the "servicesFacade" slot localizationServiceType).
class ILocalizationService : public IService {
public:
    static constexpr std::string_view kIdentifyingTypeName = "vornix.ILocalizationService";
    // The translation of key in the current language; none when there is none.
    virtual std::optional<std::string> GetTranslation(std::string_view key) = 0;
};

}  // namespace vornix
