#pragma once
// Island top colours per look (default grass, desert, blue, olive) and the world's shadow colour.
#include <glm/vec4.hpp>
#include <vector>

namespace zumbra::game {

class IslandMaterials {
public:
    // Set ids used by the level editor.
    enum SetId { Default = 0, Desert = 1, Blue = 2, Olive = 3 };

    std::vector<glm::vec4> islandTopMaterials;
    std::vector<glm::vec4> desertTopMaterials;
    std::vector<glm::vec4> blueTopMaterials;
    std::vector<glm::vec4> oliveTopMaterials;
    glm::vec4 islandShadowcolor{0.0f};
    glm::vec4 desertShadowcolor{0.0f};
    glm::vec4 blueShadowcolor{0.0f};
    glm::vec4 oliveShadowcolor{0.0f};

    // The built-in asset, created on first use; the same constant colours for every world.
    static const IslandMaterials& Get();
    // The shipped colours: five tops per set and the four shadows.
    static IslandMaterials BuiltIn();

    // World 2 blue, 3 olive, 5 desert, anything else the default island shadow.
    glm::vec4 GetShadowColor(int worldId) const;
    // Colour v of set 1 desert, 2 blue, 3 olive, otherwise the default set. v wraps around the set
    // (negative values too); an empty set falls back to the default set, then to white.
    glm::vec4 GetIslandTopColor(int setId, int v) const;
    const std::vector<glm::vec4>& TopSet(int setId) const;
};

}  // namespace zumbra::game
