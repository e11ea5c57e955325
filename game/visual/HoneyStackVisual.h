#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "game/honey/HoneyStack.h"

namespace zumbra::game {

class Bee;

// The honeycomb tower on the bee's back: `count` hexes (0..51) at the stack layout's offsets from
// this object's position, in world axes (the tower always faces the camera), one instanced draw.
// Bound to a bee it shows the bee's own stack instead: its count at its anchor, with its mesh and
// material.
class HoneyStackVisual : public Behaviour {
public:
    static constexpr int kCapacity = HoneyStack::totalCount;
    static constexpr int kLevels = HoneyStack::STACK_LEVELS;
    int count = 0;
    Ref<Bee> bee;

    // Slot 0 at the base, then rows of two and three alternating up to height 24.
    static glm::vec3 SlotOffset(int i);
    void Draw(IRenderer& r) override;
    const glm::mat4* matrices() const { return own_.matrices.data(); }

private:
    HoneyStack own_;  // the layout and placements when no bee is bound (never stored)
};

}  // namespace zumbra::game
