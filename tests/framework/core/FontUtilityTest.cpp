/*
 * Checks how text is matched to a font: which characters count as present, when a text keeps its
 * font, and when it switches to the default font with a warning. Fonts with hand-picked glyph sets
 * make the outcome independent of real font files. The last tests load a real TrueType file and
 * two unusable paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "../support/LogCapture.h"
#include "framework/core/FontUtility.h"

namespace vornix {
namespace {

using testing::LogCapture;

// A font whose coverage is exactly the set it was given, with no special treatment of control
// characters.
class SetFont final : public Font {
public:
    SetFont(std::string name, std::set<char32_t> glyphs)
        : name_(std::move(name)), glyphs_(std::move(glyphs)) {}
    bool HasGlyph(char32_t c) const override { return glyphs_.count(c) > 0; }
    std::string Name() const override { return name_; }

private:
    std::string name_;
    std::set<char32_t> glyphs_;
};

class FontUtilityTest : public ::testing::Test {
protected:
    // The default font is static state shared by all tests in the process, so it is set before
    // each test here and cleared afterwards.
    void SetUp() override { FontUtility::SetDefaultFont(fallback); }
    void TearDown() override { FontUtility::SetDefaultFont(nullptr); }
    // It has no glyphs at all, so a character reported as present can only owe that to the rules
    // in FontUtility.
    std::shared_ptr<const Font> fallback = std::make_shared<SetFont>("fallback", std::set<char32_t>{});
    std::shared_ptr<const Font> latin =
        std::make_shared<SetFont>("latin", std::set<char32_t>{U'a', U'b', U'c', U' ', U'\u00E9'});
};

TEST_F(FontUtilityTest, ControlAndSpecialCharactersAlwaysCount) {
    for (char32_t c : {U'\t', U'\n', U'\r', U'\u007F', U'\u00A0', U'\u2019'}) {
        EXPECT_TRUE(FontUtility::FontHasCharacter(*fallback, c)) << static_cast<std::uint32_t>(c);
    }
    EXPECT_FALSE(FontUtility::FontHasCharacter(*fallback, U'a'));
}

TEST_F(FontUtilityTest, TextTheFontCoversKeepsTheFont) {
    LogCapture capture;
    // The tab and U+2019 are not in latin's set; they pass because they count for any font, while
    // the other characters are real glyphs.
    EXPECT_EQ(FontUtility::ValidateText(latin, "abc \u00E9\t\u2019"), latin);
    // U+1F600 lies above U+FFFF and is missing from latin, yet causes no switch.
    EXPECT_EQ(FontUtility::ValidateText(latin, "ab \U0001F600"), latin)
        << "characters beyond the basic plane are not checked";
    EXPECT_EQ(capture.CountSeverity(Severity::Warning), 0);
}

TEST_F(FontUtilityTest, AMissingCharacterSwitchesToTheDefaultFontWithAWarning) {
    LogCapture capture;
    // Both z and U+05D0 are missing, but the warning names z, the earlier one, with its decimal
    // code 122.
    EXPECT_EQ(FontUtility::ValidateText(latin, "abz\u05D0"), fallback);
    EXPECT_EQ(capture.Count("Unsupported character z (122) in text \"abz\u05D0\""), 1)
        << "only the first missing one";
}

TEST_F(FontUtilityTest, TheDefaultFontIsTheEnginesBuiltInFont) {
    // Clearing the fixture's font makes DefaultFont fall back to the built-in one.
    FontUtility::SetDefaultFont(nullptr);
    auto font = FontUtility::DefaultFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Name(), "DejaVuSans-Bold.ttf");
    EXPECT_EQ(FontUtility::DefaultFont(), font) << "loaded once";
    // latin has none of x, y and z, so the built-in font is returned.
    EXPECT_EQ(FontUtility::ValidateText(latin, "xyz"), font);
}

TEST(TrueTypeFont, LoadsAFontFileAndAnswersGlyphs) {
    auto font =
        TrueTypeFont::Load(std::filesystem::path(ZUMBRA_CONTENT_DIR) / "fonts" / "DejaVuSans-Bold.ttf");
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->HasGlyph(U'A'));
    EXPECT_TRUE(font->HasGlyph(U'\u00E9'));
    EXPECT_FALSE(font->HasGlyph(U'\uE000')) << "a private-use code point";
}

TEST(TrueTypeFont, RefusesFilesThatAreNotFonts) {
    std::string error;
    // A failed load returns null and puts the reason into the error string, which callers may omit
    // as the test above does.
    EXPECT_EQ(TrueTypeFont::Load("/nonexistent/font.ttf", &error), nullptr);
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    const auto notAFont = std::filesystem::temp_directory_path() / "zumbra-not-a-font.ttf";
    { std::ofstream(notAFont) << "definitely not a font file"; }
    // The temporary stream was closed at the end of its own statement, so the text is on disk
    // before Load reads it.
    EXPECT_EQ(TrueTypeFont::Load(notAFont, &error), nullptr);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
    std::filesystem::remove(notAFont);
}

}  // namespace
}  // namespace vornix
