/*
 * Trades the bee's honey for money at a hive and poses the hive model to match how near the bee
 * is. The base class's frame update moves interactCounter and then calls InnerUpdate, which runs
 * the vault, passes its range flag to the label and hands the counter to the model. The vault
 * exists only once Init has run, so InnerUpdate and inRange both test for it.
 */
#include "game/world/Hive.h"

#include "game/core/GameSettings.h"
#include "game/core/GameUtil.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/ExchangeVault.h"
#include "game/util/TweenMath.h"

namespace zumbra::game {

void HiveModelA::OnCreate() {
    if (SceneObject* r = rays.get()) r->SetActive(false);
}

void HiveModelA::SetAnimation(float counter) {
    if (counter == oldCounter) return;
    const float t = TweenMath::TweenIn(counter);
    // As t runs from 0 to 1 the left half turns from -90 to 0 degrees and the right half from -90
    // to -180, so they part in opposite directions.
    if (SceneObject* l = roofL.get()) l->SetLocalEulerDegrees({90.0f * t - 90.0f, 0.0f, 0.0f});
    if (SceneObject* r = roofR.get()) r->SetLocalEulerDegrees({-90.0f - 90.0f * t, 0.0f, 0.0f});
    if (SceneObject* h = hive.get()) h->localScale = glm::vec3(1.0f + 0.15f * t);
    if (SceneObject* r = rays.get()) {
        r->localScale = {8.0f * t, 8.0f, 8.0f};
        // Only a step up from exactly 0 plays the sound, so a bee that returns before the hive has
        // fully closed does not trigger it again.
        if (oldCounter == 0.0f && counter > 0.0f) {
            GameUtil::PlaySound(GameSettings::Get().OpenHive);
            r->SetActive(true);
        } else if (counter == 0.0f) {
            r->SetActive(false);
        }
    }
    oldCounter = counter;
}

Hive::Hive() = default;
Hive::~Hive() = default;

bool Hive::Init() {
    // At 2.2 per second the counter needs about 0.45 seconds to go from 0 to 1.
    timeSpeed = 2.2f;
    if (CurrencyLabel* l = textLabel.get()) l->Setup(4.5f, 1.2f);
    SceneObject* out = moneyDestination ? moneyDestination.get() : &object();
    vault = std::make_unique<ExchangeVault>(Currency::Honey, Currency::Money, honeyPrice.honey, honeyPrice.money, out,
                                            textLabel.get(), INTERACT_DISTANCE_SQUARED);
    vault->ownerName = object().name();
    return false;
}

void Hive::InnerUpdate() {
    if (!vault) return;
    vault->FrameUpdate(false);
    if (CurrencyLabel* l = textLabel.get()) l->CustomUpdate(vault->inBeeInteractRange);
    if (HiveModel* m = hiveModel.get()) m->SetAnimation(interactCounter);
}

bool Hive::inRange() const { return vault && vault->inBeeInteractRange; }

}  // namespace zumbra::game
