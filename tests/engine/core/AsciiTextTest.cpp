/*
 * Checks lower-casing, trimming and prefix matching that know ASCII characters only, so the bytes
 * of UTF-8 text pass through unchanged.
 */
#include "engine/core/AsciiText.h"

#include <gtest/gtest.h>

namespace zumbra {
namespace {

TEST(AsciiText, LowerTouchesOnlyAsciiLetters) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"De-DE", "de-de"},
        {"UTF-8", "utf-8"},
        {"<SPRITE Index=3>", "<sprite index=3>"},
        {"\xC3\x84rger", "\xC3\x84rger"},  // the bytes of a UTF-8 letter stay as they are
        {"@[`{", "@[`{"},                  // the neighbours of A-Z and a-z
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ascii::Lower(c.in), c.out) << c.in;
    EXPECT_EQ(ascii::Upper('z'), 'Z');
    // The brace comes right after 'z' in ASCII, so a range check that reached one too far would
    // turn it into '['.
    EXPECT_EQ(ascii::Upper('{'), '{');
}

TEST(AsciiText, TrimTakesTheCWhiteSpaceOffBothEnds) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {" 12 ", "12"}, {"\t\n\v\f\r 1.5\r\n", "1.5"}, {"a b", "a b"}, {"  \t ", ""},
        {"", ""},       {"\xC2\xA0x", "\xC2\xA0x"},  // no-break space is not ASCII
    };
    // Only the ends are trimmed: "a b" keeps its inner space, and a text of nothing but white
    // space becomes empty.
    for (const auto& c : cases) EXPECT_EQ(ascii::Trim(c.in), c.out) << c.in;
}

TEST(AsciiText, StartsWithNoCase) {
    EXPECT_TRUE(ascii::StartsWithNoCase("HTTPS://example.org", "https://"));
    EXPECT_TRUE(ascii::StartsWithNoCase("http://", "http://"));
    // Six characters against a prefix of seven: a text shorter than the prefix is no match.
    EXPECT_FALSE(ascii::StartsWithNoCase("http:/", "http://"));
    EXPECT_FALSE(ascii::StartsWithNoCase("file:///etc", "https://"));
}

}  // namespace
}  // namespace zumbra
