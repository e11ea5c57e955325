#pragma once
#include "engine/core/Behaviour.h"

namespace zumbra::game {

// The world's screens: heads-up display, popups, upgrade screens, settings.
class UIManager : public Behaviour {
public:
    static UIManager* instance;
    UIManager();
    ~UIManager() override;
    virtual void Init() {}
};

// The offer to restore eaten flowers; told how much of the visible land is left uneaten (0–1).
class RestoreFlowersButton {
public:
    static RestoreFlowersButton& Get();
    void SetVisibility(float uneatenFraction) { lastVisibility = uneatenFraction; }
    float lastVisibility = 1.0f;
};

}  // namespace zumbra::game
