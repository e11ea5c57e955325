/*
 * Runs a hive whose bees gather from flowers by themselves and deliver diamonds. SwarmHive keeps
 * the pool of free flowers, the bees and the diamond vault; a SwarmBee takes a flower from the
 * pool, eats, flies back and hands over what it carries. The bees are driven from SwarmHive's
 * AlwaysUpdate, which BuildSwarm calls as long as dontUpdate is off, so a hive still waiting to be
 * activated stands still there. BuildSwarm is the building site and passes its key and id to the
 * hive before the site is initialised. RingBee stands apart and circles a centre object.
 */
#include "game/world/SwarmHive.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/storage/SettingsStore.h"
#include "engine/world/WorldLoader.h"
#include "game/bee/AnimatedBee.h"
#include "game/bee/Bee.h"
#include "game/core/GameAudioSource.h"
#include "game/core/GameContext.h"
#include "game/core/GameServices.h"
#include "game/core/GameSettings.h"
#include "game/core/IGameWorld.h"
#include "game/core/IslandBase.h"
#include "game/core/StoredKeys.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/FactoryVault.h"
#include "game/flowers/Flower.h"
#include "game/util/TweenMath.h"
#include "game/world/BuySign.h"
#include "sdk/AppService.h"

namespace zumbra::game {

namespace {

constexpr float kFlyHeight = 8.5f;

glm::vec3 MoveToward(const glm::vec3& from, const glm::vec3& to, float d) {
    const glm::vec3 v = to - from;
    const float len = glm::length(v);
    return len > d ? from + v * (d / len) : to;
}

}  // namespace

// ---------------------------------------------------------------- SwarmBee

const char* SwarmBee::StateName(SwarmBeeState s) {
    switch (s) {
        case SwarmBeeState::FlyToFlower: return "FlyToFlower";
        case SwarmBeeState::WaitForFlower: return "WaitForFlower";
        case SwarmBeeState::Eat: return "Eat";
        case SwarmBeeState::FlyToHive: return "FlyToHive";
        case SwarmBeeState::SellHoney: return "SellHoney";
        case SwarmBeeState::GetFlowerTarget: return "GetFlowerTarget";
    }
    return "?";
}

void SwarmBee::Setup(SwarmHive* hive) {
    swarmHive = hive;
    if (const auto& balance = GameContext::Get().worldBalance) balance->ApplyBlueBee(eatingMultiplier);
    if (!bee) bee = object().FindChild("Body");
    if (SceneObject* b = bee.get()) {
        if (!leftWing) leftWing = b->Find("Look/Model/LeftWing");
        if (!rightWing) rightWing = b->Find("Look/Model/RightWing");
    }
}

// Leaves from 1.8 above the hive, bends towards a point 30 units away along negative z and ends 3
// units short of the spot 8.5 above the flower. speed is a share of the curve per second, so the
// flight takes 1.25 to 2.5 seconds whatever its length.
void SwarmBee::CurveFromHive(const glm::vec3& flower) {
    const glm::vec3 h = swarmHive->object().position();
    const glm::vec3 p1 = h + glm::vec3(0.0f, kFlyHeight, -30.0f);
    const glm::vec3 p2 = flower + glm::vec3(0.0f, kFlyHeight, 0.0f);
    bezier.Set(h + glm::vec3(0.0f, 1.8f, 0.0f), p1, MoveToward(p2, p1, 3.0f));
    speed = Random::Range(0.4f, 0.8f);
    bezierCounter = 0.0f;
}

void SwarmBee::CurveFromBee(const glm::vec3& flower) {
    const glm::vec3 b = object().position();
    const glm::vec3 p2 = flower + glm::vec3(0.0f, kFlyHeight, 0.0f);
    const glm::vec3 p1 = (b + p2) * 0.5f + glm::vec3(0.0f, 2.0f, 0.0f);
    bezier.Set(b, p1, MoveToward(p2, p1, 3.0f));
    speed = Random::Range(0.4f, 0.8f);
    bezierCounter = 0.0f;
}

void SwarmBee::CurveToHive() {
    const glm::vec3 h = swarmHive->object().position();
    // Ends at the same point 1.8 above the hive from which CurveFromHive starts, so the next trip
    // begins without a jump.
    bezier.Set(object().position(), h + glm::vec3(0.0f, 18.5f, -20.0f), h + glm::vec3(0.0f, 1.8f, 0.0f));
    speed = Random::Range(0.4f, 0.8f);
    bezierCounter = 0.0f;
}

bool SwarmBee::FollowCurve() {
    bezierCounter = std::min(1.0f, bezierCounter + speed * Time::deltaTime());
    const glm::vec3 p = bezier.GetPoint(bezierCounter);
    object().SetPosition(p);
    lookTarget = p + bezier.GetTangent(bezierCounter);
    object().LookAt(lookTarget);
    return bezierCounter >= 1.0f;
}

// One step of the cycle GetFlowerTarget, FlyToFlower, WaitForFlower, Eat, FlyToHive, SellHoney and
// round again. A flower held in targetFlower has been taken out of the hive's pool, so each way of
// leaving it has to give it back with FreeFlower.
void SwarmBee::UpdateBee() {
    if (!swarmHive) return;
    const float dt = Time::deltaTime();
    bool eating = false;
    switch (state) {
        case SwarmBeeState::GetFlowerTarget:
            if (Flower* f = swarmHive->GetTargetFlower()) {
                targetFlower = f;
                CurveFromHive(f->object().position());
                state = SwarmBeeState::FlyToFlower;
            }
            break;
        case SwarmBeeState::FlyToFlower:
            if (FollowCurve()) {
                waitCounter = 0.0f;
                state = SwarmBeeState::WaitForFlower;
            }
            break;
        case SwarmBeeState::WaitForFlower: {
            waitCounter += dt;
            Flower* f = targetFlower.get();
            if (f && f->StartEating(false)) {
                state = SwarmBeeState::Eat;
            } else if (waitCounter > 1.0f) {
                // After a second of waiting the bee tries to switch. The new flower is drawn
                // before the old one is freed, otherwise the pool could hand back the same flower.
                // If none is free, the bee keeps the old one and goes on trying both.
                if (Flower* other = swarmHive->GetTargetFlower()) {
                    if (f) swarmHive->FreeFlower(f);
                    targetFlower = other;
                    CurveFromBee(other->object().position());
                    state = SwarmBeeState::FlyToFlower;
                }
            }
            break;
        }
        case SwarmBeeState::Eat: {
            eating = true;
            Flower* f = targetFlower.get();
            // A negative result ends the meal, and a flower that no longer exists is treated the
            // same way, so the bee flies home with what it has.
            const int got = f ? f->Eat(false, false, eatingMultiplier) : -1;
            if (got < 0) {
                if (f) swarmHive->FreeFlower(f);
                CurveToHive();
                targetFlower = nullptr;
                state = SwarmBeeState::FlyToHive;
            } else {
                honey += got;
            }
            break;
        }
        case SwarmBeeState::FlyToHive:
            if (FollowCurve()) {
                sellCounter = 0.0f;
                state = SwarmBeeState::SellHoney;
            }
            break;
        case SwarmBeeState::SellHoney:
            if (honey > 0) {
                // If the hive refuses the honey, the bee keeps it and offers it again at the next
                // update. The two-second rest starts to count only when nothing is left.
                if (swarmHive->AddDiamonds(honey)) honey = 0;
            } else {
                sellCounter += dt;
                if (sellCounter >= 2.0f) state = SwarmBeeState::GetFlowerTarget;
            }
            break;
    }
    // Blends between the flying and the eating pose over ten updates.
    isEatingMultiplier = std::clamp(isEatingMultiplier + (eating ? 0.1f : -0.1f), 0.0f, 1.0f);
    Animate();
}

void SwarmBee::Animate() {
    if (Bee* b = Bee::instance)
        if (AnimatedBee* a = b->animatedBee.get()) {
            // The wings copy the player's bee, so they beat in step with it; without that bee they
            // keep their last rotation.
            if (SceneObject* l = leftWing.get()) l->localRotation = a->leftWingQ;
            if (SceneObject* r = rightWing.get()) r->localRotation = a->rightWingQ;
        }
    SceneObject* m = bee.get();
    if (!m) return;
    const float s = std::sin(11.0f * float(Time::realtimeSinceStartup()));
    m->localPosition = {0.0f, -0.1f * s, 0.0f};
    // The pulse grows with the eating blend: in flight the scale stays at 0.8, while at full blend
    // it swings between 0.7 and 0.9.
    m->localScale = glm::vec3(0.8f + 0.1f * s * isEatingMultiplier);
    m->SetLocalEulerDegrees({-30.0f * isEatingMultiplier, 180.0f, 0.0f});
}

// ---------------------------------------------------------------- SwarmHive

SwarmHive::SwarmHive() = default;
SwarmHive::~SwarmHive() = default;

bool SwarmHive::Init() {
    CurrencyLabel* label = textLabel ? textLabel->Get<CurrencyLabel>() : nullptr;
    if (label) label->Setup(1.5f, 1.2f);
    showHint = true;
    flowerList.clear();
    freeFlowerList.clear();
    glm::vec2 lo{0.0f}, hi{0.0f};
    bool area = false;
    // The collider decides the area if there is one, otherwise areaSize centred on the hive, its y
    // being the extent along z. A size of 20 by 10 at x 5, z 5 covers x from -5 to 15 and z from 0
    // to 10. With neither, both lists stay empty and the bees get no flower.
    if (Collider* box = GetBoxCollider()) {
        const Bounds b = box->bounds();
        lo = {b.min().x, b.min().z};
        hi = {b.max().x, b.max().z};
        area = true;
    } else if (areaSize.x > 0.0f && areaSize.y > 0.0f) {
        const glm::vec3 c = object().position();
        lo = glm::vec2(c.x, c.z) - 0.5f * areaSize;
        hi = glm::vec2(c.x, c.z) + 0.5f * areaSize;
        area = true;
    }
    if (area) {
        for (Flower* f : GameContext::Get().flowers) {
            const glm::vec3 p = f->object().position();
            if (p.x >= lo.x && p.x <= hi.x && p.z >= lo.y && p.z <= hi.y) flowerList.push_back(f);
        }
        freeFlowerList = flowerList;
    }
    SceneObject* source = diamondsSource ? diamondsSource.get() : &object();
    vault = std::make_unique<FactoryVault>(Currency::Diamonds, 0, source, label, INTERACT_DISTANCE_SQUARED,
                                           saveKey.empty() ? std::string() : saveKey + ":d");
    vault->ownerName = object().name();
    levelSaveKey = saveKey.empty() ? std::string() : saveKey + ":l";
    beeList.reserve(16);
    if (object().activeSelf()) {
        const int n = levelSaveKey.empty() ? 0 : Prefs::Get().GetInt(levelSaveKey, 0);
        // A built hive always has its first bee.
        const int bees = std::max(n, 1);
        for (int i = 0; i < bees; ++i) AddBee(false);
        // AddBee(false) does not touch level, so it is set here. A stored 3 gives three bees, a
        // stored 0 still gives one.
        level = bees;
    }
    return false;
}

void SwarmHive::Activate() {
    dontUpdate = false;
    AddBee(true);
}

void SwarmHive::AddBee(bool animate) {
    SceneObject* parent = object().parent();
    SceneObject* o = nullptr;
    if (swarmBeeTemplate) o = WorldLoader::Instantiate(scene(), swarmBeeTemplate, parent);
    if (!o) o = scene().CreateObject("SwarmBee", parent);
    SwarmBee* b = o->Get<SwarmBee>();
    if (!b) b = o->AddBehaviour<SwarmBee>();
    o->SetPosition(object().position() + glm::vec3(0.0f, kFlyHeight, 0.0f));
    o->SetRotation(object().rotation());
    b->Setup(this);
    beeList.push_back(b);
    // Bees restored at start-up stop here; the sound, the higher level, its storage and the event
    // belong to a newly added bee.
    if (!animate) return;
    addBeeAnimCounter = 1.0f;
    PlaySound(GameSettings::Get().BuySwarmBee);
    ++level;
    if (!levelSaveKey.empty()) Prefs::Get().SetInt(levelSaveKey, level);
    sdk::AppService::SendEvent("buy_secondary_hive_bee", {{"world_id", std::to_string(WorldId())},
                                                         {"bees_count", std::to_string(beeList.size())},
                                                         {"hive_id", std::to_string(itemId)}});
    Prefs::Get().Flush();
}

void SwarmHive::AddBeeAnimated() { AddBee(true); }

Flower* SwarmHive::GetTargetFlower() {
    const int n = int(freeFlowerList.size());
    if (n == 0) return nullptr;
    const int start = n > 1 ? Random::Range(0, n - 1) : 0;
    // Starts at a random place and walks round the whole list once, so with five flowers and start
    // 3 the order is 3, 4, 0, 1, 2. Flowers that are not ready are passed over but stay listed.
    // Erasing the chosen one reserves it for the caller until FreeFlower.
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        Flower* f = freeFlowerList[std::size_t(i)];
        if (!f->island || !f->island->ready || !f->isReady()) continue;
        freeFlowerList.erase(freeFlowerList.begin() + i);
        return f;
    }
    return nullptr;
}

void SwarmHive::FreeFlower(Flower* flower) {
    if (!flower) return;
    // A flower listed twice could be given to two bees at once.
    if (std::find(freeFlowerList.begin(), freeFlowerList.end(), flower) == freeFlowerList.end())
        freeFlowerList.push_back(flower);
}

bool SwarmHive::AddDiamonds(int n) { return vault && vault->AddAnimated(n); }

int SwarmHive::waitingDiamonds() const { return vault ? vault->realValue : 0; }

void SwarmHive::InnerUpdate() {
    if (addBeeAnimCounter > 0.0f) {
        // Runs for half a second. Clamping at 0 lets the last step be applied before the block is
        // skipped; with b at 0.5 the hive is scaled to 0.85 in height and 1.15 along z.
        addBeeAnimCounter = std::max(0.0f, addBeeAnimCounter - 2.0f * Time::deltaTime());
        const float b = TweenMath::TweenInOut(addBeeAnimCounter);
        object().localScale = {1.0f, 1.0f - 0.3f * b, 1.0f + 0.3f * b};
    }
    if (SceneObject* l = textLabel.get(); l && vault) {
        if (l->activeSelf() != vault->inBeeInteractRange) l->SetActive(vault->inBeeInteractRange);
    }
}

void SwarmHive::AlwaysUpdate() {
    if (vault) vault->FrameUpdate(false);
    for (std::size_t i = 0; i < beeList.size(); ++i)
        if (SwarmBee* b = beeList[i].get()) b->UpdateBee();
}

void SwarmHive::OnInteractCounterUp() {
    if (shownUpgradeUI) return;
    shownUpgradeUI = true;
    if (showUpgradeScreen) showUpgradeScreen(level, [this] { AddBeeAnimated(); });
}

void SwarmHive::OnInteractCounterDown() {
    if (!shownUpgradeUI) return;
    shownUpgradeUI = false;
    if (hideUpgradeScreen) hideUpgradeScreen();
}

std::string SwarmHive::stateName() const {
    if (!object().activeSelf()) return "unbuilt";
    return dontUpdate ? "waiting" : "working";
}

// ---------------------------------------------------------------- BuildSwarm / Swarm

void BuildSwarm::ConvertOlderRecords() {
    auto& prefs = Prefs::Get();
    const int w = WorldId();
    const std::string unlockedKey = keys::OlderSwarm(w, itemId, "unlocked");
    // The unlocked key marks the presence of older records. It is deleted below together with the
    // other three, so the conversion runs once and later calls return here.
    if (!prefs.HasKey(unlockedKey)) return;
    const int unlocked = prefs.GetInt(unlockedKey, 0);
    const std::string levelKey = keys::OlderSwarm(w, itemId, "level");
    const std::string moneyKey = keys::OlderSwarm(w, itemId, "moneyCollected");
    const std::string diamondsKey = keys::OlderSwarm(w, itemId, "diamonds");
    const int lvl = prefs.GetInt(levelKey, 0);
    const int money = prefs.GetInt(moneyKey, 0);
    const int diamonds = prefs.GetInt(diamondsKey, 0);
    for (const std::string* k : {&unlockedKey, &levelKey, &moneyKey, &diamondsKey}) prefs.DeleteKey(*k);
    // The older records kept the built state apart from the money. With a price of 500 an unlocked
    // hive becomes 500 paid, and a locked one with 120 collected stays at 120.
    const int paid = unlocked > 0 ? price() : money;
    prefs.SetInt(saveKey, paid);
    prefs.SetInt(keys::SwarmLevel(w, itemId), lvl);
    prefs.SetInt(keys::SwarmDiamonds(w, itemId), diamonds);
}

SwarmHive* BuildSwarm::hive() const { return dynamic_cast<SwarmHive*>(building.get()); }

bool BuildSwarm::Init() {
    saveKey = keys::SitePaid(keys::kSwarmSite, WorldId(), itemId);
    // Needs saveKey, and has to run before ConstructionSite::Init so that the converted amounts
    // are in place by then.
    ConvertOlderRecords();
    SwarmHive* h = hive();
    if (h) {
        h->saveKey = saveKey;
        h->itemId = itemId;
    }
    ConstructionSite::Init();
    if (drivesItself()) alwaysUpdate = true;
    if (h) h->dontUpdate = state == ConstructionSiteState::Locked;
    return false;
}

void BuildSwarm::AlwaysUpdate() {
    if (SwarmHive* h = hive(); h && !h->dontUpdate) h->AlwaysUpdate();
}

void BuildSwarm::ActivateBuilding() {
    SwarmHive* h = hive();
    if (!h) return;
    // The hive wakes once the camera has shown the exit its diamonds pay for.
    Ref<SwarmHive> ref = h;
    // A Ref is captured and not the plain pointer, so nothing happens if the hive is gone by the
    // time the camera is done.
    if (IGameWorld* w = GameContext::Get().world)
        w->ShowExit([ref] {
            if (SwarmHive* hh = ref.get()) hh->Activate();
        });
}

void BuildSwarm::OnChange() { OnBuilt("built_secondary_hive"); }

// ---------------------------------------------------------------- RingBee

void RingBee::OnCreate() {
    if (!bee) bee = &object();
    SceneObject* c = center.get();
    SceneObject* b = bee.get();
    if (!c || !b) return;
    const glm::vec3 d = b->position() - c->position();
    radius = std::sqrt(d.x * d.x + d.z * d.z);
    // Stored as a share of the radius because FrameUpdate multiplies the whole offset by radius:
    // an offset of (3, 2, 4) gives radius 5 and height 0.4, which becomes 2 again.
    height = radius > 0.0f ? d.y / radius : 0.0f;
    angle = glm::degrees(std::atan2(d.x, d.z));
    if (SceneObject* l = leftWing.get()) leftQ = l->localRotation;
    if (SceneObject* r = rightWing.get()) rightQ = r->localRotation;
}

void RingBee::FrameUpdate() {
    SceneObject* c = center.get();
    SceneObject* b = bee.get();
    if (!c || !b) return;
    angle += speed * Time::deltaTime();
    b->SetPosition(c->position() + radius * glm::vec3(std::cos(angle), height, std::sin(angle)));
    b->SetLocalEulerDegrees({0.0f, 180.0f - angle * 57.29578f, 0.0f});
    const float t = float(Time::realtimeSinceStartup());
    // Both wings roll by up to 30 degrees with opposite signs, so they beat as mirror images. The
    // roll is applied to the saved rest rotation each time, which keeps it from adding up over
    // frames.
    const float roll = glm::radians(30.0f * std::sin(20.0f * t));
    if (SceneObject* l = leftWing.get()) l->localRotation = leftQ * glm::angleAxis(roll, glm::vec3(0, 0, 1));
    if (SceneObject* r = rightWing.get()) r->localRotation = rightQ * glm::angleAxis(-roll, glm::vec3(0, 0, 1));
}

}  // namespace zumbra::game
