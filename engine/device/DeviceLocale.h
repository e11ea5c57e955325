#pragma once
// The device's language and region. On the desktop they come from the environment (LC_ALL,
// LC_MESSAGES, then LANG, e.g. "de_DE.UTF-8"); a run may override them ("--locale de-DE").
#include <optional>
#include <string>
#include <string_view>

namespace zumbra {

struct LocaleId {
    std::string language;  // lower case, "de"
    std::string country;   // upper case as given, "DE"; may be empty or not a real region
    bool operator==(const LocaleId&) const = default;
};

class DeviceLocale {
public:
    // The platform's default locale: the override when one is set, else the environment's. None for
    // "C", "POSIX", an empty or an unreadable setting.
    static std::optional<LocaleId> Default();

    // Replaces what the environment says (nothing: the environment again). False, and nothing
    // changes, when text is not a locale name.
    static bool SetOverride(std::optional<std::string> text);

    // "de", "de_DE", "de-DE", "de_DE.UTF-8@euro", "zh-Hans-CN". None when it is not a locale name.
    static std::optional<LocaleId> Parse(std::string_view text);

    // 2 or 3 ASCII letters.
    static bool IsLanguageCode(std::string_view code);
    // An ISO 3166-1 two-letter country code (upper case).
    static bool IsRegionCode(std::string_view code);
    // The region the platform falls back to: the default locale's country when it is one, else "US".
    static std::string CurrentRegion();
};

}  // namespace zumbra
