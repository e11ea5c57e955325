#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "game/bee/CameraManager.h"

namespace zumbra::game {

class Island;

// Base of every object that stands on an island and reacts to the bee.
class InteractiveObject : public Behaviour, public ICameraAnimatorTarget {
public:
    // Authored.
    bool alwaysUpdate = false;
    int itemId = 0;
    int unlockItemId = 0;

    Island* parentIsland = nullptr;

    glm::vec3 GetPosition() override { return object().position(); }
    void CameraAnimatorPlay(CameraAnimator& animator) override;
    std::shared_ptr<const Life> TargetLife() const override { return life(); }
    // True when the object is already finished in the saved game and must be destroyed.
    virtual bool Init() { return false; }
    virtual void AlwaysUpdate() {}
    virtual int GetUnlockItemId() const { return -1; }
    virtual const char* kind() const { return "object"; }
};

// A floating collectable that flies into the inventory.
class GameItem : public InteractiveObject {
public:
    InteractiveObject* unlockTarget = nullptr;
    const char* kind() const override { return "item"; }
};

}  // namespace zumbra::game
