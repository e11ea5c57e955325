#pragma once
#include <vector>

#include "engine/core/Behaviour.h"

namespace zumbra::game {

class Island;
class Flower;
class IslandVisual;
class FlowerVisual;
class UICounter;
class LevelProgressBar;
class RVSmallPopup;

// Dresses a started world in the game's look: island grounds and price signs, the sea, the bee's
// model, flower heads, the bee arrow and the heads-up display with the joystick's ring and handle,
// and keeps them in step with the game's state (the signs show the labels the vaults write, the
// level hint and the small video offer follow the bridges). Headless runs never create it.
class GameLook : public Behaviour {
public:
    // Adds the look to the running world once its GameManager has started.
    static void AttachTo(Scene& scene);

    void OnCreate() override;
    void LateFrameUpdate() override;
    void OnDestroy() override;

private:
    struct IslandPair {
        Ref<Island> island;
        Ref<IslandVisual> visual;
    };
    struct FlowerPair {
        Ref<Flower> flower;
        Ref<FlowerVisual> visual;
    };
    std::vector<IslandPair> islands_;
    std::vector<FlowerPair> flowers_;
    Ref<UICounter> honey_, coins_, diamonds_;
    Ref<LevelProgressBar> levelBar_;
    Ref<RVSmallPopup> smallPopup_;
    int shownExp_ = -1, shownTarget_ = -1, shownLevel_ = -1;
};

}  // namespace zumbra::game
