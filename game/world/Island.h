#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/physics/Bounds.h"
#include "game/currency/Currency.h"
#include "game/core/IBgrUpdate.h"
#include "game/core/IslandBase.h"

namespace zumbra {
struct Material;
}

namespace zumbra::game {

class CurrencyLabel;
class Flower;
class InteractiveObject;
class Obstacle;
class PriceVault;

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
class Island : public IslandBase, public IBgrUpdate {
public:
    Island();
    ~Island() override;

    bool unlockedInEditor = false;
    Ref<SceneObject> box;
    Ref<SceneObject> pricePanel;
    Ref<SceneObject> flowersContainer;
    Ref<CurrencyLabel> textLabel;
    int price = 10;
    static constexpr float MIN_BOX_Y = -21.0f;
    int state = 0;  // rise stage: 0 rising, 1 growing
    float counter = 0.0f;
    int giftValue = 0;
    Ref<SceneObject> unlockContainer;  // the sign that flashes while locked
    float lockFlashCounter = 0.0f;
    float pricePanelStartScale = 1.0f;
    glm::vec4 baseColor{1.0f};
    glm::vec4 signColor{1.0f};  // the flashing sign's colour now (drawn by the sign's visual)
    std::string currencyString;
    std::vector<Island*> connectedIslands;
    std::vector<InteractiveObject*> interactiveObjects;
    float rateUsTimer = 0.0f;
    std::unique_ptr<PriceVault> vault;  // amount paid so far, stored
    Currency unlockCurrency = Currency::Honey;
    Ref<SceneObject> hintPanel;  // shown while the bee presses against it without being able to pay
    bool hintShown = false;
    float lastPaidFraction =
        -1.0f;  // share reported by the last partial payment (the finish-by-video offer's input)

    // IBgrUpdate: the island rising out of the sea after it was paid.
    void BgrUpdate() override;
    bool CancelBgrUpdate() override { return ready; }

    void FrameUpdate() override;
    void OnEnable() override;
    virtual void Init();
    // The bee holds more than 0 of the unlock currency (stored amount, not the animated one).
    bool CanBeBought() const override;
    // The price vault takes the bee's currency; the label then shows paid and price.
    bool StartPayment() override;
    bool ConnectedTo(const IslandBase* other) const override;
    virtual void OnPartiallyPaid(float percentPaid);
    virtual void OnPaid();
    // Base: the island obstacle's avoidance of p, if it has one.
    glm::vec3 AvoidObstacle(const glm::vec3& p) override;
    virtual float GetPriceMultiplier() const;

    glm::vec3 MoveInside(const glm::vec3& p) const override;
    glm::vec3 MoveHexInside(const glm::vec3& p) const override;
    Obstacle* GetObstacle() const { return obstacle_.get(); }
    void SetObstacle(Obstacle* o);
    // Sets bounds and hexBounds from the outer object's collider (a 20 × 20 square without one).
    void ReadBounds();
    // Authored at sea level: the island is free and stands risen from the start.
    bool AuthoredFree() const { return outer().position().y == 0.0f; }

    void SetupPriceLabel();
    void GrowFlowers();
    // Spreads "reachable land" from this island over its risen neighbours.
    void SetupNearby();
    void NotifyNearby();
    // Sign, ground and flowers shown as the lock state and the connection to land say.
    void RefreshParts();
    void ShowHint();
    // A rewarded video paid the rest; ignored unless still locked and not being paid.
    void UlockedByVideo();
    bool initialized() const { return initialized_; }

    // "w" + world + ":" + trunc(x) + ":" + trunc(z)
    std::string SaveKey() const;
    int paidAmount() const;
    // Human-readable kind for tools ("island", "bridge", "exit", ...).
    virtual const char* kind() const { return "island"; }

protected:
    // The authored price times the world's multiplier and the gift (start of Init).
    void InitPrice();
    // Keys, price vault, lock state and price label (end of Init).
    void Setup();
    void LockFlash();
    void PlaceBox(float height, float sizeFactor);

private:
    Ref<Obstacle> obstacle_;
    std::shared_ptr<Material> signMaterial_;  // this island's own copy of the sign's material
    glm::vec3 boxBaseScale_{1.0f};
    bool created_ = false;

protected:
    bool initialized_ = false;
};

}  // namespace zumbra::game
