/*
 * Splits marked-up UTF-8 into text, line breaks and inline icons. VisitRichText does the scanning
 * and hands out views into the caller's string, while ParseRichText collects the same pieces as
 * decoded runs. Bad bytes and unknown tags never stop either of them.
 */
#include "engine/ui/RichText.h"

#include <cctype>

#include "engine/core/AsciiText.h"

namespace zumbra {

// Needs i < s.size(). Each failure moves i by one byte only, so decoding picks up again at the
// next valid lead byte and a loop always ends.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length; a stray continuation byte gives 0. E2 82 AC has
    // 0xE2 >> 4 = 14, so three bytes, and their payload bits 2, 2 and 0x2C join to U+20AC.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + std::size_t(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
        if ((cc >> 6) != 2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses values written in more bytes than needed, such as C0 80 for 0, along with surrogates
    // and values above U+10FFFF.
    const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += std::size_t(len);
    return cp;
}

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    // The byte count is an upper bound, as each code point uses at least one byte.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) out.push_back(NextCodePoint(s, i));
    return out;
}

namespace {

// `<br>`, `<br/>` or `<br />`, in any case.
bool IsLineBreakTag(std::string_view inner) {
    for (std::string_view tag : {"br", "br/", "br /"}) {
        if (inner.size() != tag.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < tag.size() && same; ++k) same = ascii::Lower(inner[k]) == tag[k];
        if (same) return true;
    }
    return false;
}

// `<sprite index=N>` with optional quotes and spaces; returns N or -1.
int SpriteIndex(std::string_view inner) {
    // Written without its space because the loop skips spaces and quotes wherever they stand.
    constexpr std::string_view prefix = "spriteindex=";
    std::size_t matched = 0, digits = 0;
    int v = 0;
    for (char c : inner) {
        if (c == ' ' || c == '"' || c == '\'') continue;
        if (matched < prefix.size()) {
            if (ascii::Lower(c) != prefix[matched++]) return -1;
            continue;
        }
        // Six digits at most keep v within 999999, so it can't overflow.
        if (!std::isdigit(static_cast<unsigned char>(c)) || ++digits > 6) return -1;
        v = v * 10 + (c - '0');
    }
    return matched == prefix.size() && digits > 0 ? v : -1;
}

}  // namespace

void VisitRichText(std::string_view text, RichTextVisitor& visitor) {
    // Everything from here to i is literal text still owed to the visitor; each recognised tag
    // flushes it and restarts it after the '>'.
    std::size_t pending = 0;  // where the bytes not yet handed over start
    auto flush = [&](std::size_t end) {
        if (end > pending) visitor.Text(text.substr(pending, end - pending));
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            flush(i);
            visitor.LineBreak();
            pending = ++i;
            continue;
        }
        if (c == '<') {
            const std::size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view inner = text.substr(i + 1, close - i - 1);
                if (IsLineBreakTag(inner)) {
                    flush(i);
                    visitor.LineBreak();
                    pending = i = close + 1;
                    continue;
                }
                if (const int idx = SpriteIndex(inner); idx >= 0) {
                    flush(i);
                    visitor.Sprite(idx);
                    pending = i = close + 1;
                    continue;
                }
            }
        }
        // An unknown tag advances by one character, not past its '>'. In "<b<br>" the first '<'
        // fails, the second matches, and the visitor gets the text "<b" and then a break.
        ++i;
    }
    flush(text.size());
}

std::vector<RichRun> ParseRichText(std::string_view text) {
    struct Runs final : RichTextVisitor {
        std::vector<RichRun> runs;
        void Text(std::string_view utf8) override {
            if (!runs.empty() && runs.back().kind == RichRun::Kind::Text)
                runs.back().text += DecodeUtf8(utf8);
            else
                runs.push_back({RichRun::Kind::Text, DecodeUtf8(utf8), -1});
        }
        void LineBreak() override { runs.push_back({RichRun::Kind::LineBreak, {}, -1}); }
        void Sprite(int index) override { runs.push_back({RichRun::Kind::Sprite, {}, index}); }
    } v;
    VisitRichText(text, v);
    // runs is a member of v, so without the move the vector would be copied.
    return std::move(v.runs);
}

}  // namespace zumbra
