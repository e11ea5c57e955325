#include "engine/render/Mesh.h"

namespace zumbra {

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds = {};
        return;
    }
    glm::vec3 mn = positions[0], mx = positions[0];
    for (auto& p : positions) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    bounds = Bounds::FromMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0.0f));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float l = glm::length(n);
        n = l > 0 ? n / l : glm::vec3(0, 1, 0);
    }
}

glm::vec4 Material::GetColor(const std::string& key, glm::vec4 fallback) const {
    auto it = colors.find(key);
    return it == colors.end() ? fallback : it->second;
}

}  // namespace zumbra
