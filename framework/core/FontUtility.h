#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vornix {

// What FontUtility needs of a font: whether it has a glyph.
class Font {
public:
    virtual ~Font() = default;
    virtual bool HasGlyph(char32_t c) const = 0;
    virtual std::string Name() const = 0;
};

// A TrueType font file.
class TrueTypeFont final : public Font {
public:
    // Null (and *error) when the file is missing or not a font.
    static std::shared_ptr<TrueTypeFont> Load(const std::filesystem::path& path,
                                              std::string* error = nullptr);
    ~TrueTypeFont() override;

    bool HasGlyph(char32_t c) const override;
    std::string Name() const override { return name_; }

private:
    TrueTypeFont() = default;
    struct Info;
    std::vector<unsigned char> data_;
    std::unique_ptr<Info> info_;
    std::string name_;
};

class FontUtility {
public:
    // The engine's built-in font (the one the UI text is drawn with), in the content's "fonts" folder.
    static constexpr std::string_view kBuiltInFontResource = "DejaVuSans-Bold.ttf";

    // Loaded on first use from the built-in resource; null when that is missing (logged once).
    static std::shared_ptr<const Font> DefaultFont();
    static void SetDefaultFont(std::shared_ptr<const Font> font);

    // Tab, line feed, carriage return, U+007F, U+00A0 and U+2019 always count as present.
    static bool FontHasCharacter(const Font& font, char32_t c);
    // sourceFont when it has every character of text (outside the astral planes), else DefaultFont
    // (after a warning naming the first missing character). sourceFont also when there is no default.
    static std::shared_ptr<const Font> ValidateText(std::shared_ptr<const Font> sourceFont,
                                                    std::string_view text);
};

}  // namespace vornix
