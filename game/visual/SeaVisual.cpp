#include "game/visual/SeaVisual.h"

#include "engine/render/Renderer.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {

void SeaVisual::Draw(IRenderer& r) {
    const VisualAssets& a = VisualAssets::Get();
    a.water->SetColor("_Color", color);
    // Tile by tile: the renderer drops those out of view and draws the rest as one batch.
    const glm::mat4 m = object().localToWorld();
    constexpr int n = VisualAssets::kSeaTiles;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const glm::vec4 offset(-1.0f + float(2 * x + 1) / float(n), 0.0f, -1.0f + float(2 * z + 1) / float(n), 1.0f);
            glm::mat4 t = m;
            t[3] = m * offset;
            r.DrawMesh(*a.seaGrid, *a.water, t);
        }
}

}  // namespace zumbra::game
