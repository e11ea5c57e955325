#include "game/visual/FallingPetalsVisual.h"

#include "engine/render/Renderer.h"
#include "game/flowers/FlowerMeshSet.h"
#include "game/flowers/FlowersManager.h"

namespace zumbra::game {

void FallingPetalsVisual::Draw(IRenderer& r) {
    const FlowersManager* m = flowers.get();
    if (!m) return;
    for (const FlowerDef* d : {&m->smallFlower, &m->middleFlower, &m->bigFlower}) {
        if (!d->meshSet) continue;
        for (PetalRenderer* p : {d->meshSet->rendererA.get(), d->meshSet->rendererB.get()})
            if (p->petalsCount > 0 && p->petalMesh && p->petalMaterial)
                // The null renderer reads no placements: the petals' spin waits for a real draw.
                r.DrawMeshInstanced(*p->petalMesh, *p->petalMaterial, r.isNull() ? nullptr : p->Matrices(),
                                    p->petalsCount);
    }
}

}  // namespace zumbra::game
