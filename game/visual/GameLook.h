#pragma once
#include <vector>

#include "engine/core/Behaviour.h"

namespace zumbra::game {

class Island;
class Flower;
class IslandVisual;
class FlowerVisual;

// Dresses a started world in the game's look: island grounds and price signs, the sea, the bee's
// model, flower heads and the bee arrow, and keeps them in step with the game's state (the signs
// show the labels the vaults write). The heads-up display and the screens are the UI manager's.
// Headless runs never create it.
class GameLook : public Behaviour {
public:
    // Adds the look to the running world once its GameManager has started.
    static void AttachTo(Scene& scene);

    void OnCreate() override;
    void LateFrameUpdate() override;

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
};

}  // namespace zumbra::game
