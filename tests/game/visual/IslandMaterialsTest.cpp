/*
 * Checks the colours that islands take: a shadow colour chosen by world id, and a top colour
 * chosen by set and index. Both lookups accept numbers outside the listed ones, through a default
 * look, a wrapped index or a fallback set, so callers needn't check the range first.
 */
#include "game/visual/IslandMaterials.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace zumbra::game {
namespace {

TEST(IslandMaterialsTest, ShadowColourPerWorld) {
    const IslandMaterials& m = IslandMaterials::Get();
    struct Case {
        int world;
        glm::vec4 colour;
    };
    // Worlds 2, 3 and 5 have their own colour. 4 shares the default with ids that have no look,
    // such as 0 and -3.
    const Case cases[] = {{2, m.blueShadowcolor},   {3, m.oliveShadowcolor},  {5, m.desertShadowcolor},
                          {4, m.islandShadowcolor}, {0, m.islandShadowcolor}, {-3, m.islandShadowcolor}};
    for (const Case& c : cases) EXPECT_EQ(m.GetShadowColor(c.world), c.colour) << c.world;
    // The four looks cast distinct shadows.
    std::set<std::tuple<float, float, float>> distinct;
    for (int w : {2, 3, 4, 5}) {
        glm::vec4 c = m.GetShadowColor(w);
        distinct.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(distinct.size(), 4u);
}

TEST(IslandMaterialsTest, TopColoursBySetAndWrappedIndex) {
    const IslandMaterials& m = IslandMaterials::Get();
    for (int set = 0; set <= 3; ++set) {
        ASSERT_EQ(m.TopSet(set).size(), 5u) << set;
        for (const glm::vec4& c : m.TopSet(set)) {
            EXPECT_EQ(c.a, 1.0f);
            EXPECT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1);
        }
    }
    EXPECT_EQ(m.GetIslandTopColor(1, 2), m.desertTopMaterials[2]);
    EXPECT_EQ(m.GetIslandTopColor(2, 0), m.blueTopMaterials[0]);
    EXPECT_EQ(m.GetIslandTopColor(3, 4), m.oliveTopMaterials[4]);
    EXPECT_EQ(m.GetIslandTopColor(0, 1), m.islandTopMaterials[1]);
    EXPECT_EQ(m.GetIslandTopColor(9, 1), m.islandTopMaterials[1]);
    // With five colours in a set, index 7 wraps to 2. Index -1 has to come out as 4, which a plain
    // % wouldn't give, since -1 % 5 is -1 in C++.
    EXPECT_EQ(m.GetIslandTopColor(1, 7), m.desertTopMaterials[2]);
    EXPECT_EQ(m.GetIslandTopColor(1, -1), m.desertTopMaterials[4]);
}

TEST(IslandMaterialsTest, EmptySetsFallBack) {
    // Works on its own copy, so that clearing sets leaves the shared instance whole for other
    // tests.
    IslandMaterials m = IslandMaterials::BuiltIn();
    m.oliveTopMaterials.clear();
    EXPECT_EQ(m.GetIslandTopColor(3, 2), m.islandTopMaterials[2]);
    // With the default set empty as well, the last resort is opaque white.
    m.islandTopMaterials.clear();
    EXPECT_EQ(m.GetIslandTopColor(3, 2), glm::vec4(1.0f));
}

}  // namespace
}  // namespace zumbra::game
