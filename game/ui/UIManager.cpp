#include "game/ui/UIManager.h"

namespace zumbra::game {

UIManager* UIManager::instance = nullptr;
UIManager::UIManager() { instance = this; }
UIManager::~UIManager() {
    if (instance == this) instance = nullptr;
}

RestoreFlowersButton& RestoreFlowersButton::Get() {
    static RestoreFlowersButton button;
    return button;
}

}  // namespace zumbra::game
