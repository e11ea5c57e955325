#pragma once
// Every key the game keeps in the stored-settings store, in one place. Saves on players' devices
// hold these texts: a key may be added here, never reworded.
#include <array>
#include <string>
#include <string_view>

namespace zumbra::game::keys {

// Player and settings, kept across worlds.
inline constexpr std::string_view kSound = "Sound";      // int, 1 = on
inline constexpr std::string_view kHaptics = "Haptics";  // int, 1 = on
inline constexpr std::string_view kLevel = "Level";
inline constexpr std::string_view kExp = "Exp";
inline constexpr std::string_view kHoneyCollectionLevel = "HoneyCollectionLevel";
inline constexpr std::string_view kMagnetLevel = "MagnetLevel";
inline constexpr std::string_view kTotalUnlockedIslands = "TotalUnlockedIslands";
inline constexpr std::string_view kLevelId = "LevelId";  // index into the world list
inline constexpr std::string_view kBuildVersion = "BuildVersion";
inline constexpr std::string_view kTutorialStep = "TutorialStep";
inline constexpr std::string_view kInterstitialFlowerCounter = "InterstitialFlowerCounter";
inline constexpr std::string_view kMinionBeesToUse = "MinionBeesToUse";
inline constexpr std::string_view kLastHelperBeeTime = "LastHelperBeeTime";
inline constexpr std::string_view kHelperBeeFlowerCounter = "HelperBeeFlowerCounter";
inline constexpr std::string_view kFirstHelperBeeGiven = "FirstHelperBeeGiven";
inline constexpr std::string_view kMoneyForFirstUpgradeGiven = "MoneyForFirstUpgradeGiven";
inline constexpr std::string_view kVipTokens = "VIPTokens";
inline constexpr std::string_view kVipNoAdsFinalTime = "VIPNoAdsFinalTime";
inline constexpr std::string_view kInventoryCount = "inv";
std::string InventoryItemId(int n);    // "inv:i:<n>"
std::string InventoryItemIcon(int n);  // "inv:s:<n>"

// Carried by the bee and its helpers; deleted when the player moves on to the next world.
inline constexpr std::string_view kHoney = "Honey";
inline constexpr std::string_view kMoneyFloat = "MoneyFloat";
inline constexpr std::string_view kDiamondsFloat = "DiamondsFloat";
inline constexpr std::string_view kStackSize = "StackSize";
inline constexpr std::string_view kHelperBeeCount = "HelperBeeCount";
std::string HelperBeeAge(int n);  // "HelperBee:<n>:age"
// Money of older builds: only read, folded into "MoneyFloat" and deleted.
inline constexpr std::string_view kLegacyMoney = "Money";
// The world of older builds: only deleted.
inline constexpr std::string_view kLegacyWorldId = "WorldId";

// Deleted in this order when the next world is unlocked.
inline constexpr std::array<std::string_view, 5> kPerWorldCarried = {kHoney, kMoneyFloat, kDiamondsFloat,
                                                                     kStackSize, kHelperBeeCount};

// Objects of a world; the world id in the key keeps the worlds apart. Positions are cut to their
// integer parts (towards zero).
std::string IslandPaid(int worldId, float x, float z);        // "w<w>:<x>:<z>", amount paid
std::string LegacyIslandPaid(int worldId, float x, float z);  // "<w>:<x>:<z>", of older builds
std::string LockOpened(int worldId, int lockId);              // "lck:<w>:<id>:u", padlock or key lock
std::string BridgeVideoUnlocked(int worldId, int bridgeId);   // "rvIsland:<w>:<id>:unlocked"
std::string ExitPaid(int worldId);                            // "exit:<w>:exitPaid", diamonds paid
std::string ItemCollected(int worldId, int itemId);           // "git:<w>:<id>", floating item taken
std::string CheckpointX(int worldId);                         // "w:<w>:checkpoint:x"
std::string CheckpointZ(int worldId);                         // "w:<w>:checkpoint:z"

// Construction sites: the amount paid is "<site><w>:<id>".
inline constexpr std::string_view kHiveSite = "hv";
inline constexpr std::string_view kSwarmSite = "sw";
inline constexpr std::string_view kUpgradeBuildingSite = "upb";
inline constexpr std::string_view kWindmillSite = "wm";
std::string SitePaid(std::string_view site, int worldId, int id);
std::string SwarmDiamonds(int worldId, int id);  // "sw<w>:<id>:d", waiting in the swarm hive
std::string SwarmLevel(int worldId, int id);     // "sw<w>:<id>:l"
// The swarm records of older builds: read once, converted to the three above and deleted.
std::string OlderSwarm(int worldId, int id, std::string_view field);  // "swarm:<w>:<id>:<field>"
std::string ChestUnlocked(int worldId, int id);  // "chst:<w>:<id>:u"
std::string ChestWaiting(int worldId, int id);   // "chst:<w>:<id>:v", still to collect
std::string CageTimer(int worldId, int id);      // "cge:<w>:<id>:c"
std::string CagePaid(int worldId, int id);       // "cge:<w>:<id>:v"

}  // namespace zumbra::game::keys
