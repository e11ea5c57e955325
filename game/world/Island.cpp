/*
 * Carries an island from locked and sunk to paid, risen and growing. Init works out the price and
 * builds the price vault, whose callbacks lead back here: OnPartiallyPaid passes the paid share to
 * the video offer, OnPaid clears locked and registers the island for background updates. BgrUpdate
 * then lifts and widens the box, sets ready, grows the flowers and tells the neighbours that land
 * now reaches them. Between payment and the end of the rise both locked and ready are false, so
 * code must test the one it means. RefreshParts derives the visible parts from these flags and
 * connectedToLand.
 */
#include "game/world/Island.h"

#include <fmt/core.h>
#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/CurrencyLabel.h"
#include "game/flowers/Flower.h"
#include "game/core/GameUtil.h"
#include "game/bee/Obstacle.h"
#include "game/currency/PriceVault.h"
#include "game/util/TweenMath.h"
#include "game/core/BgrUpdateManager.h"
#include "game/core/GameAudioSource.h"
#include "game/core/GameContext.h"
#include "game/core/GameServices.h"
#include "game/core/GameSettings.h"
#include "game/core/IGameWorld.h"
#include "game/core/PlayerData.h"
#include "game/core/StoredKeys.h"
#include "game/world/FinishBuildingScreen.h"
#include "game/world/InteractiveObject.h"
#include "sdk/AppService.h"
#include "sdk/Helpers.h"

namespace zumbra::game {

// Constructor and destructor are defined here because the header only forward-declares PriceVault,
// and unique_ptr needs the complete type to delete it.
Island::Island() = default;
Island::~Island() = default;

void Island::ReadBounds() {
    SceneObject& o = outer();
    if (auto* c = o.Get<Collider>())
        bounds = c->bounds();
    else
        bounds = {o.position(), glm::vec3(10.0f, 1.0f, 10.0f)};
    // The inner box is half a unit smaller on each side, so the extents of 10 on an island without
    // a collider become 9.5. The floor at zero keeps min from passing max, which std::clamp in
    // MoveHexInside requires.
    hexBounds = bounds;
    hexBounds.extents.x = std::max(0.0f, bounds.extents.x - 0.5f);
    hexBounds.extents.z = std::max(0.0f, bounds.extents.z - 0.5f);
}

namespace {
int KeyWorldId() {
    return GameContext::Get().worldId;
}
}  // namespace

std::string Island::SaveKey() const {
    const glm::vec3 p = object().position();
    return keys::IslandPaid(KeyWorldId(), p.x, p.z);
}

int Island::paidAmount() const {
    return vault ? vault->realValue : 0;
}

float Island::GetPriceMultiplier() const {
    return EffectivePriceMultiplier(GameContext::Get().worldBalance);
}

void Island::InitPrice() {
    SceneObject& o = outer();
    // Runs once per island: AuthoredFree tests for y equal to 0, and the lines below flatten every
    // island to y 0, so a second pass would take each one for free.
    if (!created_) {
        created_ = true;
        // Every island then sits at sea level; the box rises.
        unlockedInEditor = AuthoredFree();
        glm::vec3 p = o.position();
        p.y = 0.0f;
        o.SetPosition(p);
    }
    ReadBounds();
    if (auto* data = o.Get<IslandData>()) {
        data->SetEnabled(false);
        // Computed from the authored price, so calling InitPrice again does not apply the
        // multiplier twice. The fraction is dropped: 25 at a multiplier of 1.5 gives 37.5 and is
        // kept as 37.
        price = int(std::trunc(GetPriceMultiplier() * float(data->price)));
        giftValue = data->giftValue;
    }
}

void Island::Init() {
    InitPrice();
    Setup();
}

void Island::Setup() {
    currencyString = CurrencyIcon::Icon(unlockCurrency);
    if (SceneObject* panel = pricePanel.get()) {
        pricePanelStartScale = panel->localScale.x;
        if (!textLabel) textLabel = panel->GetInChildren<CurrencyLabel>(true);
    }
    if (CurrencyLabel* l = textLabel.get()) l->Setup(0.0f, 1.2f);

    auto& prefs = Prefs::Get();
    const std::string newKey = SaveKey();
    const glm::vec3 at = object().position();
    const std::string oldKey = keys::LegacyIslandPaid(KeyWorldId(), at.x, at.z);
    // Moves a record from the older key to the new one before the vault is made with that key. Any
    // amount above 0 counts as fully paid, so an old 1 on an island costing 37 becomes 37. The old
    // key is deleted either way, so this happens once.
    if (prefs.HasKey(oldKey)) {
        const int old = prefs.GetInt(oldKey, 0);
        prefs.DeleteKey(oldKey);
        if (old > 0) prefs.SetInt(newKey, price);
    }
    SceneObject* hexTarget = pricePanel ? pricePanel.get() : &object();
    vault = std::make_unique<PriceVault>(
        unlockCurrency, price, 0, hexTarget, [this] { OnPaid(); }, [this](float f) { OnPartiallyPaid(f); },
        textLabel.get(), 0.0f, newKey);
    vault->ownerName = outer().name();
    if (unlockedInEditor && !vault->isPaid) vault->Set(price);

    locked = !vault->isPaid;
    ready = vault->isPaid;
    unlockContainer = pricePanel;
    if (SceneObject* panel = pricePanel.get()) {
        panel->SetActive(locked);
        glm::vec3 p = panel->position();
        p.y = -4.5f;
        panel->SetPosition(p);
        if (auto* mr = panel->Get<MeshRenderer>(); mr && mr->material) {
            // The sign gets a private copy because LockFlash changes the colour; on a shared
            // material that would tint every sign using it.
            signMaterial_ = std::make_shared<Material>(*mr->material);
            mr->material = signMaterial_;
        }
    }
    if (SceneObject* b = box.get()) {
        boxBaseScale_ = b->localScale;
        b->SetActive(ready);
        b->localPosition.y = locked ? MIN_BOX_Y : 0.0f;
    }
    if (SceneObject* f = flowersContainer.get()) f->SetActive(ready);
    SetupPriceLabel();
    initialized_ = true;
}

void Island::SetupPriceLabel() {
    if (!vault) return;
    float size;
    // Two lines once something is paid, one before that, with a smaller font for longer numbers.
    // At a price of 250 the label uses size 28 while nothing is paid and 20 afterwards.
    if (vault->realValue > 0) {
        size = price < 100 ? 28.0f : price < 1000 ? 20.0f : 16.0f;
        vault->SetPriceString(GameUtil::FormatNumber(price) + "<br>" + currencyString);
    } else {
        size = price < 100 ? 36.0f : 28.0f;
        vault->SetPriceString(GameUtil::FormatNumber(price) + currencyString);
    }
    if (CurrencyLabel* l = textLabel.get()) l->fontSize = size;
}

void Island::SetObstacle(Obstacle* o) {
    obstacle_ = o;
    if (o) o->Setup(*this);
}

bool Island::CanBeBought() const {
    Bee* bee = Bee::instance;
    return bee && bee->vault && bee->vault->Vault(unlockCurrency).realValue > 0;
}

bool Island::StartPayment() {
    if (!vault || !vault->StartPayment()) return false;
    SetupPriceLabel();
    return true;
}

bool Island::ConnectedTo(const IslandBase* other) const {
    return std::find(connectedIslands.begin(), connectedIslands.end(), other) != connectedIslands.end();
}

glm::vec3 Island::AvoidObstacle(const glm::vec3& p) {
    const Obstacle* o = obstacle_.get();
    return o ? o->AvoidObstacle(p) : p;
}

glm::vec3 Island::MoveInside(const glm::vec3& p) const {
    // The island obstacle's own avoidance: subclasses' AvoidObstacle (blockades) is the bee's business.
    const Obstacle* o = obstacle_.get();
    return MoveInsideZ(MoveInsideX(o ? o->AvoidObstacle(p) : p));
}

glm::vec3 Island::MoveHexInside(const glm::vec3& p) const {
    const Obstacle* o = obstacle_.get();
    const glm::vec3 q = o ? o->AvoidObstacle(p) : p;
    const glm::vec3 mn = hexBounds.min(), mx = hexBounds.max();
    return {std::clamp(q.x, mn.x, mx.x), q.y, std::clamp(q.z, mn.z, mx.z)};
}

void Island::FrameUpdate() {
    if (locked) {
        LockFlash();
        if (hintPanel && inNearbyList) ShowHint();
    }
    if (rateUsTimer > 0.0f) {
        rateUsTimer -= Time::deltaTime();
        if (rateUsTimer < 0.0f) {
            GameContext::Get().services().CheckRateUs();
            rateUsTimer = 0.0f;
        }
    }
}

void Island::OnEnable() {
    // Back in view: what changed while it was switched off shows now.
    if (initialized_) RefreshParts();
}

void Island::ShowHint() {
    if (flashLock && paidAmount() == 0 && !CanBeBought()) {
        if (!hintShown) {
            hintShown = true;
            ShowSharedPanel(hintPanel.get(), this);
        }
    } else if (hintShown) {
        hintShown = false;
        HideSharedPanel(hintPanel.get(), this);
    }
}

// connectedToLand is set before the neighbours are visited; links run both ways, so without the
// early return two risen islands would call each other forever. The spread stops at an island that
// is not ready: with risen A, locked B and locked C in a row, B becomes reachable and C waits
// until B has risen and calls NotifyNearby itself.
void Island::SetupNearby() {
    if (connectedToLand) return;
    connectedToLand = true;
    if (!ready) return;
    NotifyNearby();
}

void Island::NotifyNearby() {
    for (Island* i : connectedIslands) {
        i->SetupNearby();
        i->RefreshParts();
    }
}

void Island::RefreshParts() {
    if (SceneObject* c = unlockContainer.get()) c->SetActive(locked && connectedToLand);
    if (SceneObject* b = box.get()) b->SetActive(!locked);
    if (SceneObject* f = flowersContainer.get()) f->SetActive(ready);
}

void Island::UlockedByVideo() {
    // A late reward for an island that was bought meanwhile would buy it twice.
    if (!locked || !vault || vault->isPaid || vault->IsBusy()) return;
    vault->Set(price);
    vault->isPaid = true;
    OnPaid();
}

void Island::LockFlash() {
    const float before = lockFlashCounter;
    // The flash builds up in half a second and fades in a quarter. Once it rests at either end the
    // method returns early, so the choice between green and red is made only while the counter is
    // moving.
    lockFlashCounter = std::clamp(before + (flashLock ? 2.0f : -4.0f) * Time::deltaTime(), 0.0f, 1.0f);
    if (lockFlashCounter == before) return;
    // t drives both colour and size: at 0.5 the sign is halfway to the target colour and at 0.85
    // of its start size, at 1 it is down to 0.7.
    const float t = TweenMath::TweenIn(lockFlashCounter);
    const glm::vec4 target =
        (CanBeBought() || (vault && vault->IsBusy())) ? glm::vec4(0, 1, 0, 1) : glm::vec4(1, 0, 0, 1);
    signColor = baseColor + (target - baseColor) * t;
    if (signMaterial_) signMaterial_->SetColor("_Color", signColor);
    if (SceneObject* c = unlockContainer.get())
        c->localScale = glm::vec3(pricePanelStartScale * (0.7f + 0.3f * (1.0f - t)));
}

void Island::OnPartiallyPaid(float percentPaid) {
    lastPaidFraction = percentPaid;
    // The callback may run after the island is gone; the captured life token outlives it and tells
    // whether the island may still be touched.
    auto alive = life();
    FinishBuildingScreen::CheckIfCanShow(
        [this, alive] {
            if (alive->alive) UlockedByVideo();
        },
        percentPaid);
}

void Island::OnPaid() {
    locked = false;
    if (SceneObject* c = unlockContainer.get()) c->SetActive(false);
    if (SceneObject* b = box.get()) b->SetActive(true);
    state = 0;
    counter = 0.0f;
    if (BgrUpdateManager::instance) BgrUpdateManager::instance->Add(this);
    if (PlayerData::instance)
        PlayerData::instance->AddExp(sdk::Helpers::GetRemoteParameterInt("EXP_FOR_NEW_LAND", 1));
    if (Prefs::Get().GetInt(keys::kSound, 1) == 1) {
        auto& s = GameSettings::Get();
        if (s.NewLand)
            GameAudioSource::NewAudioSource(nullptr, s.NewLand->name, 0, 0, s.audioVolume, s.NewLand, false,
                                            true, true, 0);
    }
    const int worldId = GameContext::Get().worldId;
    const glm::vec3 o = outer().position();
    sdk::AppService::SendEvent(
        "island_unlocked", {{"world_id", std::to_string(worldId)},
                            {"coords_x_y", fmt::format("{}:{}", int(std::trunc(o.x)), int(std::trunc(o.z)))},
                            {"price", std::to_string(price)}});
    Prefs::Get().Flush();
    if (PlayerData::instance) PlayerData::instance->AddUnlockedIsland();
}

void Island::PlaceBox(float height, float sizeFactor) {
    SceneObject* b = box.get();
    if (!b) return;
    glm::vec3 p = b->position();
    p.y = height;
    b->SetPosition(p);
    b->localScale = {boxBaseScale_.x * sizeFactor, boxBaseScale_.y, boxBaseScale_.z * sizeFactor};
}

void Island::BgrUpdate() {
    if (ready) return;
    // Each stage takes 0.4 seconds. The first lifts a column a tenth of the full width from -21 to
    // 0, passing -10.5 when the tween gives 0.5; the second stays at height 0 and widens it,
    // reaching 0.55 of the width at the same tween value.
    counter += 2.5f * Time::deltaTime();
    if (state == 0) {
        PlaceBox(TweenMath::TweenIn(std::min(counter, 1.0f)) * 21.0f - 21.0f, 0.1f);
        if (counter > 1.0f) {
            state = 1;
            counter = 0.0f;
        }
        return;
    }
    const bool done = counter > 1.0f;
    if (done) counter = 1.0f;
    PlaceBox(0.0f, 0.1f + 0.9f * TweenMath::TweenIn(counter));
    if (done) {
        // ready makes CancelBgrUpdate report the end and turns later BgrUpdate calls away, so the
        // flowers, neighbours and gift below are handled once.
        ready = true;
        GrowFlowers();
        NotifyNearby();
        if (IGameWorld* world = GameContext::Get().world; giftValue > 0 && world)
            world->AddGift(object().position(), giftValue);
        rateUsTimer = 0.5f;
    }
}

void Island::GrowFlowers() {
    // The container was inactive until now, so it is switched on before its flowers start to grow.
    if (SceneObject* f = flowersContainer.get()) f->SetActive(true);
    for (Flower* f : flowers) {
        // A windmill still to be built keeps its flowers small until it waters them.
        if (f->heldByWindmill) continue;
        f->Grow(1.0f, 0.3f);
        if (BgrUpdateManager::instance) BgrUpdateManager::instance->Add(f);
    }
    for (InteractiveObject* o : interactiveObjects)
        if (o && o->alive()) o->Grow();
}

}  // namespace zumbra::game
