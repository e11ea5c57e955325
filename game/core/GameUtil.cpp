/*
 * Turns amounts into short text with a K, M or B suffix, dropping decimals that would show as
 * zero.
 */
#include "game/core/GameUtil.h"

#include <charconv>
#include <cmath>

namespace zumbra::game {

namespace {

std::string ToText(float x, int decimals) {
    char buf[64];
    // A negative count selects the shortest text that reads back as the same float, so 999.5 stays
    // "999.5".
    auto [end, ec] = decimals < 0
                         ? std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

}  // namespace

std::string GameUtil::FormatNumber(double n) {
    float f = static_cast<float>(n);
    if (!std::isfinite(f) || !(f > 0.0f)) return "0";
    if (f < 1000.0f) return ToText(f, -1);

    float x;
    const char* suffix;
    if (f < 1000000.0f) {
        x = f / 1000.0f;
        suffix = "K";
    } else if (f < 1000000000.0f) {
        x = f / 1000000.0f;
        suffix = "M";
    } else {
        x = f / 1000000000.0f;
        suffix = "B";
    }
    float tenths = x * 10.0f;
    float hundredths = x * 100.0f;
    int decimals;
    // The digits are tested truncated: 1050 gives 1.05, tenths 10, so no decimals; 1500 gives 150
    // hundredths, so one; 1250 gives 125, so two.
    if (std::fmod(std::trunc(tenths), 10.0f) == 0.0f)
        decimals = 0;
    else if (std::fmod(std::trunc(hundredths), 10.0f) != 0.0f)
        decimals = 2;
    else
        decimals = 1;
    return ToText(x, decimals) + suffix;
}

}  // namespace zumbra::game
