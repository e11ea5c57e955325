/*
 * Simulates short-lived particles in a fixed pool and draws them with one instanced call. Live
 * ones fill slots 0 to count_ - 1: Emit appends, LateFrameUpdate ages, moves and removes, and Draw
 * turns each into a matrix and a colour.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

namespace zumbra {

std::shared_ptr<Mesh> ParticleSystem::QuadMesh() {
    static const std::shared_ptr<Mesh> quad = [] {
        auto m = std::make_shared<Mesh>();
        m->name = "ParticleQuad";
        m->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        m->normals.assign(4, glm::vec3(0, 0, -1));
        m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        m->colors.assign(4, glm::vec4(1.0f));
        m->indices = {0, 2, 1, 0, 3, 2};
        m->RecalculateBounds();
        return m;
    }();
    return quad;
}

float ParticleSystem::Rand() {
    // Xorshift can't leave zero, so a zero state takes the seed, or 1 if that is zero too.
    if (state_ == 0) state_ = seed ? seed : 1u;
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Maps the low 24 bits to about -1..1.
    return float(state_ & 0xffffff) / float(0x7fffff) - 1.0f;
}

void ParticleSystem::Emit(int n) {
    // World position at birth; particles don't follow the object afterwards.
    const glm::vec3 origin = object().TransformPoint(emitOffset);
    for (int i = 0; i < n && count_ < kMaxParticles; ++i) {
        P& q = p_[std::size_t(count_++)];
        q.pos = origin;
        q.vel = velocity + glm::vec3(Rand(), Rand(), Rand()) * spread;
        q.age = 0;
        // Between 80 and 100 % of lifetime.
        q.life = lifetime * (0.8f + 0.2f * (Rand() * 0.5f + 0.5f));
    }
}

void ParticleSystem::LateFrameUpdate() {
    const float dt = Time::deltaTime();
    if (emitting && rate > 0) {
        accumulator_ += rate * dt;
        const int n = int(accumulator_);
        // Carries the fraction over: at rate 30 and dt 0.02, 0.6 emits nothing, then 1.2 emits one
        // and keeps 0.2.
        accumulator_ -= float(n);
        Emit(n);
    } else {
        accumulator_ = 0;
    }
    for (int i = 0; i < count_;) {
        P& q = p_[std::size_t(i)];
        q.age += dt;
        if (q.age >= q.life) {
            // The last live particle fills the gap; i stays put so that one is still updated this
            // frame.
            q = p_[std::size_t(--count_)];
            continue;
        }
        q.vel.y += gravity * dt;
        q.pos += q.vel * dt;
        ++i;
    }
}

void ParticleSystem::Draw(IRenderer& r) {
    if (count_ == 0 || !material) return;
    for (int i = 0; i < count_; ++i) {
        const P& q = p_[std::size_t(i)];
        const float t = q.life > 0 ? q.age / q.life : 1.0f;
        const float s = glm::mix(startSize, endSize, t);
        glm::mat4 m(s);
        // Replaces the whole column, since the scale constructor also put s into w.
        m[3] = glm::vec4(q.pos, 1.0f);
        matrices_[std::size_t(i)] = m;
        colors_[std::size_t(i)] = glm::mix(startColor, endColor, t);
    }
    r.DrawMeshInstancedColored(*QuadMesh(), *material, matrices_.data(), colors_.data(), count_);
}

}  // namespace zumbra
