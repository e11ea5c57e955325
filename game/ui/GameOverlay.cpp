#include "game/ui/GameOverlay.h"

namespace zumbra::game {

GameOverlay* GameOverlay::instance = nullptr;

GameOverlay::GameOverlay() { instance = this; }

GameOverlay::~GameOverlay() {
    if (instance == this) instance = nullptr;
}

void GameOverlay::SetLevel(int exp, int expToNextLevel, int level) {
    shownExp = exp;
    shownExpToNextLevel = expToNextLevel;
    shownLevel = level;
}

}  // namespace zumbra::game
