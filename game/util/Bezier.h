#pragma once
// Quadratic curve the camera and the swarm bees fly on.
#include <glm/vec3.hpp>

namespace zumbra::game {

class Bezier {
public:
    glm::vec3 P0{0.0f}, P1{0.0f}, P2{0.0f};
    glm::vec3 T0{0.0f}, T1{0.0f};  // 2 (P1 - P0), 2 (P2 - P1)

    void Set(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2);
    glm::vec3 GetPoint(float t) const;
    glm::vec3 GetTangent(float t) const;
};

}  // namespace zumbra::game
