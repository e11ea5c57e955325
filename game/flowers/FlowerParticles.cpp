/*
 * Places a particle effect above a flower and switches it on or off, finding the particle system
 * among its children on first use.
 */
#include "game/flowers/FlowerParticles.h"

#include "engine/render/ParticleSystem.h"
#include "game/flowers/Flower.h"

namespace zumbra::game {

ParticleSystem* FlowerParticles::Particles() {
    // A separate flag, so that a search without a result isn't repeated.
    if (!lookedUp_) {
        particles_ = object().GetInChildren<ParticleSystem>(true);
        lookedUp_ = true;
    }
    return particles_;
}

void FlowerParticles::AttachToFlower(const Flower& flower) {
    object().SetPosition(flower.object().position() + glm::vec3(0.0f, 7.0f, 0.0f));
}

void FlowerParticles::SetEmitting(bool on) {
    emitting = on;
    if (ParticleSystem* p = Particles()) p->emitting = on;
}

}  // namespace zumbra::game
