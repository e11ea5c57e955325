/*
 * Changes the case of UTF-8 text by culture and detects right-to-left characters. The case
 * functions resolve a culture name to a cached C locale, then decode the text one code point at a
 * time, map it and encode it again; bytes that are not valid UTF-8 are copied unchanged. The
 * right-to-left checks use the same decoder with a sorted range table and need no locale.
 * DecodeUtf8 is the shared base: it either returns a valid code point with its byte length or
 * nothing.
 */
#include "framework/core/TextUtility.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "engine/core/AsciiText.h"
#include "framework/core/Exceptions.h"

namespace vornix {

namespace {

// Both ends are inclusive; a single code point has first equal to last.
struct Range {
    char32_t first, last;
};

// Code points of bidirectional class R or AL between U+05BE and U+10B7F (Unicode 14 data).
constexpr Range kRightToLeft[] = {
    {0x05BE, 0x05BE},   {0x05C0, 0x05C0},   {0x05C3, 0x05C3},   {0x05C6, 0x05C6},   {0x05D0, 0x05EA},
    {0x05EF, 0x05F4},   {0x0608, 0x0608},   {0x060B, 0x060B},   {0x060D, 0x060D},   {0x061B, 0x064A},
    {0x066D, 0x066F},   {0x0671, 0x06D5},   {0x06E5, 0x06E6},   {0x06EE, 0x06EF},   {0x06FA, 0x070D},
    {0x070F, 0x0710},   {0x0712, 0x072F},   {0x074D, 0x07A5},   {0x07B1, 0x07B1},   {0x07C0, 0x07EA},
    {0x07F4, 0x07F5},   {0x07FA, 0x07FA},   {0x07FE, 0x0815},   {0x081A, 0x081A},   {0x0824, 0x0824},
    {0x0828, 0x0828},   {0x0830, 0x083E},   {0x0840, 0x0858},   {0x085E, 0x085E},   {0x0860, 0x086A},
    {0x0870, 0x088E},   {0x08A0, 0x08C9},   {0x200F, 0x200F},   {0xFB1D, 0xFB1D},   {0xFB1F, 0xFB28},
    {0xFB2A, 0xFB36},   {0xFB38, 0xFB3C},   {0xFB3E, 0xFB3E},   {0xFB40, 0xFB41},   {0xFB43, 0xFB44},
    {0xFB46, 0xFBC2},   {0xFBD3, 0xFD3D},   {0xFD50, 0xFD8F},   {0xFD92, 0xFDC7},   {0xFDF0, 0xFDFC},
    {0xFE70, 0xFE74},   {0xFE76, 0xFEFC},   {0x10800, 0x10805}, {0x10808, 0x10808}, {0x1080A, 0x10835},
    {0x10837, 0x10838}, {0x1083C, 0x1083C}, {0x1083F, 0x10855}, {0x10857, 0x1089E}, {0x108A7, 0x108AF},
    {0x108E0, 0x108F2}, {0x108F4, 0x108F5}, {0x108FB, 0x1091B}, {0x10920, 0x10939}, {0x1093F, 0x1093F},
    {0x10980, 0x109B7}, {0x109BC, 0x109CF}, {0x109D2, 0x10A00}, {0x10A10, 0x10A13}, {0x10A15, 0x10A17},
    {0x10A19, 0x10A35}, {0x10A40, 0x10A48}, {0x10A50, 0x10A58}, {0x10A60, 0x10A9F}, {0x10AC0, 0x10AE4},
    {0x10AEB, 0x10AF6}, {0x10B00, 0x10B35}, {0x10B40, 0x10B55}, {0x10B58, 0x10B72}, {0x10B78, 0x10B7F},
};

// A fixed list, so trimming does not depend on the locale. Zero-width space U+200B is outside it
// and counts as text.
bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// A plain copyable handle: it does not own the locale, which stays allocated for the process.
struct Culture {
    locale_t locale;
    bool turkic;  // dotted and dotless i
};

// Created once and never freed, because cached cultures may share it.
locale_t Utf8Fallback() {
    static locale_t fallback = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return fallback;
}

// Systems spell the codeset with or without the hyphen and in either case.
bool IsUtf8(locale_t l) {
    const std::string codeset = zumbra::ascii::Lower(nl_langinfo_l(CODESET, l));
    return codeset == "utf-8" || codeset == "utf8";
}

// Finds or creates the culture for a name. "tr-TR" becomes "tr_TR", then "tr_TR.UTF-8" and
// "tr_TR.utf8" are tried, and if neither is installed the fallback locale serves. An empty name
// means the environment's locale. The result is cached under the name as given, so later changes
// to the environment variables are not seen.
Culture ResolveCulture(std::string_view culture) {
    static std::mutex mutex;
    // Locales live for the whole process; the cache is never destroyed so they stay reachable.
    static auto* cache = new std::map<std::string, Culture, std::less<>>();
    // Held until the end, so two threads cannot create a locale for the same name twice.
    std::lock_guard lock(mutex);
    if (auto it = cache->find(culture); it != cache->end()) return it->second;

    locale_t l = static_cast<locale_t>(0);
    std::string language;
    if (culture.empty()) {
        l = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        // The mappings work on Unicode code points, so an environment locale with another codeset
        // is dropped in favour of the fallback.
        if (l && !IsUtf8(l)) {
            freelocale(l);
            l = static_cast<locale_t>(0);
        }
        const char* lang = nullptr;
        // The same precedence the C library uses for character types; unset and empty variables
        // are passed over.
        for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            if ((lang = std::getenv(var)) && *lang) break;
        }
        if (lang) language = std::string(lang).substr(0, 2);
    } else {
        std::string name(culture);
        std::replace(name.begin(), name.end(), '-', '_');
        language = name.substr(0, name.find('_'));
        for (const char* suffix : {".UTF-8", ".utf8"}) {
            if ((l = newlocale(LC_CTYPE_MASK, (name + suffix).c_str(), static_cast<locale_t>(0)))) break;
        }
    }
    language = zumbra::ascii::Lower(language);
    // The flag comes from the language name and not from the locale, so Turkish rules hold even
    // when the fallback locale is used.
    Culture resolved{l ? l : Utf8Fallback(), language == "tr" || language == "az"};
    cache->emplace(std::string(culture), resolved);
    return resolved;
}

// The Turkic pairs go first, because the fallback locale would turn i into a dotless I. The
// mapping is one code point to one, so a letter whose capital form needs two, such as ß, cannot
// expand.
char32_t Upper(char32_t c, const Culture& culture) {
    if (culture.turkic) {
        if (c == U'i') return U'\u0130';
        if (c == U'\u0131') return U'I';
    }
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), culture.locale));
}

char32_t Lower(char32_t c, const Culture& culture) {
    if (culture.turkic) {
        if (c == U'I') return U'\u0131';
        if (c == U'\u0130') return U'i';
    }
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), culture.locale));
}

template <class Map>
std::string MapCodePoints(std::string_view text, Map map) {
    std::string out;
    // Only a starting size: a mapped character may need more bytes, as when the one-byte i becomes
    // the two-byte U+0130.
    out.reserve(text.size());
    while (!text.empty()) {
        auto cp = DecodeUtf8(text);
        if (!cp) {
            out += text.front();  // broken bytes pass through unchanged
            text.remove_prefix(1);
            continue;
        }
        AppendUtf8(out, map(cp->value));
        text.remove_prefix(cp->length);
    }
    return out;
}

// Returns a view into the argument's bytes, so the caller's text must outlive it. A broken byte at
// either end counts as content and stops the trimming there.
std::string_view Trim(std::string_view text) {
    while (!text.empty()) {
        auto cp = DecodeUtf8(text);
        if (!cp || !IsWhiteSpace(cp->value)) break;
        text.remove_prefix(cp->length);
    }
    while (!text.empty()) {
        // Step back over one code point.
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        auto cp = DecodeUtf8(text.substr(start));
        // The code point must reach exactly to the end. For a space followed by a stray 0x80, the
        // step back lands on the space, which decodes to one byte out of two, so nothing is
        // removed.
        if (!cp || cp->length != text.size() - start || !IsWhiteSpace(cp->value)) break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

bool IsLetter(char32_t c, const Culture& culture) {
    return iswalpha_l(static_cast<wint_t>(c), culture.locale);
}

}  // namespace

// Decodes the first code point only. Empty, truncated and malformed input all give nothing, so
// callers that loop must step over a bad byte themselves.
std::optional<DecodedCodePoint> DecodeUtf8(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80) return DecodedCodePoint{b0, 1};
    std::size_t length;
    char32_t value;
    // The smallest value that needs this many bytes, used below to refuse overlong forms.
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, value = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, value = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, value = b0 & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82, then 0x20AC.
        value = (value << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, values past the Unicode range and surrogates. C0 80, for example,
    // yields 0, which is below the two-byte minimum 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return DecodedCodePoint{value, length};
}

// Does not validate its input; a caller must pass a real code point. U+0130 falls in the two-byte
// branch and becomes C4 B0.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string TextUtility::ToUpper(std::string_view item, std::string_view culture) {
    const Culture c = ResolveCulture(culture);
    return MapCodePoints(item, [&](char32_t cp) { return Upper(cp, c); });
}

std::string TextUtility::ToLower(std::string_view item, std::string_view culture) {
    const Culture c = ResolveCulture(culture);
    return MapCodePoints(item, [&](char32_t cp) { return Lower(cp, c); });
}

std::string TextUtility::ToCase(std::string_view item, TextCaseFormat format, std::string_view culture) {
    switch (format) {
        case TextCaseFormat::Raw:
            return std::string(item);
        case TextCaseFormat::UpperCase:
            return ToUpper(item, culture);
        case TextCaseFormat::LowerCase:
            return ToLower(item, culture);
        case TextCaseFormat::SentenceCase:
            return ToSentenceCase(item, ".", culture);
        case TextCaseFormat::TitleCase:
            return ToTitleCase(item, culture);
    }
    // Reached only when format holds a value outside the enum. If Throw returns, the caller gets
    // the text unchanged.
    Exceptions::Throw(std::out_of_range("Unsupported TextCaseFormat (Parameter 'format')"));
    return std::string(item);
}

// Trims the text, splits it at the delimiter, raises the first non-blank character of each piece
// and lowers the rest. "hello. WORLD." splits into "hello", " WORLD" and an empty piece, and comes
// out as "Hello. World.". Capitals inside a sentence, such as those of names, are lost.
std::string TextUtility::ToSentenceCase(std::string_view item, std::string_view delimiter,
                                        std::string_view culture) {
    if (item.empty()) return std::string(item);
    const std::string_view text = Trim(item);
    if (text.empty()) return std::string();
    const Culture c = ResolveCulture(culture);

    std::vector<std::string_view> pieces;
    // An empty delimiter makes the whole text one sentence. The search loop could not handle it:
    // an empty string is found at every position, so start would never advance.
    if (delimiter.empty()) {
        pieces.push_back(text);
    } else {
        std::size_t start = 0;
        for (std::size_t at; (at = text.find(delimiter, start)) != std::string_view::npos;
             start = at + delimiter.size()) {
            pieces.push_back(text.substr(start, at - start));
        }
        pieces.push_back(text.substr(start));
    }
    const bool endsWithDelimiter = !delimiter.empty() && text.ends_with(delimiter);
    // A closing delimiter leaves an empty last piece; it is left out here and the delimiter is
    // written after the piece before it.
    const std::size_t count = endsWithDelimiter ? pieces.size() - 1 : pieces.size();

    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view piece = pieces[i];
        std::size_t blanks = 0;
        std::optional<DecodedCodePoint> first;
        while (blanks < piece.size()) {
            auto cp = DecodeUtf8(piece.substr(blanks));
            if (cp && IsWhiteSpace(cp->value)) {
                blanks += cp->length;
                continue;
            }
            // A broken byte stands in as the first character with length 1, so the remainder
            // starts right after it. Decoding again below tells this case from a real code point
            // and copies the byte raw.
            first = cp ? cp : DecodedCodePoint{static_cast<unsigned char>(piece[blanks]), 1};
            break;
        }
        // A piece made only of blanks contributes nothing but its delimiter: "a. .b" becomes
        // "A..B".
        if (first) {
            out += piece.substr(0, blanks);
            if (DecodeUtf8(piece.substr(blanks))) {
                AppendUtf8(out, Upper(first->value, c));
            } else {
                out += piece[blanks];
            }
            out += MapCodePoints(piece.substr(blanks + first->length),
                                 [&](char32_t cp) { return Lower(cp, c); });
        }
        if (i + 1 < count || endsWithDelimiter) out += delimiter;
    }
    return out;
}

std::string TextUtility::ToTitleCase(std::string_view item, std::string_view culture) {
    const std::string lowered = ToLower(item, culture);
    const Culture current = ResolveCulture({});
    std::string out;
    out.reserve(lowered.size());
    std::string_view rest = lowered;
    // Tells whether the previous character belongs to a word, so only a letter met while it is
    // false is raised. "o'NEIL smith-jones" becomes "O'neil Smith-Jones": the apostrophe keeps the
    // word open, while the space and the hyphen end it.
    bool inWord = false;
    while (!rest.empty()) {
        auto cp = DecodeUtf8(rest);
        if (!cp) {
            out += rest.front();
            rest.remove_prefix(1);
            // A broken byte ends the word, so a letter after it is raised.
            inWord = false;
            continue;
        }
        const char32_t c = cp->value;
        if (IsLetter(c, current)) {
            AppendUtf8(out, inWord ? c : Upper(c, current));
            inWord = true;
        } else {
            AppendUtf8(out, c);
            // An apostrophe inside a word ("o'neil") does not start a new one.
            inWord = inWord && (c == U'\'' || c == U'\u2019');
        }
        rest.remove_prefix(cp->length);
    }
    return out;
}

std::string TextUtility::GetNonWrappedVisualStringFromBdiString(std::string_view text, bool,
                                                                TextCaseFormat caseFormat,
                                                                std::string_view culture) {
    return ToCase(text, caseFormat, culture);
}

bool TextUtility::IsRightToLeftCodePoint(char32_t c) {
    if (c < kRightToLeft[0].first || c > 0x10B7F) return false;
    // Finds the first range that starts after c; the one before it is the only candidate, which
    // needs the table sorted and free of overlaps. For U+05BF the search stops at 0x05C0, steps
    // back to 0x05BE, and that range ends too early, so the answer is false.
    auto it = std::upper_bound(std::begin(kRightToLeft), std::end(kRightToLeft), c,
                               [](char32_t v, const Range& r) { return v < r.first; });
    if (it == std::begin(kRightToLeft)) return false;
    --it;
    return c <= it->last;
}

// The position counts bytes, not characters. One that falls inside a multi-byte character meets a
// continuation byte, which does not decode, and gives false.
bool TextUtility::IsCharacterRAndAlCat(std::string_view text, std::size_t position) {
    if (position >= text.size()) return false;
    auto cp = DecodeUtf8(text.substr(position));
    return cp && IsRightToLeftCodePoint(cp->value);
}

// Stops at the first right-to-left character, so invalid bytes are reported only when they come
// before one.
bool TextUtility::IsAnyCharacterRightToLeft(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        auto cp = DecodeUtf8(rest);
        if (!cp) {
            static constexpr char hex[] = "0123456789ABCDEF";
            std::string dump;
            // The dump covers the whole text, while the offset marks the first bad byte: for 'a'
            // followed by 0xFF the dump is "61 FF" and the offset is 1.
            for (unsigned char b : text) {
                if (!dump.empty()) dump += ' ';
                dump += hex[b >> 4];
                dump += hex[b & 0x0F];
            }
            const std::size_t offset = text.size() - rest.size();
            Exceptions::Throw(std::runtime_error(
                "Exception in Right-To-Left text validation.\nOriginal string:\n" + std::string(text) +
                "\nHex string dump:\n" + dump + "\nInner exception:\nInvalid UTF-8 sequence at byte " +
                std::to_string(offset) + "."));
            return false;
        }
        if (IsRightToLeftCodePoint(cp->value)) return true;
        rest.remove_prefix(cp->length);
    }
    return false;
}

}  // namespace vornix
