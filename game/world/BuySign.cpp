/*
 * Takes payment at a price sign and tells the sign's owner when it is complete. Init must come
 * first, since it creates the vault and looks up the tool animators. InnerUpdate then steps the
 * vault and its label each frame, and the vault's payment callback travels through OnPaid to the
 * onPaid function.
 */
#include "game/world/BuySign.h"

#include "game/util/AnimateTRS.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/PriceVault.h"
#include "game/util/TweenMath.h"
#include "game/world/InteractiveObject.h"

namespace zumbra::game {

BuySign::BuySign() = default;
BuySign::~BuySign() = default;

void BuySign::Init(InteractiveObject* site, const std::string& saveKey, float interactDistanceSquared) {
    interactObject = site;
    if (CurrencyLabel* l = textLabel.get()) l->Setup(1.5f, 1.2f);
    SceneObject* target = hexTarget ? hexTarget.get() : &object();
    vault = std::make_unique<PriceVault>(
        currency, price, 0, target, [this] { OnPaid(); }, nullptr, textLabel.get(), interactDistanceSquared,
        saveKey);
    hammerAnimator = hammer ? hammer->Get<AnimateTRS>() : nullptr;
    sawAnimator = saw ? saw->Get<AnimateTRS>() : nullptr;
}

void BuySign::InnerUpdate() {
    if (!vault) return;
    vault->FrameUpdate(false);
    if (CurrencyLabel* l = textLabel.get()) l->CustomUpdate(vault->inBeeInteractRange);
}

void BuySign::UpdateInteractAnimation(float counter) {
    // The scale is built up from 1, so it replaces a scale authored on the sign's object.
    object().localScale = glm::vec3(1.0f + 0.2f * TweenMath::TweenIn(counter));
    if (hammerAnimator) hammerAnimator->Set(counter);
    if (sawAnimator) sawAnimator->Set(counter);
}

void BuySign::OnPaid() {
    if (onPaid) onPaid();
}

}  // namespace zumbra::game
