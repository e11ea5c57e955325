#pragma once
#include "engine/core/Behaviour.h"
#include "game/flowers/FlowersManager.h"
#include "game/core/IBgrUpdate.h"

namespace zumbra {
class MeshRenderer;
}

namespace zumbra::game {

class IslandBase;

enum class FlowerState { Ready = 0, Minimize = 1, Wait = 2, Grow = 3 };

// A flower on an island: eaten by bees (petals fall, honey hexes fly), shrinks to a stump, waits
// while no bee stands next to it, and regrows.
class Flower : public Behaviour, public IBgrUpdate {
public:
    // Authored.
    Ref<SceneObject> flowerTop;  // the petal head (a child named "FlowerTop" when not given)
    int flowerType = 0;          // 2 big, 1 middle, anything else small
    bool isBig = false;          // the bigger variant

    FlowerDef flowerDef;
    FlowerEconomy economyDef;
    FlowerState state = FlowerState::Ready;
    IslandBase* island = nullptr;
    bool inPlayerBeeDistance = false;
    float beeDistanceSqared = 100000.0f;
    bool isEatingByPlayer = false;
    bool heldByWindmill = false;  // small and frozen until its windmill is built
    float eatCounter = 0.0f;
    float eatTimer = 0.0f;
    float reviveCounter = 0.0f;
    int honeyEmitted = 0;
    int petalModelId = -1;
    float petalEmitTime = 0.0f;
    float hexEmitTime = 0.0f;
    float rotCounter = 0.0f, rotCounterDelta = 0.0f, flowerTopRotX = 1.0f, flowerTopRotY = 0.0f;
    float topBaseScale = 1.0f;
    float minimizeMaximizeBase = 1.0f, minimizeMaximizeDelta = 0.0f, minimizeMaximizeCounter = 0.0f;
    float maximizeTopBase = 1.0f, maximizeTopDelta = 0.0f, growSpeed = 1.0f;

    virtual void Init(IslandBase* owner);
    bool StartEating(bool player);
    void StopEating() { isEatingByPlayer = false; }
    // One frame of eating: the honey released this frame, or -1 when the caller may no longer eat it.
    int Eat(bool player, bool emitHexes, float beeMultiplier);
    // An eaten flower (shrinking or waiting) regrows at once, with its counters reset.
    virtual void Restore();
    void Grow(float gSpeed, float minScale);
    void Reset();

    bool isReady() const { return state == FlowerState::Ready; }
    int GetPetalsCount() const { return flowerDef.petalsCount; }
    const FlowerEconomy& GetEconomyDef() const { return economyDef; }
    void SetEconomyDef(const FlowerEconomy& e);
    // Petals the head shows now (0 once eaten up).
    int ShownPetals() const { return headHidden_ ? 0 : petalModelId + 1; }

    void FrameUpdate() override;
    void LateFrameUpdate() override;
    void BgrUpdate() override;
    bool CancelBgrUpdate() override { return state == FlowerState::Ready; }

    static const char* StateName(FlowerState s);
    // The stored count of flowers eaten up towards the next interstitial, once per world start:
    // builds that never reset it left it counting up for ever, and a count already at the interval
    // would ask for an interstitial with the very first flower, so such a count starts again at 0.
    static void RestartStaleInterstitialCount();

private:
    void EmitPetals();
    int EmitHexes(bool emitHexes);
    void Minimize();
    SceneObject* Head();
    void ShowModel(int id);
    void HideHead();
    float Scale() const { return object().localScale.x; }
    void SetScale(float s) { object().localScale = glm::vec3(s); }
    MeshRenderer* headRenderer_ = nullptr;
    bool headResolved_ = false;
    bool headHidden_ = false;
};

}  // namespace zumbra::game
