/*
 * Passes level and currency values on to the widgets of whichever display is attached. A widget
 * that is missing or gone is skipped, so the setters can be called without a display.
 */
#include "game/ui/GameOverlay.h"

#include "game/ui/HudCanvas.h"
#include "game/ui/LevelProgressBar.h"
#include "game/ui/UICounter.h"

namespace zumbra::game {

void GameOverlay::Attach(const HudCanvas& hud) {
    honey = Ref<UICounter>(hud.honey);
    coins = Ref<UICounter>(hud.coins);
    diamonds = Ref<UICounter>(hud.diamonds);
    levelProgressBar = Ref<LevelProgressBar>(hud.levelBar);
    // Without this check a bar attached before the first SetLevel would get a target of 0, which
    // it draws as full.
    if (levelSet_)
        if (LevelProgressBar* bar = levelProgressBar.get()) bar->SetProgressAndLevel(shownExp, shownExpToNextLevel, shownLevel);
}

void GameOverlay::SetLevel(int exp, int expToNextLevel, int level) {
    // Stored before the bar is looked up, so a level set with no bar is shown by the next Attach.
    shownExp = exp;
    shownExpToNextLevel = expToNextLevel;
    shownLevel = level;
    levelSet_ = true;
    if (LevelProgressBar* bar = levelProgressBar.get()) bar->SetProgressAndLevel(exp, expToNextLevel, level);
}

void GameOverlay::SetCoins(int n) {
    if (UICounter* c = coins.get()) c->SetCount(n);
}

void GameOverlay::SetHoney(int n) {
    if (UICounter* c = honey.get()) c->SetCount(n);
}

void GameOverlay::SetDiamonds(int n) {
    if (UICounter* c = diamonds.get()) c->SetCount(n);
}

}  // namespace zumbra::game
