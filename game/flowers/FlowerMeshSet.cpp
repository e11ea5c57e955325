/*
 * Builds the head models of a flower type and launches its falling petals. The constructor bakes
 * one merged mesh for each number of petals left and stores a matrix and a direction per petal.
 * AddPetal combines these with the head's matrix and passes them to one of two renderers, chosen
 * by the same even and odd rule that BuildModel uses.
 */
#include "game/flowers/FlowerMeshSet.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/render/Mesh.h"

namespace zumbra::game {

namespace {
// Tool axes to ours, then turned by θ about the vertical.
glm::vec3 Place(const glm::vec3& p, float c, float s) {
    // Has to match the matrices in orientations, which make the same axis change and turn;
    // otherwise a petal would jump as it comes off the head.
    const glm::vec3 v(p.x, p.z, -p.y);
    return {v.x * c - v.z * s, v.y, v.x * s + v.z * c};
}
}  // namespace

std::shared_ptr<Mesh> FlowerMeshSet::BuildModel(const Mesh& petalA, const Mesh& petalB, int n, int last) {
    auto m = std::make_shared<Mesh>();
    m->name = "FlowerModel" + std::to_string(last + 1);
    for (int i = 0; i <= last; ++i) {
        const Mesh& p = (i % 2 == 0) ? petalA : petalB;
        // Divides by the full count n, not by the petals present, so the remaining petals keep
        // their places as others fall.
        const float th = glm::two_pi<float>() * float(i) / float(n);
        const float c = std::cos(th), s = std::sin(th);
        // Petal indices count from their own first vertex; if petal 0 has 10 vertices, index 3 of
        // petal 1 becomes 13.
        const auto base = std::uint32_t(m->positions.size());
        for (const glm::vec3& v : p.positions) m->positions.push_back(Place(v, c, s));
        for (const glm::vec3& v : p.normals) m->normals.push_back(Place(v, c, s));
        m->uvs.insert(m->uvs.end(), p.uvs.begin(), p.uvs.end());
        m->colors.insert(m->colors.end(), p.colors.begin(), p.colors.end());
        for (std::uint32_t idx : p.indices) m->indices.push_back(base + idx);
    }
    m->RecalculateBounds();
    m->MarkChanged();
    return m;
}

FlowerMeshSet::FlowerMeshSet(const std::shared_ptr<Mesh>& petalA, const std::shared_ptr<Mesh>& petalB, int n,
                             const std::shared_ptr<Material>& material, const std::shared_ptr<Mesh>& fallingA,
                             const std::shared_ptr<Mesh>& fallingB)
    : count(n) {
    const Mesh empty;
    const Mesh& a = petalA ? *petalA : empty;
    const Mesh& b = petalB ? *petalB : a;
    // Each model repeats the petals of the one before, so n petals cost n(n+1)/2 copies: 15 for 5.
    for (int l = 0; l < n; ++l) models.push_back(BuildModel(a, b, n, l));
    for (int i = 0; i < n; ++i) {
        const float th = glm::two_pi<float>() * float(i) / float(n);
        const glm::mat4 r = glm::rotate(glm::mat4(1.0f), -th, glm::vec3(0, 1, 0)) *
                            glm::rotate(glm::mat4(1.0f), -glm::half_pi<float>(), glm::vec3(1, 0, 0));
        orientations.push_back(r);
        directions.push_back({-std::cos(th), 0.0f, -std::sin(th)});
    }
    const std::shared_ptr<Mesh>& fallA = fallingA ? fallingA : petalA;
    const std::shared_ptr<Mesh>& fallB = fallingB ? fallingB : petalB ? petalB : petalA;
    rendererA = std::make_unique<PetalRenderer>(fallA, material);
    rendererB = std::make_unique<PetalRenderer>(fallB, material);
}

void FlowerMeshSet::AddPetal(const glm::mat4& M, int id) {
    if (id < 0 || id >= count) return;
    PetalRenderer& r = (id % 2 == 1) ? *rendererB : *rendererA;
    const glm::mat4 placement = M * orientations[std::size_t(id)];
    // The w of 0 leaves out the head's position but keeps its turn and scale.
    const glm::vec3 dir = glm::vec3(M * glm::vec4(directions[std::size_t(id)], 0.0f));
    r.Add(placement, dir);
}

}  // namespace zumbra::game
