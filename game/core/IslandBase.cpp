/*
 * Answers point queries on an island's ground rectangle; height plays no part in the inside test
 * and passes through the clamps unchanged.
 */
#include "game/core/IslandBase.h"

#include <algorithm>

#include "engine/physics/Collider.h"

namespace zumbra::game {

glm::vec3 IslandBase::BoxPoint(const glm::vec3& unit) const {
    SceneObject& o = outer();
    // The collider's box is in local space, so TransformPoint applies the object's transform;
    // without a box, the bounds serve directly.
    if (auto* c = o.Get<Collider>(); c && c->shape == Collider::Shape::Box)
        return o.TransformPoint(c->center + unit * c->size);
    return bounds.center + unit * bounds.size();
}

bool IslandBase::PointInside(const glm::vec3& p) const {
    const glm::vec3 mn = bounds.min(), mx = bounds.max();
    return p.x >= mn.x && p.x <= mx.x && p.z >= mn.z && p.z <= mx.z;
}

glm::vec3 IslandBase::MoveInsideX(const glm::vec3& p) const {
    return {std::clamp(p.x, bounds.min().x, bounds.max().x), p.y, p.z};
}

glm::vec3 IslandBase::MoveInsideZ(const glm::vec3& p) const {
    return {p.x, p.y, std::clamp(p.z, bounds.min().z, bounds.max().z)};
}

}  // namespace zumbra::game
