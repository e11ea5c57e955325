#include "engine/ui/RichText.h"

#include <cctype>

#include "engine/core/AsciiText.h"

namespace zumbra {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + std::size_t(len) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        const bool overlong =
            (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (!ok || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(len);
    }
    return out;
}

namespace {

// `<sprite index=N>` with optional quotes and spaces; returns N or -1.
int SpriteIndex(std::string_view inner) {
    std::string t = ascii::Lower(inner);
    std::string compact;
    for (char c : t)
        if (c != ' ' && c != '"' && c != '\'') compact.push_back(c);
    const std::string prefix = "spriteindex=";
    if (compact.rfind(prefix, 0) != 0) return -1;
    const std::string num = compact.substr(prefix.size());
    if (num.empty() || num.size() > 6) return -1;
    int v = 0;
    for (char c : num) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

std::vector<RichRun> ParseRichText(std::string_view text) {
    std::vector<RichRun> runs;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        if (!runs.empty() && runs.back().kind == RichRun::Kind::Text)
            runs.back().text += DecodeUtf8(pending);
        else
            runs.push_back({RichRun::Kind::Text, DecodeUtf8(pending), -1});
        pending.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            flush();
            runs.push_back({RichRun::Kind::LineBreak, {}, -1});
            ++i;
            continue;
        }
        if (c == '<') {
            const std::size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view inner = text.substr(i + 1, close - i - 1);
                const std::string low = ascii::Lower(inner);
                if (low == "br" || low == "br/" || low == "br /") {
                    flush();
                    runs.push_back({RichRun::Kind::LineBreak, {}, -1});
                    i = close + 1;
                    continue;
                }
                if (const int idx = SpriteIndex(inner); idx >= 0) {
                    flush();
                    runs.push_back({RichRun::Kind::Sprite, {}, idx});
                    i = close + 1;
                    continue;
                }
            }
        }
        pending.push_back(c);
        ++i;
    }
    flush();
    return runs;
}

}  // namespace zumbra
