/*
 * Pushes points out of blocked areas, on the ground plane with the height unchanged. Both shapes
 * work from cached geometry, so Setup has to run again if the island or object moves.
 */
#include "game/bee/Obstacle.h"

#include "game/core/IslandBase.h"

namespace zumbra::game {

void ObstacleCircle::Capture() {
    center = object().position();
    radiusSquared = radius * radius;
}

void ObstacleCircle::Setup(IslandBase&) {
    Capture();
}

// Points inside move straight outward to the rim: with radius 6.5 around the origin, (3, 4) at
// distance 5 becomes (3.9, 5.2).
glm::vec3 ObstacleCircle::AvoidObstacle(const glm::vec3& p) const {
    const glm::vec2 v(p.x - center.x, p.z - center.z);
    const float d2 = glm::dot(v, v);
    if (d2 >= radiusSquared) return p;
    // Dead centre has no way out: push towards -z, the bee's usual approach.
    const glm::vec2 u = d2 > 0.0f ? v / std::sqrt(d2) : glm::vec2(0.0f, -1.0f);
    return {center.x + radius * u.x, p.y, center.z + radius * u.y};
}

void ObstacleBox::Setup(IslandBase& island) {
    const glm::vec3 a = island.BoxPoint({-0.5f, 0.0f, 0.5f});
    const glm::vec3 b = island.BoxPoint({0.5f, 0.0f, 0.5f});
    pointA = {a.x, a.z};
    const glm::vec2 ab(b.x - a.x, b.z - a.z);
    const float len = glm::length(ab);
    dir = len > 0.0f ? ab / len : glm::vec2(1.0f, 0.0f);
    // A quarter turn of dir: an edge running along +x gives (0, -1), towards -z.
    normal = {dir.y, -dir.x};
}

glm::vec3 ObstacleBox::AvoidObstacle(const glm::vec3& p) const {
    const glm::vec2 d = glm::vec2(p.x, p.z) - pointA;
    const float along = glm::dot(d, dir);
    const float across = glm::dot(d, normal);
    if (along < -1.0f || along > 21.0f || across < -1.0f || across > 21.0f) return p;
    if (across > blockDistance) return p;
    // Keeps the position along the edge and changes only the depth: 3 deep becomes 8 with the
    // default blockDistance.
    const glm::vec2 q = pointA + along * dir + blockDistance * normal;
    return {q.x, p.y, q.y};
}

}  // namespace zumbra::game
