/*
 * Keeps the player's level, experience, upgrades and island count in step with the stored
 * preferences. The constructor loads them, and each change is written back at once. Derived speeds
 * and ranges are recomputed from the upgrade levels rather than stored.
 */
#include "game/core/PlayerData.h"

#include "engine/storage/SettingsStore.h"
#include "game/core/BalanceManager.h"
#include "game/core/GameContext.h"
#include "game/core/IGameWorld.h"
#include "game/core/ILevelDisplay.h"
#include "game/core/StoredKeys.h"
#include "sdk/AppService.h"

namespace zumbra::game {

PlayerData::PlayerData(int worldId) : worldId_(worldId) {
    auto& p = Prefs::Get();
    honeyCollectionSpeeedLevel = p.GetInt(keys::kHoneyCollectionLevel, 0);
    honeyMagnetLevel = p.GetInt(keys::kMagnetLevel, 0);
    Derive();
    level = p.GetInt(keys::kLevel, 1);
    exp = p.GetInt(keys::kExp, 0);
    // Raises the level before it is saved and before the next threshold is computed, so store,
    // threshold and display agree.
    FixPlayerLevel(worldId_, level, exp);
    p.SetInt(keys::kLevel, level);
    p.SetInt(keys::kExp, exp);
    expToNextLevel = BalanceManager::CalculateExpForNextLevel(level);
    ShowLevel();
    totalUnlockedIslands = p.GetInt(keys::kTotalUnlockedIslands, 0);
}

void PlayerData::FixPlayerLevel(int worldId, int& level, int& exp) {
    struct Floor {
        int world, atMost, lifted;
    };
    static constexpr Floor floors[] = {{3, 2, 3}, {4, 5, 6}, {5, 9, 10}};
    // Entering world 4 at level 5 gives level 6 with 0 exp; level 6 or higher is left alone, as
    // are worlds not listed.
    for (const auto& f : floors) {
        if (worldId == f.world && level <= f.atMost) {
            level = f.lifted;
            exp = 0;
        }
    }
}

void PlayerData::Derive() {
    honeyCollectionSpeed = 1.0f + BalanceManager::flowerEatSpeedPerLevel() * float(honeyCollectionSpeeedLevel);
    bonusCollectRange = BalanceManager::bonusCollectRangePerLevel() * float(honeyMagnetLevel);
}

void PlayerData::ShowLevel() const {
    if (ILevelDisplay* d = GameContext::Get().levelDisplay.get()) d->SetLevel(exp, expToNextLevel, level);
}

void PlayerData::UpgradeHoneyCollectionSpeed() {
    ++honeyCollectionSpeeedLevel;
    Prefs::Get().SetInt(keys::kHoneyCollectionLevel, honeyCollectionSpeeedLevel);
    Derive();
}

void PlayerData::UpgradeHoneyMagnet() {
    ++honeyMagnetLevel;
    Prefs::Get().SetInt(keys::kMagnetLevel, honeyMagnetLevel);
    Derive();
}

void PlayerData::AddExp(int amount) {
    auto& p = Prefs::Get();
    exp += amount;
    // One call raises the level by at most one and carries the surplus over: 8 exp plus 5 with a
    // threshold of 10 leaves 3.
    if (exp >= expToNextLevel) {
        level += 1;
        // Subtract the old threshold before it is recomputed for the new level below.
        exp -= expToNextLevel;
        p.SetInt(keys::kLevel, level);
        p.SetInt(keys::kExp, exp);
        sdk::AppService::SendLevelUp(level, worldId_);
        expToNextLevel = BalanceManager::CalculateExpForNextLevel(level);
        if (IGameWorld* world = GameContext::Get().world) world->NotifyBridgesAboutLevelChange(level);
        p.Flush();
    }
    // Also covers the case without a level-up, where nothing has been stored yet.
    p.SetInt(keys::kExp, exp);
    ShowLevel();
}

void PlayerData::AddUnlockedIsland() {
    ++totalUnlockedIslands;
    Prefs::Get().SetInt(keys::kTotalUnlockedIslands, totalUnlockedIslands);
}

}  // namespace zumbra::game
