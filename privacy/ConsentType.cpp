/*
 * Turns consent types and statuses into the text used in logs and, through the fmt formatters, in
 * format strings. A type is tried first as None or All, then as a single flag, and last as a mask
 * that is either listed flag by flag or printed as a number.
 */
#include "privacy/ConsentType.h"

namespace vornix {

namespace {

std::string_view SingleName(ConsentType type) {
    switch (type) {
        case ConsentType::PrivacyPolicy:
            return "PrivacyPolicy";
        case ConsentType::Analytics:
            return "Analytics";
        case ConsentType::Profiling:
            return "Profiling";
        case ConsentType::AdvertisingIdentifier:
            return "AdvertisingIdentifier";
        case ConsentType::Over16YearsOld:
            return "Over16YearsOld";
        default:
            return {};
    }
}

}  // namespace

std::string ToString(ConsentType type) {
    if (type == ConsentType::None) return "None";
    if (type == ConsentType::All) return "All";
    if (auto name = SingleName(type); !name.empty()) return std::string(name);
    // One bit outside All makes the whole value a number: 33 (32 + 1) gives "33", not
    // "PrivacyPolicy". For 18 the loop below gives "Analytics, Over16YearsOld".
    if ((int(type) & ~int(ConsentType::All)) != 0) return std::to_string(int(type));
    std::string text;
    for (ConsentType single : kSingleConsentTypes) {
        if (!Contains(type, single)) continue;
        if (!text.empty()) text += ", ";
        text += SingleName(single);
    }
    return text;
}

std::string_view ToString(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown:
            return "Unknown";
        case ConsentStatus::Granted:
            return "Granted";
        case ConsentStatus::Denied:
            return "Denied";
    }
    return "Unknown";
}

}  // namespace vornix
