#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "game/currency/Currency.h"

namespace zumbra::game {

class AnimateTRS;
class CurrencyLabel;
class InteractiveObject;
class PriceVault;

// The price sign of a construction site: a vault the bee pays into when it comes close, and the
// hammer and saw that swing while it is near.
class BuySign : public Behaviour {
public:
    BuySign();
    ~BuySign() override;

    Ref<SceneObject> sign, hammer, saw;
    Ref<CurrencyLabel> textLabel;
    Ref<SceneObject> hexTarget;
    int price = 30;
    Currency currency = Currency::Money;
    InteractiveObject* interactObject = nullptr;
    std::unique_ptr<PriceVault> vault;
    AnimateTRS* hammerAnimator = nullptr;
    AnimateTRS* sawAnimator = nullptr;
    // The owning site's StartChange (construction sites come with their own behaviour).
    std::function<void()> onPaid;

    void Init(InteractiveObject* site, const std::string& saveKey, float interactDistanceSquared);
    void InnerUpdate();
    void UpdateInteractAnimation(float counter);
    void OnPaid();
};

}  // namespace zumbra::game
