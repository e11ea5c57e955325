#pragma once
#include <array>
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace zumbra::game {

// The honeycomb tower on the bee's back: `count` hexes (0..51) at the stack layout's offsets from
// this object's position, in world axes (the tower always faces the camera), one instanced draw.
class HoneyStackVisual : public Behaviour {
public:
    static constexpr int kCapacity = 51;
    static constexpr int kLevels = 10;
    int count = 0;

    // Slot 0 at the base, then rows of two and three alternating up to height 24.
    static glm::vec3 SlotOffset(int i);
    void Draw(IRenderer& r) override;
    const glm::mat4* matrices() const { return matrices_.data(); }

private:
    std::array<glm::mat4, kCapacity> matrices_{};
};

}  // namespace zumbra::game
