#include "game/visual/HoneyHexesVisual.h"

#include <algorithm>

#include "engine/render/Renderer.h"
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
    glm::mat4 sh(1.0f);
    sh[3] = glm::vec4(p.x, groundHeight, p.z, 1.0f);
    shadows_[std::size_t(i)] = sh;
}

void HoneyHexesVisual::DrawHexes(IRenderer& r, const glm::mat4* hexes, const glm::mat4* shadows, int count) {
    if (count <= 0) return;
    const VisualAssets& a = VisualAssets::Get();
    if (shadows) r.DrawMeshInstanced(*a.roundShadow, *a.shadow, shadows, count);
    if (hexes) r.DrawMeshInstanced(*a.honeyHex, *a.honey, hexes, count);
}

void HoneyHexesVisual::Draw(IRenderer& r) {
    DrawHexes(r, hexes_.data(), shadows_.data(), count_);
}

}  // namespace zumbra::game
