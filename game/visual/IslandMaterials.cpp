/*
 * Holds the colour tables for island tops and shadows and picks from them by number. BuiltIn fills
 * a set of tables, Get keeps one constant copy for the whole program, and the lookups read the
 * instance they are called on. World ids and set ids are separate numberings: desert is world 5
 * but set 1.
 */
#include "game/visual/IslandMaterials.h"

namespace zumbra::game {

namespace {

// Takes channels in 0..255 and gives an opaque colour in 0..1, so 142 becomes about 0.557.
constexpr glm::vec4 Rgb(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

}  // namespace

IslandMaterials IslandMaterials::BuiltIn() {
    IslandMaterials m;
    // Fresh grass greens, light to deep, so neighbouring hexes read as separate facets.
    m.islandTopMaterials = {Rgb(142, 212, 92), Rgb(124, 199, 80), Rgb(108, 186, 72), Rgb(160, 220, 104),
                            Rgb(96, 172, 66)};
    m.desertTopMaterials = {Rgb(240, 212, 140), Rgb(230, 198, 122), Rgb(246, 222, 160), Rgb(222, 186, 110),
                            Rgb(236, 205, 132)};
    m.blueTopMaterials = {Rgb(120, 196, 232), Rgb(100, 180, 224), Rgb(140, 208, 238), Rgb(86, 164, 214),
                          Rgb(112, 188, 228)};
    m.oliveTopMaterials = {Rgb(170, 180, 88), Rgb(156, 168, 78), Rgb(184, 190, 100), Rgb(142, 156, 70),
                           Rgb(164, 174, 84)};
    m.islandShadowcolor = Rgb(62, 104, 120);
    m.desertShadowcolor = Rgb(150, 104, 76);
    m.blueShadowcolor = Rgb(52, 74, 140);
    m.oliveShadowcolor = Rgb(84, 96, 56);
    return m;
}

const IslandMaterials& IslandMaterials::Get() {
    // Built on the first call, and only once even if several threads arrive together.
    static const IslandMaterials instance = BuiltIn();
    return instance;
}

glm::vec4 IslandMaterials::GetShadowColor(int worldId) const {
    switch (worldId) {
        case 2:
            return blueShadowcolor;
        case 3:
            return oliveShadowcolor;
        case 5:
            return desertShadowcolor;
        default:
            return islandShadowcolor;
    }
}

const std::vector<glm::vec4>& IslandMaterials::TopSet(int setId) const {
    switch (setId) {
        case Desert:
            return desertTopMaterials;
        case Blue:
            return blueTopMaterials;
        case Olive:
            return oliveTopMaterials;
        default:
            return islandTopMaterials;
    }
}

glm::vec4 IslandMaterials::GetIslandTopColor(int setId, int v) const {
    const std::vector<glm::vec4>* set = &TopSet(setId);
    if (set->empty()) set = &islandTopMaterials;
    if (set->empty()) return glm::vec4(1.0f);
    int n = static_cast<int>(set->size());
    int i = v % n;
    // The remainder keeps the sign of v: with five colours, v = -1 leaves -1 and becomes 4, while
    // v = 7 gives 2 directly.
    if (i < 0) i += n;
    return (*set)[static_cast<std::size_t>(i)];
}

}  // namespace zumbra::game
