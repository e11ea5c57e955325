/*
 * Draws a tower of hexes in one instanced call, from one of two HoneyStack objects. A bound bee's
 * own stack is used when there is one; otherwise own_ is filled from count and this object's
 * position. Either way UpdateMatrices runs before the matrices are drawn.
 */
#include "game/visual/HoneyStackVisual.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "game/bee/Bee.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {

glm::vec3 HoneyStackVisual::SlotOffset(int i) {
    // One layout is shared by all calls, and an index out of range gives the nearest end slot.
    static const HoneyStack layout;
    return layout.positions[std::size_t(std::clamp(i, 0, kCapacity - 1))];
}

void HoneyStackVisual::Draw(IRenderer& r) {
    if (Bee* b = bee.get()) {
        HoneyStack& s = b->honeyStack;
        if (s.count == 0) return;
        SceneObject* anchor = s.anchor.get();
        s.UpdateMatrices(anchor ? anchor->position() : glm::vec3(0.0f));
        if (s.mesh && s.material) r.DrawMeshInstanced(*s.mesh, *s.material, s.matrices.data(), s.count);
        return;
    }
    own_.count = std::clamp(count, 0, kCapacity);
    if (own_.count == 0) return;
    own_.UpdateMatrices(object().position());
    const VisualAssets& a = VisualAssets::Get();
    r.DrawMeshInstanced(*a.honeyHex, *a.honey, own_.matrices.data(), own_.count);
}

}  // namespace zumbra::game
