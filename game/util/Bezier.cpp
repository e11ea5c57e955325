/*
 * Evaluates a quadratic curve that starts at P0, ends at P2 and bends towards P1. Set caches T0
 * and T1, so changing the points directly leaves GetTangent on the old curve.
 */
#include "game/util/Bezier.h"

namespace zumbra::game {

void Bezier::Set(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2) {
    P0 = p0;
    P1 = p1;
    P2 = p2;
    T0 = 2.0f * (P1 - P0);
    T1 = 2.0f * (P2 - P1);
}

glm::vec3 Bezier::GetPoint(float t) const {
    float u = 1.0f - t;
    return u * u * P0 + 2.0f * u * t * P1 + t * t * P2;
}

// The curve's derivative, not normalised: its length varies with the control points.
glm::vec3 Bezier::GetTangent(float t) const {
    return (1.0f - t) * T0 + t * T1;
}

}  // namespace zumbra::game
