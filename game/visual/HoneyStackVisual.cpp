#include "game/visual/HoneyStackVisual.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {

glm::vec3 HoneyStackVisual::SlotOffset(int i) {
    if (i <= 0) return {0, 0, 0};
    const int k = (i - 1) / 5, j = (i - 1) % 5;
    if (k >= kLevels) return SlotOffset(kCapacity - 1);
    const float h = 1.2f * float(2 * k + 1), h2 = 1.2f * float(2 * k + 2);
    switch (j) {
        case 0:
            return {-0.6928203f, h, 0};
        case 1:
            return {0.6928203f, h, 0};
        case 2:
            return {0, h2, 0};
        case 3:
            return {-1.3856406f, h2, 0};
        default:
            return {1.3856406f, h2, 0};
    }
}

void HoneyStackVisual::Draw(IRenderer& r) {
    const int n = std::clamp(count, 0, kCapacity);
    if (n == 0) return;
    const glm::vec3 base = object().position();
    for (int i = 0; i < n; ++i) {
        glm::mat4 m(1.0f);
        m[3] = glm::vec4(base + SlotOffset(i), 1.0f);
        matrices_[std::size_t(i)] = m;
    }
    const VisualAssets& a = VisualAssets::Get();
    r.DrawMeshInstanced(*a.honeyHex, *a.honey, matrices_.data(), n);
}

}  // namespace zumbra::game
