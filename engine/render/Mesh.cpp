/*
 * Recomputes a mesh's bounds and normals from its geometry, and stores material properties behind
 * a change counter. The material setters raise version_ when a value really changes, so setting
 * the same value every frame does not invalidate what was resolved from it. The mesh methods leave
 * Mesh::version alone; MarkChanged has to follow them.
 */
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
        // Left unnormalised on purpose of weighting: its length is twice the triangle's area, so
        // large triangles pull a shared vertex's normal more.
        const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        // Vertices that no triangle uses, or whose normals cancel out, point up instead of
        // dividing by zero.
        const float l = glm::length(n);
        n = l > 0 ? n / l : glm::vec3(0, 1, 0);
    }
}

void Material::SetShader(std::string shader) {
    if (shader == shader_) return;
    shader_ = std::move(shader);
    ++version_;
}

void Material::SetTransparent(bool on) {
    if (on == transparent_) return;
    transparent_ = on;
    ++version_;
}

glm::vec4 Material::GetColor(const std::string& key, glm::vec4 fallback) const {
    auto it = colors_.find(key);
    return it == colors_.end() ? fallback : it->second;
}

void Material::SetColor(const std::string& key, glm::vec4 c) {
    auto [it, added] = colors_.try_emplace(key, c);
    // A first set counts as a change even if it equals some reader's fallback, since the fallback
    // differs from call to call.
    if (!added && it->second == c) return;
    it->second = c;
    ++version_;
}

float Material::GetFloat(const std::string& key, float fallback) const {
    auto it = floats_.find(key);
    return it == floats_.end() ? fallback : it->second;
}

void Material::SetFloat(const std::string& key, float v) {
    auto [it, added] = floats_.try_emplace(key, v);
    if (!added && it->second == v) return;
    it->second = v;
    ++version_;
}

const std::shared_ptr<Texture>& Material::GetTexture(const std::string& key) const {
    // Gives a missing key something lasting to refer to, as the method returns a reference.
    static const std::shared_ptr<Texture> none;
    auto it = textures_.find(key);
    return it == textures_.end() ? none : it->second;
}

void Material::SetTexture(const std::string& key, std::shared_ptr<Texture> t) {
    auto [it, added] = textures_.try_emplace(key, t);
    if (!added && it->second == t) return;
    it->second = std::move(t);
    ++version_;
}

}  // namespace zumbra
