/*
 * Runs the helper bees that fly with the player, from earning them to their leaving. Eaten flowers
 * can bring up a symbol, a caught symbol becomes a stored token, and the button turns a token or a
 * watched video into a bee. Each frame the manager first picks the ripe flower nearest the player,
 * then steps the bees' state machines, removes the dead ones and finally pushes the rest apart.
 * Bees read that shared flower through HelperBeesManager::instance, so the choice must come first.
 * Slots below count hold the swarm without gaps, and Save and Load carry its ages through the
 * stored settings.
 */
#include "game/world/HelperBeesManager.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>
#include <glm/gtc/constants.hpp>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/SettingsStore.h"
#include "engine/world/WorldLoader.h"
#include "game/bee/AnimatedBee.h"
#include "game/bee/Bee.h"
#include "game/core/GameAssets.h"
#include "game/core/GameAudioSource.h"
#include "game/core/GameServices.h"
#include "game/core/GameSettings.h"
#include "game/core/IGameWorld.h"
#include "game/core/IslandBase.h"
#include "game/core/StoredKeys.h"
#include "game/core/VisibilityManager.h"
#include "game/core/WorldSettings.h"
#include "game/flowers/Flower.h"
#include "game/util/TweenMath.h"
#include "sdk/AppService.h"
#include "sdk/Helpers.h"

namespace zumbra::game {

namespace {

// Compared with squared distances, which spares a square root. It must stay the square of
// kFlowerRange, which limits how far a feeding bee may be from the player.
constexpr float kFlowerRangeSquared = 1600.0f;  // 40 units
constexpr float kFlowerRange = 40.0f;
constexpr float kPersonalSpace = 4.0f;
constexpr float kTwoPi = glm::two_pi<float>();
constexpr std::string_view kBeeHelperVideo = "BEE_HELPER";

Bee* PlayerBee() { return Bee::instance; }

glm::vec3 PlayerPosition() {
    Bee* b = PlayerBee();
    return b ? b->object().position() : glm::vec3(0.0f);
}

float Wrap2Pi(float a) {
    a = std::fmod(a, kTwoPi);
    return a < 0.0f ? a + kTwoPi : a;
}

void Store(std::string_view key, int v) { Prefs::Get().SetInt(key, v); }

}  // namespace

// ---------------------------------------------------------------- HelperBee

const char* HelperBee::StateName(HelperBeeState s) {
    switch (s) {
        case HelperBeeState::Growing: return "Growing";
        case HelperBeeState::Swarming: return "Swarming";
        case HelperBeeState::FlyingToFlower: return "FlyingToFlower";
        case HelperBeeState::Eating: return "Eating";
        case HelperBeeState::FlyingAway: return "FlyingAway";
    }
    return "?";
}

glm::vec3 HelperBee::Position() const { return placedInWorld_ ? object().localPosition : object().position(); }

void HelperBee::SetPosition(const glm::vec3& p) {
    if (placedInWorld_)
        object().localPosition = p;
    else
        object().SetPosition(p);
}

void HelperBee::Setup(bool startSmall) {
    {
        const SceneObject* parent = object().parent();
        // Under an identity parent local and world position agree, so Position and SetPosition can
        // use the local field. Decided once here: the parent must stay untransformed while the bee
        // lives.
        placedInWorld_ = !parent || (parent->localToWorld() == glm::mat4(1.0f) && parent->rotation() == glm::quat(1, 0, 0, 0));
    }
    if (const auto& balance = GameContext::Get().worldBalance) balance->ApplyHelperBee(eatingMultiplier, age);
    defaultY = Position().y;
    maxBeeDistance = Random::Range(7.0f, 12.0f);
    rotationSpeed = swarmingRotationSpeed = Random::Range(1.8f, 2.5f);
    const glm::vec3 e = object().localEulerDegrees();
    RotateTo({e.x, 0.0f, e.z});
    if (!leftWing) leftWing = object().Find("Model/LeftWing");
    if (!rightWing) rightWing = object().Find("Model/RightWing");
    if (startSmall) {
        SetScale(0.05f);
        state = HelperBeeState::Growing;
    } else {
        state = HelperBeeState::Swarming;
    }
    if (SceneObject* trail = object().FindChild("Trail")) emission = trail->Get<ParticleSystem>();
    SetEmitting(true);
}

void HelperBee::SetScale(float s) { object().localScale = glm::vec3(s); }

void HelperBee::SetEmitting(bool on) {
    if (emission) emission->emitting = on;
}

void HelperBee::Fly(float speedXZ, float targetY) {
    const float dt = Time::deltaTime();
    glm::vec3 p = Position();
    // RotateTo leaves velocity as a unit direction in the ground plane, so speedXZ alone sets the
    // pace. The height closes its gap by a share per second, fast when far off and gently near
    // targetY.
    p += velocity * speedXZ * dt;
    p.y += dt * 3.0f * (targetY - p.y);
    SetPosition(p);
}

void HelperBee::RotateTo(const glm::vec3& v) {
    const float a = Wrap2Pi(std::atan2(-v.z, v.x));
    float c = Wrap2Pi(std::atan2(-velocity.z, velocity.x));
    float d = a - c;
    // Takes the short way round: from 0.1 to 6.2 the plain difference is 6.1, more than pi, so d
    // becomes about -0.18 and the bee turns slightly back through zero.
    if (std::fabs(d) > glm::pi<float>()) d = (d > 0.0f ? -1.0f : 1.0f) * (kTwoPi - std::fabs(d));
    c += d * rotationSpeed * Time::deltaTime();
    velocity = {std::cos(c), 0.0f, -std::sin(c)};
    object().SetLocalEulerDegrees({0.0f, glm::degrees(c), 0.0f});
}

void HelperBee::AgeStep() {
    age -= Time::deltaTime();
    if (age < 0.0f) {
        rotationSpeed = 0.5f;
        state = HelperBeeState::FlyingAway;
        targetFlower = nullptr;
    }
}

void HelperBee::UpdateBee() {
    const glm::vec3 p = Position();
    playerVector = PlayerPosition() - p;
    playerVector.y = 0.0f;
    playerDistance = glm::length(playerVector);
    // Never below 16 * 1.2 + 2 = 21.2, and stragglers speed up: with maxBeeDistance 10, a bee 30
    // units off gets 16 * 1.5 + 2 = 26.
    speed = 16.0f * std::max(playerDistance / (2.0f * maxBeeDistance), 1.2f) + 2.0f;
    switch (state) {
        case HelperBeeState::Growing: GrowingStep(); break;
        case HelperBeeState::Swarming: SwarmingStep(); break;
        case HelperBeeState::FlyingToFlower: FlyingToFlowerStep(); break;
        case HelperBeeState::Eating: EatingStep(); break;
        case HelperBeeState::FlyingAway: FlyingAwayStep(); break;
    }
    counterChangeY -= Time::deltaTime();
    if (counterChangeY < 0.0f) {
        defaultY = Random::Range(10.0f, 20.0f);
        counterChangeY = Random::Range(2.0f, 4.0f);
    }
    if (Bee* b = PlayerBee())
        if (AnimatedBee* a = b->animatedBee.get()) {
            // The wings copy the player's bee, so helpers flap in step with it and need no wing
            // animation of their own.
            if (SceneObject* l = leftWing.get()) l->localRotation = a->leftWingQ;
            if (SceneObject* r = rightWing.get()) r->localRotation = a->rightWingQ;
        }
}

void HelperBee::GrowingStep() {
    growCounter += Time::deltaTime();
    // Holds the tiny size for 0.3 s, then grows for 0.5 s: at 0.55 s the scale is 0.5, at 0.8 s it
    // is 1 and swarming starts.
    if (growCounter < 0.3f) return;
    const float s = std::min(1.0f, (growCounter - 0.3f) * 2.0f);
    SetScale(std::max(s, 0.05f));
    if (s >= 1.0f) state = HelperBeeState::Swarming;
}

void HelperBee::SwarmingStep() {
    // Undoes the sharper turning gained in FlyingToFlowerStep little by little, so the bee does
    // not change its curve abruptly.
    if (rotationSpeed > swarmingRotationSpeed) rotationSpeed -= 0.1f;
    Fly(speed, defaultY);
    // Inside maxBeeDistance the bee keeps its heading and flies past the player; only beyond it
    // does it turn back, which gives the looping swarm.
    if (playerDistance > maxBeeDistance) RotateTo(playerVector);
    Flower* nearest = HelperBeesManager::instance ? HelperBeesManager::instance->nearestFlower.get() : nullptr;
    if (playerDistance < kFlowerRange && nearest) {
        targetFlower = nearest;
        targetFlowerPos_ = nearest->object().position();
        const float phi = Random::Range(0.0f, kTwoPi);
        // A random point on a ring 2.5 units from the centre, so bees sharing a flower spread out
        // around it.
        targetOnFlower = targetFlowerPos_ + glm::vec3(2.5f * std::cos(phi), 8.5f, 2.5f * std::sin(phi));
        state = HelperBeeState::FlyingToFlower;
    }
    // Runs last, so that a bee whose time is up leaves even if a flower was chosen above.
    AgeStep();
}

void HelperBee::FlyingToFlowerStep() {
    if (rotationSpeed < 6.0f) rotationSpeed += 0.1f;
    Fly(speed, 8.5f);
    glm::vec3 aim = targetOnFlower - Position();
    aim.y = 0.0f;
    RotateTo(aim);
    Flower* f = targetFlower.get();
    if (!f) {
        state = HelperBeeState::Swarming;
    } else {
        glm::vec3 d = targetFlowerPos_ - Position();
        d.y = 0.0f;
        // 9 is 3 units squared, a little wider than the 2.5-unit ring, so a bee nearing its
        // landing point counts as arrived.
        if (glm::dot(d, d) < 9.0f) {
            state = HelperBeeState::Eating;
            SetEmitting(false);
        } else if (playerDistance > kFlowerRange) {
            state = HelperBeeState::Swarming;
        }
    }
    // A bee that has just begun eating only has its age counted: AgeStep could switch it to
    // FlyingAway with its trail already off.
    if (state != HelperBeeState::Eating) AgeStep();
    else age -= Time::deltaTime();
}

void HelperBee::EatingStep() {
    Fly(0.4f * speed, 8.5f);
    Flower* f = targetFlower.get();
    if (f) {
        glm::vec3 d = targetFlowerPos_ - Position();
        d.y = 0.0f;
        RotateTo(d);
        f->Eat(false, true, eatingMultiplier);
    }
    // Checked after Eat, so a flower used up by this call frees the bee in the same frame. A
    // vanished flower or a player too far away ends the meal as well.
    if (!f || !f->isReady() || playerDistance > kFlowerRange) {
        state = HelperBeeState::Swarming;
        targetFlower = nullptr;
        SetEmitting(true);
    }
    // Age may fall below zero during a meal. With 0.5 s left and a 2 s meal it reaches -1.5, and
    // the first SwarmingStep afterwards sends the bee off.
    age -= Time::deltaTime();
}

void HelperBee::FlyingAwayStep() {
    Fly(speed, defaultY);
    const glm::vec3 player = PlayerPosition();
    // The target lies 150 units beyond the player in z and the exit only 30, so the bee is gone
    // before it could arrive.
    RotateTo(player + glm::vec3(-50.0f, 0.0f, -150.0f) - Position());
    // isDead is only a mark; the manager's FrameUpdate destroys the object and closes the gap.
    if (player.z - Position().z > 30.0f) isDead = true;
}

// ---------------------------------------------------------------- HelperBeeSymbol

void HelperBeeSymbol::OnCreate() {
    if (!bee) bee = object().FindChild("Model");
    object().localScale = glm::vec3(START_SCALE);
}

// Two phases: a rise during which the symbol can't be caught, then waiting for the bee. MAX_AGE
// covers both, since lifetime counts from the first frame.
void HelperBeeSymbol::FrameUpdate() {
    const float dt = Time::deltaTime();
    lifetime += dt;
    if (lifetime >= MAX_AGE) {
        scene().Destroy(&object());
        return;
    }
    if (!canBeCatched) {
        counter += 0.6f * dt;
        // At 0.6 per second this takes about 1.83 s. The tween input is capped at 1, reached after
        // 1.67 s, so the symbol settles briefly before it can be caught.
        if (counter >= 1.1f) canBeCatched = true;
        const float a = std::min(counter, 1.0f);
        glm::vec3 p = object().position();
        p.y = START_Y + MULT_Y * TweenMath::TweenShowSmooth(a, 0.5f, SHOW_SPIKE);
        object().SetPosition(p);
        object().localScale = glm::vec3(START_SCALE + 0.9f * TweenMath::TweenShowSmooth(a, 0.5f, 1.2f));
    } else if (Bee* b = Bee::instance) {
        const glm::vec3 m = b->ModelPosition();
        const glm::vec3 p = object().position();
        const float dx = m.x - p.x, dz = m.z - p.z;
        if (dx * dx + dz * dz <= CATCH_DISTANCE_SQUARED) {
            b->ScaleBump();
            // The catch yields a stored token, not a flying bee; that takes a tap on the button.
            if (HelperBeesManager* manager = HelperBeesManager::instance) manager->AddMinionBee(1, p);
            scene().Destroy(&object());
            return;
        }
    }
    TweenMath::UpdateRound1(rotCounter, 0.3f * dt);
    if (SceneObject* model = bee.get()) model->SetLocalEulerDegrees({0.0f, -360.0f * rotCounter - 90.0f, 0.0f});
}

// ---------------------------------------------------------------- SuperBeeSymbol

void SuperBeeSymbol::OnCreate() {
    for (std::size_t i = 0; i < rings.size(); ++i)
        if (!rings[i]) rings[i] = object().FindChild(fmt::format("Ring{}", i));
    if (!sSign) sSign = object().FindChild("Sign");
}

void SuperBeeSymbol::FrameUpdate() {
    const float dt = Time::deltaTime();
    TweenMath::UpdateRound1(counter, dt);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        SceneObject* r = rings[i].get();
        if (!r) continue;
        const float a = kTwoPi * (float(i) / 3.0f + counter);
        r->localPosition = {RADIUS * std::cos(a), 0.0f, -RADIUS * std::sin(a)};
    }
    if (SceneObject* s = sSign.get()) {
        TweenMath::UpdateRound1(signCounter, 0.3f * dt);
        s->SetLocalEulerDegrees({-90.0f, -360.0f * signCounter, 0.0f});
    }
}

// ---------------------------------------------------------------- AddBeeButton

void AddBeeButton::Setup(int c) {
    SetCount(c, true);
    std::string active = sdk::Helpers::GetRemoteParameter("ADD_BEE_BUTTON_ACTIVE", "TRUE");
    for (char& ch : active) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    const bool linear = WorldSettings::instance && WorldSettings::instance->IsLinearWorld();
    shown = active == "TRUE" && !linear;
}

void AddBeeButton::SetCount(int c, bool showButtons) {
    beesCount = targetBeesCount = c;
    // With 0 and buttons on, the label is WATCH AD and the video button shows; with 3 it is 3 and
    // the plus shows; 0 without buttons leaves it empty.
    label = c != 0 ? std::to_string(c) : (showButtons ? "WATCH AD" : "");
    videoShown = showButtons && c == 0;
    plusShown = showButtons && c != 0;
}

void AddBeeButton::StartVideo() {
    ++videoRequests;
    // The answer can come after the manager is gone, so the callback captures nothing and asks for
    // the instance again. The reward asks once more, because showVipBar may run it later still.
    const bool started = GameContext::Get().services().ShowRewardedVideo(kBeeHelperVideo, [](bool watched) {
        HelperBeesManager* m = HelperBeesManager::instance;
        if (!watched || !m) return;
        auto reward = [] {
            if (HelperBeesManager* mm = HelperBeesManager::instance) mm->AddHelperBee();
        };
        if (m->addBeeButton.showVipBar)
            m->addBeeButton.showVipBar(reward);
        else
            reward();
    });
    if (!started && showNoAdPopup) showNoAdPopup();
}

// Without tokens the tap becomes a video request; with tokens but a full swarm it does nothing, so
// no token is spent.
void AddBeeButton::OnPlusTap() {
    HelperBeesManager* m = HelperBeesManager::instance;
    if (!m) return;
    if (m->minionBeesToUse <= 0) {
        StartVideo();
    } else if (m->CanAddMoreBees()) {
        m->UseMinionBee();
        SetCount(m->minionBeesToUse, true);
    }
}

void AddBeeButton::OnVideoTap() { StartVideo(); }

void AddBeeButton::FrameUpdate(float dt, bool canAddMore) {
    plusColor = canAddMore ? glm::vec4(1.0f) : glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    plusScale = 1.0f;
    if ((beesCount > 0 && canAddMore && doButtonPulse) || buttonPulseCounter > 0.0f) {
        buttonPulseCounter += 0.5f * dt;
        if (buttonPulseCounter >= 1.0f) buttonPulseCounter = 0.0f;
        if (buttonPulseCounter < 0.2f) {
            float f = 5.0f * buttonPulseCounter;
            // A 0.4 s dip within a 2 s cycle: f ends up 0 at both ends and 1 at counter 0.1, where
            // the scale is 0.67 and the colour full green.
            f = f < 0.5f ? f : f - 1.0f;
            f = 4.0f * f * f;
            plusScale = 1.0f - 0.33f * f;
            // green minus white: (-1, 0, -1)
            plusColor = glm::vec4(1.0f - f, 1.0f, 1.0f - f, 1.0f);
        }
    }
    beeIconScale = 1.0f;
    beeIconRoll = 0.0f;
    if (beeSizeCounter > 0.0f) {
        beeSizeCounter = std::max(0.0f, beeSizeCounter - 2.0f * dt);
        // A parabola over half a second: g runs from 1 to -1, so the icon is normal at both ends
        // and at 0.5 has scale 1.3 and roll -25.
        const float g = 2.0f * beeSizeCounter - 1.0f;
        beeIconScale = 1.0f + 0.3f * (1.0f - g * g);
        beeIconRoll = -25.0f * (1.0f - g * g);
    }
    if (helperBeeCounter > 0.0f) {
        helperBeeCounter = std::max(0.0f, helperBeeCounter - 1.5f * dt);
        const float c = helperBeeCounter;
        // x moves evenly while y slows down, which bends the path: at c = 0.5 the bee is halfway
        // across but three quarters of the way in y.
        helperBeePos = helperBeeStartPos + glm::vec2((1.0f - c) * helperBeeDeltaPos.x, (1.0f - c * c) * helperBeeDeltaPos.y);
        helperBeeScale = 0.3f + 0.7f * (1.0f - c * c);
        if (helperBeeCounter <= 0.0f) {
            SetCount(targetBeesCount, true);
            beeSizeCounter = 1.0f;
            helperBeeShown = false;
        }
    }
}

void AddBeeButton::AddBee(int c, glm::vec2 from) {
    // A flight under way is not restarted and keeps its own target count.
    if (helperBeeCounter > 0.0f) return;
    helperBeeStartPos = from + glm::vec2(0.0f, 50.0f);
    helperBeeDeltaPos = beeIconPos - helperBeeStartPos;
    helperBeePos = helperBeeStartPos;
    helperBeeCounter = 1.0f;
    helperBeeShown = true;
    targetBeesCount = c;
    shown = true;
}

// ---------------------------------------------------------------- HelperBeesManager

HelperBeesManager::Intervals HelperBeesManager::ReadIntervals() {
    Intervals i;
    // timeInterval is in seconds; the others count flowers the player has eaten.
    i.timeInterval = sdk::Helpers::GetRemoteParameterInt("HELPER_BEE_TIME_INTERVAL", 30);
    i.flowerIntervalMin = sdk::Helpers::GetRemoteParameterInt("HELPER_BEE_FLOWER_INTERVAL_MIN", 4);
    i.flowerIntervalMax = sdk::Helpers::GetRemoteParameterInt("HELPER_BEE_FLOWER_INTERVAL_MAX", 7);
    i.flowerIntervalAfterTime = sdk::Helpers::GetRemoteParameterInt("HELPER_BEE_FLOWER_INTERVAL_AFTER_TIME", 1);
    i.firstFlowerInterval = sdk::Helpers::GetRemoteParameterInt("HELPER_BEE_FIRST_FLOWER_INTERVAL", 2);
    // A random draw needs min <= max.
    if (i.flowerIntervalMin > i.flowerIntervalMax) {
        std::swap(i.flowerIntervalMin, i.flowerIntervalMax);
        i.swapped = true;
    }
    return i;
}

HelperBeesManager::HelperBeesManager() {
    // Stored bees to use are kept across starts: a token earned must not be lost at the next start.
    minionBeesToUse = std::max(0, Prefs::Get().GetInt(keys::kMinionBeesToUse, 0));
    addBeeButton.Setup(minionBeesToUse);
}

HelperBeesManager::~HelperBeesManager() = default;

SceneObject* HelperBeesManager::Root() const {
    IGameWorld* w = GameContext::Get().world;
    return w ? w->WorldRoot() : nullptr;
}

HelperBee* HelperBeesManager::CreateBee(const glm::vec3& position, const glm::quat& rotation) {
    const Template& t = GameAssets::Get().helperBeeTemplate;
    SceneObject* root = Root();
    Bee* player = Bee::instance;
    if (!t || (!root && !player)) return nullptr;
    Scene& s = root ? root->scene() : player->scene();
    SceneObject* o = WorldLoader::Instantiate(s, t, root);
    if (!o) return nullptr;
    HelperBee* b = o->Get<HelperBee>();
    if (!b) b = o->AddBehaviour<HelperBee>();
    o->SetPosition(position);
    o->SetRotation(rotation);
    return b;
}

glm::vec3 HelperBeesManager::SpawnPoint(float& yaw) const {
    const float theta = Random::Range(-2.6415927f, -0.5f);
    // The arc runs from 0.5 - pi to -0.5, and -sin keeps z positive: at -pi/2 the bee appears 5
    // units along +z, at either end about 4.4 to the side and 2.4 along it.
    glm::vec3 p = PlayerPosition() + 5.0f * glm::vec3(std::cos(theta), 0.0f, -std::sin(theta));
    p.y = Random::Range(10.0f, 12.0f);
    yaw = Random::Range(-135.0f, -45.0f);
    return p;
}

void HelperBeesManager::AddHelperBee() {
    if (count >= MAX_COUNT) return;
    float yaw = 0.0f;
    const glm::vec3 p = SpawnPoint(yaw);
    const glm::quat rot = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
    if (const Template& fx = GameAssets::Get().showEffectTemplate; fx && Root()) {
        if (SceneObject* e = WorldLoader::Instantiate(Root()->scene(), fx, Root())) {
            e->SetPosition(p + glm::vec3(0.0f, 0.0f, 0.2f));
            e->localScale = glm::vec3(5.0f);
            AddTimedEffect(e, 1.0f);
        }
    }
    HelperBee* b = CreateBee(p, rot);
    if (!b) return;
    b->Setup(true);
    bees[std::size_t(count++)] = b;
    if (Prefs::Get().GetInt(keys::kSound, 1) == 1) PlaySound(GameSettings::Get().HelperBeeUse);
    sdk::AppService::SendEvent("helper_bee", {{"count", std::to_string(count)},
                                              {"world_id", std::to_string(GameContext::Get().worldId)}});
}

// Starts at the anchor at full size and swarms at once; unlike AddHelperBee it plays no sound and
// sends no event.
void HelperBeesManager::AddCageBee(SceneObject& anchor) {
    if (count >= MAX_COUNT) return;
    HelperBee* b = CreateBee(anchor.position(), anchor.rotation());
    if (!b) return;
    b->Setup(false);
    bees[std::size_t(count++)] = b;
}

bool HelperBeesManager::UseMinionBee() {
    if (minionBeesToUse <= 0) return false;
    // Needs room in the swarm: the token is counted off before AddHelperBee runs, so OnPlusTap
    // asks CanAddMoreBees first.
    --minionBeesToUse;
    AddHelperBee();
    GameContext::Get().services().RequestInterstitial(placements::kDefaultInterstitial);
    Store(keys::kMinionBeesToUse, minionBeesToUse);
    return true;
}

void HelperBeesManager::AddMinionBee(int n, const glm::vec3&) {
    minionBeesToUse += n;
    if (Prefs::Get().GetInt(keys::kSound, 1) == 1) PlaySound(GameSettings::Get().HelperBeeCollect);
    Store(keys::kMinionBeesToUse, minionBeesToUse);
    addBeeButton.SetCount(minionBeesToUse, true);
    GameContext::Get().services().RequestInterstitial(placements::kDefaultInterstitial);
}

void HelperBeesManager::AddHelperBeeSymbol(const glm::vec3& position) {
    const Template& t = GameAssets::Get().symbolTemplate;
    SceneObject* root = Root();
    if (!t || !root) return;
    if (SceneObject* o = WorldLoader::Instantiate(root->scene(), t, root)) {
        o->SetPosition(position);
        if (!o->Get<HelperBeeSymbol>()) o->AddBehaviour<HelperBeeSymbol>();
    }
}

int HelperBeesManager::symbolsAlive() const {
    SceneObject* root = Root();
    if (!root) return 0;
    int n = 0;
    for (SceneObject* c : root->children())
        if (c->alive() && c->Get<HelperBeeSymbol>()) ++n;
    return n;
}

bool HelperBeesManager::AddHelperBeeSymbolIfPossible(const glm::vec3& position) {
    auto& prefs = Prefs::Get();
    const int counter = prefs.GetInt(keys::kHelperBeeFlowerCounter, 0) + 1;
    const int given = prefs.GetInt(keys::kFirstHelperBeeGiven, 0);
    double elapsed = 0.0;
    const std::string last = prefs.GetString(keys::kLastHelperBeeTime, "");
    if (!last.empty()) {
        if (auto binary = Clock::ParseTicks(last)) {
            const std::int64_t then = Clock::TicksOfDateTimeBinary(*binary);
            // A tick is 100 ns, so 1e7 make a second. A missing or unreadable time leaves elapsed
            // at 0.
            elapsed = double(Clock::UtcNowTicks() - then) / 1e7;
        }
    }
    const Intervals in = ReadIntervals();
    // -1 means no draw yet. The drawn number is kept until a symbol appears, so the goal does not
    // shift from flower to flower.
    if (helperBeeFrequencyInterval == -1)
        helperBeeFrequencyInterval = Random::Range(in.flowerIntervalMin, in.flowerIntervalMax + 1);
    const bool firstDue = given == 0 && in.firstFlowerInterval > 0 && counter >= in.firstFlowerInterval;
    const bool timeDue = elapsed >= double(in.timeInterval) && counter >= in.flowerIntervalAfterTime;
    // Any one of three rules is enough. With the defaults the first symbol comes at the second
    // flower; later ones come at the drawn count, or with the next flower once 30 s have passed.
    if (counter < helperBeeFrequencyInterval && !firstDue && !timeDue) {
        prefs.SetInt(keys::kHelperBeeFlowerCounter, counter);
        return false;
    }
    AddHelperBeeSymbol({position.x, HelperBeeSymbol::START_Y, position.z});
    prefs.SetInt(keys::kHelperBeeFlowerCounter, 0);
    prefs.SetString(keys::kLastHelperBeeTime, Clock::TicksText(Clock::DateTimeBinaryOfUtcTicks(Clock::UtcNowTicks())));
    prefs.SetInt(keys::kFirstHelperBeeGiven, 1);
    helperBeeFrequencyInterval = -1;
    return true;
}

void HelperBeesManager::CheckPlayerEatenFlowers() {
    // A flower the player's bee has just eaten up is still on its list, no longer ripe, for one frame.
    Bee* b = Bee::instance;
    std::array<Flower*, 8> now{};
    std::size_t n = 0;
    if (b) {
        for (Flower* f : b->eatingFlowers) {
            if (!f || f->isReady() || n == now.size()) continue;
            now[n++] = f;
            // Already seen last frame, so it has been counted; without this test one flower could
            // count twice. The old pointers are only compared, never followed.
            if (std::find(playerFlowers_.begin(), playerFlowers_.end(), f) != playerFlowers_.end()) continue;
            AddHelperBeeSymbolIfPossible(f->object().position());
        }
    }
    playerFlowers_ = now;
}

void HelperBeesManager::AddTimedEffect(SceneObject* effect, float seconds) {
    if (!effect) return;
    for (TimedEffect& e : effects_)
        if (!e.object) {
            e.object = effect;
            e.timeLeft = seconds;
            return;
        }
    effect->scene().Destroy(effect);  // all slots taken: it goes at once
}

void HelperBeesManager::TimedEffectsStep(float dt) {
    for (TimedEffect& e : effects_) {
        SceneObject* o = e.object.get();
        if (!o) continue;
        e.timeLeft -= dt;
        if (e.timeLeft > 0.0f) continue;
        o->scene().Destroy(o);
        e.object = nullptr;
    }
}

void HelperBeesManager::FrameUpdate() {
    TimedEffectsStep(Time::deltaTime());
    CheckPlayerEatenFlowers();
    addBeeButton.FrameUpdate(Time::deltaTime(), CanAddMoreBees());
    const glm::vec3 player = PlayerPosition();
    nearestFlower = nullptr;
    if (VisibilityManager* v = VisibilityManager::instance) {
        // Starting from the range instead of infinity leaves out farther flowers. Distance is
        // taken from the player, so the whole swarm shares one choice.
        float best = kFlowerRangeSquared;
        Flower* bestFlower = nullptr;
        for (IslandBase* island : v->visibleIslands) {
            // The flowers of land not yet bought are out of reach.
            if (!island->ready) continue;
            for (Flower* f : island->flowers) {
                if (f->state != FlowerState::Ready) continue;
                const glm::vec3 fp = f->object().position();
                const float dx = fp.x - player.x, dz = fp.z - player.z;
                const float d = dx * dx + dz * dz;
                if (d < best) {
                    best = d;
                    bestFlower = f;
                }
            }
        }
        nearestFlower = bestFlower;
    }
    for (int i = 0; i < count;) {
        HelperBee* b = bees[std::size_t(i)].get();
        if (b) b->UpdateBee();
        if (!b || b->isDead) {
            if (b) b->scene().Destroy(&b->object());
            // The last bee fills the gap and i stays, so the moved bee still gets its step: with 5
            // bees and slot 1 dead, slot 4 moves to 1 and count becomes 4.
            bees[std::size_t(i)] = bees[std::size_t(count - 1)];
            bees[std::size_t(count - 1)] = nullptr;
            --count;
            continue;
        }
        ++i;
    }
    for (int i = 0; i < count; ++i) {
        HelperBee& a = *bees[std::size_t(i)];
        for (int j = i + 1; j < count; ++j) {
            HelperBee& c = *bees[std::size_t(j)];
            const glm::vec3 pa = a.Position(), pc = c.Position();
            const glm::vec3 d = pc - pa;
            const float sq = glm::dot(d, d);
            if (sq >= BEE_DISTANCE_SQUARED) continue;
            const float dist = std::sqrt(sq);
            // Two bees in the same spot have no direction between them, so x is used; dividing by
            // a zero distance would give NaN positions.
            const glm::vec3 dir = dist > 1e-5f ? d / dist : glm::vec3(1.0f, 0.0f, 0.0f);
            // Each takes half the missing distance, so the pair ends BEE_DISTANCE apart; a later
            // pair may shift either of them again.
            const glm::vec3 push = dir * (0.5f * (BEE_DISTANCE - dist));
            a.SetPosition(pa - push);
            c.SetPosition(pc + push);
        }
    }
    for (int i = 0; i < count; ++i) {
        HelperBee& a = *bees[std::size_t(i)];
        const glm::vec3 p = a.Position();
        const glm::vec3 d = p - player;
        const float sq = glm::dot(d, d);
        if (sq >= kPersonalSpace * kPersonalSpace) continue;
        const float dist = std::sqrt(sq);
        const glm::vec3 dir = dist > 1e-5f ? d / dist : glm::vec3(0.0f, 1.0f, 0.0f);
        // Done last, so the player's space wins over the spacing of bees. A bee 1 unit away is
        // moved out to 4 along the same line.
        a.SetPosition(player + dir * kPersonalSpace);
    }
}

void HelperBeesManager::Save() const {
    // A world already left must not get its per-world keys back.
    if (WorldSettings::instance && WorldSettings::instance->worldLeft()) return;
    auto& prefs = Prefs::Get();
    prefs.SetInt(keys::kHelperBeeCount, count);
    for (int i = 0; i < count; ++i)
        if (const HelperBee* b = bees[std::size_t(i)].get()) prefs.SetFloat(keys::HelperBeeAge(i), b->GetAge());
}

void HelperBeesManager::Load() {
    auto& prefs = Prefs::Get();
    const int stored = prefs.GetInt(keys::kHelperBeeCount, 0);
    // The count indexes twelve slots.
    const int n = std::clamp(stored, 0, MAX_COUNT);
    if (n != stored) fmt::print(stderr, "HelperBeeCount {} out of range: read as {}\n", stored, n);
    for (int i = 0; i < n; ++i) {
        const std::string key = keys::HelperBeeAge(i);
        const float a = prefs.GetFloat(key, 0.0f);
        // Removed as soon as it is read, even when the value is then rejected, so no age serves
        // two bees.
        prefs.DeleteKey(key);
        // 0 is also the answer for a missing key, and a NaN age would never test below zero in
        // AgeStep, so such a bee would not leave.
        if (a == 0.0f || !std::isfinite(a) || count >= MAX_COUNT) continue;
        float yaw = 0.0f;
        const glm::vec3 p = SpawnPoint(yaw);
        HelperBee* b = CreateBee(p, glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
        if (!b) continue;
        b->Setup(true);
        // Comes after Setup, so nothing done to the age there replaces the stored one.
        b->SetAge(a);
        bees[std::size_t(count++)] = b;
    }
    addBeeButton.Setup(minionBeesToUse);
}

}  // namespace zumbra::game
