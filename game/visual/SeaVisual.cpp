#include "game/visual/SeaVisual.h"

#include "engine/render/Renderer.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {

void SeaVisual::Draw(IRenderer& r) {
    const VisualAssets& a = VisualAssets::Get();
    a.water->SetColor("_Color", color);
    r.DrawMesh(*a.seaGrid, *a.water, object().localToWorld());
}

}  // namespace zumbra::game
