/*
 * Keeps the given step lists and restores the stored tutorial step, or -1 when none is stored.
 */
#include "game/ui/TutorialManager.h"

#include "engine/storage/SettingsStore.h"
#include "game/core/StoredKeys.h"

namespace zumbra::game {

void TutorialManager::Init(const std::vector<TutorialStepList*>& lists) {
    lists_ = lists;
    step = Prefs::Get().GetInt(keys::kTutorialStep, -1);
}

}  // namespace zumbra::game
