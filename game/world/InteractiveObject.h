#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Behaviour.h"
#include "game/camera/CameraManager.h"

namespace zumbra {
class AudioClip;
class Collider;
}  // namespace zumbra

namespace zumbra::game {

class Island;

// Base of every object that stands on an island and reacts to the bee: distance rings, an
// interact counter, the hint panel, the grow-in when its island becomes usable, and removal.
class InteractiveObject : public Behaviour, public ICameraAnimatorTarget {
public:
    static constexpr float ACT_DISTANCE = 8.0f;
    static constexpr float ACT_DISTANCE_SQUARED = 64.0f;
    static constexpr float INTERACT_DISTANCE = 10.5f;
    static constexpr float INTERACT_DISTANCE_SQUARED = 110.25f;
    static constexpr float CHECK_DISTANCE_DISTANCE = 15.0f;
    static constexpr float CHECK_DISTANCE_SQUARED = 225.0f;

    Ref<SceneObject> hintPanel;
    Island* parentIsland = nullptr;
    bool dontUpdate = false;
    // Authored.
    bool alwaysUpdate = false;
    std::string saveKey;
    int itemId = 0;
    int unlockItemId = 0;

    float beeDistanceSqr = 0.0f;
    float interactCounter = 0.0f;
    float timeSpeed = 1.0f;
    bool inCheckDistance = false;
    bool inInteractDistance = false;
    bool showHint = false;
    bool hintShown = false;
    bool defaultGrow = false;
    float growCounter = 0.0f;
    int beeArrowTargetIdx = -1;
    bool unlockItemInInventory = false;

    // In slot order.
    glm::vec3 GetPosition() override { return object().position(); }
    void CameraAnimatorPlay(CameraAnimator& animator) override;
    // True when the object is already finished in the saved game and must be destroyed.
    virtual bool Init() { return false; }
    virtual void AlwaysUpdate() {}
    void FrameUpdate() override;
    virtual void InnerUpdate() {}
    virtual void UpdateInteractAnimation() {}
    virtual void OnInteractCounterUp() {}
    virtual void OnInteractCounterDown() {}
    virtual void OnInteractCounterMax() {}
    virtual void OnInteractCounterMin() {}
    virtual void Grow();
    virtual int GetUnlockItemId() const { return -1; }
    virtual void ShowUnlockAnimation() {}

    std::shared_ptr<const Life> TargetLife() const override { return life(); }
    void UpdateInteractCounter(bool inRange, float speed);
    void UpdateHintState(bool show);
    // Its own box volume, or its parent's when it has none.
    Collider* GetBoxCollider() const;
    void SetAsBeeArrowTarget();
    // Leaves its island (and the island's obstacle slot, when it was that obstacle) and is destroyed.
    void Kill();

    // Human-readable kind and state for tools.
    virtual const char* kind() const { return "object"; }
    virtual std::string stateName() const;

protected:
    void GrowStep();
    static int WorldId();
};

// A hint panel or popup that several objects may point at: shown for `owner`, hidden only by the
// object that showed it last (a neighbour leaving its range must not hide another's hint).
void ShowSharedPanel(SceneObject* panel, const void* owner);
void HideSharedPanel(SceneObject* panel, const void* owner);

enum class GameItemState { Hidden = 0, Show = 1, Idle = 2, FlyToPlayer = 3 };

// A floating collectable (a key, a tool) that flies into the inventory when the bee comes near.
class GameItem : public InteractiveObject {
public:
    static constexpr float FLY_TO_BEE_SPEED = 25.0f;

    int iconSpriteId = 0;
    Ref<SceneObject> shadow;
    float rotationSpeed = 180.0f;
    float upDownSpeed = 0.5f;
    float upDownDeltaY = 1.0f;
    GameItemState state = GameItemState::Hidden;
    float scaleCounter = 0.0f;
    float rotationCounter = 0.0f;
    float upDownCounter = 0.0f;
    float baseY = 0.0f;
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.5f};
    float baseColorAlpha = 0.5f;
    InteractiveObject* unlockTarget = nullptr;
    bool showCameraAnimation = true;
    bool showBeeArrow = true;
    std::shared_ptr<AudioClip> collectSound;
    std::shared_ptr<AudioClip> collectFinishedSound;

    bool Init() override;
    void FrameUpdate() override;
    void Grow() override;
    const char* kind() const override { return "item"; }
    std::string stateName() const override;

private:
    void FlyStep();
};

}  // namespace zumbra::game
