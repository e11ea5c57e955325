#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/physics/Bounds.h"

namespace zumbra::game {

class Flower;

// An island as the rooms below the world see it: the ground the bee flies over and pushes into,
// the rectangle honey hexes stay on, the land flowers grow on and the visibility volume shows.
// Island (game/world) is the one; its rules decide the answers of the virtual operations.
class IslandBase : public Behaviour {
public:
    bool locked = false;
    bool ready = true;
    bool connectedToLand = false;
    bool flashLock = false;  // the bee pressed against it this frame
    Bounds bounds;
    Bounds hexBounds;  // bounds shrunk by 0.5 on each side in x and z
    std::vector<Flower*> flowers;
    int totalFlowersCount = 0;
    int eattenFlowersCount = 0;
    bool inVisibleList = false;
    bool inNearbyList = false;

    // The bee holds more than 0 of the unlock currency (stored amount, not the animated one).
    virtual bool CanBeBought() const = 0;
    // Starts paying the bee's currency into the island; false when no payment started.
    virtual bool StartPayment() = 0;
    // The bee may cross from this island straight onto `other`.
    virtual bool ConnectedTo(const IslandBase* other) const = 0;
    // Where the bee ends up when it steps to p (the island's obstacles and blockades).
    virtual glm::vec3 AvoidObstacle(const glm::vec3& p) = 0;
    // The island obstacle's own avoidance (never a subclass's AvoidObstacle), then x and z clamped
    // into bounds.
    virtual glm::vec3 MoveInside(const glm::vec3& p) const = 0;
    // The same for honey hexes, clamped into hexBounds.
    virtual glm::vec3 MoveHexInside(const glm::vec3& p) const = 0;

    bool PointInside(const glm::vec3& p) const;  // x and z, bounds inclusive
    glm::vec3 MoveInsideX(const glm::vec3& p) const;
    glm::vec3 MoveInsideZ(const glm::vec3& p) const;
    // A point of the island's box volume given in unit-box coordinates (-0.5..0.5), in world space.
    glm::vec3 BoxPoint(const glm::vec3& unit) const;
    // The outer object (box volume and IslandData), or this object when the island has no parent.
    SceneObject& outer() const { return object().parent() ? *object().parent() : object(); }
};

}  // namespace zumbra::game
