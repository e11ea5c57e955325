#pragma once
// Experience and upgrade-price formulas; their constants are remote-configurable and read afresh on
// every call.
#include <array>
#include <string_view>

namespace zumbra::game {

struct GameValues {
    static constexpr float FlowerEatSpeedPerLevel = 0.15f;
    static constexpr float BonusCollectRangePerLevel = 2.3f;
    static constexpr int ExpForNewLand = 1;
    static constexpr int StartExp = 3;
    static constexpr int MaxExpPerLevel = 6;
    static constexpr int AndroidVibrationTimeoutMs = 75;
    static constexpr int VipDefaultNoAdsTimeInMinutes = 120;
    // Scene names in play order; index = levelId.
    static constexpr std::array<std::string_view, 4> Worlds = {"World_C", "World_D", "World_A", "World_B"};
};

class BalanceManager {
public:
    static float flowerEatSpeedPerLevel();     // "UPGRADE_BEE_POWER_PER_LEVEL"
    static float bonusCollectRangePerLevel();  // "UPGRADE_MAGNET_DISTANCE_PER_LEVEL"

    // min(START_EXP + round((currentLevel - 1)^EXP_LEVEL_FACTOR), MAX_EXP_PER_LEVEL); levels below 1
    // count as 1.
    static int CalculateExpForNextLevel(int currentLevel);
    // Starting price + round(level^factor); level is the current upgrade level (0 before the first),
    // negative levels count as 0.
    static int CalculateHoneyCollectionUpgradePrice(int level);
    static int CalculateMagnetUpgradePrice(int level);
    static int CalculateSecondaryHiveUpgradePrice(int level);

    // Single-precision power (the precision the balance tables were made with), rounded to the nearest
    // int with halves to the even neighbour. Saturates at the int range; NaN gives 0.
    static float Power(float base, float exponent);
    static int RoundToInt(float value);
};

}  // namespace zumbra::game
