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

// The code point at `i` (U+FFFD for an invalid byte), moving `i` past it; DecodeUtf8 one at a time.
char32_t NextCodePoint(std::string_view text, std::size_t& i);

// The pieces ParseRichText makes, handed over as they are found and without copies, so a text can
// be laid out every frame without touching the heap. Text gets the raw UTF-8 bytes between tags.
class RichTextVisitor {
public:
    virtual void Text(std::string_view utf8) = 0;
    virtual void LineBreak() = 0;
    virtual void Sprite(int index) = 0;

protected:
    ~RichTextVisitor() = default;
};
void VisitRichText(std::string_view text, RichTextVisitor& visitor);

}  // namespace zumbra
