#include "engine/render/MeshRenderer.h"

#include "engine/render/Renderer.h"

namespace zumbra {

Bounds MeshRenderer::bounds() const {
    if (!mesh) return {object().position(), glm::vec3(0.0f)};
    const glm::mat4 m = object().localToWorld();
    const glm::vec3 c = glm::vec3(m * glm::vec4(mesh->bounds.center, 1.0f));
    const glm::mat3 a(m);
    glm::vec3 e{0.0f};
    for (int i = 0; i < 3; ++i) e += glm::abs(a[i]) * mesh->bounds.extents[i];
    return {c, e};
}

void MeshRenderer::Draw(IRenderer& r) {
    if (!visible || !mesh || !material) return;
    // The null renderer only counts draws: no placement to work out for it.
    r.DrawMesh(*mesh, *material, r.isNull() ? glm::mat4(1.0f) : object().localToWorld());
}

}  // namespace zumbra
