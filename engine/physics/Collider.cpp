#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace zumbra {

std::uint32_t Collider::nextId_ = 0;

Collider::Collider() : id_(++nextId_) {}

glm::vec3 Collider::worldCenter() const { return object().TransformPoint(center); }

float Collider::worldRadius() const {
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
    for (int i = 0; i < 3; ++i) e += glm::abs(a[i]) * h[i];
    return {c, e};
}

bool Collider::Overlaps(const Collider& o) const {
    if (shape == Shape::Sphere && o.shape == Shape::Sphere) {
        const float r = worldRadius() + o.worldRadius();
        const glm::vec3 d = worldCenter() - o.worldCenter();
        return glm::dot(d, d) <= r * r;
    }
    if (shape == Shape::Sphere || o.shape == Shape::Sphere) {
        const Collider& s = shape == Shape::Sphere ? *this : o;
        const Collider& b = shape == Shape::Sphere ? o : *this;
        const Bounds bb = b.bounds();
        const glm::vec3 c = s.worldCenter();
        const glm::vec3 q = glm::clamp(c, bb.min(), bb.max());
        const float r = s.worldRadius();
        const glm::vec3 d = c - q;
        return glm::dot(d, d) <= r * r;
    }
    return bounds().Intersects(o.bounds());
}

void Collider::OnCreate() {
    if (Engine* e = scene().engine()) e->physics().Register(this);
}

void Collider::OnDestroy() {
    if (Engine* e = scene().engine()) e->physics().Unregister(this);
}

}  // namespace zumbra
