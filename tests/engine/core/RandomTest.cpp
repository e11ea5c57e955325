/*
 * Checks the seeded random generator: its exact sequence, its repeatability, and the bounds of its
 * float and integer ranges. The static generator is shared, so the tests that depend on a sequence
 * set the seed first.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

using zumbra::Random;

namespace {

TEST(Random, SeedGivesTheKnownXorshiftSequence) {
    struct Case {
        std::uint32_t seed;
        std::uint32_t first[4];
    };
    // Fixed numbers pin the algorithm itself. A change to seeding or stepping would still be
    // repeatable, but it would alter what every stored seed produces.
    const Case cases[] = {
        {0, {1900725526u, 1900725046u, 559298752u, 107093222u}},
        {1, {3690984874u, 2346916618u, 2899782266u, 2285563962u}},
        {42, {4076870683u, 2922739962u, 1700172395u, 2620808347u}},
        {0xFFFFFFFFu, {110471304u, 1451848272u, 305508131u, 3111582328u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        Random::InitState(c.seed);
        for (auto expected : c.first) EXPECT_EQ(Random::NextUInt(), expected);
    }
}

TEST(Random, SameSeedSameDrawsAcrossAllKinds) {
    auto draw = [](std::uint32_t seed) {
        Random::InitState(seed);
        std::vector<float> out;
        for (int i = 0; i < 200; ++i) {
            out.push_back(Random::Value());
            out.push_back(Random::Range(-3.0f, 8.0f));
            out.push_back(static_cast<float>(Random::Range(0, 1000)));
        }
        return out;
    };
    EXPECT_EQ(draw(123), draw(123));
    EXPECT_NE(draw(123), draw(124));
}

TEST(Random, ValueAndFloatRangeStayInsideTheirBounds) {
    Random::InitState(7);
    // Started the wrong way round, so the first draw already replaces both.
    float lo = 1, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float r = Random::Range(0.99f, 0.995f);
        ASSERT_GE(r, 0.99f);
        ASSERT_LE(r, 0.995f);
        // Reversed float bounds still give a value between them, unlike reversed integer bounds,
        // which count as empty.
        float swapped = Random::Range(16.0f, 12.0f);
        ASSERT_GE(swapped, 12.0f);
        ASSERT_LE(swapped, 16.0f);
    }
    // Shows that the draws come near both ends. The seed is fixed, so the outcome does not vary
    // between runs.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, IntRangeExcludesMaxAndCoversEveryValue) {
    Random::InitState(99);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        int v = Random::Range(4, 8);  // 4..7
        ASSERT_GE(v, 4);
        ASSERT_LT(v, 8);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6, 7}));
    for (int i = 0; i < 1000; ++i) {
        // The width, 2^32 - 1, does not fit in an int, so a signed subtraction of the bounds would
        // overflow.
        int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        int n = Random::Range(-10, -9);
        ASSERT_EQ(n, -10);
    }
}

TEST(Random, EmptyIntRangeAnswersMin) {
    // A range is empty when max is not above min. Range(5, 3) gives 5, although max is normally
    // excluded.
    const std::pair<int, int> cases[] = {{5, 5}, {5, 3}, {INT_MAX, INT_MIN}, {0, 0}};
    for (auto [min, max] : cases) EXPECT_EQ(Random::Range(min, max), min) << min << ".." << max;
}

}  // namespace
