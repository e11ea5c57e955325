/*
 * Tracks which world of the list the player is in, moves the stored index on and loads the
 * matching scene. levelId is read from the store once, at construction, and the methods here leave
 * it unchanged, so both ways of advancing store the same next index even if one follows the other.
 */
#include "game/core/WorldSettings.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/storage/SettingsStore.h"
#include "engine/world/WorldLoader.h"
#include "game/core/BalanceManager.h"
#include "game/core/StoredKeys.h"

namespace zumbra::game {

WorldSettings::WorldSettings(int id) : worldId(id), levelId(Prefs::Get().GetInt(keys::kLevelId, 0)) {}

int WorldSettings::WorldCount() { return int(GameValues::Worlds.size()); }

// With four worlds, index 3 is the last, and so is a stored index beyond it.
bool WorldSettings::IsLastWorld() const { return levelId + 1 >= WorldCount(); }

void WorldSettings::DeletePerWorldKeys() {
    auto& p = Prefs::Get();
    for (std::string_view k : keys::kPerWorldCarried) p.DeleteKey(k);
}

void WorldSettings::OnNewWorldUnlocked() {
    if (IsLastWorld()) return;
    Prefs::Get().SetInt(keys::kLevelId, levelId + 1);
    DeletePerWorldKeys();
    worldLeft_ = true;
    Prefs::Get().Flush();
}

void WorldSettings::GoToNewWorld() {
    if (IsLastWorld()) return;
    Prefs::Get().SetInt(keys::kLevelId, levelId + 1);
    DeletePerWorldKeys();
    worldLeft_ = true;
    LoadWorld(levelId + 1);
}

std::string WorldSettings::WorldName(int levelId) {
    // Below 0 would index outside the list: such a stored value loads the first world.
    const int i = std::clamp(levelId, 0, WorldCount() - 1);
    return std::string(GameValues::Worlds[std::size_t(i)]);
}

void WorldSettings::LoadWorld(int levelId) {
    Engine* engine = Engine::Current();
    if (!engine) return;
    const std::string name = WorldName(levelId);
    engine->LoadSceneAsync(name, WorldLoader::SceneLoader(name));
}

// Reads the index from the store again, so after OnNewWorldUnlocked it loads the new world
// although levelId still holds the old one.
void WorldSettings::LoadWorld() { LoadWorld(Prefs::Get().GetInt(keys::kLevelId, 0)); }

}  // namespace zumbra::game
