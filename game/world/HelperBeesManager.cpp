#include "game/world/HelperBeesManager.h"

#include "engine/storage/SettingsStore.h"
#include "game/core/StoredKeys.h"
#include "game/core/WorldSettings.h"

namespace zumbra::game {

void HelperBeesManager::Load() { liveBees_ = 0; }

void HelperBeesManager::Save() const {
    // A world already left must not get its per-world keys back.
    if (WorldSettings::instance && WorldSettings::instance->worldLeft()) return;
    Prefs::Get().SetInt(keys::kHelperBeeCount, liveBees_);
}

}  // namespace zumbra::game
