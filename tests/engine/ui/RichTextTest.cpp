/*
 * Checks the way from marked-up text to placed quads. ParseRichText splits a string into runs of
 * text, line breaks and sprites, DecodeUtf8 turns bytes into code points, and UIAtlas::Layout
 * fills a TextBlock with quads, a line count and a size. The parser cases compare a flattened
 * string form of the runs, while the layout cases compare measured sizes and positions.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include "engine/ui/UIAtlas.h"

namespace zumbra {
namespace {

using K = RichRun::Kind;

// Flattens runs into one string to compare: BR for a break, S and the index for a sprite, with |
// in between. Code points from 128 up become #, so a replacement character shows as one #.
std::string Describe(const std::vector<RichRun>& runs) {
    std::string s;
    for (const RichRun& r : runs) {
        if (!s.empty()) s += "|";
        if (r.kind == K::LineBreak)
            s += "BR";
        else if (r.kind == K::Sprite)
            s += "S" + std::to_string(r.sprite);
        else
            for (char32_t c : r.text) s += c < 128 ? char(c) : '#';
    }
    return s;
}

TEST(RichTextTest, SplitsTextBreaksAndSprites) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Six digits still parse as an index, while seven leave the whole tag as text.
    const Case cases[] = {
        {"12<sprite index=2>", "12|S2"},
        {"25/100<sprite index=0>", "25/100|S0"},
        {"a<br>b", "a|BR|b"},
        {"a<BR/>b\nc", "a|BR|b|BR|c"},
        {"<sprite index=\"3\"> go", "S3| go"},
        {"<sprite  index = 1 >", "S1"},
        {"1 <sprite index=1> = 10 <sprite index=2>", "1 |S1| = 10 |S2"},
        {"<b>bold</b>", "<b>bold</b>"},            // other tags stay as text
        {"<sprite index=x>", "<sprite index=x>"},  // malformed stays as text
        {"a < b > c", "a < b > c"},
        {"open <sprite index=2", "open <sprite index=2"},
        {"<sprite index=123456><sprite index=1234567>", "S123456|<sprite index=1234567>"},
        {"<sprite index=><SPRITE INDEX=4>", "<sprite index=>|S4"},
        {"a<br />b<br >c", "a|BR|b<br >c"},
        {"\xC3<br>x\xC3", "#|BR|x#"},  // a cut-short character before a tag stays one
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(ParseRichText(c.in)), c.out) << c.in;
}

TEST(RichTextTest, DecodesUtf8AndReplacesBrokenBytes) {
    EXPECT_EQ(DecodeUtf8("h\xC3\xA9"), U"h\u00E9");
    EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC"), U"\u20AC");
    // The literal is split because a hex escape takes in every hex digit that follows: the b would
    // otherwise belong to \xFF.
    EXPECT_EQ(DecodeUtf8("a\xFF"
                         "b"),
              U"a\uFFFDb");
    EXPECT_EQ(DecodeUtf8("\xC3"), U"\uFFFD");            // cut short
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD");  // overlong
}

TEST(RichTextTest, LayoutPutsLinesUnderEachOtherAndCentresThem) {
    const UIAtlas& atlas = UIAtlas::Get();
    TextBlock one, two;
    atlas.Layout("Honey", 40, 1, 1.0f, one);
    atlas.Layout("Honey<br>Honey", 40, 1, 1.0f, two);
    EXPECT_EQ(one.lines, 1);
    EXPECT_EQ(two.lines, 2);
    EXPECT_NEAR(one.size.x, two.size.x, 1e-3f);
    EXPECT_GT(two.size.y, one.size.y * 1.8f);
    TextBlock icon;
    atlas.Layout("<sprite index=0>", 40, 0, 1.0f, icon);
    ASSERT_EQ(icon.quads.size(), 1u);
    EXPECT_TRUE(icon.quads[0].icon);
    EXPECT_NEAR(icon.quads[0].max.x - icon.quads[0].min.x, 46.0f, 0.01f);  // 1.15 em
    // Centred lines of different widths share a centre.
    TextBlock mixed;
    atlas.Layout("iiii<br>WWWWWWWW", 40, 1, 1.0f, mixed);
    float minTop = 1e9f, maxTop = -1e9f;
    // The quads reaching above -45 are those of the first line at size 40; the limits start
    // inverted so that the first such quad sets both.
    for (const LaidQuad& q : mixed.quads)
        if (q.max.y > -45) minTop = std::min(minTop, q.min.x), maxTop = std::max(maxTop, q.max.x);
    EXPECT_NEAR((minTop + maxTop) * 0.5f, mixed.size.x * 0.5f, 4.0f);
}

// A label keeps one block and lays out again whenever its text changes: nothing of the longer
// text before may stay in the shorter one after.
TEST(RichTextTest, ALaidOutBlockLaidOutAgainEqualsAFreshOne) {
    const UIAtlas& atlas = UIAtlas::Get();
    for (int align : {0, 1, 2}) {
        SCOPED_TRACE(align);
        TextBlock reused, fresh;
        // Four lines with a sprite come first, then two without one, so a quad, line count or
        // width kept from the first call shows.
        atlas.Layout("WWWW<br>ii<sprite index=1><br>Honey\nmore", 40, align, 1.0f, reused);
        atlas.Layout("ii<br>WWWWWW", 40, align, 1.0f, reused);
        atlas.Layout("ii<br>WWWWWW", 40, align, 1.0f, fresh);
        EXPECT_EQ(reused.lines, fresh.lines);
        EXPECT_EQ(reused.size, fresh.size);
        // A mismatch has to stop here, as the loop indexes both vectors by the size of fresh.
        ASSERT_EQ(reused.quads.size(), fresh.quads.size());
        for (std::size_t i = 0; i < fresh.quads.size(); ++i) {
            EXPECT_EQ(reused.quads[i].min, fresh.quads[i].min) << i;
            EXPECT_EQ(reused.quads[i].max, fresh.quads[i].max) << i;
        }
    }
}

TEST(RichTextTest, UnknownIconsAndCharactersDoNotBreakTheLayout) {
    TextBlock b;
    UIAtlas::Get().Layout("x<sprite index=99>\u4E2D", 40, 0, 1.0f, b);
    EXPECT_GE(b.quads.size(), 1u);
    EXPECT_GT(b.size.x, 0);
}

}  // namespace
}  // namespace zumbra
