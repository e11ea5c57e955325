#pragma once
// The game's look: shared meshes and materials built by code on first use. Rule objects take
// their draw resources from here (honey hex, coin and diamond items, round hex shadow, petals).
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"

namespace zumbra::game {

// Petal meshes and the per-petal-count head models of one flower type.
struct FlowerTypeLook {
    int petalsCount = 0;
    std::shared_ptr<Mesh> petalA, petalB;       // in the modelling tool's axes (z up)
    std::shared_ptr<Mesh> fallingA, fallingB;   // the same shapes in fewer sections, for falling petals
    std::vector<std::shared_ptr<Mesh>> models;  // model l shows l + 1 petals
    std::vector<glm::mat4> petalOrientation;    // -90° about x, then -θᵢ about y
    std::vector<glm::vec3> petalDirection;      // (-cos θᵢ, 0, -sin θᵢ)
    std::shared_ptr<Mesh> stem;                 // stem with the flower's centre (the stump)
    float headHeight = 4.0f;                    // where the head sits on the stem
};

class VisualAssets {
public:
    // One for the process: built by code, the same for every world, and never changed after.
    static const VisualAssets& Get();

    // Materials. Colours come from the meshes' vertex colours unless noted.
    std::shared_ptr<Material> lit;            // opaque, lit
    std::shared_ptr<Material> litTwoSided;    // petals, wings' frames
    std::shared_ptr<Material> islandGround;   // lit, island shadow tint on the sides
    std::shared_ptr<Material> islandGroundUnderBee;  // the same and the bee's shadow on top (per pixel)
    std::shared_ptr<Material> flowers;        // flowers' shared material (two-sided)
    std::shared_ptr<Material> honey;          // honey hexes (stack, flying, stream)
    std::shared_ptr<Material> water;          // the sea
    std::shared_ptr<Material> shadow;         // transparent soft disc under hexes
    std::shared_ptr<Material> wings;          // transparent two-sided
    std::shared_ptr<Material> trail;          // particles
    std::shared_ptr<Material> lockedOutline;  // transparent white frame of a locked island
    std::shared_ptr<Material> pricePanel;     // the board under a price label

    // Meshes of the currency items (GameAssets' stream data: honey 0, money 1, diamonds 2).
    std::shared_ptr<Mesh> honeyHex;  // standing hexagon, circumradius 0.8 (stack and flying hexes)
    std::shared_ptr<Mesh> coin;
    std::shared_ptr<Mesh> diamond;
    std::shared_ptr<Mesh> roundShadow;  // flat disc, radius 0.9, dark centre fading out
    // One of kSeaTiles × kSeaTiles tiles of the 2×2-unit sea (-1..1, for the water scaler's scale),
    // centred on the origin; 64 × 64 cells in all.
    static constexpr int kSeaTiles = 8;
    std::shared_ptr<Mesh> seaGrid;
    std::shared_ptr<Mesh> pricePanelMesh;

    const std::shared_ptr<Mesh>& CurrencyMesh(int currency) const;
    // 0 small, 1 middle, 2 big (anything else small).
    const FlowerTypeLook& Flower(int flowerType) const;

    // One head model per remaining petal count, built as the flowers' mesh set does: petal i is
    // A for even i and B for odd i, turned by 2πi/n; vertices (x, y, z) become (x, z, -y).
    static std::vector<std::shared_ptr<Mesh>> BuildFlowerModels(const Mesh& petalA, const Mesh& petalB,
                                                                int n);

private:
    VisualAssets();
    FlowerTypeLook flowers_[3];
};

}  // namespace zumbra::game
