#pragma once
#include "engine/core/Behaviour.h"
#include "game/core/IBgrUpdate.h"

namespace zumbra::game {

class Island;

enum class FlowerState { Ready = 0, Eating = 1, Minimize = 2, Grow = 3 };

// A flower on an island: eaten by the bee, regrows on its timer.
class Flower : public Behaviour, public IBgrUpdate {
public:
    // Authored.
    int flowerType = 0;  // 2 big, 1 middle, anything else small
    bool isBig = false;

    Island* island = nullptr;
    FlowerState state = FlowerState::Ready;

    virtual void Init(Island* owner) { island = owner; }
    virtual void Restore() {}

    void BgrUpdate() override {}
    bool CancelBgrUpdate() override { return true; }
    static const char* StateName(FlowerState s);
};

// Flower economies and models of the world.
class FlowersManager : public Behaviour {
public:
    static FlowersManager* instance;
    FlowersManager();
    ~FlowersManager() override;
    virtual void Init() {}
};

// The particles shown at the flower being eaten.
class FlowerParticles : public Behaviour {
public:
    static FlowerParticles* instance;
    FlowerParticles();
    ~FlowerParticles() override;
};

}  // namespace zumbra::game
