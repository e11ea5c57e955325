#pragma once
#include <memory>

#include "engine/core/Behaviour.h"
#include "game/world/InteractiveObject.h"

namespace zumbra::game {

class CurrencyLabel;
class ExchangeVault;

// Base of the hive's looks: told how far the hive has opened for the bee (its interact counter).
class HiveModel : public Behaviour {
public:
    float oldCounter = 0.0f;
    virtual void SetAnimation(float counter) { (void)counter; }
};

// The hive with two roof halves that swing open, the body swelling and light rays spreading while
// the bee is near.
class HiveModelA : public HiveModel {
public:
    Ref<SceneObject> hive, roofL, roofR, rays;

    void OnCreate() override;
    void SetAnimation(float counter) override;
};

// So many honey buy so much money.
struct HoneyPrice {
    int honey = 2;
    int money = 1;
};

// Buys the bee's honey for money while the bee rests near it.
class Hive : public InteractiveObject {
public:
    Hive();
    ~Hive() override;

    Ref<HiveModel> hiveModel;
    Ref<SceneObject> moneyDestination;
    Ref<CurrencyLabel> textLabel;
    std::unique_ptr<ExchangeVault> vault;
    HoneyPrice honeyPrice;

    bool Init() override;
    void InnerUpdate() override;
    bool inRange() const;
    const char* kind() const override { return "hive"; }
};

}  // namespace zumbra::game
