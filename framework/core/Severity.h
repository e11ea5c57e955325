#pragma once
#include <array>
#include <cstdint>

namespace vornix {

// Severities are bit flags; filters are masks over them.
enum class Severity : std::int32_t {
    None = 0,
    Info = 1,
    Warning = 2,
    Error = 4,
    All = 7,
};

// A filter value that lets every severity through (the largest signed 32-bit value).
inline constexpr std::int32_t kEverySeverity = 2147483647;

constexpr bool MaskHas(std::int32_t mask, Severity severity) {
    return (mask & static_cast<std::int32_t>(severity)) != 0;
}

constexpr std::int32_t SeverityMask(bool info, bool warning, bool error) {
    return (info ? 1 : 0) | (warning ? 2 : 0) | (error ? 4 : 0);
}

constexpr std::int32_t SeverityMask(const std::array<bool, 3>& flags) {
    return SeverityMask(flags[0], flags[1], flags[2]);
}

const char* SeverityName(Severity severity);

}  // namespace vornix
