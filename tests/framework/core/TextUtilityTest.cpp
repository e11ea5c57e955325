/*
 * Checks case conversion, right-to-left detection and UTF-8 decoding, largely through tables of
 * input and expected output. An unknown case format or broken text does not throw at the caller:
 * it is reported to the subscribers of Exceptions and a plain answer comes back. The tests for
 * this subscribe first and unsubscribe before they judge the report.
 */
#include <gtest/gtest.h>

#include "framework/core/Exceptions.h"
#include "framework/core/TextUtility.h"

namespace vornix {
namespace {

TEST(TextUtility, SentenceCase) {
    // In "a.  .b" the pieces between the dots are "a", two blanks and "b"; the blanks go and both
    // dots stay, giving "A..B".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"hello WORLD. this is IT", "Hello world. This is it"},
        {"a. b.", "A. B."},
        {"a.  .b", "A..B"},  // the blank piece vanishes
        {"", ""},
        {"   ", ""},
        {"  padded text.  ", "Padded text."},
        {"ÉCOLE. ÉTÉ", "École. Été"},
        {"...", "..."},
        {"x", "X"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(TextUtility::ToSentenceCase(in), out) << "'" << in << "'";
    EXPECT_EQ(TextUtility::ToSentenceCase("one! TWO! three", "!"), "One! Two! Three");
    // An empty delimiter splits nothing, so the whole text is one sentence and only its first
    // letter is raised.
    EXPECT_EQ(TextUtility::ToSentenceCase("no delimiter HERE", ""), "No delimiter here");
}

TEST(TextUtility, CasesAndCultures) {
    EXPECT_EQ(TextUtility::ToCase("MiXeD ñ", TextCaseFormat::Raw), "MiXeD ñ");
    // A one-to-one mapping leaves ß as it is; full Unicode casing would give SS and lengthen the
    // text.
    EXPECT_EQ(TextUtility::ToCase("straße ñ ω", TextCaseFormat::UpperCase), "STRAßE Ñ Ω");
    EXPECT_EQ(TextUtility::ToCase("ÀÉÎ Ω", TextCaseFormat::LowerCase), "àéî ω");
    EXPECT_EQ(TextUtility::ToCase("the QUICK fox. it RAN", TextCaseFormat::SentenceCase),
              "The quick fox. It ran");
    // A hyphen starts a new word and an apostrophe does not, hence Brown-Fox but O'neil.
    EXPECT_EQ(TextUtility::ToCase("the QUICK brown-fox o'neil", TextCaseFormat::TitleCase),
              "The Quick Brown-Fox O'neil");
    // Turkish pairs i with İ and ı with I, so the culture name must reach the conversion; en-US
    // gives the ordinary result for the same word.
    EXPECT_EQ(TextUtility::ToUpper("istanbul", "tr-TR"), "İSTANBUL");
    EXPECT_EQ(TextUtility::ToLower("ISPARTA", "tr-TR"), "ısparta");
    EXPECT_EQ(TextUtility::ToUpper("istanbul", "en-US"), "ISTANBUL");
    EXPECT_EQ(TextUtility::GetNonWrappedVisualStringFromBdiString("abc אבג", true, TextCaseFormat::UpperCase),
              "ABC אבג")
        << "only the case changes; no reordering";
}

TEST(TextUtility, UnsupportedCaseFormatGoesThroughExceptions) {
    int reported = 0;
    int token = Exceptions::SubscribeWouldThrow([&](const std::exception& e) {
        ++reported;
        EXPECT_NE(std::string(e.what()).find("Unsupported TextCaseFormat"), std::string::npos);
    });
    EXPECT_EQ(TextUtility::ToCase("same", static_cast<TextCaseFormat>(9)), "same");
    Exceptions::UnsubscribeWouldThrow(token);
    EXPECT_EQ(reported, 1);
}

TEST(TextUtility, RightToLeftDetection) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false},
        {"plain latin text", false},
        {"latin with one \u05D0 letter", true},
        {"\u0645\u0631\u062D\u0628\u0627", true},
        {"mark \u200F here", true},
        {"emoji \U0001F600 only", false},
        {"old \U00010800", true},
    };
    for (const auto& [text, rtl] : cases)
        EXPECT_EQ(TextUtility::IsAnyCharacterRightToLeft(text), rtl) << text;
}

TEST(TextUtility, RightToLeftTableRows) {
    // Many rows sit on range edges: 0x05BE is in while its neighbours 0x05BD and 0x05BF are out.
    // The answers follow a fixed table, not current Unicode data, where 0x1E900 is a right-to-left
    // letter.
    const std::vector<std::pair<char32_t, bool>> rows = {
        {0x05BD, false}, {0x05BE, true},   {0x05BF, false}, {0x05C0, true},   {0x05C3, true},
        {0x05C6, true},  {0x05D0, true},   {0x05EA, true},  {0x0621, true},   {0x064A, true},
        {0x064B, false}, {0x200E, false},  {0x200F, true},  {0xFB1D, true},   {0xFE76, true},
        {0xFEFC, true},  {0xFEFD, false},  {0x10800, true}, {0x10805, true},  {0x10B78, true},
        {0x10B7F, true}, {0x10C00, false}, {U'a', false},   {0x1E900, false},
    };
    for (const auto& [cp, rtl] : rows) {
        EXPECT_EQ(TextUtility::IsRightToLeftCodePoint(cp), rtl) << std::hex << static_cast<std::uint32_t>(cp);
        std::string text;
        AppendUtf8(text, cp);
        // The one-byte x puts the encoded code point at index 1, and the answer for the string
        // must agree with the answer for the bare code point.
        EXPECT_EQ(TextUtility::IsCharacterRAndAlCat("x" + text, 1), rtl);
    }
    EXPECT_FALSE(TextUtility::IsCharacterRAndAlCat("", 0));
    EXPECT_FALSE(TextUtility::IsCharacterRAndAlCat("\u05D0", 5));
}

TEST(TextUtility, BrokenTextIsReportedWithAHexDumpAndAnswersFalse) {
    std::string message;
    int token = Exceptions::SubscribeWouldThrow([&](const std::exception& e) { message = e.what(); });
    // 0xD7 opens a two-byte sequence that 0xFF cannot continue, so decoding fails after "ab", yet
    // the dump must show all four bytes.
    const std::string broken = std::string("ab") + '\xD7' + "\xFF";
    EXPECT_FALSE(TextUtility::IsAnyCharacterRightToLeft(broken));
    Exceptions::UnsubscribeWouldThrow(token);
    EXPECT_EQ(message.rfind("Exception in Right-To-Left text validation.\nOriginal string:\n", 0), 0u)
        << message;
    EXPECT_NE(message.find("\nHex string dump:\n61 62 D7 FF\nInner exception:\n"), std::string::npos)
        << message;
}

TEST(TextUtility, Utf8Decoding) {
    EXPECT_FALSE(DecodeUtf8("\xC0\x80"));          // overlong
    EXPECT_FALSE(DecodeUtf8("\xED\xA0\x80"));      // a surrogate
    EXPECT_FALSE(DecodeUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
    EXPECT_FALSE(DecodeUtf8("\xE2\x82"));          // cut short
    // The payload bits give 0x2000 + 0x80 + 0x2C = 0x20AC, and a length of 3 leaves the
    // exclamation mark unread.
    auto euro = DecodeUtf8("\xE2\x82\xAC!");
    ASSERT_TRUE(euro);
    EXPECT_EQ(euro->value, U'\u20AC');
    EXPECT_EQ(euro->length, 3u);
}

}  // namespace
}  // namespace vornix
