#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/world/Template.h"
#include "game/util/Bezier.h"
#include "game/world/ConstructionSite.h"
#include "game/world/InteractiveObject.h"

namespace zumbra::game {

class Flower;
class FactoryVault;
class SwarmHive;

enum class SwarmBeeState { FlyToFlower = 0, WaitForFlower = 1, Eat = 2, FlyToHive = 3, SellHoney = 4, GetFlowerTarget = 5 };

// A blue bee of a swarm hive: flies on curves to a flower of the hive's area, eats it and brings
// what it ate back as diamonds.
class SwarmBee : public Behaviour {
public:
    glm::vec3 lookTarget{0.0f};
    Ref<SceneObject> bee;  // the model ("Model" child when not given)
    Ref<SceneObject> leftWing, rightWing;
    SwarmHive* swarmHive = nullptr;
    SwarmBeeState state = SwarmBeeState::GetFlowerTarget;
    Ref<Flower> targetFlower;
    float speed = 0.5f;
    Bezier bezier;
    float isEatingMultiplier = 0.0f;
    int honey = 0;
    float eatingMultiplier = 0.5f;
    float waitCounter = 0.0f;
    float sellCounter = 0.0f;
    float bezierCounter = 0.0f;

    void Setup(SwarmHive* hive);
    void UpdateBee();
    static const char* StateName(SwarmBeeState s);

private:
    bool FollowCurve();
    void CurveFromHive(const glm::vec3& flower);
    void CurveFromBee(const glm::vec3& flower);
    void CurveToHive();
    void Animate();
};

// The swarm's building: owns the blue bees, collects their diamonds in a vault the player's bee
// empties by coming close, and opens the hive upgrade screen while the bee is near.
class SwarmHive : public InteractiveObject {
public:
    static constexpr float INTERACT_DISTANCE = 10.5f;
    static constexpr float INTERACT_DISTANCE_SQUARED = 110.25f;

    // Authored.
    Template swarmBeeTemplate;
    Ref<SceneObject> diamondsSource;
    Ref<SceneObject> textLabel;
    glm::vec2 areaSize{0.0f};  // the flowers' area (x, z) when the hive has no box volume

    std::vector<Flower*> flowerList;
    std::vector<Flower*> freeFlowerList;
    std::vector<Ref<SwarmBee>> beeList;
    float addBeeAnimCounter = 0.0f;
    int level = 0;
    std::unique_ptr<FactoryVault> vault;
    bool shownUpgradeUI = false;
    std::string levelSaveKey;

    // The hive upgrade screen: shown with the level and the action buying one more bee, hidden
    // when the bee leaves. Set by the display; without it nothing shows.
    std::function<void(int level, std::function<void()> buy)> showUpgradeScreen;
    std::function<void()> hideUpgradeScreen;

    SwarmHive();
    ~SwarmHive() override;

    bool Init() override;
    void AlwaysUpdate() override;
    void InnerUpdate() override;
    void OnInteractCounterUp() override;
    void OnInteractCounterDown() override;
    const char* kind() const override { return "swarmHive"; }
    std::string stateName() const override;

    void AddBee(bool animate);
    // The hive upgrade's action: one more bee, with the squash, sound, stored level and event.
    void AddBeeAnimated();
    Flower* GetTargetFlower();
    void FreeFlower(Flower* flower);
    bool AddDiamonds(int n);
    int waitingDiamonds() const;
    // Wakes the hive (its site was built): first bee, updates on.
    void Activate();
};

// The swarm hive's construction site. BuildSwarm drives itself every frame; Swarm relies on the
// authored flag.
class BuildSwarm : public ConstructionSite {
public:
    bool Init() override;
    void AlwaysUpdate() override;
    void ActivateBuilding() override;
    void OnChange() override;
    const char* buildingKind() const override { return "swarmHive"; }
    SwarmHive* hive() const;

protected:
    virtual bool drivesItself() const { return true; }

private:
    void ConvertOlderRecords();
};

class Swarm : public BuildSwarm {
protected:
    bool drivesItself() const override { return false; }
};

// A decorative bee circling a centre.
class RingBee : public Behaviour {
public:
    Ref<SceneObject> center;
    Ref<SceneObject> bee;
    float speed = 3.0f;
    Ref<SceneObject> leftWing, rightWing;
    float radius = 0.0f;
    float height = 0.0f;
    float angle = 0.0f;
    glm::quat leftQ{1, 0, 0, 0}, rightQ{1, 0, 0, 0};

    void OnCreate() override;
    void FrameUpdate() override;
};

}  // namespace zumbra::game
