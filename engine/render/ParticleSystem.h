#pragma once
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/render/Mesh.h"

namespace zumbra {

// Alpha-blended camera-facing particles in world space, from fixed arrays (no allocation per
// frame). Emits while `emitting`; particles already out finish their life when it is switched off.
class ParticleSystem : public Behaviour {
public:
    static constexpr int kMaxParticles = 256;

    bool emitting = true;
    float rate = 30.0f;  // particles per second
    float lifetime = 0.8f;
    float startSize = 0.6f, endSize = 0.1f;
    glm::vec4 startColor{1.0f}, endColor{1.0f, 1.0f, 1.0f, 0.0f};
    glm::vec3 velocity{0.0f};    // world units per second
    float spread = 0.5f;         // random extra velocity in each axis, ±
    float gravity = 0.0f;        // added to velocity.y per second
    glm::vec3 emitOffset{0.0f};  // local offset of the emission point
    std::uint32_t seed = 12345;

    void Emit(int n);  // throws n particles now
    int aliveCount() const { return count_; }

    void LateFrameUpdate() override;
    void Draw(IRenderer& r) override;

    // The shared quad and particle material (colour multiplied per particle).
    static std::shared_ptr<Mesh> QuadMesh();
    std::shared_ptr<Material> material;

private:
    float Rand();  // [-1, 1]
    struct P {
        glm::vec3 pos, vel;
        float age, life;
    };
    std::array<P, kMaxParticles> p_{};
    std::array<glm::mat4, kMaxParticles> matrices_{};
    std::array<glm::vec4, kMaxParticles> colors_{};
    int count_ = 0;
    float accumulator_ = 0.0f;
    std::uint32_t state_ = 0;
};

}  // namespace zumbra
