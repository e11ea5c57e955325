#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"

namespace zumbra {

class Engine;

// The objects of one loaded world (or the objects that survive loads). Owns them; destroyed
// objects are marked at once (handles test empty) and freed at the end of the frame.
class Scene {
public:
    explicit Scene(std::string name, Engine* engine = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine* engine() const { return engine_; }

    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Destroys the object, its children and their behaviours now (OnDestroy runs, handles empty).
    void Destroy(SceneObject* object);
    void Destroy(Behaviour* behaviour);
    // Frees what was destroyed. The engine calls this at the end of each frame.
    void Purge();

    // Every live object, parents before children in creation order.
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    std::vector<SceneObject*> roots() const;
    // Every behaviour ever attached and not yet purged, in attach order.
    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }
    // The behaviours a per-frame pass still calls, in attach order: all of them until a call
    // finds the base hook (then DropSkipping takes them out).
    const std::vector<Behaviour*>& passBehaviours(Behaviour::Pass p) const { return passes_[PassIndex(p)]; }
    void DropSkipping(Behaviour::Pass p);
    // Changes whenever an object or behaviour is added, re-parented, destroyed or moved out, so a
    // walk over a hierarchy can keep what it found until then.
    std::uint64_t structureVersion() const { return structureVersion_; }
    void StructureChanged() { ++structureVersion_; }

    SceneObject* FindObject(std::string_view pathOrName) const;  // "A/B" from a root, or a name anywhere
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* b : behaviours_) {
            if (!b->alive()) continue;
            if (!includeInactive && !b->isActiveAndEnabled()) continue;
            if (auto* t = dynamic_cast<T*>(b)) out.push_back(t);
        }
        return out;
    }
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (auto* b : behaviours_) {
            if (!b->alive()) continue;
            if (!includeInactive && !b->isActiveAndEnabled()) continue;
            if (auto* t = dynamic_cast<T*>(b)) return t;
        }
        return nullptr;
    }

    // Moves a root object and everything below it to another scene.
    void TransferTo(SceneObject* root, Scene& other);

    // Behaviours attached since the last call (the engine runs their OnCreate).
    std::vector<Behaviour*> TakeNewBehaviours();
    bool hasNewBehaviours() const { return !pending_.empty(); }

private:
    friend class SceneObject;
    static constexpr std::size_t PassIndex(Behaviour::Pass p) { return p == Behaviour::kUpdatePass ? 0 : p == Behaviour::kLateUpdatePass ? 1 : 2; }
    void Register(Behaviour* b);
    void DestroyRecursive(SceneObject* o);

    std::string name_;
    Engine* engine_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Behaviour*> behaviours_;
    std::array<std::vector<Behaviour*>, 3> passes_;  // update, late update, draw
    std::vector<Ref<Behaviour>> pending_;
    std::uint64_t structureVersion_ = 0;
    bool needsPurge_ = false;
    bool tearingDown_ = false;
};

}  // namespace zumbra
