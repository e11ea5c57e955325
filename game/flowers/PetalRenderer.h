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
    int spins = 0;     // frames of `rot` not yet applied to its matrix
};

// Falling petals of one petal mesh: at most 150, packed at the front, aging faster when crowded.
// FallingPetalsVisual draws the live ones with the petal mesh and material. Update moves and ages
// them; their matrices catch up with the spin of the frames since only when read (Matrices), so a
// run that draws nothing never spends on them, and one that draws every frame spins each once.
class PetalRenderer {
public:
    static constexpr int maxCount = 150;

    PetalRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);

    std::shared_ptr<Mesh> petalMesh;
    std::shared_ptr<Material> petalMaterial;
    std::array<PetalData, maxCount> data{};
    int petalsCount = 0;

    // False (and nothing shown) when 150 are already falling.
    bool Add(const glm::mat4& placement, const glm::vec3& direction);
    void Update(float dt);
    // The live petals' placements as of the last Update (the first petalsCount).
    const glm::mat4* Matrices();

private:
    std::array<glm::mat4, maxCount> matrices_{};
};

}  // namespace zumbra::game
