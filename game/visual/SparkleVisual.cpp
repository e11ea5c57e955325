/*
 * Sets up a ParticleSystem on its own object when created and copies the look into it once, so
 * later changes to these fields no longer reach the particles.
 */
#include "game/visual/SparkleVisual.h"

#include "engine/render/ParticleSystem.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {

void SparkleVisual::OnCreate() {
    particles_ = object().AddBehaviour<ParticleSystem>();
    particles_->material = VisualAssets::Get().trail;
    particles_->rate = rate;
    particles_->emitting = rate > 0.0f;
    particles_->lifetime = lifetime;
    particles_->startSize = size;
    particles_->endSize = 0.1f * size;
    particles_->startColor = color;
    particles_->endColor = {color.r, color.g, color.b, 0.0f};
    particles_->spread = spread;
    particles_->velocity = {0.0f, rise, 0.0f};
    // Comes last, so the burst follows the settings above.
    if (burst > 0) particles_->Emit(burst);
}

}  // namespace zumbra::game
