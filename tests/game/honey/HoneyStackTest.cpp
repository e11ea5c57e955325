/*
 * Exercises the stack of honey hexes and the manager of loose ones. The layout tests read slot
 * positions and matrices straight from a HoneyStack; the others run in a fixture whose settings
 * store takes the count that Add writes and hands it back to Load. HexManager is stepped by hand
 * at 60 steps per second, so falls and ages follow from the number of steps and not from the
 * clock.
 */
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "engine/core/EngineContext.h"
#include "engine/storage/SettingsStore.h"
#include "game/currency/CurrencyVault.h"
#include "game/honey/HexManager.h"
#include "game/honey/HoneyStack.h"

namespace zumbra::game {
namespace {

// GoogleTest builds a new fixture for each test, so a stored StackSize does not leak into the next
// one. The store is declared before the run, so it is built first and destroyed last.
class HoneyStackTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::Set(&store); }
    SettingsStore store;
    EngineContext run;  // a run of its own, on that store
};

TEST(HoneyStackLayout, RowsOfTwoAndThreeAlternateUpToHeight24) {
    // Slot 0 stands alone; ten pairs of rows of two and three follow, 1 + 10 * 5 = 51 slots, so
    // slots 48 to 50 form the top row at 20 * 1.2 = 24. A row of three is filled centre, left,
    // right.
    HoneyStack s;
    struct Case {
        int slot;
        glm::vec3 offset;
    } cases[] = {{0, {0, 0, 0}},
                 {1, {-0.6928203f, 1.2f, 0}},
                 {2, {0.6928203f, 1.2f, 0}},
                 {3, {0, 2.4f, 0}},
                 {4, {-1.3856406f, 2.4f, 0}},
                 {5, {1.3856406f, 2.4f, 0}},
                 {6, {-0.6928203f, 3.6f, 0}},
                 {48, {0, 24.0f, 0}},
                 {50, {1.3856406f, 24.0f, 0}}};
    for (const auto& c : cases) {
        const glm::vec3 p = s.positions[std::size_t(c.slot)];
        EXPECT_NEAR(p.x, c.offset.x, 1e-5f) << c.slot;
        EXPECT_NEAR(p.y, c.offset.y, 1e-4f) << c.slot;
        EXPECT_EQ(p.z, 0.0f) << c.slot;
    }
    // Neighbours of a honeycomb: every slot above the base touches one of the row below at 1.2·√(4/3)
    // ≈ 1.386.
    for (int i = 1; i < HoneyStack::totalCount; ++i) {
        // Larger than any distance in the stack, so the first earlier slot replaces it. Slot 0 has
        // no earlier slot, hence the outer loop starts at 1.
        float nearest = 1e9f;
        for (int j = 0; j < i; ++j)
            nearest =
                std::min(nearest, glm::length(s.positions[std::size_t(i)] - s.positions[std::size_t(j)]));
        EXPECT_NEAR(nearest, 1.3856406f, 1e-3f) << i;
    }
}

TEST(HoneyStackLayout, DrawsTheFirstCountMatricesAtTheAnchorInOneCall) {
    HoneyStack s;
    // Seven hexes use slots 0 to 6, so matrix 6 is the last one in use. Its column 3 is the
    // translation.
    s.count = 7;
    s.UpdateMatrices({10, 2, -4});
    EXPECT_EQ(glm::vec3(s.matrices[6][3]), glm::vec3(10, 2, -4) + s.positions[6]);
    EXPECT_EQ(s.matrices[6][0][0], 1.0f) << "no rotation, scale 1";
}

TEST_F(HoneyStackTest, CapsAt51AndIsStored) {
    HoneyStack s;
    for (int i = 0; i < 60; ++i) s.Add();
    EXPECT_EQ(s.count, 51);
    EXPECT_EQ(store.GetInt("StackSize"), 51);
    // Taking 60 from 51 stops at 0. Load and Set clamp as well, so a bad stored value cannot push
    // the count outside 0 to 51.
    s.Remove(60);
    EXPECT_EQ(s.count, 0);
    store.SetInt("StackSize", 80);
    s.Load();
    EXPECT_EQ(s.count, 51);
    store.SetInt("StackSize", -3);
    s.Load();
    EXPECT_EQ(s.count, 0);
    s.Set(70);
    EXPECT_EQ(s.count, 51);
}

TEST_F(HoneyStackTest, HexesThatGoWithAPaymentAreInProportionToTheShownHoney) {
    // The share is stack * paid / shown, rounded down but at least 1 once something is paid: 40 *
    // 99 / 100 = 39.6 gives 39, while 40 * 1 / 100 = 0.4 gives 1. With nothing shown, the whole
    // stack goes.
    struct Case {
        int stack, shown, paid, hexes;
    } cases[] = {{40, 100, 10, 4}, {40, 100, 1, 1}, {40, 100, 100, 40}, {40, 100, 99, 39}, {51, 1000, 7, 1},
                 {0, 100, 10, 0},  {40, 100, 0, 0}, {40, 0, 5, 40},     {3, 2, 2, 3}};
    for (const auto& c : cases) {
        CurrencyVault honey(Currency::Honey, c.shown, nullptr, "");
        HoneyStack s;
        s.honey = &honey;
        s.count = c.stack;
        EXPECT_EQ(s.GetHexesFromHoneyStack(c.paid), c.hexes)
            << c.paid << " of " << c.shown << " with " << c.stack;
    }
}

TEST_F(HoneyStackTest, HexBatchesThatWouldReach200AreDroppedWhole) {
    HexManager m;
    EXPECT_TRUE(m.Add(190, {0, 7, 0}, 1, nullptr));
    EXPECT_FALSE(m.Add(10, {0, 7, 0}, 1, nullptr)) << "190 + 10 reaches 200";
    // The refused batch added no part of itself; 9 more still fit, which makes 199 the highest
    // count reachable.
    EXPECT_EQ(m.GetHexesCount(), 190);
    EXPECT_TRUE(m.Add(9, {0, 7, 0}, 1, nullptr));
    EXPECT_EQ(m.GetHexesCount(), 199);
    EXPECT_FALSE(m.Add(1, {0, 7, 0}, 1, nullptr));
}

TEST_F(HoneyStackTest, HexesFallBounceAndExpireFasterWhenMany) {
    HexManager m;
    m.Add(1, {0, 7, 0}, 3, nullptr);
    // Stays bound to the first hex while m is stepped, so nothing may be added to m before its
    // last use.
    const HexData& h = m.GetHexesData()[0];
    EXPECT_GE(h.velocity.y, 12.0f);
    for (int i = 0; i < 240; ++i) m.FrameUpdate(1.0f / 60.0f);
    EXPECT_NEAR(h.position.y, HexManager::MIN_Y, 0.5f) << "on the floor";
    EXPECT_EQ(h.velocity.x, 0.0f) << "stops sliding at the first bounce";
    EXPECT_FLOAT_EQ(h.scale, 1.0f);
    // One hex lives 30 s less a little; 199 of them age almost twice as fast.
    HexManager many;
    many.Add(199, {0, 7, 0}, 1, nullptr);
    // 16 s would leave a lone hex alive; at nearly double speed it amounts to more than the 30 s
    // lifetime.
    for (int i = 0; i < 60 * 16; ++i) many.FrameUpdate(1.0f / 60.0f);
    EXPECT_EQ(many.GetHexesCount(), 0);
    // Together with the 4 s above, the single hex is now 17 s old.
    for (int i = 0; i < 60 * 13; ++i) m.FrameUpdate(1.0f / 60.0f);
    EXPECT_EQ(m.GetHexesCount(), 1);
    m.killHexes = false;
    // Another 30 s takes the hex well past its normal lifetime.
    for (int i = 0; i < 60 * 30; ++i) m.FrameUpdate(1.0f / 60.0f);
    EXPECT_EQ(m.GetHexesCount(), 1) << "with killHexes off they stay on the ground";
}

}  // namespace
}  // namespace zumbra::game
