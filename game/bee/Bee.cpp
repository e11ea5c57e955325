/*
 * Runs the player's bee frame by frame: UpdateBee turns joystick or exit-path input into speed,
 * moves the bee across connected islands, then handles eating, sound, animation and the wallet.
 * Trigger callbacks keep nearbyIslands up to date, and both the island checks and the flower
 * search read that list. Speed is the shared switch: above zero the bee moves and drops its
 * flowers, at exactly zero it may eat, pay and interact. Init must run first, since it builds the
 * wallet and places the bee.
 */
#include "game/bee/Bee.h"

#include <fmt/core.h>
#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/AnimatedBee.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/flowers/Flower.h"
#include "game/flowers/FlowerParticles.h"
#include "game/core/GameUtil.h"
#include "game/bee/TouchJoystick.h"
#include "game/core/GameAssets.h"
#include "game/core/GameAudioSource.h"
#include "game/core/IGameWorld.h"
#include "game/core/IslandBase.h"
#include "game/core/GameSettings.h"
#include "game/core/PlayerData.h"
#include "game/core/StoredKeys.h"
#include "game/core/WorldSettings.h"
#include "sdk/Helpers.h"

namespace zumbra::game {

namespace {
// The shader's name for the bee's ground position (looked up once).
const std::string& BeeVectorId() {
    static const std::string id = "Vector4_28401C60";
    return id;
}
}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// BeeCurrencyVault, and the unique_ptr needs the full type to delete it.
Bee::Bee() = default;
// The wallet points at the stack, which is declared after it and so would go first.
Bee::~Bee() { vault.reset(); }

void Bee::OnAuthored() {
    const float remote = sdk::Helpers::GetRemoteParameterFloat("BEE_SPEED", maxSpeed);
    // At 0 or below the bee would never move.
    if (remote > 0.0f)
        maxSpeed = remote;
    else if (remote != maxSpeed)
        fmt::print(stderr, "Bee: remote BEE_SPEED {} is not above 0; keeping the speed {}\n", remote, maxSpeed);
}

// Fills in just the parts still missing, so authored references win. UpdateBee repeats it until
// all four are found; a target found after the wallet was built is handed to its vaults here.
void Bee::ResolveParts() {
    if (!diamondsTarget) diamondsTarget = object().FindChild("DiamondsTarget");
    if (!stackAnchor) stackAnchor = object().FindChild("HoneyStack");
    if (!animatedBee) animatedBee = object().GetInChildren<AnimatedBee>(true);
    if (!trail_) trail_ = object().GetInChildren<ParticleSystem>(true);
    honeyStack.anchor = stackAnchor ? stackAnchor.get() : &object();
    if (vault && diamondsTarget)
        for (CurrencyVault* v : vault->vaultsArray) v->ownerPlacement = diamondsTarget.get();
    partsResolved_ = diamondsTarget && stackAnchor && animatedBee && trail_;
}

void Bee::Init() {
    ResolveParts();
    if (!animatedBee) animatedBee = object().AddBehaviour<AnimatedBee>();
    const CurrencyStreamData& honeyItem = GameAssets::Get().currencyStreamData[0];
    honeyStack.mesh = honeyItem.mesh;
    honeyStack.material = honeyItem.material;
    // Built after the parts and the stack's mesh and material are set, because it takes the target
    // and the stack.
    vault = std::make_unique<BeeCurrencyVault>(diamondsTarget ? diamondsTarget.get() : &object(), honeyStack);
    eatingFlowers.reserve(16);
    flowersToRemove.reserve(16);
    nearbyIslands.reserve(16);

    auto& p = Prefs::Get();
    const int w = GameContext::Get().worldId;
    const std::string kx = keys::CheckpointX(w), kz = keys::CheckpointZ(w);
    const int bought = PlayerData::instance ? PlayerData::instance->totalUnlockedIslands : 0;
    // A stored checkpoint counts once an island has been bought, or in a world without a tutorial
    // position. With no island bought and a tutorial position set, the bee starts there even if a
    // checkpoint is stored.
    bool checkpoint = (bought > 0 || !tutorialPosition) && p.HasKey(kx) && p.HasKey(kz);
    if (checkpoint && !(std::isfinite(p.GetFloat(kx)) && std::isfinite(p.GetFloat(kz)))) {
        fmt::print(stderr, "Bee: stored checkpoint ({}, {}) is not a position; starting where the world puts the bee\n",
                   p.GetFloat(kx), p.GetFloat(kz));
        checkpoint = false;
    }
    if (checkpoint) {
        // Only x and z are stored; the height stays as the world placed it.
        object().SetPosition({p.GetFloat(kx), object().position().y, p.GetFloat(kz)});
    } else if (bought == 0 && tutorialPosition) {
        object().SetPosition(tutorialPosition->position());
    }

    const auto& s = GameSettings::Get();
    if (s.BeeMovement)
        flyingSound = GameAudioSource::NewAudioSource(nullptr, s.BeeMovement->name, 0, 0, 0.0f, s.BeeMovement,
                                                      true, true, false, 0);
}

int Bee::Carried(Currency c) const {
    return vault ? vault->Vault(c).realValue : 0;
}

void Bee::SaveCarried() const {
    if (vault) vault->Save();
}

// The exact comparison with zero works because Controls snaps tiny remainders of speed to 0.
bool Bee::canInteract() const {
    return speed == 0.0f && !(vault && vault->IsBusy());
}

float Bee::SquaredGroundDistance(const glm::vec3& p) const {
    const glm::vec3 b = object().position();
    const float dx = p.x - b.x, dz = p.z - b.z;
    return dx * dx + dz * dz;
}

glm::vec3 Bee::ModelPosition() const {
    const AnimatedBee* a = animatedBee.get();
    return a ? a->ModelPosition() : object().position();
}

// The reference is cleared after the destroy, so a second call does nothing.
void Bee::KillCompass() {
    if (compassArrow) scene().Destroy(compassArrow.get());
    compassArrow.reset();
}

void Bee::ScaleBump() {
    if (AnimatedBee* a = animatedBee.get()) a->ScaleBump();
}

// The stack gets one Add per call whatever the count, while the wallet and the frame's total get
// the full count.
void Bee::AddHoney(int count) {
    if (vault) vault->honey.Add(count);
    honeyStack.Add();
    honeyCollectedInFrame += count;
    GameUtil::PlaySound(GameSettings::Get().Honey);
}

// The island's own flag prevents a second entry when it is already listed; OnTriggerExit must
// clear it together with the entry, or the island could not be listed again.
void Bee::OnTriggerEnter(Collider& other) {
    IslandBase* i = other.object().GetInChildren<IslandBase>(true);
    if (!i || i->inNearbyList) return;
    nearbyIslands.push_back(i);
    i->inNearbyList = true;
}

void Bee::OnTriggerExit(Collider& other) {
    IslandBase* i = other.object().GetInChildren<IslandBase>(true);
    if (!i) return;
    std::erase(nearbyIslands, i);
    i->inNearbyList = false;
}

void Bee::UpdateBee() {
    if (!partsResolved_) ResolveParts();
    if (currentIsland || movingOutsideTheExit) {
        Controls();
    } else {
        // Placed outside every island: stand still rather than fly off.
        if (!loggedNoIsland_)
            fmt::print(stderr, "Bee: no island under the bee at ({:.1f}, {:.1f}); it stays put\n",
                       object().position().x, object().position().z);
        loggedNoIsland_ = true;
        speed = 0.0f;
    }
    // Runs after Controls so that eating sees this frame's speed. A bee on its way out of the
    // world skips it.
    if (!movingOutsideTheExit) CheckEating();
    Audio();
    if (AnimatedBee* a = animatedBee.get()) {
        a->Animate(maxSpeed > 0.0f ? speed / maxSpeed : 0.0f, targetAngle, isEating);
        leftWingQ = a->leftWingQ;
        rightWingQ = a->rightWingQ;
    }
    if (vault) vault->FrameUpdate();
}

void Bee::Controls() {
    const float dt = Time::deltaTime();
    glm::vec2 input = TouchJoystick::instance ? TouchJoystick::instance->xy : glm::vec2(0.0f);
    // Tested before the exit path, so a blocked world also holds back the automatic flight.
    if (IGameWorld* world = GameContext::Get().world; world && world->BeeControlsBlocked()) {
        input = {0.0f, 0.0f};
    } else if (MovingOutsideTheExit* exit = movingOutsideTheExit) {
        input = {0.0f, 0.0f};
        if (exit->pointId == 0 || exit->pointId == 1) {
            const glm::vec3 pos = object().position();
            const glm::vec3& to = exit->points[exit->pointId];
            const glm::vec2 v(to.x - pos.x, to.z - pos.z);
            // The distance this frame's move will cover, using the speed as it will be after
            // accelerating. At speed 18 and a 0.02 s frame that is 0.36, so a point within 0.36
            // counts as reached instead of being overshot.
            const float s = std::min(speed + acceleration * dt, maxSpeed) * dt;
            if (glm::dot(v, v) <= s * s) {
                ++exit->pointId;
                // pointId is now 2, which fails the test above on later frames, so the world
                // change is requested once.
                if (exit->pointId == 2 && WorldSettings::instance) WorldSettings::instance->GoToNewWorld();
            }
            const float len = glm::length(v);
            if (len > 0.0f) input = v / len;
        }
    }
    if (input.x != 0.0f || input.y != 0.0f) {
        dir = glm::normalize(glm::vec3(input.x, 0.0f, input.y));
        // The z sign is flipped for the model's yaw: heading +x gives 0 degrees, heading +z gives
        // -90.
        targetAngle = glm::degrees(std::atan2(-dir.z, dir.x));
        speed = std::min(speed + acceleration * dt, maxSpeed);
        flyingSoundVolume += dt;
    } else {
        // Braking is four times as strong as accelerating: with the authored 18 and 25, a full
        // stop takes 0.18 s.
        speed = std::max(speed - 4.0f * acceleration * dt, 0.0f);
        // What float rounding leaves of the subtraction is no speed: moved by it, the bee would take one
        // more step too small to leave its island and forget the locked island it was pressing into.
        if (speed < 1e-3f) speed = 0.0f;
        flyingSoundVolume -= dt;
    }
    flyingSoundVolume = std::clamp(flyingSoundVolume, 0.0f, 1.0f);
    if (speed > 0.0f) {
        CheckColliders(dir * speed * dt);
    } else if (IslandBase* i = islandToUnlock) {
        // Payment starts only at rest. islandToUnlock survives until then because CheckColliders,
        // which clears it, is not called at speed 0; a refused payment keeps it for another try
        // next frame.
        if (i->CanBeBought() && i->StartPayment()) islandToUnlock = nullptr;
    }
    if (Engine* e = scene().engine()) {
        const glm::vec3 pos = object().position();
        e->renderer().SetGlobalVector(BeeVectorId(), {pos.x, 0.0f, pos.z, 0.0f});
    }
    if (trail_) trail_->emitting = speed > 0.0f;
}

// Moves the bee by one step while keeping it on usable ground. Inside the current island only the
// obstacle matters. Past its edge the target is tried as it is, then pulled in by MoveInsideX,
// then by MoveInsideZ, so a diagonal push can still cross into a neighbour.
void Bee::CheckColliders(const glm::vec3& step) {
    const glm::vec3 from = object().position();
    glm::vec3 p = from + step;
    if (movingOutsideTheExit) {
        object().SetPosition({p.x, from.y, p.z});
        return;
    }
    // Cleared on each moving step, so the flash and the purchase target reflect only what the bee
    // is pressing against now.
    islandToUnlock = nullptr;
    for (IslandBase* i : nearbyIslands) i->flashLock = false;
    if (!currentIsland) return;
    if (currentIsland->PointInside(p)) {
        p = currentIsland->AvoidObstacle(p);
    } else {
        if (!CheckAllIslands(p)) {
            const glm::vec3 alongZ = currentIsland->MoveInsideX(p);
            if (CheckAllIslands(alongZ)) {
                p = alongZ;
            } else {
                const glm::vec3 alongX = currentIsland->MoveInsideZ(p);
                if (CheckAllIslands(alongX)) p = alongX;
            }
        }
        // currentIsland may have been switched by the checks above. The clamp then applies to the
        // new island; if no neighbour accepted the bee, it holds it at the old one's edge.
        p = currentIsland->MoveInside(currentIsland->AvoidObstacle(p));
    }
    object().SetPosition({p.x, from.y, p.z});
}

// Not a pure test: on success it makes the found island current, and on the way it marks locked
// islands and remembers a buyable one. Needs a non-null currentIsland. A connected island that is
// unlocked but not ready is passed over.
bool Bee::CheckAllIslands(const glm::vec3& p) {
    for (IslandBase* i : nearbyIslands) {
        if (!i->PointInside(p)) continue;
        if (!currentIsland->ConnectedTo(i)) continue;
        if (i->locked) {
            i->flashLock = true;
            if (i->CanBeBought()) islandToUnlock = i;
            continue;
        }
        if (i->ready) {
            currentIsland = i;
            return true;
        }
    }
    return false;
}

void Bee::CheckEating() {
    if (speed == 0.0f) {
        const float m = PlayerData::instance ? PlayerData::instance->honeyCollectionSpeed : 1.0f;
        const glm::vec3 pos = object().position();
        for (IslandBase* i : nearbyIslands) {
            for (Flower* f : i->flowers) {
                // StartEating is asked only for flowers in reach, and a refusal leaves the flower
                // out of the list.
                if (!f->inPlayerBeeDistance || !f->StartEating(true)) continue;
                isEating = true;
                const glm::vec3 fp = f->object().position();
                targetAngle = glm::degrees(std::atan2(-(fp.z - pos.z), fp.x - pos.x));
                if (FlowerParticles::instance) FlowerParticles::instance->AttachToFlower(*f);
                eatingFlowers.push_back(f);
            }
        }
        // A negative result from Eat ends that flower. Removal waits for the second loop, because
        // erasing here would invalidate the iteration.
        for (Flower* f : eatingFlowers)
            if (f->Eat(true, true, m) < 0) flowersToRemove.push_back(f);
        for (Flower* f : flowersToRemove) std::erase(eatingFlowers, f);
        flowersToRemove.clear();
    } else if (isEating) {
        for (Flower* f : eatingFlowers) f->StopEating();
        eatingFlowers.clear();
    }
    // Recomputed from the list, so the flag drops in the same frame as the last flower.
    isEating = !eatingFlowers.empty();
    if (FlowerParticles::instance) FlowerParticles::instance->SetEmitting(isEating);
    if (isEating && eatingAudioTimer <= 0.0f) {
        const auto& clip = GameSettings::Get().FlowerEat;
        GameUtil::PlaySound(clip);
        // Leaves a pause of half the clip's length: a 2 s clip can start again after 3 s. Without
        // a clip, 1 s is assumed. Audio counts the timer down.
        eatingAudioTimer = 1.5f * (clip ? clip->length() : 1.0f);
    }
}

void Bee::Audio() {
    if (AudioSource* s = flyingSound.get())
        s->volume = (GameContext::Get().gameManager && GameContext::Get().canPlaySounds)
                        ? flyingSoundVolume * GameSettings::Get().audioVolume
                        : 0.0f;
    eatingAudioTimer -= Time::deltaTime();
}

void Bee::LateFrameUpdate() {
    if (honeyCollectedInFrame > 0 && onHoneyCollected) onHoneyCollected(honeyCollectedInFrame);
    // Reset even without a listener, so honey from earlier frames is not reported to one attached
    // later.
    honeyCollectedInFrame = 0;
}

}  // namespace zumbra::game
