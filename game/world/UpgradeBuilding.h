#pragma once
#include "game/world/InteractiveObject.h"

namespace zumbra::game {

// Opens the bee upgrade screen while the bee is near; the first visit of an installation also
// gives the money of the first eating-speed upgrade.
class UpgradeBuilding : public InteractiveObject {
public:
    bool shownUpgradeUI = false;

    bool Init() override;
    void UpdateInteractAnimation() override;
    void OnInteractCounterUp() override;
    void OnInteractCounterDown() override;
    void OnDisable() override;
    const char* kind() const override { return "upgradeBuilding"; }
};

}  // namespace zumbra::game
