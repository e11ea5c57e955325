/*
 * Simulates items flying from one object to another. Setup starts a new stream and drops items
 * still in the air, Update moves and launches them by time, and UpdateMatrices turns their
 * progress into positions. Only the first `count` entries of both arrays are valid.
 */
#include "game/currency/CurrencyStream.h"

#include <algorithm>


namespace zumbra::game {

// A flight lasts size × interval, by default 14 × 0.0538 = 0.754 s, so timeInterval is 1 / size.
// `interval` must be above 0.
CurrencyStream::CurrencyStream(int slots, float interval)
    : size(std::clamp(slots, 1, kSlots)),
      speed(1.0f / (float(size) * interval)),
      timeInterval(speed * interval) {}

void CurrencyStream::Setup(int toStream, SceneObject* source, SceneObject* target, std::shared_ptr<Mesh> m,
                           std::shared_ptr<Material> mat) {
    countToStream = std::max(toStream, 0);
    // Update keeps adding to this after the last launch; without the reset the next stream would
    // begin with a burst.
    deltaTime = 0.0f;
    count = 0;
    sourceObject = source;
    targetObject = target;
    mesh = std::move(m);
    material = std::move(mat);
}

void CurrencyStream::Update(float dt) {
    const float step = speed * dt;
    deltaTime += step;
    for (int i = 0; i < count;) {
        positions[std::size_t(i)] += step;
        if (positions[std::size_t(i)] >= 1.0f) {
            positions[std::size_t(i)] = positions[std::size_t(--count)];  // the last one is processed next
            continue;
        }
        ++i;
    }
    while (deltaTime >= timeInterval && count < size && countToStream > 0) {
        deltaTime -= timeInterval;
        // Starts with the leftover progress: a step of 0.1 launches an item at 0.1 - 0.0714 =
        // 0.0286.
        positions[std::size_t(count++)] = deltaTime;
        --countToStream;
    }
}

bool CurrencyStream::UpdateMatrices(float height) {
    SceneObject* s = sourceObject.get();
    SceneObject* t = targetObject.get();
    if (count == 0 || !s || !t) return false;
    const glm::vec3 a = s->position();
    const glm::vec3 d = t->position() - a;
    for (int i = 0; i < count; ++i) {
        const float p = positions[std::size_t(i)];
        // Gives a parabola: the height factor is 0 at both ends, 0.75 at p = 0.25 and 1 at p =
        // 0.5.
        const float k = 2.0f * p - 1.0f;
        glm::mat4& m = matrices[std::size_t(i)];
        m = glm::mat4(1.0f);
        m[3] = glm::vec4(a + d * p + glm::vec3(0.0f, height * (1.0f - k * k), 0.0f), 1.0f);
    }
    return true;
}

}  // namespace zumbra::game
