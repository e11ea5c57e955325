/*
 * Moves one gift through three phases in its per-frame step: falling with bounces, resting, and
 * open. Landing clears falling, after which activityCounter fills over one second before the bee
 * can trigger Open; Open resets that counter, and the same field then drives the lids. The spin
 * and the ground shadow are updated in each phase. Two destroy timers are set, one at creation and
 * a shorter one on opening.
 */
#include "game/world/Gift.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/world/WorldLoader.h"
#include "game/bee/Bee.h"
#include "game/core/GameAudioSource.h"
#include "game/core/GameSettings.h"
#include "game/currency/AutoCounterLabel.h"

namespace zumbra::game {

void Gift::OnCreate() {
    if (SceneObject* p = particles.get()) p->SetActive(false);
    if (SceneObject* d = dust.get()) d->SetActive(false);
    if (SceneObject* d = dollars.get()) d->SetActive(false);
    if (Engine* e = scene().engine()) e->Destroy(&object(), 20.0f);
}

void Gift::FrameUpdate() {
    const float dt = Time::deltaTime();
    yaw_ = std::fmod(yaw_ + rotationSpeed * dt, 360.0f);
    object().localRotation = glm::angleAxis(glm::radians(yaw_), glm::vec3(0, 1, 0));
    glm::vec3 p = object().position();
    if (open) {
        activityCounter = std::min(1.0f, activityCounter + 2.0f * dt);
        const float c = activityCounter;
        // The lids swing from -90 degrees to -230 and 50, fully open after half a second.
        if (SceneObject* l = coverL.get()) l->localRotation = glm::quat(glm::radians(glm::vec3(-90.0f - 140.0f * c, 0, 0)));
        if (SceneObject* r = coverR.get()) r->localRotation = glm::quat(glm::radians(glm::vec3(140.0f * c - 90.0f, 0, 0)));
        if (playSound) {
            playSound = false;
            PlaySound(GameSettings::Get().OpenGift);
        }
    } else if (falling) {
        float y = p.y + velocity * dt;
        velocity += acceleration * dt;
        if (y < 2.0f) {
            // Each landing keeps a quarter of the speed: hitting at -60 rebounds at 15, then about
            // 3.75, then about 0.94, which is below 2 and ends the fall.
            velocity = -0.25f * velocity;
            if (playDust) {
                playDust = false;
                if (SceneObject* d = dust.get()) d->SetActive(true);
            }
            y = 2.0f;
            if (std::abs(velocity) < 2.0f) {
                falling = false;
                if (SceneObject* s = particles.get()) s->SetActive(true);
            }
        }
        p.y = y;
        object().SetPosition(p);
    } else {
        activityCounter = std::min(1.0f, activityCounter + dt);
        if (activityCounter >= 1.0f)
            if (Bee* bee = Bee::instance) {
                const glm::vec3 d = bee->object().position() - p;
                if (glm::dot(d, d) < CATCH_DISTANCE_SQUARED) Open();
            }
    }
    if (SceneObject* s = shadow.get()) {
        // a is 0 at rest height and 1 from height 32 up, so the shadow darkens and shrinks as the
        // gift comes down.
        const float a = std::min(1.0f, (p.y - 2.0f) / 30.0f);
        s->SetPosition({p.x, 0.05f, p.z});
        s->localScale = glm::vec3(0.75f + 0.5f * a);
        shadowColor.a = 0.6f * (1.0f - a);
    }
}

void Gift::Open() {
    open = true;
    activityCounter = 0.0f;
    if (SceneObject* d = dollars.get()) d->SetActive(true);
    if (valueLabelTemplate)
        if (SceneObject* label = WorldLoader::Instantiate(scene(), valueLabelTemplate, nullptr)) {
            label->SetPosition(object().position() + glm::vec3(0.0f, 11.0f, -1.0f));
            if (auto* counter = label->Get<AutoCounterLabel>()) counter->Setup(giftValue, 1.2f, 5.2f);
        }
    if (Engine* e = scene().engine()) e->Destroy(&object(), 2.3f);
}

}  // namespace zumbra::game
