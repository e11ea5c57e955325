/*
 * Checks how a player's level, experience and upgrades are loaded, raised and written back to the
 * settings store. Each test first points Prefs at a store of its own, since PlayerData already
 * reads and writes it while being constructed. Derived values such as collection speed come from
 * the stored upgrade levels and the balance constants.
 */
#include <gtest/gtest.h>

#include "engine/core/EngineContext.h"
#include "sdk/remote/FirebaseRemoteConfig.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/GameContext.h"
#include "game/core/PlayerData.h"
#include "game/ui/GameOverlay.h"
#include "sdk/AppService.h"

using namespace zumbra;
using namespace zumbra::game;

namespace {
// A run of its own (no remote values, no events sent yet) on a store the test reads.
struct PrefsScope {
    // Declared first so that it outlives the context.
    SettingsStore store;
    EngineContext context;
    PrefsScope() { Prefs::Set(&store); }
};
}  // namespace

TEST(PlayerData, LevelFloorsPerWorld) {
    struct Case {
        int world, level, exp, wantLevel, wantExp;
    } cases[] = {
        {3, 2, 1, 3, 0}, {3, 3, 2, 3, 2}, {4, 5, 1, 6, 0}, {4, 7, 2, 7, 2},
        {5, 9, 3, 10, 0}, {5, 10, 3, 10, 3}, {2, 1, 2, 1, 2}, {6, 1, 2, 1, 2},
    };
    // Worlds 3, 4 and 5 lift a lower level to 3, 6 and 10. Lifting sets experience to 0, while a
    // player at or above the floor keeps it; worlds 2 and 6 lift nothing here.
    for (const auto& c : cases) {
        PrefsScope scope;
        scope.store.SetInt("Level", c.level);
        scope.store.SetInt("Exp", c.exp);
        PlayerData pd(c.world);
        EXPECT_EQ(pd.level, c.wantLevel) << "world " << c.world << " level " << c.level;
        EXPECT_EQ(pd.exp, c.wantExp);
        EXPECT_EQ(scope.store.GetInt("Level"), c.wantLevel) << "stored in every case";
        // The default of -1 tells a stored 0 from a missing key.
        EXPECT_EQ(scope.store.GetInt("Exp", -1), c.wantExp);
    }
}

TEST(PlayerData, ExperienceRaisesAtMostOneLevelPerCallAndShowsOnTheBar) {
    PrefsScope scope;
    GameContext context;
    GameOverlay overlay;
    context.SetGameOverlay(&overlay);
    PlayerData pd(2);
    EXPECT_EQ(pd.expToNextLevel, 3);
    EXPECT_FLOAT_EQ(pd.honeyCollectionSpeed, 1.0f);
    EXPECT_FLOAT_EQ(pd.bonusCollectRange, 0.0f);
    pd.AddExp(10);  // more than two levels' worth
    EXPECT_EQ(pd.level, 2);
    // Level 1 costs 3 of the 10; the 7 left would pay the next 4, but the call stops after one
    // level.
    EXPECT_EQ(pd.exp, 7);
    EXPECT_EQ(pd.expToNextLevel, 4);
    EXPECT_EQ(scope.store.GetInt("Level"), 2);
    EXPECT_EQ(scope.store.GetInt("Exp"), 7);
    ASSERT_EQ(sdk::AppService::sentEvents().size(), 1u);
    EXPECT_EQ(sdk::AppService::sentEvents()[0].name, "exp_level");
    EXPECT_EQ(sdk::AppService::sentEvents()[0].parameters,
              (std::vector<std::pair<std::string, std::string>>{{"world_id", "2"}, {"level_id", "2"}}));
    EXPECT_EQ(overlay.shownLevel, 2);
    EXPECT_EQ(overlay.shownExp, 7);
    pd.AddExp(0);  // the surplus waits for the next call
    EXPECT_EQ(pd.level, 3);
    EXPECT_EQ(pd.exp, 3);
}

TEST(PlayerData, UpgradesAreStoredAndDerived) {
    PrefsScope scope;
    zumbra::sdk::FirebaseRemoteConfig::SetFetchedValue("UPGRADE_MAGNET_DISTANCE_PER_LEVEL", "3");
    PlayerData pd(2);
    pd.UpgradeHoneyCollectionSpeed();
    pd.UpgradeHoneyCollectionSpeed();
    pd.UpgradeHoneyMagnet();
    EXPECT_EQ(scope.store.GetInt("HoneyCollectionLevel"), 2);
    EXPECT_EQ(scope.store.GetInt("MagnetLevel"), 1);
    EXPECT_FLOAT_EQ(pd.honeyCollectionSpeed, 1.0f + 0.15f * 2);
    // One magnet level times the remote 3, in place of the default 2.3.
    EXPECT_FLOAT_EQ(pd.bonusCollectRange, 3.0f);
    pd.AddUnlockedIsland();
    EXPECT_EQ(scope.store.GetInt("TotalUnlockedIslands"), 1);
}
