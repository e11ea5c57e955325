/*
 * Links objects into a tree and derives world placement and effective activity from it. Only local
 * placement is stored: world getters walk up the parents on each call and world setters convert
 * back through the parent, so there is no cached matrix to go stale. SetActive and SetParent both
 * end in RefreshActive, which pushes the effective flag down the tree and notifies behaviours.
 * Attach takes ownership of a behaviour, then registers it with the scene.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"

namespace zumbra {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

// Life is shared, so a holder can still read the cleared flag after the object is gone.
SceneObject::~SceneObject() { life_->alive = false; }

bool SceneObject::IsLive(const Behaviour* b) { return b->alive(); }

void SceneObject::SetActive(bool active) {
    activeSelf_ = active;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // A child's flag depends on this one and its own, so an unchanged result ends the walk and no
    // hook fires twice.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Indexed, with the size read again each time, because a hook may attach a behaviour and
    // reallocate the vector.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i].get();
        if (!b->alive() || !b->enabled() || !b->created()) continue;
        if (now)
            b->OnEnable();
        else
            b->OnDisable();
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(now);
}

void SceneObject::SetSurvivesLoad(bool v) {
    // Only whole hierarchies survive: mark the root.
    SceneObject* root = this;
    while (root->parent_) root = root->parent_;
    root->survivesLoad_ = v;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPlacement) {
    // Parenting to itself or a descendant would close a loop and make the upward walks endless.
    if (parent == parent_ || parent == this || (parent && parent->IsDescendantOf(this))) return;
    // Read before relinking, since these getters go through the current parent.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    scene_->StructureChanged();
    if (keepWorldPlacement) {
        SetPosition(wp);
        SetRotation(wr);
        if (parent_) {
            const glm::vec3 ps = parent_->lossyScale();
            // World scale 6 under parent scale 2 gives local 3; a zero parent axis gives 0 instead
            // of a division by zero.
            localScale = glm::vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                                   ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localScale = ws;
        }
    }
    // Runs last, so hooks see the new parent and the final placement.
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (auto* c : children_)
        if (c->alive() && c->name_ == name) return c;
    return nullptr;
}

// "A/B" looks up "A", then "B" below it. An empty path returns this object, and a missing part
// ends with null.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        cur = cur->FindChild(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

bool SceneObject::IsDescendantOf(const SceneObject* other) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == other) return true;
    return false;
}

std::string SceneObject::Path() const {
    std::string p = name_;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

glm::mat4 SceneObject::localMatrix() const {
    // Translate * rotate * scale written out: the rotation's columns scaled, the position last
    // (every frame draws each object through here, so no full 4x4 products).
    const glm::mat3 r = glm::mat3_cast(localRotation);
    return glm::mat4(glm::vec4(r[0] * localScale.x, 0.0f), glm::vec4(r[1] * localScale.y, 0.0f),
                     glm::vec4(r[2] * localScale.z, 0.0f), glm::vec4(localPosition, 1.0f));
}

glm::mat4 SceneObject::localToWorld() const {
    return parent_ ? parent_->localToWorld() * localMatrix() : localMatrix();
}

glm::mat4 SceneObject::worldToLocal() const { return glm::inverse(localToWorld()); }

// An object's own rotation and scale do not move its origin, so the parent's matrix is enough.
glm::vec3 SceneObject::position() const {
    if (!parent_) return localPosition;
    return glm::vec3(parent_->localToWorld() * glm::vec4(localPosition, 1.0f));
}

void SceneObject::SetPosition(const glm::vec3& world) {
    localPosition = parent_ ? glm::vec3(parent_->worldToLocal() * glm::vec4(world, 1.0f)) : world;
}

glm::quat SceneObject::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

void SceneObject::SetRotation(const glm::quat& world) {
    // World is parent * local, so local is inverse(parent) * world.
    localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

// Multiplies per axis and ignores rotation: under a parent scaled (2,1,1), a child turned 90
// degrees about z still reports x as 2.
glm::vec3 SceneObject::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale : localScale; }

glm::vec3 SceneObject::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 SceneObject::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}
// Rotation only, so the vector keeps its length whatever the scale.
glm::vec3 SceneObject::TransformDirection(const glm::vec3& local) const { return rotation() * local; }
glm::vec3 SceneObject::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 SceneObject::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 SceneObject::up() const { return rotation() * glm::vec3(0, 1, 0); }

void SceneObject::SetLocalEulerDegrees(const glm::vec3& e) {
    // Applied z first, then x, then y (yaw last), so a pure yaw turns about world up.
    const glm::vec3 r = glm::radians(e);
    localRotation = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                    glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 SceneObject::localEulerDegrees() const {
    // glm indexes by column first: m[2][1] is -sin(x) here. Rounding can carry it past 1, where
    // asin gives NaN, hence the clamp.
    const glm::mat3 m = glm::mat3_cast(localRotation);
    // Inverse of the z-x-y composition above.
    const float x = std::asin(std::clamp(-m[2][1], -1.0f, 1.0f));
    float y, z;
    // Beyond about 89.2 degrees of pitch, y and z turn about nearly the same axis, so z is set to
    // 0 and y takes the whole turn.
    if (std::abs(m[2][1]) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float d) { return d < 0 ? d + 360.0f : d; };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

void SceneObject::LookAt(const glm::vec3& target, const glm::vec3& up) {
    const glm::vec3 d = target - position();
    // Closer than 1e-6 there is no usable direction to normalize, so the rotation stays as it is.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(glm::quatLookAtLH(glm::normalize(d), up));
}

void SceneObject::Attach(std::unique_ptr<Behaviour> behaviour) {
    // Set before Register, so the scene receives a behaviour that already knows its object. The
    // pointer must not be null.
    behaviour->object_ = this;
    Behaviour* raw = behaviour.get();
    behaviours_.push_back(std::move(behaviour));
    scene_->Register(raw);
}

void SceneObject::MarkDestroyed() { life_->alive = false; }

}  // namespace zumbra
