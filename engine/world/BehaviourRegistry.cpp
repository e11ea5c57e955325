/*
 * Holds the one shared registry and the types it knows from the start. The constructor fills it
 * through the same Register and Add calls that other code uses later, and the lookups only read
 * it.
 */
#include "engine/world/BehaviourRegistry.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"

namespace zumbra {

BehaviourRegistry::BehaviourRegistry() {
    Register<Camera>("Camera")
        .Add("fieldOfView", &Camera::fieldOfView)
        .Add("nearClip", &Camera::nearClip)
        .Add("farClip", &Camera::farClip)
        .Add("isMain", &Camera::isMain)
        .Add("backgroundColor", &Camera::backgroundColor);
    Register<Collider>("BoxCollider")
        .Add("center", &Collider::center)
        .Add("size", &Collider::size)
        .Add("isTrigger", &Collider::isTrigger);
    Register<Collider>("SphereCollider")
        .Add("center", &Collider::center)
        .Add("radius", &Collider::radius)
        .Add("isTrigger", &Collider::isTrigger);
    // Both collider names make the same class, so the shape has to be set by the factory. This
    // must follow Register, which installs a plain factory of its own.
    types_["SphereCollider"].create = [] {
        auto c = std::make_unique<Collider>();
        c->shape = Collider::Shape::Sphere;
        return c;
    };
    Register<AudioSource>("AudioSource")
        .Add("volume", &AudioSource::volume)
        .Add("loop", &AudioSource::loop)
        .Add("minDistance", &AudioSource::minDistance)
        .Add("maxDistance", &AudioSource::maxDistance)
        .Add("spatialBlend", &AudioSource::spatialBlend);
}

BehaviourRegistry& BehaviourRegistry::Instance() {
    // Built on the first call, so the built-in types are present before other code can add to
    // them.
    static BehaviourRegistry registry;
    return registry;
}

const BehaviourRegistry::TypeInfo* BehaviourRegistry::Find(const std::string& name) const {
    auto it = types_.find(name);
    // The pointer stays good as more types are added, since an unordered_map does not move its
    // elements.
    return it == types_.end() ? nullptr : &it->second;
}

std::vector<std::string> BehaviourRegistry::TypeNames() const {
    std::vector<std::string> out;
    for (auto& [k, v] : types_) out.push_back(k);
    // The map's order is unspecified; sorting gives the same list each time.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace zumbra
