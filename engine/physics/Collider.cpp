/*
 * Turns a collider's local shape and its object's transform into world-space volumes, and tests
 * two such volumes for overlap. Boxes are tested by their axis-aligned hull, spheres exactly.
 * Creation and destruction enter and remove the collider in the engine's physics.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace zumbra {

std::uint32_t Collider::nextId_ = 0;

Collider::Collider() : id_(++nextId_) {}

glm::vec3 Collider::worldCenter() const {
    return object().TransformPoint(center);
}

float Collider::worldRadius() const {
    // The largest axis scale wins, so the sphere stays a sphere: radius 0.5 under scale (1,-3,2)
    // becomes 1.5.
    const glm::vec3 s = glm::abs(object().lossyScale());
    return radius * std::max({s.x, s.y, s.z});
}

Bounds Collider::bounds() const {
    if (shape == Shape::Sphere) {
        const float r = worldRadius();
        return {worldCenter(), glm::vec3(r)};
    }
    // The rotated, scaled box's axis-aligned hull.
    const glm::mat4 m = object().localToWorld();
    const glm::vec3 c = glm::vec3(m * glm::vec4(center, 1.0f));
    const glm::vec3 h = size * 0.5f;
    const glm::mat3 a(m);
    glm::vec3 e{0.0f};
    // Sums the absolute box axes, each weighted by its half size. A cube of side 2 turned 45
    // degrees about y gets an x extent near 1.414.
    for (int i = 0; i < 3; ++i) e += glm::abs(a[i]) * h[i];
    return {c, e};
}

bool Collider::Overlaps(const Collider& o) const {
    return ColliderVolume::Of(*this).Overlaps(ColliderVolume::Of(o));
}

ColliderVolume ColliderVolume::Of(const Collider& c) {
    ColliderVolume v;
    if (c.shape == Collider::Shape::Sphere) {
        v.sphere = true;
        v.center = c.worldCenter();
        v.radius = c.worldRadius();
        v.box = {v.center, glm::vec3(v.radius)};
    } else {
        v.box = c.bounds();
    }
    return v;
}

bool ColliderVolume::Overlaps(const ColliderVolume& o) const {
    if (sphere && o.sphere) {
        const float r = radius + o.radius;
        const glm::vec3 d = center - o.center;
        return glm::dot(d, d) <= r * r;
    }
    if (sphere || o.sphere) {
        const ColliderVolume& s = sphere ? *this : o;
        const Bounds& bb = sphere ? o.box : box;
        const glm::vec3 c = s.center;
        // Nearest point of the box to the sphere's centre; a centre inside the box gives distance
        // zero and so overlaps.
        const glm::vec3 q = glm::clamp(c, bb.min(), bb.max());
        const glm::vec3 d = c - q;
        return glm::dot(d, d) <= s.radius * s.radius;
    }
    return box.Intersects(o.box);
}

void Collider::OnCreate() {
    if (Engine* e = scene().engine()) e->physics().Register(this);
}

void Collider::OnDestroy() {
    if (Engine* e = scene().engine()) e->physics().Unregister(this);
}

}  // namespace zumbra
