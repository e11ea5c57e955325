/*
 * Runs a flower's cycle from being eaten to standing ready again. Eat is called once per frame by
 * an eater and drives petals, honey and the head's wobble; when the flower is eaten up it calls
 * Minimize and registers with BgrUpdateManager. From there BgrUpdate carries the state through
 * Minimize, Wait and Grow back to Ready. The player has to claim the flower with StartEating
 * first, and Reset has to come before Grow so that the next meal starts from fresh counters.
 */
#include "game/flowers/Flower.h"

#include <fmt/core.h>
#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/storage/SettingsStore.h"
#include "game/flowers/FlowerMeshSet.h"
#include "game/honey/HexManager.h"
#include "game/core/BgrUpdateManager.h"
#include "game/core/GameAudioSource.h"
#include "game/core/GameServices.h"
#include "game/core/GameSettings.h"
#include "game/core/IslandBase.h"
#include "game/core/StoredKeys.h"
#include "game/honey/IHoneyCollector.h"
#include "sdk/Helpers.h"

namespace zumbra::game {

namespace {
int InterstitialFlowerInterval() {
    return sdk::Helpers::GetRemoteParameterInt("INTERSTITIAL_FLOWER_INTERVAL", 4);
}
}  // namespace

void Flower::RestartStaleInterstitialCount() {
    SettingsStore& prefs = Prefs::Get();
    const int count = prefs.GetInt(keys::kInterstitialFlowerCounter, 0);
    const int interval = InterstitialFlowerInterval();
    // With an interval of 4 a stored 3 is kept, and the next flower the player finishes asks for
    // the interstitial; a stored 4 or more goes back to 0.
    if (count < interval) return;
    fmt::print(stderr, "Flower: stored {} of {} is at its interval {} already; counting again from 0\n",
               keys::kInterstitialFlowerCounter, count, interval);
    prefs.SetInt(keys::kInterstitialFlowerCounter, 0);
}

const char* Flower::StateName(FlowerState s) {
    switch (s) {
        case FlowerState::Ready:
            return "Ready";
        case FlowerState::Minimize:
            return "Minimize";
        case FlowerState::Wait:
            return "Wait";
        case FlowerState::Grow:
            return "Grow";
    }
    return "?";
}

void Flower::Init(IslandBase* owner) {
    island = owner;
    if (FlowersManager::instance && FlowersManager::instance->initialized()) {
        flowerDef = FlowersManager::instance->Def(flowerType);
    } else {
        // No manager in the scene: the built-in type with the default timings.
        fmt::print(stderr, "Flower {}: no flowers manager; using the default flower\n", object().name());
        flowerDef = FlowerDef{};
        flowerDef.Setup(nullptr, 3.0f, 2.0f, 230.0f);
    }
    economyDef = isBig ? flowerDef.economyBigger : flowerDef.economy;
    hexEmitTime = economyDef.hexInterval;
    petalModelId = flowerDef.petalsCount - 1;
    headHidden_ = false;
    // Makes Head() run its setup again, so the head takes the full model of the definition just
    // chosen.
    headResolved_ = false;
    Head();
}

// Finds the head on first use and prepares it. A failed search is not remembered, so FrameUpdate
// keeps trying until the child exists.
SceneObject* Flower::Head() {
    if (headResolved_) return flowerTop.get();
    SceneObject* h = flowerTop.get();
    if (!h) h = object().FindChild("FlowerTop");
    if (!h) return nullptr;
    headResolved_ = true;
    flowerTop = h;
    headRenderer_ = h->Get<MeshRenderer>();
    // A head found late takes over the state already reached: hidden if the flower was eaten up
    // meanwhile, otherwise the model for the petals left.
    if (headHidden_)
        HideHead();
    else
        ShowModel(petalModelId);
    h->SetLocalEulerDegrees({-30.0f, 0.0f, 0.0f});
    topBaseScale = h->localScale.x;
    return h;
}

void Flower::ShowModel(int id) {
    // Cleared even when nothing can be drawn yet, because Head() reads it once the renderer turns
    // up.
    headHidden_ = false;
    if (!headRenderer_ || !flowerDef.meshSet || id < 0 || id >= flowerDef.meshSet->count) return;
    headRenderer_->mesh = flowerDef.meshSet->models[std::size_t(id)];
    headRenderer_->visible = true;
}

void Flower::HideHead() {
    headHidden_ = true;
    if (headRenderer_) headRenderer_->visible = false;
}

void Flower::SetEconomyDef(const FlowerEconomy& e) {
    economyDef = e;
    if (economyDef.hexesPerEmit < 1) economyDef.hexesPerEmit = 1;
    hexEmitTime = economyDef.hexInterval;
}

bool Flower::StartEating(bool player) {
    if (state != FlowerState::Ready || !island || !island->ready) return false;
    if (player && isEatingByPlayer) return false;
    isEatingByPlayer = player;
    return true;
}

int Flower::Eat(bool player, bool emitHexes, float m) {
    if (state != FlowerState::Ready || (player && !isEatingByPlayer)) return -1;
    const float dt = Time::deltaTime();
    // eatCounter is progress and grows with the eater's multiplier, while eatTimer is plain time
    // and paces the honey. With eatTime 3 and m 2 the flower is gone after 1.5 seconds, in fewer
    // but larger releases.
    eatCounter += dt * m;
    eatTimer += dt;
    if (eatCounter >= economyDef.eatTime) {
        // Has to be read before the claim is cleared below; flowers finished by others don't count
        // towards the interstitial.
        if (isEatingByPlayer) {
            auto& prefs = Prefs::Get();
            const int eaten = prefs.GetInt(keys::kInterstitialFlowerCounter, 0) + 1;
            prefs.SetInt(keys::kInterstitialFlowerCounter, eaten);
            // The app service shows the default interstitial (and resets the counter).
            if (eaten >= InterstitialFlowerInterval())
                GameContext::Get().services().RequestInterstitial(placements::kDefaultInterstitial);
        }
        isEatingByPlayer = false;
        reviveCounter = economyDef.reviveTime;
        // Leaves Ready before the flower is registered, since CancelBgrUpdate returns true in
        // Ready.
        Minimize();
        if (BgrUpdateManager::instance) BgrUpdateManager::instance->Add(this);
    } else {
        rotCounterDelta += dt * 9.0f * m;
        if (isActiveAndEnabled()) EmitPetals();
    }
    // Also runs in the frame that finishes the flower, so that the remaining honey is paid out.
    return EmitHexes(emitHexes);
}

void Flower::EmitPetals() {
    // The threshold starts at 0, so the first petal falls in the first frame of eating. With 5
    // petals and an interval of 0.6, petals 4, 3, 2 and 1 fall at 0, 0.6, 1.2 and 1.8; the step at
    // 2.4 only moves the id to -1, and Minimize throws petal 0. After a long frame the loop
    // catches up on several petals.
    while (eatCounter >= petalEmitTime && petalModelId != -1) {
        const int id = petalModelId;
        petalModelId = id - 1;
        petalEmitTime += economyDef.petalInterval;
        if (petalModelId >= 0) {
            SceneObject* head = Head();
            if (flowerDef.meshSet)
                flowerDef.meshSet->AddPetal(head ? head->localToWorld() : object().localToWorld(), id);
            ShowModel(id - 1);
        }
    }
}

// Releases the honey that eating progress has earned beyond what is already out. With 11 honey, 2
// per emit, eatTime 3 and an interval of 2, the call at 2 seconds gives floor(0.667 * 11 / 2) = 3
// emits, so 6 honey. At 3 seconds 2 more emits give 4, and the odd 1 goes out as the rest. Honey
// is counted and returned even when emitHexes is false.
int Flower::EmitHexes(bool emitHexes) {
    const FlowerEconomy& e = economyDef;
    const bool eatenUp = eatCounter >= e.eatTime;
    if (!(eatTimer >= hexEmitTime || eatenUp)) return 0;
    const int total = std::max(e.totalHoney, 0);
    const int perEmit = std::max(e.hexesPerEmit, 1);
    // The zero cases avoid a division by zero: no honey counts as fully emitted, no eating time as
    // fully eaten.
    const float emitted = total > 0 ? std::clamp(float(honeyEmitted) / float(total), 0.0f, 1.0f) : 1.0f;
    const float eaten = e.eatTime > 0.0f ? std::clamp(eatCounter / e.eatTime, 0.0f, 1.0f) : 1.0f;
    int v = int(std::floor((eaten - emitted) * float(total) / float(perEmit)));
    // Never more than is left, whatever the rounding.
    v = std::min(v, (total - honeyEmitted) / perEmit);
    const glm::vec3 from = object().position() + glm::vec3(0.0f, 7.0f, 0.0f);
    int released = 0;
    if (v > 0) {
        honeyEmitted += v * perEmit;
        if (emitHexes && HexManager::instance) HexManager::instance->Add(perEmit, from, v, island);
        released = v * perEmit;
    }
    if (eatenUp && honeyEmitted < total) {
        const int rest = total - honeyEmitted;
        if (emitHexes && HexManager::instance) HexManager::instance->Add(1, from, rest, island);
        released += rest;
        honeyEmitted = total;
    }
    // Moves on even if rounding gave no honey; the share carries over, as it is worked out from
    // honeyEmitted.
    hexEmitTime += e.hexInterval;
    return released;
}

void Flower::Minimize() {
    state = FlowerState::Minimize;
    SceneObject* head = Head();
    if (isActiveAndEnabled() && flowerDef.meshSet)
        flowerDef.meshSet->AddPetal(head ? head->localToWorld() : object().localToWorld(), 0);
    HideHead();
    const float s0 = Scale();
    minimizeMaximizeBase = s0;
    // Shrinks to 0.3, the same scale from which Wait and Restore start Grow, so a finished shrink
    // regrows without a jump.
    minimizeMaximizeDelta = 0.3f - s0;
    const float h0 = head ? head->localScale.x : topBaseScale;
    maximizeTopBase = h0;
    maximizeTopDelta = topBaseScale - h0;
    minimizeMaximizeCounter = 0.0f;
    growSpeed = 1.0f;
    // Paired with the decrement in Reset.
    if (island) island->eattenFlowersCount += 1;
}

void Flower::BgrUpdate() {
    const float dt = Time::deltaTime();
    float& c = minimizeMaximizeCounter;
    switch (state) {
        case FlowerState::Minimize: {
            c += dt;
            if (c >= 0.5f) {
                c = 0.5f;
                state = FlowerState::Wait;
            }
            // Starts slowly and ends fast: halfway, at c = 0.25, e is 0.0625, so a flower of scale
            // 1 is still at about 0.96. Capping c at 0.5 makes the last step land exactly on the
            // target.
            const float e = std::pow(2.0f * c, 4.0f);
            SetScale(minimizeMaximizeBase + e * minimizeMaximizeDelta);
            if (SceneObject* head = Head())
                head->localScale = glm::vec3(maximizeTopBase + e * maximizeTopDelta);
            break;
        }
        case FlowerState::Wait:
            // Stands before the countdown, so a bee within 8 units stops the revive timer itself.
            if (beeDistanceSqared < 64.0f) break;  // never while a bee stands next to it
            reviveCounter -= dt;
            if (reviveCounter <= 0.0f) {
                Reset();
                Grow(1.0f, 0.3f);
            }
            break;
        case FlowerState::Grow: {
            c += growSpeed * dt;
            if (c >= 0.5f) {
                c = 0.5f;
                state = FlowerState::Ready;
            }
            const float k = 1.0f - 2.0f * c;
            // At normal speed the growth is quick first and then settles (0.94 done at c = 0.25);
            // slower growth accelerates instead (0.25 done there). The whole takes 0.5 / growSpeed
            // seconds.
            const float e = growSpeed >= 1.0f ? 1.0f - k * k * k * k : (2.0f * c) * (2.0f * c);
            SetScale(minimizeMaximizeBase + minimizeMaximizeDelta * e);
            break;
        }
        case FlowerState::Ready:
            break;
    }
}

// Only sets up the animation, which BgrUpdate advances. It doesn't register with BgrUpdateManager;
// an eaten flower was added there by Eat.
void Flower::Grow(float gSpeed, float minScale) {
    state = FlowerState::Grow;
    SetScale(minScale);
    minimizeMaximizeCounter = 0.0f;
    growSpeed = gSpeed;
    minimizeMaximizeBase = minScale;
    minimizeMaximizeDelta = 1.0f - minScale;
    if (Prefs::Get().GetInt(keys::kSound, 1) == 1 && isActiveAndEnabled()) {
        const auto& s = GameSettings::Get();
        // One sound for a whole island growing at once.
        if (s.FlowerGrow)
            GameAudioSource::NewAudioSource(nullptr, s.FlowerGrow->name, 0, 0, s.audioVolume, s.FlowerGrow,
                                            false, true, true, 0.1);
    }
}

void Flower::Reset() {
    eatCounter = eatTimer = 0.0f;
    honeyEmitted = 0;
    petalEmitTime = 0.0f;
    hexEmitTime = economyDef.hexInterval;
    petalModelId = flowerDef.petalsCount - 1;
    ShowModel(petalModelId);
    // The floor at 0 keeps the count valid when a flower that was not counted as eaten is reset.
    if (island) island->eattenFlowersCount = std::max(island->eattenFlowersCount - 1, 0);
}

void Flower::Restore() {
    if (state != FlowerState::Minimize && state != FlowerState::Wait) return;
    // Counters first: a flower regrown with its old counters would finish again at once, with no
    // honey, and count as one more eaten towards the interstitial.
    Reset();
    Grow(1.0f, 0.3f);
}

void Flower::FrameUpdate() {
    if (!headResolved_) Head();
    if (IHoneyCollector* bee = IHoneyCollector::instance) {
        const float d2 = bee->SquaredGroundDistance(object().position());
        beeDistanceSqared = d2;
        inPlayerBeeDistance = d2 < 25.0f;
        // Scales the head's backward tilt: full from 8 units away, a quarter (-7.5 degrees) at a
        // squared distance of 32, upright with the bee at the flower.
        flowerTopRotX = d2 < 64.0f ? (d2 / 64.0f) * (d2 / 64.0f) : 1.0f;
    }
}

void Flower::LateFrameUpdate() {
    const float dt = Time::deltaTime();
    // Eat calls of one frame add up, 9 * dt each at multiplier 1, and the cap limits the wobble:
    // three such eaters ask for 27 * dt and get 21 * dt. With nobody eating the phase stands
    // still.
    rotCounter += std::min(rotCounterDelta, 21.0f * dt);
    rotCounterDelta = 0.0f;
    flowerTopRotY = 14.0f * std::sin(rotCounter);
    if (SceneObject* head = flowerTop.get()) {
        head->SetLocalEulerDegrees({-30.0f * flowerTopRotX, flowerTopRotY, 0.0f});
        head->localScale = glm::vec3(topBaseScale + 0.09f * std::sin(rotCounter));
    }
}

}  // namespace zumbra::game
