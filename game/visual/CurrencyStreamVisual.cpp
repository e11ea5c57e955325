/*
 * Shows flying currency from one of two sources: the wallet stream of a bound bee, or a stream of
 * its own that Launch fills and LateFrameUpdate advances. A bound bee takes precedence in both
 * update and draw, so items launched meanwhile wait in the queue.
 */
#include "game/visual/CurrencyStreamVisual.h"

#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "game/bee/Bee.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {

void CurrencyStreamVisual::Launch(int items) {
    if (items > 0) own_.countToStream += items;
}

void CurrencyStreamVisual::LateFrameUpdate() {
    if (bee) return;  // the wallet advances its own stream
    if (loop && own_.countToStream == 0) own_.countToStream = kSize;
    own_.Update(Time::deltaTime());
    // Nothing queued: no burst of launches saved up for the next items.
    if (own_.countToStream == 0 && own_.deltaTime > own_.timeInterval) own_.deltaTime = own_.timeInterval;
}

void CurrencyStreamVisual::Draw(IRenderer& r) {
    if (Bee* b = bee.get()) {
        BeeCurrencyVault* wallet = b->vault.get();
        if (!wallet || !wallet->StreamShown()) return;
        CurrencyStream& s = wallet->stream;
        if (s.UpdateMatrices() && s.mesh && s.material)
            r.DrawMeshInstanced(*s.mesh, *s.material, s.matrices.data(), s.count);
        return;
    }
    // Both ends are handed over before the matrices are computed, so a changed source or target
    // counts in this very frame.
    own_.sourceObject = source;
    own_.targetObject = target;
    if (!own_.UpdateMatrices(height)) return;
    const VisualAssets& v = VisualAssets::Get();
    r.DrawMeshInstanced(*v.CurrencyMesh(currency), currency == 0 ? *v.honey : *v.lit, own_.matrices.data(),
                        own_.count);
}

}  // namespace zumbra::game
