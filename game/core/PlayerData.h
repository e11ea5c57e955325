#pragma once
#include "game/core/GameContext.h"

namespace zumbra::game {

// The player's progress across worlds: level, experience, upgrade levels and islands bought.
// Every change is written to the stored settings at once.
class PlayerData {
public:
    static constexpr Instance<PlayerData, &GameContext::playerData> instance{};
    explicit PlayerData(int worldId);

    int honeyCollectionSpeeedLevel = 0;  // "HoneyCollectionLevel"
    int honeyMagnetLevel = 0;            // "MagnetLevel"
    float honeyCollectionSpeed = 1.0f;
    float bonusCollectRange = 0.0f;
    int level = 1;  // "Level"
    int exp = 0;    // "Exp"
    int expToNextLevel = 0;
    int totalUnlockedIslands = 0;  // "TotalUnlockedIslands"

    void UpgradeHoneyCollectionSpeed();
    void UpgradeHoneyMagnet();
    void AddExp(int amount);
    void AddUnlockedIsland();

    // Lifts a player below a later world's level floor to it with experience reset.
    static void FixPlayerLevel(int worldId, int& level, int& exp);

private:
    void Derive();
    void ShowLevel() const;
    int worldId_;
};

}  // namespace zumbra::game
