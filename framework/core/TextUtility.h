#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornix {

enum class TextCaseFormat : std::int32_t {
    Raw = 0,
    UpperCase = 1,
    LowerCase = 2,
    SentenceCase = 3,
    TitleCase = 4,
};

// Case conversion and right-to-left detection on UTF-8 text. culture names a culture ("en-US",
// "tr-TR"); empty means the current one. Thread-safe.
class TextUtility {
public:
    static std::string ToCase(std::string_view item, TextCaseFormat format, std::string_view culture = {});
    static std::string ToUpper(std::string_view item, std::string_view culture = {});
    static std::string ToLower(std::string_view item, std::string_view culture = {});
    // "hello WORLD. this is IT" -> "Hello world. This is it".
    static std::string ToSentenceCase(std::string_view item, std::string_view delimiter = ".",
                                      std::string_view culture = {});
    static std::string ToTitleCase(std::string_view item, std::string_view culture = {});
    // Only the case is applied; the text is not reordered.
    static std::string GetNonWrappedVisualStringFromBdiString(std::string_view text, bool rightToLeft,
                                                              TextCaseFormat caseFormat,
                                                              std::string_view culture = {});
    static bool IsAnyCharacterRightToLeft(std::string_view text);
    // Whether the code point starting at byte position is of bidirectional class R or AL.
    static bool IsCharacterRAndAlCat(std::string_view text, std::size_t position);
    static bool IsRightToLeftCodePoint(char32_t c);
};

// One UTF-8 code point at the front of text: the value and its length in bytes; none when the bytes
// there are not well-formed UTF-8.
struct DecodedCodePoint {
    char32_t value;
    std::size_t length;
};
std::optional<DecodedCodePoint> DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace vornix
