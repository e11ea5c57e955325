#include "privacy/SystemLocaleProvider.h"

#include <optional>

#include "engine/core/EngineContext.h"
#include "engine/device/DeviceLocale.h"

namespace vornix {

namespace {

struct State {
    bool initialized = false;
    Culture culture;
    std::optional<Region> region;  // none: the platform's current region
};

// The device as one engine context's run saw it.
State& S() {
    return zumbra::EngineContext::Get().Module<State>();
}

}  // namespace

std::string Culture::TwoLetterISOLanguageName() const {
    if (IsInvariant()) return "iv";
    return name.substr(0, name.find('-'));
}

void SystemLocaleProvider::Initialize() {
    State& s = S();
    s.initialized = true;
    const auto locale = zumbra::DeviceLocale::Default();
    if (!locale) {
        s.culture = Culture{};
        s.region = Region{zumbra::DeviceLocale::CurrentRegion()};
        return;
    }
    const bool validRegion = zumbra::DeviceLocale::IsRegionCode(locale->country);
    s.region = Region{validRegion ? locale->country : zumbra::DeviceLocale::CurrentRegion()};
    // A culture needs a known language and region ("en-US"); otherwise the language stands alone.
    s.culture = Culture{validRegion ? locale->language + "-" + locale->country : locale->language};
}

const Culture& SystemLocaleProvider::CultureInfo() {
    return S().culture;
}

const Region& SystemLocaleProvider::RegionInfo() {
    State& s = S();
    if (!s.region) s.region = Region{zumbra::DeviceLocale::CurrentRegion()};
    return *s.region;
}

bool SystemLocaleProvider::IsInitialized() {
    return S().initialized;
}

}  // namespace vornix
