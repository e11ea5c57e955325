/*
 * Runs a cage through a four-state cycle: locked, unlocking, idle while it reloads, locking, and
 * locked again. The locked state is stepped by InnerUpdate, where the vault takes payment; payment
 * or a watched video leads to OnPaid, which starts the cycle and registers the cage for background
 * updates. From there BgrUpdate moves it on, with cageCounter serving both as the 0 to 1 progress
 * of the cover and as the seconds of reload, so each change of state has to reset it. The paid
 * flag and the reload time are stored, which lets Init resume a reload.
 */
#include "game/world/Cage.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/gtc/constants.hpp>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/WorldText.h"
#include "engine/world/WorldLoader.h"
#include "game/bee/AnimatedBee.h"
#include "game/bee/Bee.h"
#include "game/core/BgrUpdateManager.h"
#include "game/core/GameAudioSource.h"
#include "game/core/GameContext.h"
#include "game/core/GameServices.h"
#include "game/core/GameSettings.h"
#include "game/core/StoredKeys.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/PriceVault.h"
#include "game/util/TweenMath.h"
#include "game/world/HelperBeesManager.h"
#include "sdk/AppService.h"

namespace zumbra::game {

namespace {

// The video placements of the two offers (the ads' names for them).
constexpr std::string_view kOpenCage = "OPEN_CAGE";
constexpr std::string_view kRestoreCage = "RESTORE_CAGE";

// Only the turn about the vertical axis is kept, in degrees; pitch and roll are dropped.
float YawOf(const SceneObject& o) { return glm::degrees(glm::eulerAngles(o.localRotation).y); }

}  // namespace

void CageBee::Step(float dt) {
    // Wrapping by subtraction keeps the remainder, so the bobbing does not lose time at the end of
    // a cycle.
    counter += timeSpeed * dt;
    while (counter >= 1.0f) counter -= 1.0f;
    glm::vec3 p = object().localPosition;
    p.y = BASE_Y + DELTA_Y * TweenMath::TweenInOutSS(counter);
    object().localPosition = p;
    // The wing poses are copied from the player's bee, so caged bees flap in step with it; without
    // that bee the wings keep their last pose.
    if (Bee* bee = Bee::instance)
        if (AnimatedBee* a = bee->animatedBee.get()) {
            if (SceneObject* l = leftWing.get()) l->localRotation = a->leftWingQ;
            if (SceneObject* r = rightWing.get()) r->localRotation = a->rightWingQ;
        }
}

Cage::Cage() = default;
Cage::~Cage() = default;

bool Cage::Init() {
    // The resting yaw and height are read before anything moves the cover, because later poses are
    // computed from them rather than from the current pose.
    if (SceneObject* t = top.get()) {
        baseRotY = YawOf(*t);
        topBaseY = t->localPosition.y;
    }
    timeSpeed = 2.2f;
    saveKey = fmt::format("cge:{}:{}", WorldId(), itemId);
    CurrencyLabel* label = textLabel ? textLabel->Get<CurrencyLabel>() : nullptr;
    if (label) label->Setup(1.5f, 1.2f);
    // A negative or non-finite time becomes 0, which ends the reload on the first idle step. A NaN
    // left here would make the comparison in IdleStep false forever.
    if (reloadTime < 0.0f || !std::isfinite(reloadTime)) reloadTime = 0.0f;
    SceneObject* target = moneyTarget ? moneyTarget.get() : &object();
    auto life = this->life();
    vault = std::make_unique<PriceVault>(
        currency, price, 0, target,
        [this, life] {
            // The captured life token is checked first, so a payment that arrives after the cage
            // is gone does not touch it.
            if (life->alive) OnPaid();
        },
        nullptr, label, INTERACT_DISTANCE_SQUARED, keys::CagePaid(WorldId(), itemId));
    vault->ownerName = object().name();
    // A paid cage comes back as idle with no bees and no cover, even if it was still opening when
    // the game stopped.
    if (vault->isPaid) {
        state = CageState::Idle;
        if (SceneObject* t = top.get()) t->SetActive(false);
        ShowLabels(false);
        cageCounter = Prefs::Get().GetFloat(keys::CageTimer(WorldId(), itemId), 0.0f);
        // A stored timer that is no number starts the reload over.
        if (!std::isfinite(cageCounter) || cageCounter < 0.0f) cageCounter = 0.0f;
        Register();
    } else {
        state = CageState::Locked;
        ShowLabels(true);
        PlaceBees();
    }
    return false;
}

// The price and the two reload labels exclude each other: showing one side hides the other.
void Cage::ShowLabels(bool priceShown) {
    if (CurrencyLabel* l = vault ? vault->textLabel.get() : nullptr) l->Show(priceShown);
    if (SceneObject* t = timerLabel.get()) t->SetActive(!priceShown);
    if (SceneObject* n = newBeesLabel.get()) n->SetActive(!priceShown);
}

void Cage::SetCoverY(float y) {
    if (SceneObject* t = top.get()) {
        glm::vec3 p = t->localPosition;
        p.y = y;
        t->localPosition = p;
    }
}

void Cage::PlaceBees() {
    const int n = std::max(0, beesCount);
    // A single bee sits in the centre; more are spread on a circle of radius 2.2.
    const float r = n == 1 ? 0.0f : 2.2f;
    for (int i = 0; i < n; ++i) {
        // The quarter turn puts the first bee on the x axis. With two bees the angles are 90 and
        // 270 degrees, giving x = 2.2 and x = -2.2 with z close to 0.
        const float a = glm::two_pi<float>() * float(i) / float(n) + glm::half_pi<float>();
        SceneObject* o = cageBeeTemplate ? WorldLoader::Instantiate(scene(), cageBeeTemplate, &object()) : nullptr;
        if (!o) o = scene().CreateObject("CageBee", &object());
        o->localPosition = {r * std::sin(a), CageBee::BASE_Y, r * std::cos(a)};
        o->localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
        CageBee* b = o->Get<CageBee>();
        if (!b) b = o->AddBehaviour<CageBee>();
        // A random phase and speed keep the bees from bobbing in unison. The phase has to stay
        // below 1, so an upper bound drawn exactly becomes 0.
        b->counter = Random::Range(0.0f, 1.0f);
        if (b->counter >= 1.0f) b->counter = 0.0f;
        b->timeSpeed = Random::Range(0.25f, 0.75f);
        beesList.push_back(b);
    }
}

void Cage::InnerUpdate() {
    videoPopupVisible = false;
    if (state == CageState::Locked) LockedStep();
    // Without the background manager the cage opens and reloads while it is on screen.
    if (!registered_ && state != CageState::Locked) BgrUpdate();
    const float dt = Time::deltaTime();
    for (auto& b : beesList)
        if (CageBee* bee = b.get()) bee->Step(dt);
}

void Cage::LockedStep() {
    Bee* bee = Bee::instance;
    // The video is offered only when the bee's vault shows nothing of this currency, so a player
    // who can pay something is not offered it.
    if (showRVUnlock && inCheckDistance && bee && bee->vault && bee->vault->Vault(currency).labelValue == 0) {
        videoPopupType = 1;
        videoPopupVisible = inInteractDistance;
    }
    vault->FrameUpdate(false);
    if (CurrencyLabel* l = vault->textLabel.get()) l->CustomUpdate(vault->inBeeInteractRange);
}

void Cage::OnPaid() {
    // Both the vault and RVUnlock end up here. The first call leaves the locked state, so a second
    // one does nothing.
    if (state != CageState::Locked) return;
    cageCounter = 0.0f;
    state = CageState::Unlocking;
    showHint = true;
    videoPopupVisible = false;
    // Opening, reloading and closing go on off screen too.
    Register();
    PlaySound(GameSettings::Get().OpenCage);
    GameContext::Get().services().RequestInterstitial(placements::kDefaultInterstitial);
}

bool Cage::WatchVideo() {
    // The state is remembered when the video starts, because it selects the reward and must still
    // hold when the video ends.
    const CageState offeredIn = state;
    if (offeredIn != CageState::Locked && offeredIn != CageState::Idle) return false;
    auto life = this->life();
    return GameContext::Get().services().ShowRewardedVideo(
        offeredIn == CageState::Locked ? kOpenCage : kRestoreCage, [this, life, offeredIn](bool watched) {
            // The cage may have been paid, opened or reloaded while the video ran.
            if (!watched || !life->alive || state != offeredIn) return;
            if (offeredIn == CageState::Locked)
                RVUnlock();
            else
                RVSpeedTime();
        });
}

bool Cage::RVUnlock() {
    // A payment on its way finishes the cage itself.
    if (state != CageState::Locked || vault->IsBusy()) return false;
    // Stored as paid, so a restart finds it open and reloading like a bought one.
    vault->Set(vault->price);
    // The price is hidden now, as ShowLabels runs only once the cover is fully up.
    if (CurrencyLabel* l = vault->textLabel.get()) l->Show(false);
    OnPaid();
    return true;
}

// Ends the wait by the same route as an expired timer, so the stored time is cleared and the cover
// closes as usual.
bool Cage::RVSpeedTime() {
    if (state != CageState::Idle) return false;
    Lock();
    return true;
}

void Cage::UnlockingStep() {
    // At 2 per second the cover takes half a second to open.
    cageCounter = std::min(1.0f, cageCounter + 2.0f * Time::deltaTime());
    // The lift grows with the square of the progress: at 0.5 the cover is 40 * 0.25 = 10 above its
    // rest, at 1 it is 40 above.
    SetCoverY(topBaseY + TOP_DELTA_Y * cageCounter * cageCounter);
    if (cageCounter < 1.0f) return;
    state = CageState::Idle;
    ShowLabels(false);
    cageCounter = 0.0f;
    // The seconds left are never negative, so -1 forces the first idle step to write the timer
    // text.
    oldTime = -1;
    if (SceneObject* t = top.get()) t->SetActive(false);
    HelperBeesManager* helpers = HelperBeesManager::instance;
    for (auto& b : beesList) {
        if (CageBee* bee = b.get()) {
            // At its own pose; the manager takes no more than its limit of bees.
            if (helpers) helpers->AddCageBee(bee->object());
            // The caged bee is destroyed whether or not the manager took it, so the cage is empty
            // while it reloads.
            scene().Destroy(&bee->object());
        }
    }
    beesList.clear();
    if (helpers) helpers->Save();
    PlaySound(GameSettings::Get().HelperBeeUse);
    sdk::AppService::SendEvent("cage_opened", {{"world_id", std::to_string(WorldId())},
                                               {"object_id", std::to_string(itemId)}});
    // This does nothing if OnPaid already registered the cage; otherwise it is another chance to
    // find the manager.
    Register();
}

void Cage::Register() {
    if (registered_) return;
    if (BgrUpdateManager* m = BgrUpdateManager::instance) {
        m->Add(this);
        registered_ = true;
    }
}

void Cage::BgrUpdate() {
    if (state == CageState::Unlocking)
        UnlockingStep();
    else if (state == CageState::Locking)
        LockingStep();
    else if (state == CageState::Idle)
        IdleStep();
}

// Returns true once the cage is locked again. Clearing the flag along with it matters, since
// Register would otherwise skip the next payment.
bool Cage::CancelBgrUpdate() {
    if (state != CageState::Locked) return false;
    registered_ = false;
    return true;
}

void Cage::IdleStep() {
    cageCounter += Time::deltaTime();
    // The time is stored on each step, so that Init can continue the reload from there after a
    // restart.
    Prefs::Get().SetFloat(keys::CageTimer(WorldId(), itemId), cageCounter);
    if (showRVUnlock && inCheckDistance) {
        videoPopupType = 2;
        videoPopupVisible = inInteractDistance;
    }
    if (cageCounter >= reloadTime) {
        Lock();
        return;
    }
    // The remainder is cut to whole seconds: with a reload of 4 and 0.5 passed, 3.5 becomes 3 and
    // the label reads 00:03. Text is rebuilt only when that number changes.
    const int s = std::max(0, int(reloadTime - cageCounter));
    if (s != oldTime) {
        oldTime = s;
        timerText = fmt::format("{:02}:{:02}", s / 60, s % 60);
        if (SceneObject* t = timerLabel.get())
            if (auto* w = t->Get<WorldText>()) w->text = timerText;
    }
}

void Cage::Lock() {
    cageCounter = 0.0f;
    Prefs::Get().SetFloat(keys::CageTimer(WorldId(), itemId), 0.0f);
    // The cover was hidden at the end of opening, so it is placed at its full height before it is
    // shown and can come down from there.
    SetCoverY(topBaseY + TOP_DELTA_Y);
    if (SceneObject* t = top.get()) t->SetActive(true);
    if (SceneObject* t = timerLabel.get()) t->SetActive(false);
    if (SceneObject* n = newBeesLabel.get()) n->SetActive(false);
    videoPopupVisible = false;
    state = CageState::Locking;
    showHint = false;
}

void Cage::LockingStep() {
    cageCounter = std::min(1.0f, cageCounter + 2.0f * Time::deltaTime());
    // The drop starts slowly and speeds up: at progress 0.5 the cover is still 40 * 0.75 = 30
    // above its rest.
    SetCoverY(topBaseY + TOP_DELTA_Y * (1.0f - cageCounter * cageCounter));
    if (cageCounter < 1.0f) return;
    state = CageState::Locked;
    cageCounter = 0.0f;
    if (SceneObject* d = dust.get()) d->SetActive(true);
    // The vault is reset only with the cover down, together with a fresh set of bees for the next
    // payment.
    vault->Reset();
    PlaceBees();
}

// Cover and base both take the yaw read from the cover in Init. Rotation and scale are set
// outright from interactCounter, so repeated calls do not add up.
void Cage::UpdateInteractAnimation() {
    const float t = TweenMath::TweenIn(interactCounter);
    const glm::quat yaw = glm::angleAxis(glm::radians(baseRotY + 30.0f * t), glm::vec3(0, 1, 0));
    for (SceneObject* o : {top.get(), bottom.get()})
        if (o) {
            o->localRotation = yaw;
            o->localScale = glm::vec3(1.0f + 0.15f * t);
        }
}

void Cage::OnDestroy() {
    // The background list holds plain pointers.
    if (BgrUpdateManager* m = BgrUpdateManager::instance) {
        // The cage may be in either list, so it is removed from both.
        std::erase(m->objectsToUpdate, static_cast<IBgrUpdate*>(this));
        std::erase(m->newObjects, static_cast<IBgrUpdate*>(this));
    }
    registered_ = false;
}

const char* Cage::StateName(CageState s) {
    switch (s) {
        case CageState::Locked:
            return "locked";
        case CageState::Unlocking:
            return "unlocking";
        case CageState::Idle:
            return "idle";
        case CageState::Locking:
            return "locking";
    }
    return "unknown";
}

std::string Cage::stateName() const { return StateName(state); }

}  // namespace zumbra::game
