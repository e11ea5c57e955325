#pragma once
#include <string>

namespace vornix {

// A culture by name: "de-DE", "de", or "" for the invariant culture.
struct Culture {
    std::string name;
    bool IsInvariant() const { return name.empty(); }
    // "de"; "iv" for the invariant culture.
    std::string TwoLetterISOLanguageName() const;
    bool operator==(const Culture&) const = default;
};

// A region by its two-letter code: "DE".
struct Region {
    std::string name;
    const std::string& TwoLetterISORegionName() const { return name; }
    bool operator==(const Region&) const = default;
};

// The device's culture and region, for choosing localized texts and links; kept by the current
// engine context. Main thread.
class SystemLocaleProvider {
public:
    // Reads the platform's default locale: region = its country (the platform's current region when
    // that is not a region), culture = language-country (the language alone when that is not a culture).
    // Without a locale: the platform's current culture (invariant) and region.
    static void Initialize();
    // The invariant culture until Initialize ran.
    static const Culture& CultureInfo();
    // The platform's current region until Initialize ran.
    static const Region& RegionInfo();
    static bool IsInitialized();
};

}  // namespace vornix
