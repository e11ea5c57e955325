#pragma once
#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace vornix {

enum class ConsentStatus : int { Unknown = 0, Granted = 1, Denied = 2 };

// Bit flags; the single types are the five values other than None and All.
enum class ConsentType : int {
    None = 0,
    PrivacyPolicy = 1,
    Analytics = 2,
    Profiling = 4,
    AdvertisingIdentifier = 8,
    Over16YearsOld = 16,
    All = 31,
};

constexpr ConsentType operator|(ConsentType a, ConsentType b) {
    return ConsentType(int(a) | int(b));
}
constexpr ConsentType operator&(ConsentType a, ConsentType b) {
    return ConsentType(int(a) & int(b));
}
constexpr ConsentType operator~(ConsentType a) {
    return ConsentType(~int(a) & int(ConsentType::All));
}
constexpr ConsentType& operator|=(ConsentType& a, ConsentType b) {
    return a = a | b;
}
constexpr ConsentType& operator&=(ConsentType& a, ConsentType b) {
    return a = a & b;
}
constexpr bool Intersects(ConsentType a, ConsentType b) {
    return (a & b) != ConsentType::None;
}
// Whether every bit of part is in mask.
constexpr bool Contains(ConsentType mask, ConsentType part) {
    return (int(mask) & int(part)) == int(part);
}

// The single types in numeric order.
inline constexpr std::array<ConsentType, 5> kSingleConsentTypes = {
    ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
    ConsentType::AdvertisingIdentifier, ConsentType::Over16YearsOld};

constexpr bool IsSingleConsentType(ConsentType type) {
    for (ConsentType t : kSingleConsentTypes)
        if (t == type) return true;
    return false;
}

// "PrivacyPolicy"; a mask without a name of its own lists its single types: "PrivacyPolicy, Analytics".
// Bits outside All are shown as a number.
std::string ToString(ConsentType type);
std::string_view ToString(ConsentStatus status);

// One type's status.
struct ConsentState {
    vornix::ConsentType ConsentType = vornix::ConsentType::None;  // one single type
    vornix::ConsentStatus ConsentStatus = vornix::ConsentStatus::Unknown;
    bool operator==(const ConsentState&) const = default;
};

}  // namespace vornix

// Plain names in log texts ("{0}"); no format specifiers.
template <>
struct fmt::formatter<vornix::ConsentType> {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    template <class Context>
    auto format(vornix::ConsentType type, Context& ctx) const {
        const std::string text = vornix::ToString(type);
        return std::copy(text.begin(), text.end(), ctx.out());
    }
};

template <>
struct fmt::formatter<vornix::ConsentStatus> {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    template <class Context>
    auto format(vornix::ConsentStatus status, Context& ctx) const {
        const std::string_view text = vornix::ToString(status);
        return std::copy(text.begin(), text.end(), ctx.out());
    }
};
