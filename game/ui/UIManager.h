#pragma once
#include "engine/core/Behaviour.h"
#include "game/core/GameContext.h"

namespace zumbra::game {

// The world's screens: heads-up display, popups, upgrade screens, settings.
class UIManager : public Behaviour {
public:
    static constexpr Instance<UIManager, &GameContext::uiManager> instance{};
    virtual void Init() {}
};

// The offer to restore eaten flowers; told how much of the visible land is left uneaten (0–1).
// The game manager keeps one per world.
class RestoreFlowersButton {
public:
    static constexpr Instance<RestoreFlowersButton, &GameContext::restoreFlowersButton> instance{};
    void SetVisibility(float uneatenFraction) { lastVisibility = uneatenFraction; }
    float lastVisibility = 1.0f;
};

}  // namespace zumbra::game
