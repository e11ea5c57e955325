#pragma once
#include <array>
#include <glm/glm.hpp>
#include <memory>

namespace zumbra {
struct Mesh;
struct Material;
}  // namespace zumbra

namespace zumbra::game {

struct PetalData {
    glm::mat4 rot{1.0f};  // spin-and-shrink applied once per frame
    glm::vec3 pos{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;  // seconds left
};

// Falling petals of one petal mesh: at most 150, packed at the front, aging faster when crowded.
// FallingPetalsVisual draws the live ones with the petal mesh and material.
class PetalRenderer {
public:
    static constexpr int maxCount = 150;

    PetalRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);

    std::shared_ptr<Mesh> petalMesh;
    std::shared_ptr<Material> petalMaterial;
    std::array<glm::mat4, maxCount> matrices{};
    std::array<PetalData, maxCount> data{};
    int petalsCount = 0;

    // False (and nothing shown) when 150 are already falling.
    bool Add(const glm::mat4& placement, const glm::vec3& direction);
    void Update(float dt);
};

}  // namespace zumbra::game
