/*
 * Looks up remote parameters and turns them into text, int or float. Every lookup goes through
 * RemoteValue; the number readers then parse the text and fall back to the caller's default when
 * the parser returns none. Both parsers take the whole trimmed text or nothing, so a half-readable
 * value never yields a number.
 */
#include "sdk/Helpers.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/core/AsciiText.h"
#include "sdk/remote/FirebaseRemoteConfig.h"

namespace zumbra::sdk {

namespace {

// Unlike std::isdigit, this does not depend on the locale and accepts negative char values.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string Helpers::RemoteValue(std::string_view key) {
    return FirebaseRemoteConfig::GetValueForKey(key);
}

std::string Helpers::GetRemoteParameter(std::string_view key, std::string_view defaultValue) {
    std::string value = RemoteValue(key);
    // A remote value therefore cannot set a parameter to empty text.
    if (value.empty()) return std::string(defaultValue);
    return value;
}

int Helpers::GetRemoteParameterInt(std::string_view key, int defaultValue) {
    return ParseInt(RemoteValue(key)).value_or(defaultValue);
}

float Helpers::GetRemoteParameterFloat(std::string_view key, float defaultValue) {
    return ParseFloat(RemoteValue(key)).value_or(defaultValue);
}

std::optional<int> Helpers::ParseInt(std::string_view text) {
    text = zumbra::ascii::Trim(text);
    // from_chars takes '-' but not '+'.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this check "+-5" would pass as -5, since from_chars accepts the '-' that is
        // left.
        if (!text.empty() && !IsDigit(text.front())) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error code catches values too large for an int, such as "3000000000"; the end pointer
    // catches leftovers, as in "12px" or "1.5".
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Works in two steps: the scan checks the form and copies it without '+' signs and commas, then
// from_chars converts the copy. "1,234.5" becomes "1234.5".
std::optional<float> Helpers::ParseFloat(std::string_view text) {
    text = zumbra::ascii::Trim(text);
    std::string clean;
    clean.reserve(text.size());
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') clean.push_back('-');
        ++i;
    }
    // Integer part: digits with ',' group separators between them.
    bool digits = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (IsDigit(c)) {
            clean.push_back(c);
            // Commas count only after a first digit, and group sizes are not checked: "1,2,3"
            // reads as 123, while ",5" gives none.
            digits = true;
        } else if (c == ',' && digits) {
            continue;
        } else {
            break;
        }
    }
    if (i < text.size() && text[i] == '.') {
        clean.push_back('.');
        ++i;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            clean.push_back(text[i]);
            digits = true;
        }
    }
    // Refuses texts such as "", "-" and ".", and also "inf" and "nan", where the scan stops at the
    // first letter.
    if (!digits) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        clean.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            if (text[i] == '-') clean.push_back('-');
            ++i;
        }
        bool expDigits = false;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            clean.push_back(text[i]);
            expDigits = true;
        }
        // An 'e' must be followed by digits, so "2e" is refused rather than read as 2.
        if (!expDigits) return std::nullopt;
    }
    // Anything the scan did not consume, like the 'f' in "5.0f", refuses the whole text.
    if (i != text.size()) return std::nullopt;

    float value = 0.0f;
    auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    // A well-formed number can still be out of range: "1e99" does not fit a float and gives none.
    if (ec != std::errc() || end != clean.data() + clean.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace zumbra::sdk
