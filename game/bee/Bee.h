#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/core/GameContext.h"
#include "game/currency/Currency.h"
#include "game/currency/ICurrencyCarrier.h"
#include "game/honey/HoneyStack.h"
#include "game/honey/IHoneyCollector.h"

namespace zumbra {
class AudioSource;
class ParticleSystem;
}  // namespace zumbra

namespace zumbra::game {

class AnimatedBee;
class BeeCurrencyVault;
class Flower;
class IslandBase;

// The way out of a world: set by the exit; the bee stands still while pointId is -1, then flies
// to points[0] and points[1] by itself and leaves for the next world.
struct MovingOutsideTheExit {
    int pointId = -1;
    glm::vec3 points[2]{};
};

// The bee the player steers: flies over usable islands, pushes into locked ones to buy them,
// eats flowers at rest, and carries the honey, money and diamonds.
class Bee : public Behaviour, public ICurrencyCarrier, public IHoneyCollector {
public:
    static constexpr Instance<Bee, &GameContext::bee> instance{};
    Bee();
    ~Bee() override;

    // Authored.
    float acceleration = 25.0f;
    float maxSpeed = 18.0f;  // replaced by the remote "BEE_SPEED" when created
    Ref<SceneObject> tutorialPosition;
    Ref<SceneObject> compassArrow;
    Ref<SceneObject>
        diamondsTarget;  // where currency streams start and end ("DiamondsTarget" child, else the bee)
    Ref<SceneObject> stackAnchor;  // where the honey stack stands ("HoneyStack" child, else the bee)
    Ref<AnimatedBee> animatedBee;  // found on the bee or below it when not given

    float speed = 0.0f;
    float targetAngle = 0.0f;
    glm::vec3 dir{1.0f, 0.0f, 0.0f};
    std::vector<Flower*> eatingFlowers;
    std::vector<Flower*> flowersToRemove;
    bool isEating = false;
    int honeyCollectedInFrame = 0;
    std::unique_ptr<BeeCurrencyVault> vault;
    HoneyStack honeyStack;
    std::vector<IslandBase*> nearbyIslands;
    IslandBase* currentIsland = nullptr;
    IslandBase* islandToUnlock = nullptr;
    glm::quat leftWingQ{1, 0, 0, 0}, rightWingQ{1, 0, 0, 0};
    Ref<AudioSource> flyingSound;
    float flyingSoundVolume = 0.0f;
    float eatingAudioTimer = 0.0f;
    MovingOutsideTheExit* movingOutsideTheExit = nullptr;

    // The reward pop-up and the honey-collected vibration: called after the frame's steps with the
    // honey that reached the bee in it.
    std::function<void(int)> onHoneyCollected;

    void OnAuthored() override;
    void Init();
    void UpdateBee();
    void LateFrameUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // A flying hex reached the bee.
    void AddHoney(int count) override;
    // Stopped and not transferring: payments, exchanges, chests and locks may start.
    bool canInteract() const override;
    BeeCurrencyVault* Wallet() const override { return vault.get(); }
    IslandBase* islandUnderBee() const { return currentIsland; }
    void ScaleBump();
    void KillCompass();

    // Where hexes fly to and streams aim: the animated model, or the bee itself.
    glm::vec3 ModelPosition() const override;
    // Squared distance on the ground plane from p to the bee.
    float SquaredGroundDistance(const glm::vec3& p) const override;
    // The carried amount (real value) of a currency.
    int Carried(Currency c) const;
    // Stores the carried currencies (going to the background, quitting).
    void SaveCarried() const;

private:
    void Controls();
    void CheckColliders(const glm::vec3& step);
    bool CheckAllIslands(const glm::vec3& p);
    void CheckEating();
    void Audio();
    void ResolveParts();
    ParticleSystem* trail_ = nullptr;
    bool partsResolved_ = false;
    bool loggedNoIsland_ = false;
};

}  // namespace zumbra::game
