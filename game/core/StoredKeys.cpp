/*
 * Builds the texts of the stored-settings keys that carry ids, positions or a field name. Each
 * result depends on the arguments alone, with no shared state and no check of their range. A value
 * is found again only if it is read with the same function and the same arguments that it was
 * written with.
 */
#include "game/core/StoredKeys.h"

#include <fmt/core.h>
#include <cmath>

namespace zumbra::game::keys {

namespace {
// Islands are keyed by whole units: 12.9 gives 12 and -3.7 gives -3. Two positions that share both
// integer parts in one world get the same key. The int conversion also turns -0.5 into 0, where a
// float could print as -0.
int Cut(float v) {
    return int(std::trunc(v));
}
}  // namespace

std::string InventoryItemId(int n) {
    return fmt::format("inv:i:{}", n);
}
std::string InventoryItemIcon(int n) {
    return fmt::format("inv:s:{}", n);
}
std::string HelperBeeAge(int n) {
    return fmt::format("HelperBee:{}:age", n);
}

std::string IslandPaid(int worldId, float x, float z) {
    return fmt::format("w{}:{}:{}", worldId, Cut(x), Cut(z));
}
std::string LegacyIslandPaid(int worldId, float x, float z) {
    return fmt::format("{}:{}:{}", worldId, Cut(x), Cut(z));
}
std::string LockOpened(int worldId, int lockId) {
    return fmt::format("lck:{}:{}:u", worldId, lockId);
}
std::string BridgeVideoUnlocked(int worldId, int bridgeId) {
    return fmt::format("rvIsland:{}:{}:unlocked", worldId, bridgeId);
}
std::string ExitPaid(int worldId) {
    return fmt::format("exit:{}:exitPaid", worldId);
}
std::string ItemCollected(int worldId, int itemId) {
    return fmt::format("git:{}:{}", worldId, itemId);
}
std::string CheckpointX(int worldId) {
    return fmt::format("w:{}:checkpoint:x", worldId);
}
std::string CheckpointZ(int worldId) {
    return fmt::format("w:{}:checkpoint:z", worldId);
}

// No colon stands between the site text and the world id: kHiveSite with world 2 and id 5 gives
// hv2:5.
std::string SitePaid(std::string_view site, int worldId, int id) {
    return fmt::format("{}{}:{}", site, worldId, id);
}
std::string SwarmDiamonds(int worldId, int id) {
    return fmt::format("sw{}:{}:d", worldId, id);
}
std::string SwarmLevel(int worldId, int id) {
    return fmt::format("sw{}:{}:l", worldId, id);
}
std::string OlderSwarm(int worldId, int id, std::string_view field) {
    return fmt::format("swarm:{}:{}:{}", worldId, id, field);
}
std::string ChestUnlocked(int worldId, int id) {
    return fmt::format("chst:{}:{}:u", worldId, id);
}
std::string ChestWaiting(int worldId, int id) {
    return fmt::format("chst:{}:{}:v", worldId, id);
}
std::string CageTimer(int worldId, int id) {
    return fmt::format("cge:{}:{}:c", worldId, id);
}
std::string CagePaid(int worldId, int id) {
    return fmt::format("cge:{}:{}:v", worldId, id);
}

}  // namespace zumbra::game::keys
