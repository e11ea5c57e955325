#include "game/flowers/PetalRenderer.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Random.h"

namespace zumbra::game {

PetalRenderer::PetalRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
    : petalMesh(std::move(mesh)), petalMaterial(std::move(material)) {}

bool PetalRenderer::Add(const glm::mat4& placement, const glm::vec3& direction) {
    if (petalsCount >= maxCount) return false;
    const std::size_t i = std::size_t(petalsCount++);
    matrices_[i] = placement;
    PetalData& d = data[i];
    d.spins = 0;
    d.pos = glm::vec3(placement[3]);
    const float a = Random::Range(0.5f, 1.0f);
    const float b = Random::Range(0.5f, 1.0f);
    const float s = Random::Range(0.99f, 0.995f);
    // Euler (a, 0, b): about z first, then x.
    const glm::quat q = glm::angleAxis(glm::radians(a), glm::vec3(1, 0, 0)) *
                        glm::angleAxis(glm::radians(b), glm::vec3(0, 0, 1));
    d.rot = glm::mat4_cast(q) * glm::mat4(glm::mat3(s));
    d.velocity = 3.0f * direction;
    d.age = Random::Range(1.2f, 2.0f);
    return true;
}

void PetalRenderer::Update(float dt) {
    const float ageing = dt * (float(petalsCount) / float(maxCount) + 1.0f);
    for (int i = 0; i < petalsCount;) {
        PetalData& d = data[std::size_t(i)];
        d.age -= ageing;
        if (d.age <= 0.0f) {
            const std::size_t last = std::size_t(--petalsCount);
            data[std::size_t(i)] = data[last];
            matrices_[std::size_t(i)] = matrices_[last];
            continue;  // the petal moved in from the end is processed next
        }
        d.pos += d.velocity * dt;
        d.velocity *= 1.02f;
        ++d.spins;
        ++i;
    }
}

const glm::mat4* PetalRenderer::Matrices() {
    for (int i = 0; i < petalsCount; ++i) {
        PetalData& d = data[std::size_t(i)];
        glm::mat4& m = matrices_[std::size_t(i)];
        const glm::mat4& r = d.rot;
        // d.rot * m once per frame, term by term as glm multiplies, but only the first three
        // columns: the position replaces the last. The same products in the same order as spinning
        // every frame, so the placement does not depend on how often it is read.
        for (; d.spins > 0; --d.spins)
            for (int c = 0; c < 3; ++c) {
                const glm::vec4 b = m[c];
                m[c] = r[0] * b[0] + r[1] * b[1] + r[2] * b[2] + r[3] * b[3];
            }
        m[3] = glm::vec4(d.pos, 1.0f);
    }
    return matrices_.data();
}

}  // namespace zumbra::game
