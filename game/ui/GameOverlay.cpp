#include "game/ui/GameOverlay.h"

namespace zumbra::game {

void GameOverlay::SetLevel(int exp, int expToNextLevel, int level) {
    shownExp = exp;
    shownExpToNextLevel = expToNextLevel;
    shownLevel = level;
}

}  // namespace zumbra::game
