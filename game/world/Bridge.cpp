/*
 * Runs bridges that are bought, bridges that also have a video lock, and the exit island's gate.
 * Init settles price and level from authored data and the world balance; FrameUpdate and
 * AvoidObstacle then follow the bee, and OnPaid or OnExitPaid finishes a purchase. Bridge shows a
 * level sign or a price sign through unlockContainer, and BridgeUnlockAnimator swaps them.
 * ExitIsland keeps a separate vault for diamonds, which opens the gate and the bee's way out.
 */
#include "game/world/Bridge.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/storage/SettingsStore.h"
#include "engine/world/WorldLoader.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/PriceVault.h"
#include "game/util/TweenMath.h"
#include "game/core/GameAudioSource.h"
#include "game/core/GameContext.h"
#include "game/core/GameServices.h"
#include "game/core/GameSettings.h"
#include "game/core/PlayerData.h"
#include "game/core/StoredKeys.h"
#include "game/core/WorldSettings.h"
#include "sdk/AppService.h"

namespace zumbra::game {

namespace {
int CurrentWorldId() {
    return GameContext::Get().worldId;
}
}  // namespace

// The live player data wins; without it the stored level is used, or 1 if none is stored.
int Bridge::PlayerLevel() {
    return PlayerData::instance ? PlayerData::instance->level : Prefs::Get().GetInt(keys::kLevel, 1);
}

void Bridge::Init() {
    baseColor = {1.0f, 0.8352f, 0.0f, 1.0f};  // a bridge's sign flashes from amber
    InitPrice();
    price = 0;
    giftValue = 0;
    // IslandData brings only a price here, so the level starts from the value already set.
    // BridgeData replaces both, and wins when the object has the two.
    int authoredPrice = 0, authoredLevel = levelToUnlock;
    if (auto* data = outer().Get<BridgeData>()) {
        data->SetEnabled(false);
        bridgeId = data->bridgeId;
        authoredPrice = data->price;
        authoredLevel = data->level;
    } else if (auto* idata = outer().Get<IslandData>()) {
        authoredPrice = idata->price;
    }
    price = authoredPrice;
    levelToUnlock = authoredLevel;
    ApplyBridge(GameContext::Get().worldBalance, bridgeId, price, levelToUnlock);
    Setup();

    levelText = std::to_string(levelToUnlock);
    if (SceneObject* lp = levelPanel.get()) {
        lp->SetActive(ready);
        glm::vec3 p = pricePanel ? pricePanel->position() : object().position();
        p.y = -4.5f;
        lp->SetPosition(p);
    }
    if (SceneObject* t = levleTextLabel.get())
        if (auto* l = t->Get<CurrencyLabel>()) l->SetText(levelText, true);
    SetupPriceLabel();
    if (locked) {
        // One sign is shown at a time, and unlockContainer must point to it, since the unlock
        // animation scales that object. With a stored level of 4 and levelToUnlock 5 it is the
        // level sign; at level 5 it is the price.
        levelSign_ = Prefs::Get().GetInt(keys::kLevel, 1) < levelToUnlock;
        if (levelSign_ && levelPanel) {
            levelPanel->SetActive(true);
            if (pricePanel) pricePanel->SetActive(false);
            unlockContainer = levelPanel;
        } else {
            if (levelPanel) levelPanel->SetActive(false);
            if (pricePanel) pricePanel->SetActive(true);
            unlockContainer = pricePanel;
        }
        // A bridge's sign shows whether or not it touches reachable land.
        connectedToLand = true;
    }
}

void Bridge::FrameUpdate() {
    Island::FrameUpdate();
    if (!locked || !inNearbyList) return;
    // The UI's level-progress hint is not in yet; the flag is what it will show.
    levelHintShown = flashLock && PlayerLevel() < levelToUnlock;
}

bool Bridge::CanBeBought() const {
    return PlayerLevel() >= levelToUnlock && Island::CanBeBought();
}

void Bridge::OnPaid() {
    Island::OnPaid();
    sdk::AppService::SendEvent("world_bridge", {{"world_id", std::to_string(CurrentWorldId())},
                                                {"object_id", std::to_string(bridgeId)}});
    Prefs::Get().Flush();
}

// Swaps the signs without checking the level itself. The price sign stays off if the bridge is no
// longer locked.
void Bridge::ChangeLevelLockToPrice() {
    levelSign_ = false;
    if (SceneObject* lp = levelPanel.get()) lp->SetActive(false);
    if (SceneObject* pp = pricePanel.get()) pp->SetActive(locked);
    unlockContainer = pricePanel;
}

void Bridge::CameraAnimatorPlay(CameraAnimator& animator) {
    auto* a = object().AddBehaviour<BridgeUnlockAnimator>();
    a->bridge = this;
    a->cameraAnimator = &animator;
}

// The counter runs up to 1 and is capped there. A long frame can carry it from 0.4 straight to 1;
// the swap and the finish then both happen in that frame, in this order.
void BridgeUnlockAnimator::FrameUpdate() {
    if (!bridge) return;
    counter = std::min(1.0f, counter + speed * Time::deltaTime());
    if (notChanged && counter > 0.5f) {
        notChanged = false;
        bridge->ChangeLevelLockToPrice();
        if (Prefs::Get().GetInt(keys::kSound, 1) == 1) PlaySound(GameSettings::Get().LevelUnlocked);
    }
    // Looked up after the swap, so from then on the scale goes to the price sign. A tween value of
    // 0 gives the start scale, 1 gives a tenth of it.
    if (SceneObject* c = bridge->unlockContainer.get())
        c->localScale =
            glm::vec3(bridge->pricePanelStartScale * (0.1f + 0.9f * (1.0f - TweenMath::TweenInOut(counter))));
    if (counter >= 1.0f) {
        // The callback comes last, from a local copy, as this behaviour has by then been given up
        // for destruction. The cleared bridge makes any further FrameUpdate return at once.
        CameraAnimator* a = cameraAnimator;
        cameraAnimator = nullptr;
        bridge = nullptr;
        scene().Destroy(this);
        if (a) a->AnimationFinished();
    }
}

void RVBridge::Init() {
    Bridge::Init();
    // Bridge::Init must run first, as it sets the bridgeId that goes into the key.
    rvSaveKey = keys::BridgeVideoUnlocked(CurrentWorldId(), bridgeId);
    Edge().Init(rvSaveKey);
}

void RVBridge::OnPaid() {
    Bridge::OnPaid();
    Edge().OnPaid();
}

void RVBridge::AddLockMarker() {
    Edge().AddMarker();
}

// CalculateDistance also refreshes inActionDistance, so the flag is read after it. Once the video
// lock is gone, positions pass through unchanged and the popup flag drops.
glm::vec3 RVBridge::AvoidObstacle(const glm::vec3& p) {
    glm::vec3 q = p;
    bool visible = false;
    if (lockedRV) {
        q = islandBlockade.CalculateDistance(p);
        visible = islandBlockade.inActionDistance;
    }
    videoPopupVisible = visible;
    return q;
}

bool RVBridge::WatchVideo() {
    if (!lockedRV) return false;
    // The answer may come after the bridge is gone, so the callback holds `life` and checks alive
    // before it touches this. An unwatched video leaves the lock in place.
    auto life = this->life();
    return GameContext::Get().services().ShowRewardedVideo(placements::kRvIsland, [this, life](bool watched) {
        if (watched && life->alive) RVUnlock();
    });
}

void RVBridge::RVUnlock() {
    videoPopupVisible = false;
    Edge().Open(rvSaveKey);
}

ExitIsland::ExitIsland() = default;
// The bee keeps a plain pointer to beeMove, a member of this object, so it is cleared here; a
// pointer to another exit's move is left alone.
ExitIsland::~ExitIsland() {
    if (Bee* bee = Bee::instance; bee && bee->movingOutsideTheExit == &beeMove)
        bee->movingOutsideTheExit = nullptr;
}

int ExitIsland::exitPaid() const {
    return exitVault ? exitVault->realValue : 0;
}

void ExitIsland::Init() {
    Island::Init();
    islandBlockade = IslandBlockade(*this);
    SceneObject* parent = flowersContainer ? flowersContainer.get() : &object();
    SceneObject* marker = exitTemplate ? WorldLoader::Instantiate(scene(), exitTemplate, parent) : nullptr;
    if (!marker) {
        // No authored gate: a bare one with the parts the payment needs.
        marker = scene().CreateObject("ExitMarker", parent);
        SceneObject* target = scene().CreateObject("DiamondsTarget", marker);
        SceneObject* label = scene().CreateObject("Label", marker);
        label->AddBehaviour<CurrencyLabel>();
        auto* m = marker->AddBehaviour<ExitMarker>();
        m->diamondsTarget = target;
        m->textLabel = label;
    }
    const glm::vec2 gate = islandBlockade.GetPoint(0.5f, 0.0f);
    marker->SetPosition({gate.x, 0.0f, gate.y});
    marker->SetRotation(glm::quat(1, 0, 0, 0));
    exit = marker->Get<ExitMarker>();
    // An authored template may lack the marker or its target. These fallbacks make sure the vault
    // below gets a target, if need be the marker object itself.
    if (!exit) exit = marker->AddBehaviour<ExitMarker>();
    if (!exit->diamondsTarget) exit->diamondsTarget = marker;
    if (exit->textLabel) exitTextLabel = exit->textLabel->Get<CurrencyLabel>();
    if (CurrencyLabel* l = exitTextLabel.get()) l->Setup(1.5f, 1.2f);

    exitPrice = EffectiveExitPrice(GameContext::Get().worldBalance, exitPrice);
    exitVault = std::make_unique<PriceVault>(
        Currency::Diamonds, exitPrice, 0, exit->diamondsTarget.get(), [this] { OnExitPaid(); }, nullptr,
        exitTextLabel.get(), -1.0f, keys::ExitPaid(CurrentWorldId()));
    exitVault->ownerName = outer().name() + "/Exit";
    exitVault->OnTransferStart = [this] { OnTransferStart(); };

    const glm::vec3 p0 = exit->diamondsTarget->position();
    // The way out runs from the diamonds' target 40 units along oneAB90. pointId stays -1 until
    // OnExitPaid sets it to 0, though the bee can receive the path earlier, in OnTransferStart.
    beeMove.pointId = -1;
    beeMove.points[0] = p0;
    beeMove.points[1] = p0 + 40.0f * glm::vec3(islandBlockade.oneAB90.x, 0.0f, -islandBlockade.oneAB90.y);

    if (exitVault->isPaid) {
        SwitchEffects();
        if (WorldSettings::instance) WorldSettings::instance->GoToNewWorld();
    }
}

void ExitIsland::FrameUpdate() {
    Island::FrameUpdate();
    if (!exitVault) return;
    // Called to refresh inActionDistance, which the vault needs next; the returned position is not
    // used.
    if (Bee* bee = Bee::instance) islandBlockade.CalculateDistance(bee->object().position());
    exitVault->FrameUpdate(islandBlockade.inActionDistance);
    if (ExitMarker* m = exit.get()) {
        CurrencyLabel* l = exitTextLabel.get();
        if (l) l->CustomUpdate(exitVault->inBeeInteractRange);
        if (SceneObject* caption = m->exitText.get()) {
            // Keeps the caption above the label as that one grows: with the label at height 1 it
            // sits at 4.5 for scale 1 and at 6 for scale 2. Without a label it sits at 3.5.
            const float h = l ? l->object().localPosition.y : 0.0f;
            const float sy = l ? l->object().localScale.y : 1.0f;
            caption->localPosition = {0.0f, h + 2.0f + 1.5f * sy, 0.0f};
        }
    }
}

glm::vec3 ExitIsland::AvoidObstacle(const glm::vec3& p) {
    const glm::vec3 q = islandBlockade.CalculateDistance(p);
    const bool near = islandBlockade.inActionDistance;
    if (near != exitHintShown_) {
        exitHintShown_ = near;
        if (SceneObject* h = hintPanel.get()) h->SetActive(near);
    }
    return q;
}

void ExitIsland::CameraAnimatorPlay(CameraAnimator& animator) {
    object().AddBehaviour<SimpleCameraWait>()->Setup(animator, 1.0f);
}

void ExitIsland::OnTransferStart() {
    WorldSettings* ws = WorldSettings::instance;
    // A part payment ends here: with a price of 50 and a realValue of 30 nothing happens. Once the
    // price is covered, and unless this is the last world, the bee gets its path and the next
    // world is unlocked, ahead of OnExitPaid.
    if (!exitVault || exitVault->realValue < exitPrice || !ws || ws->IsLastWorld()) return;
    if (Bee* bee = Bee::instance) bee->movingOutsideTheExit = &beeMove;
    ws->OnNewWorldUnlocked();
}

void ExitIsland::OnExitPaid() {
    beeMove.pointId = 0;
    if (ExitMarker* m = exit.get(); m && m->beeConfetti && Bee::instance)
        if (SceneObject* c = WorldLoader::Instantiate(scene(), m->beeConfetti, &Bee::instance->object()))
            c->SetPosition(Bee::instance->object().position());
    SwitchEffects();
    PlaySound(GameSettings::Get().ExitWorld);
    sdk::AppService::SendEvent("world_end", {{"world_id", std::to_string(CurrentWorldId())}});
}

// Shared by OnExitPaid and by Init for a gate that is already paid; it only sets states, so the
// confetti, sound and event stay with OnExitPaid.
void ExitIsland::SwitchEffects() {
    gateOpen = true;
    islandBlockade.locked = false;
    if (ExitMarker* m = exit.get()) {
        if (CurrencyLabel* l = exitTextLabel.get()) l->object().SetActive(false);
        if (SceneObject* c = m->exitText.get()) c->SetActive(false);
        if (SceneObject* e = m->unlockedEffect1.get()) e->SetActive(true);
        if (SceneObject* e = m->unlockedEffect2.get()) e->SetActive(true);
    }
}

}  // namespace zumbra::game
