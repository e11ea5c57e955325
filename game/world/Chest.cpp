/*
 * Opens a chest with an inventory item and then lets the bee collect what is inside. LockedStep
 * spends the key, stores the chest as opened and starts the key animation, whose callback moves
 * the state to unlocked. From then on OpenStep steps the vault and the lid, and the vault's
 * transfer callback retires the chest once it is empty. The opened flag and the vault's contents
 * are stored separately, and Init combines them to decide how the chest returns.
 */
#include "game/world/Chest.h"

#include <fmt/format.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/storage/SettingsStore.h"
#include "engine/world/WorldLoader.h"
#include "game/bee/Bee.h"
#include "game/core/GameAudioSource.h"
#include "game/core/GameContext.h"
#include "game/core/GameServices.h"
#include "game/core/GameSettings.h"
#include "game/core/StoredKeys.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/FactoryVault.h"
#include "game/util/TweenMath.h"
#include "game/world/Inventory.h"
#include "game/world/Lock.h"
#include "sdk/AppService.h"

namespace zumbra::game {

namespace {
float YawOf(const SceneObject& o) { return glm::degrees(glm::eulerAngles(o.localRotation).y); }
}  // namespace

Chest::Chest() = default;
Chest::~Chest() = default;

// The flag is set when the key is used, so it is already true while the key is still turning.
bool Chest::opened() const { return Prefs::Get().GetInt(keys::ChestUnlocked(WorldId(), itemId), 0) == 1; }
int Chest::contents() const { return vault ? vault->realValue : 0; }

bool Chest::Init() {
    saveKey = fmt::format("chst:{}:{}", WorldId(), itemId);
    timeSpeed = 2.2f;
    if (SceneObject* b = bottom.get()) baseRotY = YawOf(*b);
    CurrencyLabel* label = textLabel ? textLabel->Get<CurrencyLabel>() : nullptr;
    if (label) label->Setup(4.5f, 1.2f);
    SceneObject* from = source ? source.get() : &object();
    vault = std::make_unique<FactoryVault>(currency, initialValue, from, label, INTERACT_DISTANCE_SQUARED,
                                           keys::ChestWaiting(WorldId(), itemId));
    vault->ownerName = object().name();
    auto life = this->life();
    vault->OnTransferEnd = [this, life] {
        // The vault's callback may outlive the chest, so it checks the life token before using it.
        if (life->alive) OnTransferEnd();
    };
    if (opened()) {
        // Opened and empty: nothing is left to do, and the true result tells the caller so. The
        // other paths return false.
        if (vault->realValue <= 0) return true;
        // Its key was spent when it opened: it stays open with what is left in it.
        state = ChestState::Unlocked;
        rotCounter = 0.0f;
    }
    return false;
}

void Chest::InnerUpdate() {
    if (state == ChestState::Locked)
        LockedStep();
    else if (state == ChestState::Unlocked)
        OpenStep();
    // The hint is for a locked chest whose key the player does not hold yet.
    showHint = state == ChestState::Locked && !unlockItemInInventory;
}

void Chest::LockedStep() {
    Bee* bee = Bee::instance;
    // UseGameItem comes last in the chain because it spends the key; it must not run unless the
    // bee is near and able to interact.
    if (!(inInteractDistance && bee && bee->canInteract() && Inventory::instance &&
          Inventory::instance->UseGameItem(unlockItemId)))
        return;
    state = ChestState::UnlockAnimation;
    // Stored before the animation runs, so a restart while the key turns finds the chest open
    // instead of asking for a second key.
    Prefs::Get().SetInt(keys::ChestUnlocked(WorldId(), itemId), 1);
    beeArrowTargetIdx = -1;
    SceneObject* anchor = keyAnchor ? keyAnchor.get() : &object();
    SceneObject* key = keyTemplate ? WorldLoader::Instantiate(scene(), keyTemplate, anchor) : nullptr;
    if (!key) key = scene().CreateObject("Key", anchor);
    auto* anim = key->Get<KeyUnlockAnimation>();
    if (!anim) anim = key->AddBehaviour<KeyUnlockAnimation>();
    auto life = this->life();
    // The key is held by a Ref, since it may be gone when the animation reports its end.
    Ref<SceneObject> keyRef(key);
    anim->Setup(0.5f, 3.0f, 180.0f, [this, life, keyRef] {
        if (!life->alive) return;
        state = ChestState::Unlocked;
        // The turned key has done its work.
        if (SceneObject* k = keyRef.get()) k->SetActive(false);
    });
    PlaySound(GameSettings::Get().OpenChest);
    sdk::AppService::SendEvent("chest_opened", {{"world_id", std::to_string(WorldId())},
                                                {"object_id", std::to_string(itemId)}});
    GameContext::Get().services().RequestInterstitial(placements::kDefaultInterstitial);
}

void Chest::OpenStep() {
    vault->FrameUpdate(false);
    if (CurrencyLabel* l = vault->textLabel.get()) l->CustomUpdate(vault->inBeeInteractRange);
    const float before = rotCounter;
    const float step = 2.2f * Time::deltaTime();
    // The lid opens while the bee is near and closes when it leaves, a full swing taking about
    // 0.45 seconds (1 / 2.2). The clamp keeps the counter within 0 to 1, and at either end the
    // rotation is not written again.
    rotCounter = inInteractDistance ? std::min(1.0f, rotCounter + step) : std::max(0.0f, rotCounter - step);
    if (rotCounter != before)
        if (SceneObject* lid = top.get())
            lid->localRotation = glm::quat(glm::radians(glm::vec3(-160.0f * TweenMath::TweenIn(rotCounter), 0, 0)));
}

void Chest::OnTransferEnd() {
    // A transfer can end with something still inside; the chest then stays in use.
    if (vault->realValue > 0) return;
    if (CurrencyLabel* l = vault->textLabel.get()) l->Show(false);
    // This flag is also what makes stateName report the chest as empty.
    dontUpdate = true;
    SetEnabled(false);
}

void Chest::UpdateInteractAnimation() {
    const float t = TweenMath::TweenIn(interactCounter);
    if (SceneObject* b = bottom.get()) {
        b->localRotation = glm::angleAxis(glm::radians(baseRotY + 30.0f * t), glm::vec3(0, 1, 0));
        b->localScale = glm::vec3(1.0f + 0.15f * t);
    }
}

std::string Chest::stateName() const {
    if (dontUpdate) return "empty";
    switch (state) {
        case ChestState::Locked:
            return "locked";
        case ChestState::UnlockAnimation:
            return "unlocking";
        case ChestState::Unlocked:
            return "unlocked";
    }
    return "unknown";
}

}  // namespace zumbra::game
