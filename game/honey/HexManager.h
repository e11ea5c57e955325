#pragma once
#include <array>
#include <glm/glm.hpp>
#include <memory>

#include "game/core/GameContext.h"

namespace zumbra {
struct Mesh;
struct Material;
}  // namespace zumbra

namespace zumbra::game {

class IslandBase;

// One flying honey hex.
struct HexData {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float scale = 0.3f;
    float age = 0.0f;  // life left
    int value = 0;
    IslandBase* island = nullptr;  // the island it must stay on
};

// Every honey hex of the world in flight or on the ground: thrown by flowers, pulled in by the
// bee's magnet, turned into honey on contact. Fixed arrays, swap-with-last removal. The
// placements are kept here; HoneyHexesVisual draws them.
class HexManager {
public:
    static constexpr int MAX_HEX_COUNT = 200;
    static constexpr float LIFE_TIME = 30.0f;
    static constexpr float COLLECT_TIMEOUT = 2.0f;
    static constexpr float MIN_Y = 0.9f;
    static constexpr float GRAVITY = -30.0f;
    static constexpr float EAT_DISTANCE_SQUARED = 4.0f;

    static constexpr Instance<HexManager, &GameContext::hexManager> instance{};
    HexManager();
    HexManager(const HexManager&) = delete;
    HexManager& operator=(const HexManager&) = delete;

    std::shared_ptr<Mesh> hexMesh;
    std::shared_ptr<Material> hexMaterial;
    std::shared_ptr<Mesh> shadowMesh;
    std::shared_ptr<Material> shadowMaterial;
    bool killHexes = true;
    // The live hexes' and their shadows' placements, as of the last PlaceInstances (what draws
    // them calls it: a run that draws nothing never works them out).
    mutable std::array<glm::mat4, MAX_HEX_COUNT> matrices;
    mutable std::array<glm::mat4, MAX_HEX_COUNT> shadows;
    std::array<HexData, MAX_HEX_COUNT> data{};
    int pointsCount = 0;
    float baseCollectRange;  // "UPGRADE_MAGNET_START_DISTANCE", default 6.5

    // Throws `count` hexes worth `hexValue` each from `position`. A batch that would bring the
    // live count to 200 is dropped whole. False when dropped.
    bool Add(int count, const glm::vec3& position, int hexValue, IslandBase* island);
    void FrameUpdate();
    void FrameUpdate(float dt);
    void PlaceInstances() const;

    int GetHexesCount() const { return pointsCount; }
    const HexData* GetHexesData() const { return data.data(); }
    // The magnet range now: base plus the player's upgrade bonus.
    float CollectRange() const;

private:
    void RemoveAt(int i);
};

}  // namespace zumbra::game
