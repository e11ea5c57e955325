/*
 * Animates a windmill and holds back the flowers inside its box until its water runs. Init
 * collects and holds those flowers and switches the water off; StartWater releases them, registers
 * them for background updates and creates the looping sound source. InnerUpdate turns the parts
 * and keeps that sound in step with the game's sound switch.
 */
#include "game/world/Windmill.h"

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/core/BgrUpdateManager.h"
#include "game/core/GameAudioSource.h"
#include "game/core/GameContext.h"
#include "game/core/GameSettings.h"
#include "game/flowers/Flower.h"
#include "game/util/TweenMath.h"

namespace zumbra::game {

namespace {
// Keeps the fractional part, so a phase stays in 0 to 1: 1.3 becomes 0.3.
float Wrap(float f) { return f - std::floor(f); }
}  // namespace

bool WindmillWater::Init() {
    dontUpdate = true;
    if (SceneObject* p = particleSystem.get()) p->SetActive(false);
    return false;
}

void WindmillWater::StartWater() {
    if (SceneObject* p = particleSystem.get()) p->SetActive(true);
}

bool WindmillWater::running() const {
    const SceneObject* p = particleSystem.get();
    return p && p->activeSelf();
}

// Flowers are matched by x and z only, so their height doesn't matter. They must already be in the
// game context's list when this runs; with no box collider, none are held.
bool Windmill::Init() {
    flowerList.clear();
    if (Collider* box = GetBoxCollider()) {
        const Bounds b = box->bounds();
        const glm::vec3 mn = b.min(), mx = b.max();
        for (Flower* f : GameContext::Get().flowers) {
            if (!f) continue;
            const glm::vec3 p = f->object().position();
            if (p.x >= mn.x && p.x <= mx.x && p.z >= mn.z && p.z <= mx.z) flowerList.push_back(f);
        }
    }
    // Not registered for background updates: they stay small and inedible until the water runs.
    for (Flower* f : flowerList) {
        f->Grow(0.06f, 0.05f);
        f->heldByWindmill = true;
    }
    for (auto& w : waterSources)
        if (WindmillWater* water = w.get()) water->Init();
    return false;
}

// Works once: a second call would register the flowers again and create another sound source.
void Windmill::StartWater() {
    if (waterStarted_) return;
    waterStarted_ = true;
    for (auto& w : waterSources)
        if (WindmillWater* water = w.get()) water->StartWater();
    for (Flower* f : flowerList) {
        // The hold is lifted before the flower is registered, so background updates never see it
        // still held.
        f->heldByWindmill = false;
        if (BgrUpdateManager::instance) BgrUpdateManager::instance->Add(f);
    }
    auto& settings = GameSettings::Get();
    if (settings.WindMillLoop) {
        AudioSource* clip = GameAudioSource::NewAudioSource(&object(), settings.WindMillLoop->name, 30.0f, 50.0f,
                                                            settings.audioVolume, settings.WindMillLoop, true,
                                                            false, false, 0);
        windmillClip = clip;
    }
}

void Windmill::InnerUpdate() {
    const float dt = Time::deltaTime();
    topCounter = Wrap(topCounter + 0.11f * dt);
    // A tween value from 0 to 1 becomes a sway from -22.5 to 22.5 degrees around y.
    if (SceneObject* t = top.get())
        t->SetLocalEulerDegrees({0.0f, (TweenMath::TweenInOutSS(topCounter) - 0.5f) * 45.0f, 0.0f});
    rotationSpeedCounter = Wrap(rotationSpeedCounter + 0.18f * dt);
    const float x = TweenMath::TweenInOutSS(rotationSpeedCounter);
    // The slower counter varies the rotor's speed: x from 0 to 1 gives 0.8 to 1.1 turns a second.
    rotorCounter = Wrap(rotorCounter + dt * (0.8f + 0.3f * x));
    if (SceneObject* r = rotor.get()) r->SetLocalEulerDegrees({0.0f, 0.0f, 360.0f * rotorCounter});
    // The clip is empty until StartWater sets it, so a dry windmill turns silently. Checking each
    // update lets the loop stop and resume whenever canPlaySounds changes.
    if (AudioSource* clip = windmillClip.get()) {
        const bool sounds = GameContext::Get().canPlaySounds;
        if (sounds && !clip->isPlaying())
            clip->Play();
        else if (!sounds && clip->isPlaying())
            clip->Stop();
    }
}

void Windmill::UpdateInteractAnimation() {
    object().localScale = glm::vec3(1.0f + 0.15f * TweenMath::TweenIn(interactCounter));
}

}  // namespace zumbra::game
