#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/core/GameContext.h"
#include "game/core/ILevelDisplay.h"

namespace zumbra::game {

class UICounter;
class LevelProgressBar;
struct HudCanvas;

// The heads-up display's level bar and currency counters. Keeps the values it was last given, so
// a display attached later (and reports) start from them.
class GameOverlay : public Behaviour, public ILevelDisplay {
public:
    static constexpr Instance<GameOverlay, &GameContext::gameOverlay> instance{};

    Ref<UICounter> honey, coins, diamonds;
    Ref<LevelProgressBar> levelProgressBar;
    Ref<SceneObject> addHelperBee;

    // Takes the counters and level bar of a built heads-up display.
    void Attach(const HudCanvas& hud);
    void SetLevel(int exp, int expToNextLevel, int level) override;
    void SetCoins(int n);
    void SetHoney(int n);
    void SetDiamonds(int n);

    int shownExp = 0;
    int shownExpToNextLevel = 0;
    int shownLevel = 0;

private:
    bool levelSet_ = false;
};

}  // namespace zumbra::game
