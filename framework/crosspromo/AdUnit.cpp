/*
 * Converts ad units to their names and back, and reports values outside the four.
 */
#include "framework/crosspromo/AdUnit.h"

#include <fmt/core.h>

#include <stdexcept>
#include <string>

#include "framework/core/Exceptions.h"

namespace vornix {

std::string_view ToString(AdUnit unit) {
    switch (unit) {
        case AdUnit::EmbeddedSquare:
            return "EmbeddedSquare";
        case AdUnit::Banner:
            return "Banner";
        case AdUnit::Interstitial:
            return "Interstitial";
        case AdUnit::Rewarded:
            return "Rewarded";
    }
    // The view returned below points into this per-thread string, so it holds only until the same
    // thread asks for another unknown value; copy it to keep it.
    thread_local std::string other;
    other = fmt::format("AdUnit({})", int(unit));
    return other;
}

std::optional<AdUnit> ParseAdUnit(std::string_view name) {
    // The match is exact and case-sensitive: "banner" gives nullopt, and so does "AdUnit(7)".
    for (AdUnit unit : kAllAdUnits)
        if (ToString(unit) == name) return unit;
    return std::nullopt;
}

void ThrowAdUnitOutOfRange(AdUnit unit) {
    Exceptions::Throw(
        std::out_of_range(fmt::format("Specified argument was out of the range of valid values.\nParameter "
                                      "name: adUnit\nActual value was {}.",
                                      int(unit))));
}

}  // namespace vornix
