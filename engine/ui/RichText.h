#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zumbra {

// One piece of a rich text: plain text, a line break (`<br>` or '\n') or an inline icon
// (`<sprite index=N>`). Any other tag is kept as literal text.
struct RichRun {
    enum class Kind { Text, LineBreak, Sprite };
    Kind kind = Kind::Text;
    std::u32string text;  // decoded code points (Text)
    int sprite = -1;      // icon index (Sprite)
    bool operator==(const RichRun&) const = default;
};

// Splits a text into runs. Malformed UTF-8 bytes become U+FFFD; the parse never fails.
std::vector<RichRun> ParseRichText(std::string_view text);

// Decodes UTF-8 (invalid bytes → U+FFFD).
std::u32string DecodeUtf8(std::string_view text);

}  // namespace zumbra
