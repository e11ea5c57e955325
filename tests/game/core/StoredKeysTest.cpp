/*
 * Pins the exact text of the keys under which progress is saved. One table compares keys composed
 * from numbers such as world, position or object ids with literal texts, and the other test does
 * the same for the fixed keys and key lists. The literals are spelled out instead of reusing the
 * constants, so a changed constant cannot change the expected text along with it.
 */
#include "game/core/StoredKeys.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/LegacySaves.h"

namespace zumbra::game {
namespace {

// Saves on devices hold these texts: a builder that drifts by one character loses progress.
TEST(StoredKeys, ComposedKeysKeepTheirTexts) {
    struct Case {
        std::string built;
        const char* text;
    };
    // Positions lose their fraction towards zero: 10.9 gives 10 and -4.7 gives -4, where rounding
    // down would give -5. Both -0.5 and 0.5 give a plain 0 without a sign, so positions that
    // differ only in the fraction share a key.
    const Case cases[] = {
        {keys::IslandPaid(2, 10.9f, -4.7f), "w2:10:-4"},
        {keys::IslandPaid(1, -0.5f, 0.5f), "w1:0:0"},
        {keys::LegacyIslandPaid(2, 10.9f, -4.7f), "2:10:-4"},
        {keys::LockOpened(3, 17), "lck:3:17:u"},
        {keys::BridgeVideoUnlocked(0, 4), "rvIsland:0:4:unlocked"},
        {keys::ExitPaid(5), "exit:5:exitPaid"},
        {keys::ItemCollected(2, 801), "git:2:801"},
        {keys::CheckpointX(4), "w:4:checkpoint:x"},
        {keys::CheckpointZ(4), "w:4:checkpoint:z"},
        {keys::InventoryItemId(0), "inv:i:0"},
        {keys::InventoryItemIcon(12), "inv:s:12"},
        {keys::HelperBeeAge(3), "HelperBee:3:age"},
        {keys::SitePaid(keys::kHiveSite, 2, 9), "hv2:9"},
        {keys::SitePaid(keys::kSwarmSite, 2, 9), "sw2:9"},
        {keys::SitePaid(keys::kUpgradeBuildingSite, 2, 9), "upb2:9"},
        {keys::SitePaid(keys::kWindmillSite, 2, 9), "wm2:9"},
        {keys::SwarmDiamonds(2, 9), "sw2:9:d"},
        {keys::SwarmLevel(2, 9), "sw2:9:l"},
        {keys::ChestUnlocked(1, 6), "chst:1:6:u"},
        {keys::ChestWaiting(1, 6), "chst:1:6:v"},
        {keys::CageTimer(1, 6), "cge:1:6:c"},
        {keys::CagePaid(1, 6), "cge:1:6:v"},
    };
    // Separators are part of the key: site keys join prefix and first number without a colon, as
    // in hv2:9, while chest and cage keys put one between them, as in chst:1:6:u. The last letter
    // alone does not tell keys apart, since ChestWaiting and CagePaid both end in v.
    for (const Case& c : cases) EXPECT_EQ(c.built, c.text);
}

TEST(StoredKeys, KeyListsKeepTheirTextsAndOrder) {
    // Both sides become vectors of views, so one comparison covers length, texts and order. The
    // views copy no characters and rely on the key texts staying alive.
    const std::vector<std::string_view> legacy(LegacySaves::LegacyKeys.begin(),
                                               LegacySaves::LegacyKeys.end());
    const std::vector<std::string_view> legacyTexts = {"Honey",
                                                       "Money",
                                                       "MoneyFloat",
                                                       "DiamondsFloat",
                                                       "HoneyCollectionLevel",
                                                       "MagnetLevel",
                                                       "Level",
                                                       "Exp",
                                                       "TotalUnlockedIslands",
                                                       "MinionBeesToUse",
                                                       "LastHelperBeeTime",
                                                       "HelperBeeFlowerCounter",
                                                       "FirstHelperBeeGiven",
                                                       "TutorialStep",
                                                       "WorldId",
                                                       "StackSize",
                                                       "VIPTokens",
                                                       "VIPNoAdsFinalTime",
                                                       "HelperBeeCount"};
    EXPECT_EQ(legacy, legacyTexts);
    const std::vector<std::string_view> perWorld(keys::kPerWorldCarried.begin(),
                                                 keys::kPerWorldCarried.end());
    // All five also appear in the legacy list above, so a legacy clean-up removes them too.
    const std::vector<std::string_view> perWorldTexts = {"Honey", "MoneyFloat", "DiamondsFloat", "StackSize",
                                                         "HelperBeeCount"};
    EXPECT_EQ(perWorld, perWorldTexts);
    const std::vector<std::string_view> others = {keys::kSound,
                                                  keys::kHaptics,
                                                  keys::kLevelId,
                                                  keys::kBuildVersion,
                                                  keys::kInterstitialFlowerCounter,
                                                  keys::kMoneyForFirstUpgradeGiven,
                                                  keys::kInventoryCount};
    // None of these is in the legacy list, so settings such as Sound survive a clean-up. The key
    // inv is also the beginning of the composed item keys such as inv:i:0.
    const std::vector<std::string_view> otherTexts = {"Sound",
                                                      "Haptics",
                                                      "LevelId",
                                                      "BuildVersion",
                                                      "InterstitialFlowerCounter",
                                                      "MoneyForFirstUpgradeGiven",
                                                      "inv"};
    EXPECT_EQ(others, otherTexts);
}

}  // namespace
}  // namespace zumbra::game
