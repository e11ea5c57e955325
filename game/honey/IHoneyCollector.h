#pragma once
#include <glm/glm.hpp>

#include "game/core/GameContext.h"

namespace zumbra::game {

// The bee as honey hexes and flowers see it: where the hexes fly to, who takes their honey, and
// how far it is from a flower.
class IHoneyCollector {
public:
    // The collector of the running world (the bee), if any.
    static constexpr Instance<IHoneyCollector, &GameContext::honeyCollector> instance{};

    virtual ~IHoneyCollector() = default;
    // Where hexes fly to.
    virtual glm::vec3 ModelPosition() const = 0;
    // A flying hex worth `count` honey reached it.
    virtual void AddHoney(int count) = 0;
    // Squared distance on the ground plane from p.
    virtual float SquaredGroundDistance(const glm::vec3& p) const = 0;
};

}  // namespace zumbra::game
