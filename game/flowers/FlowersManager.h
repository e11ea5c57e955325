#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "game/core/GameContext.h"

namespace zumbra {
struct Mesh;
struct Material;
class AuthoredValue;
}  // namespace zumbra

namespace zumbra::game {

class FlowerMeshSet;

// The honey and timings of one flower variant, shared by every flower of that type and variant.
struct FlowerEconomy {
    float eatTimeMultiplier = 1.0f;
    int totalHoney = 10;
    int hexesPerEmit = 2;
    float reviveTimeMultiplier = 1.0f;
    // Derived by Setup.
    float eatTime = 3.0f;
    float petalInterval = 0.5f;
    float hexInterval = 2.0f;
    float reviveTime = 230.0f;

    void Setup(int petalsCount, float baseEatTime, float baseHexInterval, float baseReviveTime);
};

// How a petal mesh is built when none is given: a cupped leaf along -x (ours; the set turns it
// into the modelling tool's axes the meshes are authored in).
struct PetalShape {
    float length = 2.2f;
    float width = 1.0f;
    float cup = 0.3f;
    glm::vec4 baseColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 tipColor{1.0f, 0.75f, 0.85f, 1.0f};
};

// One flower type: its petals, the two economies and the mesh set built at start.
struct FlowerDef {
    int petalsCount = 6;
    std::shared_ptr<Mesh> petalA, petalB;  // in the modelling tool's axes (z up)
    PetalShape petalShapeA, petalShapeB;   // used when the meshes are not given
    // The falling petals' meshes: built from the shapes with fewer sections (small on screen and
    // many at once), or the heads' meshes when those were given.
    std::shared_ptr<Mesh> fallingA, fallingB;
    FlowerEconomy economy;                 // normal variant
    FlowerEconomy economyBigger;           // bigger variant
    std::shared_ptr<FlowerMeshSet> meshSet;

    void Setup(const std::shared_ptr<Material>& material, float baseEatTime, float baseHexInterval,
               float baseReviveTime);
    // Reads {"petalsCount", "petalA", "petalB", "economy", "economyBigger"} (every key optional;
    // petals as {"length", "width", "cup", "baseColor", "tipColor"}). False with a message on a bad value.
    static bool FromAuthored(FlowerDef& def, const AuthoredValue& v, std::string& error);
    // A petal mesh in the modelling tool's axes.
    static std::shared_ptr<Mesh> BuildPetal(const PetalShape& shape, const std::string& name, int steps = 4);
};

// The world's three flower types and base timings, merged with the world's balance record;
// advances the falling petals after every per-frame step (FallingPetalsVisual draws them).
class FlowersManager : public Behaviour {
public:
    static constexpr Instance<FlowersManager, &GameContext::flowersManager> instance{};

    std::shared_ptr<Material> flowersMaterial;
    float baseEatTime = 3.0f;
    float baseHexInterval = 2.0f;
    float baseReviveTime = 230.0f;
    FlowerDef smallFlower, middleFlower, bigFlower;

    virtual void Init();
    bool initialized() const { return initialized_; }
    // 2 → big, 1 → middle, anything else small.
    const FlowerDef& Def(int flowerType) const;

    void LateFrameUpdate() override;

private:
    bool initialized_ = false;
};

}  // namespace zumbra::game
