#pragma once
#include <functional>

#include "engine/world/Template.h"
#include "game/world/InteractiveObject.h"

namespace zumbra::game {

enum class KeyAnimState { Show = 0, Move = 1, Rotate = 2, Idle = 3 };

// The key showing, sliding into the padlock and turning.
class KeyUnlockAnimation : public Behaviour {
public:
    KeyAnimState state = KeyAnimState::Show;
    std::function<void()> onFinishedCallback;
    float counter = 0.0f;
    float scale = 1.0f;
    float moveLength = 2.0f;
    float rotation = 180.0f;
    float scaleTimeSpeed = 2.0f;
    float movTimeSpeed = 2.0f;
    float rotTimeSpeed = 1.0f;

    void Setup(float scale, float moveLength, float rotation, std::function<void()> onFinished);
    void FrameUpdate() override;
};

// A padlock's way out: it shrinks while it rises `height` above `baseY`, `counter` running from 0
// to 1 in two thirds of a second. False once it is gone; the caller then removes the object.
bool FlyAwayStep(SceneObject& padlock, float& counter, float baseY, float height);

enum class LockState { Locked = 0, UnlockAnimation = 1, Unlocked = 2 };

// A padlock on an island, opened with a key item from the inventory.
class Lock : public InteractiveObject {
public:
    Ref<SceneObject> lockObject;
    Ref<SceneObject> keyAnchor;
    Template keyTemplate;
    LockState state = LockState::Locked;
    float baseY = 0.0f;
    float rotTimeSpeed = 0.75f;
    float rotCounter = 0.0f;
    float disapearCounter = 0.0f;

    bool Init() override;
    void InnerUpdate() override;
    void UpdateInteractAnimation() override;
    int GetUnlockItemId() const override { return unlockItemId; }
    const char* kind() const override { return "lock"; }
    std::string stateName() const override;

private:
    void LockedStep();
    void DisappearStep();
};

}  // namespace zumbra::game
