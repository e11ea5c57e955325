#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "game/flowers/PetalRenderer.h"

namespace zumbra {
struct Mesh;
struct Material;
}  // namespace zumbra

namespace zumbra::game {

// One flower type's head models, one per number of petals left (model l shows l + 1 petals),
// and the renderers of its falling petals.
class FlowerMeshSet {
public:
    // petalA and petalB are given in the modelling tool's axes (z up); petal i is A for even i
    // and B for odd i, turned by 2πi/n about the vertical axis. Falling petals are drawn with
    // fallingA and fallingB when given (lighter meshes of the same shapes), else with A and B.
    FlowerMeshSet(const std::shared_ptr<Mesh>& petalA, const std::shared_ptr<Mesh>& petalB, int petalsCount,
                  const std::shared_ptr<Material>& material, const std::shared_ptr<Mesh>& fallingA = nullptr,
                  const std::shared_ptr<Mesh>& fallingB = nullptr);

    int count;
    std::vector<std::shared_ptr<Mesh>> models;
    std::vector<glm::mat4> orientations;  // per petal: -90° about x, then -θᵢ about the vertical
    std::vector<glm::vec3> directions;    // per petal, outward: (-cos θᵢ, 0, -sin θᵢ)
    std::unique_ptr<PetalRenderer> rendererA, rendererB;

    // Throws off petal `id` of a head placed by `headMatrix`.
    void AddPetal(const glm::mat4& headMatrix, int id);

    // The merged mesh of petals 0..last (exposed for tests and tools).
    static std::shared_ptr<Mesh> BuildModel(const Mesh& petalA, const Mesh& petalB, int n, int last);
};

}  // namespace zumbra::game
