#pragma once
#include <array>
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace zumbra::game {

class HexManager;

// Loose honey hexes with their round shadows on the ground: fixed arrays of 200, the first
// `count` drawn as two instanced draws (shadows, then hexes). Bound to the world's HexManager it
// draws the flying hexes instead, with the manager's placements, meshes and materials.
class HoneyHexesVisual : public Behaviour {
public:
    static constexpr int kCapacity = 200;
    float groundHeight = 0.05f;
    const HexManager* hexManager = nullptr;  // set and cleared by its owner

    void Clear() { count_ = 0; }
    bool Add(const glm::vec3& position, float scale);  // false when full
    void Set(int i, const glm::vec3& position, float scale);
    int count() const { return count_; }
    void SetCount(int n);

    void Draw(IRenderer& r) override;

private:
    std::array<glm::mat4, kCapacity> hexes_{};
    std::array<glm::mat4, kCapacity> shadows_{};
    int count_ = 0;
};

}  // namespace zumbra::game
