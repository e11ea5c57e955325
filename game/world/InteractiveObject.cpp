/*
 * Turns the bee's distance into reactions of island objects, and carries collectable items from
 * pick-up into the inventory. The base FrameUpdate measures the distance, moves interactCounter,
 * then runs the animation hook, InnerUpdate and the hint; while an object grows in, only the
 * growth runs. GameItem replaces that update with its own states, ending in FlyToPlayer, which
 * saves the pick-up, marks the target as unlocked and calls Kill. Shared panels go through an
 * owner table in GameContext.
 */
#include "game/world/InteractiveObject.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/core/GameContext.h"
#include "game/core/GameUtil.h"
#include "game/core/IGameWorld.h"
#include "game/core/StoredKeys.h"
#include "game/bee/Obstacle.h"
#include "game/util/TweenMath.h"
#include "game/world/Inventory.h"
#include "game/world/Island.h"

namespace zumbra::game {

int InteractiveObject::WorldId() {
    return GameContext::Get().worldId;
}

void InteractiveObject::CameraAnimatorPlay(CameraAnimator& animator) {
    object().AddBehaviour<SimpleCameraWait>()->Setup(animator, 0.75f);
}

void InteractiveObject::FrameUpdate() {
    if (dontUpdate) return;
    if (defaultGrow) {
        GrowStep();
        return;
    }
    if (Bee* bee = Bee::instance) {
        // Height is left out, so a bee far above the object still counts as near.
        const glm::vec3 d = object().position() - bee->object().position();
        beeDistanceSqr = d.x * d.x + d.z * d.z;
    }
    inCheckDistance = beeDistanceSqr < CHECK_DISTANCE_SQUARED;
    inInteractDistance = beeDistanceSqr < INTERACT_DISTANCE_SQUARED;
    const float before = interactCounter;
    UpdateInteractCounter(inInteractDistance, timeSpeed);
    // At rest at 0 or 1 the clamped counter does not change, so the animation hook is skipped,
    // while InnerUpdate still runs.
    if (interactCounter != before) UpdateInteractAnimation();
    InnerUpdate();
    // The check ring is wider than the interact ring, which leaves a band from 10.5 to 15 units
    // where a shown hint gets hidden. Beyond it the hint state is not touched.
    if (hintPanel && inCheckDistance) UpdateHintState(showHint && inInteractDistance);
}

void InteractiveObject::UpdateInteractCounter(bool inRange, float speed) {
    const float step = Time::deltaTime() * speed;
    if (inRange) {
        OnInteractCounterUp();
        interactCounter += step;
        if (interactCounter >= 1.0f) {
            interactCounter = 1.0f;
            OnInteractCounterMax();
        }
    } else {
        OnInteractCounterDown();
        interactCounter -= step;
        if (interactCounter <= 0.0f) {
            interactCounter = 0.0f;
            OnInteractCounterMin();
        }
    }
}

void InteractiveObject::UpdateHintState(bool show) {
    // The tutorial's hint display is not there yet: the panel object itself stands for it.
    if (show && !hintShown) {
        hintShown = true;
        ShowSharedPanel(hintPanel.get(), this);
    } else if (!show && hintShown) {
        hintShown = false;
        HideSharedPanel(hintPanel.get(), this);
    }
}

void ShowSharedPanel(SceneObject* panel, const void* owner) {
    if (!panel) return;
    // The latest caller takes over the panel, so a hide from the previous owner no longer has any
    // effect.
    GameContext::Get().panelOwners[panel] = owner;
    panel->SetActive(true);
}

void HideSharedPanel(SceneObject* panel, const void* owner) {
    if (!panel) return;
    auto& owners = GameContext::Get().panelOwners;
    const auto it = owners.find(panel);
    // Another object showed it since: it is theirs to hide.
    if (it != owners.end() && it->second != owner) return;
    if (it != owners.end()) owners.erase(it);
    panel->SetActive(false);
}

// Only sets the starting pose; FrameUpdate then calls GrowStep until defaultGrow is cleared, and
// distance checks wait until then.
void InteractiveObject::Grow() {
    object().localScale = glm::vec3(0.1f);
    growCounter = 0.0f;
    defaultGrow = true;
}

void InteractiveObject::GrowStep() {
    // Growth takes half a second. The clamp makes the last step land on exactly 1, which ends the
    // growth.
    growCounter = std::min(1.0f, growCounter + 2.0f * Time::deltaTime());
    if (growCounter >= 1.0f) defaultGrow = false;
    object().localScale = glm::vec3(0.1f + 0.9f * TweenMath::TweenShowSmooth(growCounter, 0.8f, 1.4f));
}

// A collider of another shape counts as none, and the result is null when neither object has a
// box.
Collider* InteractiveObject::GetBoxCollider() const {
    if (auto* c = object().Get<Collider>(); c && c->shape == Collider::Shape::Box) return c;
    if (SceneObject* p = object().parent())
        if (auto* c = p->Get<Collider>(); c && c->shape == Collider::Shape::Box) return c;
    return nullptr;
}

void InteractiveObject::SetAsBeeArrowTarget() {
    // The bee arrow comes with the tutorial; until then the object only remembers it is the target.
    if (beeArrowTargetIdx < 0) beeArrowTargetIdx = itemId;
}

// Unhooks the object from everything that points at it before destroying it. Callers should return
// at once and not touch the object again, as FlyStep does.
void InteractiveObject::Kill() {
    if (Island* i = parentIsland) {
        std::erase(i->interactiveObjects, this);
        if (auto* o = object().Get<Obstacle>(); o && i->GetObstacle() == o) i->SetObstacle(nullptr);
    }
    parentIsland = nullptr;
    // The world's lists hold plain pointers that would outlive the object.
    GameContext& c = GameContext::Get();
    // Entries are set to null instead of erased, so the other entries keep their positions. Code
    // that reads these lists must skip nulls.
    std::replace(c.interactiveObjects.begin(), c.interactiveObjects.end(), this,
                 static_cast<InteractiveObject*>(nullptr));
    if (auto* item = dynamic_cast<GameItem*>(this))
        std::replace(c.gameItems.begin(), c.gameItems.end(), item, static_cast<GameItem*>(nullptr));
    std::erase(c.alwaysUpdateObjects, this);
    // A panel it showed goes with it.
    if (hintShown) HideSharedPanel(hintPanel.get(), this);
    scene().Destroy(&object());
}

std::string InteractiveObject::stateName() const {
    return defaultGrow ? "growing" : "idle";
}

bool GameItem::Init() {
    saveKey = keys::ItemCollected(WorldId(), itemId);
    // A stored 1 means the item was collected earlier; returning true asks for its destruction.
    if (Prefs::Get().GetInt(saveKey, 0) == 1) return true;
    baseColorAlpha = shadowColor.a;
    // On an island that is not ready the item waits in Hidden until Grow moves it to Show.
    state = parentIsland && parentIsland->ready ? GameItemState::Idle : GameItemState::Hidden;
    baseY = object().position().y;
    return false;
}

void GameItem::Grow() {
    object().localScale = glm::vec3(0.1f);
    scaleCounter = 0.0f;
    state = GameItemState::Show;
}

// Does not call the base update, so interactCounter, the hint and InnerUpdate play no part for
// items.
void GameItem::FrameUpdate() {
    const float dt = Time::deltaTime();
    switch (state) {
        case GameItemState::FlyToPlayer:
            FlyStep();
            // FlyStep may have killed the item, and the shadow code below must not run on it then.
            if (!alive()) return;
            break;
        case GameItemState::Idle: {
            if (Bee* bee = Bee::instance) {
                const glm::vec3 d = object().position() - bee->object().position();
                beeDistanceSqr = d.x * d.x + d.z * d.z;
                if (beeDistanceSqr < ACT_DISTANCE_SQUARED) {
                    GameUtil::PlaySound(collectSound);
                    // Leaving Idle here makes the sound play once and the pick-up final, even if
                    // the bee moves away.
                    state = GameItemState::FlyToPlayer;
                }
            }
            if (rotationSpeed > 0.0f) {
                rotationCounter += rotationSpeed * dt;
                while (rotationCounter >= 360.0f) rotationCounter -= 360.0f;
                object().localRotation = glm::angleAxis(glm::radians(rotationCounter), glm::vec3(0, 1, 0));
            }
            if (upDownSpeed > 0.0f) {
                upDownCounter += upDownSpeed * dt;
                while (upDownCounter >= 1.0f) upDownCounter -= 1.0f;
                glm::vec3 p = object().position();
                // The height is computed from baseY and not from the current height, so the
                // bobbing cannot drift over time.
                p.y = baseY + upDownDeltaY * TweenMath::TweenInOutSS(upDownCounter);
                object().SetPosition(p);
            }
            break;
        }
        case GameItemState::Show:
            scaleCounter = std::min(1.0f, scaleCounter + 2.0f * dt);
            if (scaleCounter >= 1.0f) state = GameItemState::Idle;
            object().localScale =
                glm::vec3(0.1f + 0.9f * TweenMath::TweenShowSmooth(scaleCounter, 0.8f, 1.4f));
            break;
        case GameItemState::Hidden:
            break;
    }
    if (SceneObject* s = shadow.get()) {
        const glm::vec3 p = object().position();
        s->SetPosition({p.x, 0.05f, p.z});
        // The shadow's opacity follows the item's size: a base alpha of 0.5 at scale 0.1 gives
        // 0.05.
        shadowColor.a = baseColorAlpha * object().localScale.x;
    }
}

// Moves the item one frame towards the bee, measuring in all three dimensions, unlike the pick-up
// test. Without a bee it waits where it is.
void GameItem::FlyStep() {
    Bee* bee = Bee::instance;
    if (!bee) return;
    const glm::vec3 v = bee->object().position() - object().position();
    const float d2 = glm::dot(v, v);
    // Arrival within one unit also keeps the normalize below away from a zero-length vector.
    if (d2 < 1.0f) {
        Prefs::Get().SetInt(saveKey, 1);
        if (Inventory::instance) Inventory::instance->AddGameItem(itemId, iconSpriteId, collectFinishedSound);
        if (InteractiveObject* t = unlockTarget; t && t->alive()) {
            // The flag is set whether or not the target's island is ready; the camera move and the
            // arrow need a ready island.
            t->unlockItemInInventory = true;
            if (t->parentIsland && t->parentIsland->ready) {
                if (IGameWorld* world = GameContext::Get().world; showCameraAnimation && world) {
                    // The callback may run after the target is destroyed, so it holds the shared
                    // life record and checks it before using the pointer.
                    auto life = t->life();
                    world->ShowCameraTarget(
                        t,
                        [t, life] {
                            if (life->alive) t->SetAsBeeArrowTarget();
                        },
                        hintPanel.get());
                } else if (showBeeArrow) {
                    t->SetAsBeeArrowTarget();
                }
            }
        }
        Kill();
        return;
    }
    object().SetPosition(object().position() + glm::normalize(v) * FLY_TO_BEE_SPEED * Time::deltaTime());
    // Full size from 8 units outwards, then shrinking with the squared distance: at 4 units the
    // scale is 16 / 64 = 0.25.
    object().localScale = glm::vec3(std::min(1.0f, d2 / 64.0f));
}

std::string GameItem::stateName() const {
    switch (state) {
        case GameItemState::Hidden:
            return "hidden";
        case GameItemState::Show:
            return "show";
        case GameItemState::Idle:
            return "idle";
        case GameItemState::FlyToPlayer:
            return "flyToPlayer";
    }
    return "unknown";
}

}  // namespace zumbra::game
