#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace zumbra {
class ParticleSystem;
}

namespace zumbra::game {

// Glitter from the shared particle material: a burst when created (the helper bee's show effect,
// a symbol caught) and/or a steady stream (the helper-bee symbol's glow).
class SparkleVisual : public Behaviour {
public:
    int burst = 0;
    float rate = 0.0f;
    float lifetime = 0.8f;
    float size = 0.8f;
    float spread = 2.0f;
    float rise = 1.5f;
    glm::vec4 color{1.0f, 0.95f, 0.55f, 0.9f};

    void OnCreate() override;

private:
    ParticleSystem* particles_ = nullptr;
};

}  // namespace zumbra::game
