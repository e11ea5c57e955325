/*
 * Declares a tree node that owns its behaviours but holds its parent and children as plain
 * pointers. Placement fields are public and local, and can be written directly because world
 * values are computed on demand. The parent and the active flag change through methods instead,
 * since the cached hierarchy flag and the scene's structure version depend on them. The lookup
 * templates match with dynamic_cast, so T may also be a base class or an interface.
 */
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"

namespace zumbra {

class Behaviour;
class Scene;

// A named object of a scene: a transform in a hierarchy, an active flag and behaviours.
class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    // Children and behaviours point back at this address, so a copy could not share them.
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    // Changes what Find and Path see, but does not advance the scene's structure version.
    void SetName(std::string name) { name_ = std::move(name); }
    Scene& scene() const { return *scene_; }
    const std::shared_ptr<Life>& life() const { return life_; }
    bool alive() const { return life_->alive; }

    // Active flags: activeSelf is the object's own flag, activeInHierarchy also needs every parent active.
    bool activeSelf() const { return activeSelf_; }
    // Kept up to date by RefreshActive, so reading it needs no walk up the parents.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Survives the load of the next scene.
    bool survivesLoad() const { return survivesLoad_; }
    void SetSurvivesLoad(bool v);

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    // Null makes the object a root. Without keepWorldPlacement the local values stay, so the
    // object moves to wherever they lie under the new parent.
    void SetParent(SceneObject* parent, bool keepWorldPlacement = true);
    SceneObject* FindChild(std::string_view name) const;  // direct child by name
    SceneObject* Find(std::string_view path) const;       // "A/B/C" below this object
    bool IsDescendantOf(const SceneObject* other) const;
    std::string Path() const;  // "Root/Child/..." for messages

    // Local placement.
    glm::vec3 localPosition{0.0f};
    // w comes first: this is the identity rotation.
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    // World placement (through the parents).
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 lossyScale() const;
    glm::mat4 localMatrix() const;
    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 forward() const;  // +z
    glm::vec3 right() const;    // +x
    glm::vec3 up() const;       // +y
    void SetLocalEulerDegrees(const glm::vec3& euler);
    glm::vec3 localEulerDegrees() const;
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& up = {0, 1, 0});

    // Behaviours.
    template <class T, class... A>
    T* AddBehaviour(A&&... args) {
        auto b = std::make_unique<T>(std::forward<A>(args)...);
        // Taken before the move empties b. The caller's pointer does not own the behaviour.
        T* raw = b.get();
        Attach(std::move(b));
        return raw;
    }
    void Attach(std::unique_ptr<Behaviour> behaviour);
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

    // Returns the first live match in attach order, or null. Disabled behaviours count too.
    template <class T>
    T* Get() const {
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get()); t && IsLive(b.get())) return t;
        return nullptr;
    }
    // Ignores the active flags, unlike the searches downwards.
    template <class T>
    T* GetInParent() const {  // this object first, then its parents
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->Get<T>()) return t;
        return nullptr;
    }
    // With children A (holding A1) and B, the order is this, A, A1, B. Stopping at an inactive
    // object loses no active one, because everything below it is inactive as well.
    template <class T>
    T* GetInChildren(bool includeInactive = false) const {  // this object first, depth first
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = Get<T>()) return t;
        for (auto* c : children_)
            if (auto* t = c->GetInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // Appends without clearing out, so one vector can collect from several hierarchies.
    template <class T>
    void GetAllInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get()); t && IsLive(b.get())) out.push_back(t);
        for (auto* c : children_) c->GetAllInChildren<T>(out, includeInactive);
    }

private:
    friend class Scene;
    static bool IsLive(const Behaviour* b);
    void RefreshActive(bool parentActive);
    void MarkDestroyed();

    Scene* scene_;
    std::string name_;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    bool activeSelf_ = true;
    // Equals activeSelf_ combined with the parent's flag; true fits a new object, which has no
    // parent.
    bool activeInHierarchy_ = true;
    // SetSurvivesLoad writes this on the root, so read it there.
    bool survivesLoad_ = false;
    SceneObject* parent_ = nullptr;
    // Not owned: the scene's object list holds the unique_ptrs.
    std::vector<SceneObject*> children_;
    // May still hold behaviours that are no longer alive, which is why the lookups test IsLive.
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

}  // namespace zumbra
