#pragma once
// Clears the stored progress of builds older than 0.15, once per world start.
#include <array>
#include <string>
#include <string_view>

#include "game/core/StoredKeys.h"

namespace zumbra {
class SettingsStore;
}

namespace zumbra::game {

class LegacySaves {
public:
    // Keys of the old builds, deleted in this order.
    static constexpr std::array<std::string_view, 19> LegacyKeys = {
        keys::kHoney,
        keys::kLegacyMoney,
        keys::kMoneyFloat,
        keys::kDiamondsFloat,
        keys::kHoneyCollectionLevel,
        keys::kMagnetLevel,
        keys::kLevel,
        keys::kExp,
        keys::kTotalUnlockedIslands,
        keys::kMinionBeesToUse,
        keys::kLastHelperBeeTime,
        keys::kHelperBeeFlowerCounter,
        keys::kFirstHelperBeeGiven,
        keys::kTutorialStep,
        keys::kLegacyWorldId,
        keys::kStackSize,
        keys::kVipTokens,
        keys::kVipNoAdsFinalTime,
        keys::kHelperBeeCount};

    // On the process-wide store, with this build's version.
    static void HandleLegacySaves();
    // Returns true when the old keys were deleted.
    static bool HandleLegacySaves(SettingsStore& store, std::string_view appVersion);

    // "1.2.3" -> "1.2"; texts of fewer than three parts stay as they are.
    static std::string ShortenVersion(std::string_view version);
    // The shortened version as a number, 0 when it does not parse.
    static float VersionNumber(std::string_view version);
    static std::string_view AppVersion();
};

}  // namespace zumbra::game
