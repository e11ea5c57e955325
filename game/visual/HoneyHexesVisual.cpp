/*
 * Stores placements for loose hexes and draws them in instanced batches. Set writes a hex matrix
 * and its shadow matrix at the same index of two parallel arrays, and Draw reads the first count_
 * entries of both. While hexManager is set, those arrays are ignored and the manager's matrices
 * are drawn instead.
 */
#include "game/visual/HoneyHexesVisual.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "game/honey/HexManager.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {

bool HoneyHexesVisual::Add(const glm::vec3& p, float s) {
    if (count_ >= kCapacity) return false;
    Set(count_++, p, s);
    return true;
}

void HoneyHexesVisual::SetCount(int n) {
    count_ = std::clamp(n, 0, kCapacity);
}

void HoneyHexesVisual::Set(int i, const glm::vec3& p, float s) {
    if (i < 0 || i >= kCapacity) return;
    glm::mat4 m(s);
    m[3] = glm::vec4(p, 1.0f);
    hexes_[std::size_t(i)] = m;
    // The shadow keeps unit scale whatever s is. It takes groundHeight as it stands at this call,
    // so a later change does not move it.
    glm::mat4 sh(1.0f);
    sh[3] = glm::vec4(p.x, groundHeight, p.z, 1.0f);
    shadows_[std::size_t(i)] = sh;
}

void HoneyHexesVisual::Draw(IRenderer& r) {
    if (const HexManager* m = hexManager) {
        const int n = m->GetHexesCount();
        if (n == 0) return;
        if (!r.isNull()) m->PlaceInstances();  // the null renderer reads no placements
        if (m->shadowMesh && m->shadowMaterial)
            r.DrawMeshInstanced(*m->shadowMesh, *m->shadowMaterial, m->shadows.data(), n);
        if (m->hexMesh && m->hexMaterial) r.DrawMeshInstanced(*m->hexMesh, *m->hexMaterial, m->matrices.data(), n);
        return;
    }
    if (count_ <= 0) return;
    const VisualAssets& a = VisualAssets::Get();
    r.DrawMeshInstanced(*a.roundShadow, *a.shadow, shadows_.data(), count_);
    r.DrawMeshInstanced(*a.honeyHex, *a.honey, hexes_.data(), count_);
}

}  // namespace zumbra::game
