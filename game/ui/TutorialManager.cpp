#include "game/ui/TutorialManager.h"

#include "engine/storage/SettingsStore.h"
#include "game/core/StoredKeys.h"

namespace zumbra::game {

TutorialManager* TutorialManager::instance = nullptr;
TutorialManager::TutorialManager() { instance = this; }
TutorialManager::~TutorialManager() {
    if (instance == this) instance = nullptr;
}

void TutorialManager::Init(const std::vector<TutorialStepList*>& lists) {
    lists_ = lists;
    step = Prefs::Get().GetInt(keys::kTutorialStep, -1);
}

}  // namespace zumbra::game
