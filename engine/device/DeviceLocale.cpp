/*
 * Finds the device's language and country from an override or the environment. Default picks the
 * text, with the override first, and Parse turns it into a LocaleId or nothing. SetOverride runs
 * the same Parse beforehand, so a stored override is always readable. Parse checks only the shape
 * of a country; CurrentRegion also looks it up in the region table.
 */
#include "engine/device/DeviceLocale.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <mutex>

#include "engine/core/EngineContext.h"
#include "engine/core/AsciiText.h"

namespace zumbra {

namespace {

// ISO 3166-1 alpha-2, sorted.
constexpr std::string_view kRegions[] = {
    "AD", "AE", "AF", "AG", "AI", "AL", "AM", "AO", "AQ", "AR", "AS", "AT", "AU", "AW", "AX", "AZ", "BA",
    "BB", "BD", "BE", "BF", "BG", "BH", "BI", "BJ", "BL", "BM", "BN", "BO", "BQ", "BR", "BS", "BT", "BV",
    "BW", "BY", "BZ", "CA", "CC", "CD", "CF", "CG", "CH", "CI", "CK", "CL", "CM", "CN", "CO", "CR", "CU",
    "CV", "CW", "CX", "CY", "CZ", "DE", "DJ", "DK", "DM", "DO", "DZ", "EC", "EE", "EG", "EH", "ER", "ES",
    "ET", "FI", "FJ", "FK", "FM", "FO", "FR", "GA", "GB", "GD", "GE", "GF", "GG", "GH", "GI", "GL", "GM",
    "GN", "GP", "GQ", "GR", "GS", "GT", "GU", "GW", "GY", "HK", "HM", "HN", "HR", "HT", "HU", "ID", "IE",
    "IL", "IM", "IN", "IO", "IQ", "IR", "IS", "IT", "JE", "JM", "JO", "JP", "KE", "KG", "KH", "KI", "KM",
    "KN", "KP", "KR", "KW", "KY", "KZ", "LA", "LB", "LC", "LI", "LK", "LR", "LS", "LT", "LU", "LV", "LY",
    "MA", "MC", "MD", "ME", "MF", "MG", "MH", "MK", "ML", "MM", "MN", "MO", "MP", "MQ", "MR", "MS", "MT",
    "MU", "MV", "MW", "MX", "MY", "MZ", "NA", "NC", "NE", "NF", "NG", "NI", "NL", "NO", "NP", "NR", "NU",
    "NZ", "OM", "PA", "PE", "PF", "PG", "PH", "PK", "PL", "PM", "PN", "PR", "PS", "PT", "PW", "PY", "QA",
    "RE", "RO", "RS", "RU", "RW", "SA", "SB", "SC", "SD", "SE", "SG", "SH", "SI", "SJ", "SK", "SL", "SM",
    "SN", "SO", "SR", "SS", "ST", "SV", "SX", "SY", "SZ", "TC", "TD", "TF", "TG", "TH", "TJ", "TK", "TL",
    "TM", "TN", "TO", "TR", "TT", "TV", "TW", "TZ", "UA", "UG", "UM", "US", "UY", "UZ", "VA", "VC", "VE",
    "VG", "VI", "VN", "VU", "WF", "WS", "YE", "YT", "ZA", "ZM", "ZW",
};
// Catches a dropped or doubled entry, but not a wrong order, which would break the binary search.
static_assert(std::size(kRegions) == 249);

// The override of one engine context.
struct State {
    std::mutex mutex;
    // Empty means that the environment decides.
    std::optional<std::string> override;
};

State& S() {
    return EngineContext::Get().Module<State>();
}

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// True for an empty string, so callers check the length as well.
bool AllOf(std::string_view s, bool (*pred)(char)) {
    return std::all_of(s.begin(), s.end(), pred);
}

std::optional<std::string> EnvironmentLocale() {
    // The POSIX order: LC_ALL wins, then the messages category, then LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset. The first non-empty one decides, even if it is "C"
        // and a later one names a language.
        if (value && *value) return std::string(value);
    }
    return std::nullopt;
}

}  // namespace

bool DeviceLocale::IsLanguageCode(std::string_view code) {
    return (code.size() == 2 || code.size() == 3) && AllOf(code, IsAlpha);
}

bool DeviceLocale::IsRegionCode(std::string_view code) {
    // Exact match against upper-case entries: "DE" is found, "de" and an empty string are not.
    return std::binary_search(std::begin(kRegions), std::end(kRegions), code);
}

std::optional<LocaleId> DeviceLocale::Parse(std::string_view text) {
    // Encoding and modifier are not part of the name: "de_DE.UTF-8@euro".
    text = text.substr(0, text.find_first_of(".@"));
    // Also covers text that was only a suffix, such as ".UTF-8".
    if (text.empty() || text == "C" || text == "POSIX") return std::nullopt;
    LocaleId id;
    std::size_t part = 0;
    // "zh-Hans-CN" gives "zh" as the language, skips "Hans" as a script and takes "CN" as the
    // country. An empty piece, as in "de__DE", matches no branch and fails.
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("_-");
        const std::string_view piece = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Without this test the loop would simply end here and accept the name as "de".
        if (end != std::string_view::npos && text.empty()) return std::nullopt;  // "de_"
        if (part == 0) {
            if (!IsLanguageCode(piece)) return std::nullopt;
            for (char c : piece) id.language += ascii::Lower(c);
        } else if (piece.size() == 4 && AllOf(piece, IsAlpha) && part == 1) {
            // a script ("Hans"): not part of the language or the country
        } else if (id.country.empty() && piece.size() == 2 && AllOf(piece, IsAlpha)) {
            // Any two letters pass, so "de_XX" parses with country "XX".
            for (char c : piece) id.country += ascii::Upper(c);
        } else if (id.country.empty() && piece.size() == 3 &&
                   AllOf(piece, [](char c) { return c >= '0' && c <= '9'; })) {
            id.country = std::string(piece);  // a UN M.49 area such as 419
        } else {
            // Also reached by a second country ("de_DE_AT") or a script that does not directly
            // follow the language.
            return std::nullopt;
        }
        ++part;
    }
    return id;
}

bool DeviceLocale::SetOverride(std::optional<std::string> text) {
    // "C" and "POSIX" are refused too, since Parse returns nothing for them.
    if (text && !Parse(*text)) return false;
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.override = std::move(text);
    return true;
}

std::optional<LocaleId> DeviceLocale::Default() {
    // Copied out under the lock, so the environment lookup and parsing run without it.
    std::optional<std::string> text;
    {
        auto& s = S();
        std::lock_guard lock(s.mutex);
        text = s.override;
    }
    if (!text) text = EnvironmentLocale();
    if (!text) return std::nullopt;
    return Parse(*text);
}

std::string DeviceLocale::CurrentRegion() {
    // An area such as "419" or an unlisted "XX" is not in the table and falls through to "US".
    if (auto id = Default(); id && IsRegionCode(id->country)) return id->country;
    return "US";
}

}  // namespace zumbra
