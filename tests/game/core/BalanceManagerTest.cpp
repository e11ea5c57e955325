/*
 * Pins the formulas for experience, upgrade prices and per-level bonuses, along with the rounding
 * and power functions beside them. In the series checked here a price is a start value plus the
 * upgrade level raised to a factor, rounded to a whole number. Experience uses the level minus one
 * and has a cap. Start values and factors can come from remote config, so the fixture gives those
 * tests an engine context, while the tests of plain arithmetic do without one.
 */
#include "game/core/BalanceManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/core/EngineContext.h"
#include "sdk/remote/FirebaseRemoteConfig.h"

namespace zumbra::game {
namespace {

class BalanceManagerTest : public ::testing::Test {
protected:
    EngineContext context_;  // remote values of this test's own

    // Both ends are included, so 1 to 8 yields eight values.
    template <class F>
    static std::vector<int> Series(F f, int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i) out.push_back(f(i));
        return out;
    }
};

TEST_F(BalanceManagerTest, DefaultSeries) {
    // Level 1 adds nothing to the start of 3, and the cap holds the later levels at 6.
    EXPECT_EQ(Series(BalanceManager::CalculateExpForNextLevel, 1, 8),
              (std::vector<int>{3, 4, 5, 6, 6, 6, 6, 6}));
    EXPECT_EQ(Series(BalanceManager::CalculateHoneyCollectionUpgradePrice, 0, 4),
              (std::vector<int>{20, 21, 24, 29, 36}));
    // The steps are fourth powers: 40 + 3^4 = 121 and 40 + 4^4 = 296.
    EXPECT_EQ(Series(BalanceManager::CalculateMagnetUpgradePrice, 0, 4),
              (std::vector<int>{40, 41, 56, 121, 296}));
    EXPECT_EQ(Series(BalanceManager::CalculateSecondaryHiveUpgradePrice, 0, 3),
              (std::vector<int>{30, 31, 36, 49}));
    EXPECT_EQ(BalanceManager::flowerEatSpeedPerLevel(), 0.15f);
    EXPECT_EQ(BalanceManager::bonusCollectRangePerLevel(), 2.3f);
}

TEST_F(BalanceManagerTest, RemoteConstantsAreReadOnEveryCall) {
    zumbra::sdk::FirebaseRemoteConfig::SetFetchedValues(
        {{"START_EXP", "2"}, {"EXP_LEVEL_FACTOR", "1"}, {"MAX_EXP_PER_LEVEL", "100"}});
    EXPECT_EQ(Series(BalanceManager::CalculateExpForNextLevel, 1, 4), (std::vector<int>{2, 3, 4, 5}));

    // Each call replaces the whole set of fetched values, so the experience constants above are
    // gone from here on.
    zumbra::sdk::FirebaseRemoteConfig::SetFetchedValues({{"UPGRADE_BEE_POWER_STARTING_PRICE", "100"},
                                   {"UPGRADE_BEE_POWER_PRICE_FACTOR", "3"},
                                   {"UPGRADE_MAGNET_STARTING_PRICE", "0"},
                                   {"UPGRADE_MAGNET_PRICE_FACTOR", "1.5"},
                                   {"UPGRADE_SH_STARTING_PRICE", "bad"},
                                   {"UPGRADE_SH_PRICE_FACTOR", ""},
                                   {"UPGRADE_BEE_POWER_PER_LEVEL", "0.5"},
                                   {"UPGRADE_MAGNET_DISTANCE_PER_LEVEL", "1,5"}});
    EXPECT_EQ(Series(BalanceManager::CalculateHoneyCollectionUpgradePrice, 0, 3),
              (std::vector<int>{100, 101, 108, 127}));
    // 2^1.5 = 2.83 -> 3, 3^1.5 = 5.2 -> 5
    EXPECT_EQ(Series(BalanceManager::CalculateMagnetUpgradePrice, 0, 3), (std::vector<int>{0, 1, 3, 5}));
    // A start price that is not a number leaves the default series in place.
    EXPECT_EQ(Series(BalanceManager::CalculateSecondaryHiveUpgradePrice, 0, 3),
              (std::vector<int>{30, 31, 36, 49}));
    EXPECT_EQ(BalanceManager::flowerEatSpeedPerLevel(), 0.5f);
    EXPECT_EQ(BalanceManager::bonusCollectRangePerLevel(), 15.0f);  // ',' is a thousands separator

    zumbra::sdk::FirebaseRemoteConfig::SetFetchedValues({});
    // With no fetched values left the default applies again: 20 + 3^2 = 29.
    EXPECT_EQ(BalanceManager::CalculateHoneyCollectionUpgradePrice(3), 29);
}

TEST_F(BalanceManagerTest, OutOfRangeInputsStayDefined) {
    // Levels below 1 and negative upgrade levels would raise a negative base to a fractional power.
    EXPECT_EQ(BalanceManager::CalculateExpForNextLevel(0), 3);
    EXPECT_EQ(BalanceManager::CalculateExpForNextLevel(-5), 3);
    EXPECT_EQ(BalanceManager::CalculateSecondaryHiveUpgradePrice(-2), 30);
    // A price that overflows saturates instead of wrapping.
    EXPECT_EQ(BalanceManager::CalculateMagnetUpgradePrice(100000), std::numeric_limits<int>::max());
}

TEST(BalanceManagerRound, HalvesGoToTheEvenNeighbour) {
    struct Case {
        float value;
        int expected;
    };
    // Halves go to the even side, so both 1.5 and 2.5 give 2. Values beyond int, positive infinity
    // included, end at its limits, and NaN gives 0.
    const Case cases[] = {
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {-0.5f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {2.49f, 2},
        {2.51f, 3},
        {1.866f, 2},
        {-1.2f, -1},
        {0.0f, 0},
        {1e20f, std::numeric_limits<int>::max()},
        {-1e20f, std::numeric_limits<int>::min()},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) EXPECT_EQ(BalanceManager::RoundToInt(c.value), c.expected) << c.value;
}

TEST(BalanceManagerRound, PowerInSinglePrecision) {
    EXPECT_EQ(BalanceManager::Power(0.0f, 0.9f), 0.0f);
    EXPECT_EQ(BalanceManager::Power(4.0f, 0.5f), 2.0f);
    EXPECT_FLOAT_EQ(BalanceManager::Power(2.0f, 2.7f), 6.498019f);
    // 1e60 does not fit a float, though it would fit a double, so the result shows single
    // precision.
    EXPECT_EQ(BalanceManager::Power(1e30f, 2.0f), std::numeric_limits<float>::infinity());
}

TEST(GameValuesTest, WorldsInPlayOrder) {
    EXPECT_EQ(GameValues::Worlds.size(), 4u);
    EXPECT_EQ(GameValues::Worlds[0], "World_C");
    EXPECT_EQ(GameValues::Worlds[1], "World_D");
    EXPECT_EQ(GameValues::Worlds[2], "World_A");
    EXPECT_EQ(GameValues::Worlds[3], "World_B");
}

}  // namespace
}  // namespace zumbra::game
