#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace vornix {

// The four cross-promotion ad units.
enum class AdUnit : std::int32_t {
    EmbeddedSquare = 0,
    Banner = 1,
    Interstitial = 2,
    Rewarded = 3,
};

inline constexpr AdUnit kAllAdUnits[] = {AdUnit::EmbeddedSquare, AdUnit::Banner, AdUnit::Interstitial,
                                         AdUnit::Rewarded};

constexpr bool IsAdUnit(AdUnit unit) {
    return int(unit) >= 0 && int(unit) <= 3;
}

// "EmbeddedSquare", "Banner", "Interstitial", "Rewarded"; "AdUnit(7)" for other values.
std::string_view ToString(AdUnit unit);
std::optional<AdUnit> ParseAdUnit(std::string_view name);

// Passes the argument-out-of-range error naming "adUnit" to Exceptions::Throw; when that does not
// raise, the caller goes on with a neutral answer.
void ThrowAdUnitOutOfRange(AdUnit unit);

}  // namespace vornix
