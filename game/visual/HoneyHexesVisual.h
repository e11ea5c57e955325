#pragma once
#include <array>
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace zumbra::game {

// Loose honey hexes with their round shadows on the ground: fixed arrays of 200, the first
// `count` drawn as two instanced draws (shadows, then hexes).
class HoneyHexesVisual : public Behaviour {
public:
    static constexpr int kCapacity = 200;
    float groundHeight = 0.05f;

    void Clear() { count_ = 0; }
    bool Add(const glm::vec3& position, float scale);  // false when full
    void Set(int i, const glm::vec3& position, float scale);
    int count() const { return count_; }
    void SetCount(int n);

    void Draw(IRenderer& r) override;

    // Draws any hex set the same way (for rule objects that keep their own matrices).
    static void DrawHexes(IRenderer& r, const glm::mat4* hexes, const glm::mat4* shadows, int count);

private:
    std::array<glm::mat4, kCapacity> hexes_{};
    std::array<glm::mat4, kCapacity> shadows_{};
    int count_ = 0;
};

}  // namespace zumbra::game
