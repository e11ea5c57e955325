/*
 * Turns levels into experience goals and upgrade prices. Each formula reads a start value and an
 * exponent from the remote parameters, with the defaults given here, raises the level to that
 * exponent, rounds, and adds the start value. Power, RoundToInt and SaturatedAdd pass extreme
 * values along as limits, so a huge remote exponent ends at the int range instead of overflowing.
 */
#include "game/core/BalanceManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "sdk/Helpers.h"

namespace zumbra::game {

using sdk::Helpers;

namespace {

// Adds in 64 bits, where two ints cannot overflow, and only then clamps to the int range.
int SaturatedAdd(int a, int b) {
    std::int64_t sum = static_cast<std::int64_t>(a) + b;
    sum = std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return static_cast<int>(sum);
}

// With the default start 20 and factor 2, level 3 costs 20 + 9 = 29. At level 0 any positive
// factor adds nothing, leaving the starting price.
int UpgradePrice(const char* priceKey, int defaultPrice, const char* factorKey, float defaultFactor,
                 int level) {
    int start = Helpers::GetRemoteParameterInt(priceKey, defaultPrice);
    float factor = Helpers::GetRemoteParameterFloat(factorKey, defaultFactor);
    float base = static_cast<float>(std::max(level, 0));
    return SaturatedAdd(start, BalanceManager::RoundToInt(BalanceManager::Power(base, factor)));
}

}  // namespace

float BalanceManager::flowerEatSpeedPerLevel() {
    return Helpers::GetRemoteParameterFloat("UPGRADE_BEE_POWER_PER_LEVEL",
                                            GameValues::FlowerEatSpeedPerLevel);
}

float BalanceManager::bonusCollectRangePerLevel() {
    return Helpers::GetRemoteParameterFloat("UPGRADE_MAGNET_DISTANCE_PER_LEVEL",
                                            GameValues::BonusCollectRangePerLevel);
}

int BalanceManager::CalculateExpForNextLevel(int currentLevel) {
    int start = Helpers::GetRemoteParameterInt("START_EXP", GameValues::StartExp);
    float factor = Helpers::GetRemoteParameterFloat("EXP_LEVEL_FACTOR", 0.9f);
    int max = Helpers::GetRemoteParameterInt("MAX_EXP_PER_LEVEL", GameValues::MaxExpPerLevel);
    // A negative base would make a fractional power NaN.
    float base = static_cast<float>(std::max(currentLevel, 1) - 1);
    // With the defaults, levels 1, 2 and 3 need 3, 4 and 5; level 4 gives 3 + round(2.69) = 6, and
    // the cap of 6 holds from there on.
    return std::min(SaturatedAdd(start, RoundToInt(Power(base, factor))), max);
}

int BalanceManager::CalculateHoneyCollectionUpgradePrice(int level) {
    return UpgradePrice("UPGRADE_BEE_POWER_STARTING_PRICE", 20, "UPGRADE_BEE_POWER_PRICE_FACTOR", 2.0f,
                        level);
}

int BalanceManager::CalculateMagnetUpgradePrice(int level) {
    return UpgradePrice("UPGRADE_MAGNET_STARTING_PRICE", 40, "UPGRADE_MAGNET_PRICE_FACTOR", 4.0f, level);
}

int BalanceManager::CalculateSecondaryHiveUpgradePrice(int level) {
    return UpgradePrice("UPGRADE_SH_STARTING_PRICE", 30, "UPGRADE_SH_PRICE_FACTOR", 2.7f, level);
}

float BalanceManager::Power(float base, float exponent) {
    // Narrowed to float: the balance tables were made with single-precision powers.
    double p = std::pow(static_cast<double>(base), static_cast<double>(exponent));
    // Casting a double beyond the float range is undefined, so overflow becomes infinity here,
    // which RoundToInt turns into an int limit.
    if (p > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (p < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(p);
}

int BalanceManager::RoundToInt(float value) {
    if (std::isnan(value)) return 0;
    double v = value;
    double floor = std::floor(v);
    double frac = v - floor;
    double r = floor;
    // A half moves up only from an odd floor: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. For
    // infinity frac is NaN, both tests fail, and the limits below catch it.
    if (frac > 0.5 || (frac == 0.5 && std::fmod(floor, 2.0) != 0.0)) r = floor + 1.0;
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

}  // namespace zumbra::game
