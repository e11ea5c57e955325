#pragma once
#include "engine/core/Behaviour.h"
#include "game/core/GameContext.h"

namespace zumbra {
class ParticleSystem;
}

namespace zumbra::game {

class Flower;

// The particle effect over the flower the player is eating.
class FlowerParticles : public Behaviour {
public:
    static constexpr Instance<FlowerParticles, &GameContext::flowerParticles> instance{};

    bool emitting = false;

    // Moves the effect 7 units above the flower.
    void AttachToFlower(const Flower& flower);
    void SetEmitting(bool on);

private:
    ParticleSystem* Particles();
    ParticleSystem* particles_ = nullptr;
    bool lookedUp_ = false;
};

}  // namespace zumbra::game
