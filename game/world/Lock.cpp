/*
 * Opens a padlock by spending the matching inventory item. While locked, the padlock spins and
 * waits for the bee; LockedStep then takes the key, stores the opening and starts a
 * KeyUnlockAnimation. That animation's callback moves the state to Unlocked, after which
 * DisappearStep shrinks and lifts the padlock until it is killed. In between, InnerUpdate has no
 * step to run, so progress hangs on that callback.
 */
#include "game/world/Lock.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/storage/SettingsStore.h"
#include "engine/world/WorldLoader.h"
#include "game/bee/Bee.h"
#include "game/util/TweenMath.h"
#include "game/core/GameAudioSource.h"
#include "game/core/GameSettings.h"
#include "game/core/StoredKeys.h"
#include "game/world/Inventory.h"
#include "sdk/AppService.h"

namespace zumbra::game {

void KeyUnlockAnimation::Setup(float s, float length, float rot, std::function<void()> onFinished) {
    scale = s;
    moveLength = length;
    rotation = rot;
    onFinishedCallback = std::move(onFinished);
    state = KeyAnimState::Show;
    counter = 0.0f;
    object().localPosition = {-moveLength, 0.0f, 0.0f};
    object().localScale = glm::vec3(0.1f * scale);
}

void KeyUnlockAnimation::FrameUpdate() {
    const float dt = Time::deltaTime();
    auto next = [this](KeyAnimState s) {
        state = s;
        counter = 0.0f;
    };
    // With the default speeds Show and Move take half a second each and Rotate one second.
    switch (state) {
        case KeyAnimState::Show:
            counter = std::min(1.0f, counter + scaleTimeSpeed * dt);
            object().localScale =
                glm::vec3(scale * (0.1f + 0.9f * TweenMath::TweenShowSmooth(counter, 0.5f, 2.0f)));
            if (counter >= 1.0f) next(KeyAnimState::Move);
            break;
        case KeyAnimState::Move:
            counter = std::min(1.0f, counter + movTimeSpeed * dt);
            object().localPosition.x = -(1.0f - TweenMath::TweenIn(counter)) * moveLength;
            if (counter >= 1.0f) next(KeyAnimState::Rotate);
            break;
        case KeyAnimState::Rotate:
            counter = std::min(1.0f, counter + rotTimeSpeed * dt);
            object().localRotation = glm::quat(glm::radians(glm::vec3(rotation * counter, 0.0f, 0.0f)));
            if (counter >= 1.0f) {
                next(KeyAnimState::Idle);
                SetEnabled(false);
                // The callback is moved into a local first, so it stays intact while it runs even
                // if it calls Setup and replaces the member.
                if (auto cb = std::move(onFinishedCallback)) cb();
            }
            break;
        case KeyAnimState::Idle:
            break;
    }
}

bool Lock::Init() {
    saveKey = keys::LockOpened(WorldId(), itemId);
    // True tells IslandsInitializer to destroy the object, so a padlock opened earlier does not
    // come back.
    if (Prefs::Get().GetInt(saveKey, 0) == 1) return true;
    timeSpeed = 2.2f;
    baseY = object().position().y;
    return false;
}

void Lock::InnerUpdate() {
    if (state == LockState::Locked)
        LockedStep();
    else if (state == LockState::Unlocked)
        DisappearStep();
    showHint = state == LockState::Locked && !unlockItemInInventory;
}

void Lock::LockedStep() {
    Bee* bee = Bee::instance;
    // UseGameItem removes the key, so it has to stay the last condition: placed earlier, it would
    // spend the key even when the bee is out of reach.
    if (inInteractDistance && bee && bee->canInteract() && Inventory::instance &&
        Inventory::instance->UseGameItem(unlockItemId)) {
        state = LockState::UnlockAnimation;
        // Stored as soon as the key is spent; waiting for the animation would cost the player the
        // key if the game ended in between.
        Prefs::Get().SetInt(saveKey, 1);
        beeArrowTargetIdx = -1;
        SceneObject* anchor = keyAnchor ? keyAnchor.get() : &object();
        SceneObject* key = keyTemplate ? WorldLoader::Instantiate(scene(), keyTemplate, anchor) : nullptr;
        if (!key) key = scene().CreateObject("Key", anchor);
        auto* anim = key->Get<KeyUnlockAnimation>();
        if (!anim) anim = key->AddBehaviour<KeyUnlockAnimation>();
        auto life = this->life();
        anim->Setup(0.5f, 3.0f, 180.0f, [this, life] {
            if (life->alive) state = LockState::Unlocked;
        });
        PlaySound(GameSettings::Get().OpenPadlock);
        sdk::AppService::SendEvent("padlock_opened", {{"world_id", std::to_string(WorldId())},
                                                      {"object_id", std::to_string(itemId)}});
        return;
    }
    const float before = rotCounter;
    rotCounter += rotTimeSpeed * Time::deltaTime();
    while (rotCounter >= 1.0f) rotCounter -= 1.0f;
    // With the key in the inventory the spin stops when it passes 0.6, at 216 degrees. A step from
    // 0.595 to 0.607 is set back to 0.6 and the speed drops to 0, so later frames leave the
    // rotation alone.
    if (unlockItemInInventory && before <= 0.6f && rotCounter >= 0.6f) {
        rotCounter = 0.6f;
        rotTimeSpeed = 0.0f;
    }
    if (rotCounter != before)
        if (SceneObject* m = lockObject.get())
            m->localRotation = glm::quat(glm::radians(glm::vec3(-90.0f, 360.0f * rotCounter, 0.0f)));
}

bool FlyAwayStep(SceneObject& padlock, float& counter, float baseY, float height) {
    counter += 1.5f * Time::deltaTime();
    if (counter >= 1.0f) return false;
    // Squaring gives a slow start: at 0.5 the padlock has the scale 0.775 and a quarter of its
    // rise, 10 of the 40 that Lock asks for.
    const float c2 = counter * counter;
    padlock.localScale = glm::vec3(1.0f - 0.9f * c2);
    glm::vec3 p = padlock.position();
    p.y = baseY + height * c2;
    padlock.SetPosition(p);
    return true;
}

void Lock::DisappearStep() {
    if (!FlyAwayStep(object(), disapearCounter, baseY, 40.0f)) Kill();
}

void Lock::UpdateInteractAnimation() {
    object().localScale = glm::vec3(1.0f + 0.15f * TweenMath::TweenIn(interactCounter));
}

std::string Lock::stateName() const {
    switch (state) {
        case LockState::Locked:
            return "locked";
        case LockState::UnlockAnimation:
            return "unlocking";
        case LockState::Unlocked:
            return "unlocked";
    }
    return "unknown";
}

}  // namespace zumbra::game
