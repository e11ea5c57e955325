#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/physics/Bounds.h"
#include "game/core/IBgrUpdate.h"

namespace zumbra::game {

class Flower;
class InteractiveObject;

enum class Currency { Honey = 0, Money = 1, Diamonds = 2 };

// Authoring record on an island's outer object (the one with the box volume).
class IslandData : public Behaviour {
public:
    int price = 10;
    int texturesSet = 0;
    int topTexture = -1;
    int giftValue = 0;
    float lastY = 0.0f;
    float lastRotY = 0.0f;
};

// A rectangular piece of land: paid for, risen out of the sea, carrying flowers and objects.
// The outer object holds the box volume and IslandData; this behaviour sits on the inner object.
class Island : public Behaviour, public IBgrUpdate {
public:
    bool locked = false;
    bool ready = true;
    bool connectedToLand = false;
    bool unlockedInEditor = false;
    Ref<SceneObject> box;
    Ref<SceneObject> pricePanel;
    Ref<SceneObject> flowersContainer;
    int price = 10;
    static constexpr float MIN_BOX_Y = -21.0f;
    int state = 0;
    float counter = 0.0f;
    int giftValue = 0;
    bool flashLock = false;
    float lockFlashCounter = 0.0f;
    Bounds bounds;
    std::vector<Island*> connectedIslands;
    std::vector<Flower*> flowers;
    std::vector<InteractiveObject*> interactiveObjects;
    Bounds hexBounds;
    int totalFlowersCount = 0;
    int eattenFlowersCount = 0;
    bool inVisibleList = false;
    bool inNearbyList = false;
    float rateUsTimer = 0.0f;
    Currency unlockCurrency = Currency::Honey;
    int paid = 0;  // stored amount paid so far

    // IBgrUpdate: islands rising out of the sea.
    void BgrUpdate() override {}
    bool CancelBgrUpdate() override { return true; }

    virtual void Init();
    virtual bool CanBeBought() const;
    virtual glm::vec3 AvoidObstacle(const glm::vec3& p) const { return p; }
    virtual float GetPriceMultiplier() const;

    bool PointInside(const glm::vec3& p) const;  // x and z, bounds inclusive
    glm::vec3 MoveInside(const glm::vec3& p) const;
    glm::vec3 MoveInsideX(const glm::vec3& p) const;
    glm::vec3 MoveInsideZ(const glm::vec3& p) const;

    // "w" + world + ":" + trunc(x) + ":" + trunc(z)
    std::string SaveKey() const;
    // What a player pays for it: the authored price times the world's multiplier.
    int EffectivePrice() const;
    // Human-readable kind for tools ("island", "bridge", "exit", ...).
    virtual const char* kind() const { return "island"; }

protected:
    void ReadBounds();
};

}  // namespace zumbra::game
