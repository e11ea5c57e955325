#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace zumbra {

class Collider;
class IRenderer;
class Engine;
template <class T>
class Task;
struct RoutineHandle;

// Code attached to a scene object. The engine calls the hooks below once per frame while the
// behaviour is enabled and its object is active in the hierarchy.
class Behaviour {
public:
    Behaviour();
    virtual ~Behaviour();
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    SceneObject& object() const { return *object_; }
    Scene& scene() const { return object_->scene(); }
    const std::shared_ptr<Life>& life() const { return life_; }
    bool alive() const { return life_->alive; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }
    bool created() const { return created_; }

    // Runs until its first wait now; cancelled when this behaviour or its object is destroyed.
    RoutineHandle StartRoutine(Task<void> routine);
    void StopAllRoutines();

    // The per-frame passes. A behaviour that does not override a pass's hook is dropped from that
    // pass after its first call (the base hook marks it), so the passes walk only what has work.
    enum Pass : std::uint8_t { kUpdatePass = 1, kLateUpdatePass = 2, kDrawPass = 4 };
    bool skipsPass(Pass p) const { return (skippedPasses_ & p) != 0; }

    // Hooks. An override never calls the base's FrameUpdate, LateFrameUpdate or Draw.
    virtual void OnCreate() {}        // the first frame step after creation, before the first FrameUpdate
    virtual void FrameUpdate() { skippedPasses_ |= kUpdatePass; }
    virtual void LateFrameUpdate() { skippedPasses_ |= kLateUpdatePass; }
    virtual void OnEnable() {}        // object became active / behaviour enabled (not at creation)
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    // A message from a native plug-in, delivered by object name on the main thread.
    virtual void OnNativeMessage(std::string_view /*method*/, std::string_view /*argument*/) {}
    // Draw step: submit what this behaviour shows (active objects only).
    virtual void Draw(IRenderer&) { skippedPasses_ |= kDrawPass; }
    // Called once after a world file has set this behaviour's authored fields.
    virtual void OnAuthored() {}

private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;
    SceneObject* object_ = nullptr;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    bool enabled_ = true;
    bool created_ = false;
    std::uint8_t skippedPasses_ = 0;
};

}  // namespace zumbra
