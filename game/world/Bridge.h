#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/world/Template.h"
#include "game/bee/Bee.h"
#include "game/camera/CameraManager.h"
#include "game/world/Island.h"
#include "game/world/UnlockableIsland.h"

namespace zumbra::game {

class PriceVault;

// Authoring record on a bridge's outer object.
class BridgeData : public Behaviour {
public:
    int price = 10;
    int level = 10;
    int bridgeId = 0;
    Currency currency = Currency::Honey;
    float lastY = 0.0f;
    float lastRotY = 0.0f;
};

// A narrow island that can only be bought once the player has reached a level; until then its
// sign shows the level instead of the price.
class Bridge : public Island, public ICameraAnimatorTarget {
public:
    int levelToUnlock = 1;
    Ref<SceneObject> levelPanel;
    Ref<SceneObject> levleTextLabel;
    std::string levelText;  // what the level sign reads
    int bridgeId = 0;       // 1-based into the world balance's bridge list; 0 or less: none
    bool levelHintShown = false;

    void Init() override;
    void FrameUpdate() override;
    bool CanBeBought() const override;
    void OnPaid() override;
    float GetPriceMultiplier() const override { return 1.0f; }
    glm::vec3 GetPosition() override { return object().position(); }
    void CameraAnimatorPlay(CameraAnimator& animator) override;
    std::shared_ptr<const Life> TargetLife() const override { return life(); }
    const char* kind() const override { return "bridge"; }

    // The sign turns from the level to the price.
    void ChangeLevelLockToPrice();
    bool levelSignShown() const { return levelSign_; }
    static int PlayerLevel();

private:
    bool levelSign_ = false;
};

// Shrinks a bridge's sign, swaps it from level to price at the midpoint and grows it back.
class BridgeUnlockAnimator : public Behaviour {
public:
    Bridge* bridge = nullptr;
    CameraAnimator* cameraAnimator = nullptr;
    bool notChanged = true;
    float counter = 0.0f;
    float speed = 1.3f;

    void FrameUpdate() override;
};

// A bridge that, once bought, stays blocked along one edge until the player watches a video.
class RVBridge : public Bridge {
public:
    Template lockTemplate;
    bool lockedRV = true;
    Ref<LockMarker> lockObject;
    IslandBlockade islandBlockade;
    std::string rvSaveKey;
    bool videoPopupVisible = false;  // the small video offer of type Lock

    void Init() override;
    void OnPaid() override;
    glm::vec3 AvoidObstacle(const glm::vec3& p) override;
    // The player asked for the video of the offer; false when none can be shown.
    bool WatchVideo();
    void RVUnlock();
    const char* kind() const override { return "rv-bridge"; }

private:
    void AddLockMarker();
    EdgeLock Edge() { return {*this, lockTemplate, islandBlockade, lockObject, lockedRV}; }
};

// Caption, label and effects of the exit gate.
class ExitMarker : public Behaviour {
public:
    Ref<SceneObject> textLabel;
    Ref<SceneObject> exitText;
    Ref<SceneObject> diamondsTarget;
    Ref<SceneObject> lockedEffect1, lockedEffect2, unlockedEffect1, unlockedEffect2;
    Ref<SceneObject> ring;
    Template beeConfetti;
};

// Marks the exit for the camera; no logic.
class ShowExit : public Behaviour {};

// The world's exit: a gate on one edge paid in diamonds; paid, it unlocks the next world and the
// bee flies out through it.
class ExitIsland : public Island, public ICameraAnimatorTarget {
public:
    ExitIsland();
    ~ExitIsland() override;

    Template exitTemplate;
    int exitPrice = 2000;
    Ref<CurrencyLabel> exitTextLabel;
    IslandBlockade islandBlockade;
    MovingOutsideTheExit beeMove;
    std::unique_ptr<PriceVault> exitVault;
    Ref<ExitMarker> exit;
    bool gateOpen = false;

    void Init() override;
    void FrameUpdate() override;
    glm::vec3 AvoidObstacle(const glm::vec3& p) override;
    glm::vec3 GetPosition() override { return object().position(); }
    void CameraAnimatorPlay(CameraAnimator& animator) override;
    std::shared_ptr<const Life> TargetLife() const override { return life(); }
    const char* kind() const override { return "exit"; }
    int exitPaid() const;

    void OnTransferStart();
    void OnExitPaid();

private:
    void SwitchEffects();
    bool exitHintShown_ = false;
};

}  // namespace zumbra::game
