/*
 * Loads TrueType files through stb_truetype and uses glyph lookups to decide which font can show a
 * text. ValidateText walks the text as UTF-8, asks FontHasCharacter about each decoded character
 * of the basic plane, and turns to DefaultFont at the first one missing. The default font is
 * process-wide state behind a mutex, loaded on demand unless SetDefaultFont supplied one.
 */
#include "framework/core/FontUtility.h"

#include <stb_truetype.h>

#include <mutex>

#include "engine/core/Paths.h"
#include "framework/core/AtomicFile.h"
#include "framework/core/Log.h"
#include "framework/core/TextUtility.h"

namespace vornix {

// Defined here so the header needs no stb_truetype; the destructor is defaulted below it because
// unique_ptr needs the complete type to delete it.
struct TrueTypeFont::Info {
    stbtt_fontinfo font;
};

TrueTypeFont::~TrueTypeFont() = default;

std::shared_ptr<TrueTypeFont> TrueTypeFont::Load(const std::filesystem::path& path, std::string* error) {
    auto bytes = AtomicFile::Read(path);
    if (!bytes) {
        if (error) *error = "cannot read " + path.string();
        return nullptr;
    }
    std::shared_ptr<TrueTypeFont> font(new TrueTypeFont());
    // The bytes must be in place before stbtt_InitFont, which keeps a pointer into them: data_
    // must not be resized or replaced while info_ is in use.
    font->data_.assign(bytes->begin(), bytes->end());
    font->info_ = std::make_unique<Info>();
    font->name_ = path.filename().string();
    // Index 0 gives offset 0 for a plain font file and the first member's offset for a collection;
    // a negative result means the format was not recognised.
    const int offset = stbtt_GetFontOffsetForIndex(font->data_.data(), 0);
    if (font->data_.size() < 12 || offset < 0 ||
        !stbtt_InitFont(&font->info_->font, font->data_.data(), offset)) {
        if (error) *error = path.string() + " is not a TrueType font";
        return nullptr;
    }
    return font;
}

bool TrueTypeFont::HasGlyph(char32_t c) const {
    // Glyph index 0 is the font's missing-glyph entry, so it counts as absent.
    return stbtt_FindGlyphIndex(&info_->font, static_cast<int>(c)) != 0;
}

namespace {

struct DefaultFontState {
    std::mutex mutex;
    bool tried = false;
    std::shared_ptr<const Font> font;
};

DefaultFontState& State() {
    static DefaultFontState state;
    return state;
}

}  // namespace

std::shared_ptr<const Font> FontUtility::DefaultFont() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // A failed load leaves font null but tried set, so later calls return null without reading the
    // file or warning again. The lock is held throughout, so concurrent first callers wait for a
    // single load.
    if (!state.font && !state.tried) {
        state.tried = true;
        std::string error;
        state.font = TrueTypeFont::Load(zumbra::Paths::ContentDir() / "fonts" / kBuiltInFontResource, &error);
        if (!state.font)
            Log::WarningFormat("Built-in font {0} is not available: {1}", kBuiltInFontResource, error);
    }
    return state.font;
}

void FontUtility::SetDefaultFont(std::shared_ptr<const Font> font) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.font = std::move(font);
    // Setting null clears tried as well, so the next DefaultFont call loads the built-in font
    // again.
    state.tried = state.font != nullptr;
}

bool FontUtility::FontHasCharacter(const Font& font, char32_t c) {
    switch (c) {
        case U'\t':
        case U'\n':
        case U'\r':
        case U'\u007F':
        case U'\u00A0':
        case U'\u2019':
            return true;
        default:
            return font.HasGlyph(c);
    }
}

std::shared_ptr<const Font> FontUtility::ValidateText(std::shared_ptr<const Font> sourceFont,
                                                      std::string_view text) {
    if (!sourceFont) return DefaultFont();
    std::string_view rest = text;
    while (!rest.empty()) {
        auto cp = DecodeUtf8(rest);
        // Where nothing decodes, one byte is skipped so the loop still advances; such bytes never
        // cause a fallback. A decoded character moves by its own length, for example 2 bytes for
        // U+00E9.
        const std::size_t step = cp ? cp->length : 1;
        // Characters beyond the basic plane are surrogate pairs to the engine's text and are not checked.
        if (cp && cp->value <= 0xFFFF && !FontHasCharacter(*sourceFont, cp->value)) {
            std::string character;
            AppendUtf8(character, cp->value);
            Log::WarningFormat("Unsupported character {0} ({1}) in text \"{2}\"", character,
                               static_cast<std::uint32_t>(cp->value), text);
            // The fallback is returned without being checked against the text, so it may lack the
            // character too.
            auto fallback = DefaultFont();
            return fallback ? fallback : sourceFont;
        }
        rest.remove_prefix(step);
    }
    return sourceFont;
}

}  // namespace vornix
