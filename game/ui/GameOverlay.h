#pragma once
#include "engine/core/Behaviour.h"
#include "game/core/GameContext.h"
#include "game/core/ILevelDisplay.h"

namespace zumbra::game {

// The heads-up display's level bar and currency counters. Keeps the values it was last given so
// headless runs and tests can read what the player would see; the visual canvas draws from them.
class GameOverlay : public Behaviour, public ILevelDisplay {
public:
    static constexpr Instance<GameOverlay, &GameContext::gameOverlay> instance{};

    void SetLevel(int exp, int expToNextLevel, int level) override;

    int shownExp = 0;
    int shownExpToNextLevel = 0;
    int shownLevel = 0;
};

}  // namespace zumbra::game
