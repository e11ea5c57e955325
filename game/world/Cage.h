#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/world/Template.h"
#include "game/core/IBgrUpdate.h"
#include "game/currency/Currency.h"
#include "game/world/InteractiveObject.h"

namespace zumbra::game {

class PriceVault;

// A bee shut in a cage, bobbing until the cage opens.
class CageBee : public Behaviour {
public:
    static constexpr float BASE_Y = 3.0f;
    static constexpr float DELTA_Y = 7.0f;

    Ref<SceneObject> leftWing, rightWing;
    float counter = 0.0f;
    float timeSpeed = 0.5f;

    void Step(float dt);
};

enum class CageState { Locked = 0, Unlocking = 1, Idle = 2, Locking = 3 };

// A cage of bees: paying its price (or watching a video) frees them as helper bees; the cage then
// reloads for `reloadTime` seconds (also off screen and across restarts) and fills again. Once paid
// it advances through the background manager until it is locked again, so no state waits for the
// cage to come back on screen.
class Cage : public InteractiveObject, public IBgrUpdate {
public:
    static constexpr float TOP_DELTA_Y = 40.0f;

    // Authored.
    Currency currency = Currency::Money;
    int price = 10;
    int beesCount = 2;
    float reloadTime = 4.0f;
    bool showRVUnlock = true;
    Ref<SceneObject> top;  // the cover that lifts
    Ref<SceneObject> bottom;
    Ref<SceneObject> dust;
    Ref<SceneObject> moneyTarget;
    Ref<SceneObject> textLabel;  // price
    Ref<SceneObject> timerLabel;
    Ref<SceneObject> newBeesLabel;
    Template cageBeeTemplate;

    std::unique_ptr<PriceVault> vault;
    CageState state = CageState::Locked;
    float baseRotY = 0.0f;
    float topBaseY = 0.0f;
    float cageCounter = 0.0f;
    std::vector<Ref<CageBee>> beesList;
    int oldTime = -1;
    std::string timerText;  // "mm:ss" left of the reload
    // The small video offer this cage asks for this frame (Cage1 while locked, Cage2 while idle).
    bool videoPopupVisible = false;
    int videoPopupType = 0;

    Cage();
    ~Cage() override;

    bool Init() override;
    void InnerUpdate() override;
    void UpdateInteractAnimation() override;
    void BgrUpdate() override;
    bool CancelBgrUpdate() override;
    void OnDestroy() override;
    const char* kind() const override { return "cage"; }
    std::string stateName() const override;
    static const char* StateName(CageState s);

    // The video offer's tap: asks for the video; its reward applies only if the cage still waits
    // for it when the video ends.
    bool WatchVideo();
    // Rewards (also for tests): open the cage / end its reload now. False when the cage is not in
    // the state the reward was offered in.
    bool RVUnlock();
    bool RVSpeedTime();

private:
    void OnPaid();
    void PlaceBees();
    void LockedStep();
    void UnlockingStep();
    void IdleStep();
    void LockingStep();
    void Lock();
    void Register();
    void ShowLabels(bool priceShown);
    void SetCoverY(float y);
    bool registered_ = false;
};

}  // namespace zumbra::game
