#pragma once
#include "engine/world/Template.h"

namespace zumbra::game {

// Shared templates of the game, loaded on first use from content/templates/.
class GameAssets {
public:
    static GameAssets& Get();
    Template giftTemplate;
    Template helperBeeTemplate;
    Template showEffectTemplate;
    Template symbolTemplate;
    Template exitCameraAnimationHintPanel;
};

}  // namespace zumbra::game
