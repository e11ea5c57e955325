#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace zumbra::game {

class IslandBase;

// Something on an island the bee (and the honey hexes) cannot enter. An island keeps at most one.
// The base blocks nothing.
class Obstacle : public Behaviour {
public:
    virtual void Setup(IslandBase& island) { (void)island; }
    virtual glm::vec3 AvoidObstacle(const glm::vec3& point) const { return point; }
};

// A round keep-out area around the object.
class ObstacleCircle : public Obstacle {
public:
    float radius = 6.5f;

    void OnAuthored() override { Capture(); }
    void OnCreate() override { Capture(); }
    void Setup(IslandBase& island) override;
    glm::vec3 AvoidObstacle(const glm::vec3& p) const override;

    glm::vec3 center{0.0f};
    float radiusSquared = 0.0f;

private:
    void Capture();
};

// Blocks a strip along the island's far edge (+z): points within `blockDistance` of it, and
// along it within [-1, 21], are pushed back to `blockDistance`.
class ObstacleBox : public Obstacle {
public:
    float blockDistance = 8.0f;
    float actionDistance = 15.0f;

    void Setup(IslandBase& island) override;
    glm::vec3 AvoidObstacle(const glm::vec3& p) const override;

    glm::vec2 pointA{0.0f};         // the edge's start (x, z)
    glm::vec2 dir{1.0f, 0.0f};      // unit, along the edge
    glm::vec2 normal{0.0f, -1.0f};  // unit, into the island
};

}  // namespace zumbra::game
