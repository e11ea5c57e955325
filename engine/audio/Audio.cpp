/*
 * Ties scene sounds to whichever backend the engine holds. Play and Stop flip a source's state and
 * report to that backend, while LateFrameUpdate advances the clock, wraps or ends the sound and
 * sends on the volume heard at the main camera. The null backend stands in until SetAudio hands
 * over another, so audio() needs no check by its callers. The one-shot pools are listed in the
 * same subsystem, where Of finds a scene's pool again.
 */
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSourcePool.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/EngineSubsystem.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

namespace zumbra {

namespace {

// The engine's sound backend (silent until the platform opens a device); sources report to it.
class AudioSystem final : public EngineSubsystem {
public:
    std::unique_ptr<IAudioBackend> backend = std::make_unique<NullAudio>();
    std::vector<Ref<AudioSourcePool>> pools;  // one per scene that played a one-shot sound
};

[[maybe_unused]] const bool registered = RegisterStandardSubsystem(3, [](Engine& e) { e.subsystem<AudioSystem>(); });

}  // namespace

// Named by the engine's link options, so every program that links the engine has this part.
extern "C" void zumbra_audio_subsystem() {}

IAudioBackend& Engine::audio() { return *subsystem<AudioSystem>().backend; }

void Engine::SetAudio(std::unique_ptr<IAudioBackend> a) {
    subsystem<AudioSystem>().backend = a ? std::move(a) : std::make_unique<NullAudio>();
}

AudioSourcePool& AudioSourcePool::Of(Scene& scene) {
    std::vector<Ref<AudioSourcePool>>* pools = nullptr;
    if (Engine* e = scene.engine()) {
        pools = &e->subsystem<AudioSystem>().pools;
        for (const Ref<AudioSourcePool>& p : *pools)
            if (p && &p->scene() == &scene) return *p;
        // Reached only when no pool matched: refs whose pool is gone are swept out before a new
        // one is added.
        std::erase_if(*pools, [](const Ref<AudioSourcePool>& p) { return !p; });
    }
    auto* pool = scene.CreateObject("Pooled Audio Sources")->AddBehaviour<AudioSourcePool>();
    if (pools) pools->push_back(pool);
    return *pool;
}

float AudioClip::length() const {
    if (lengthOverride >= 0) return lengthOverride;
    if (sampleRate <= 0 || channels <= 0) return 0.0f;
    // The sample count covers both channels: 88200 samples in stereo at 44100 Hz last 1 second.
    return float(samples.size()) / float(sampleRate * channels);
}

void AudioSource::Play() {
    time_ = 0.0f;
    playing_ = clip != nullptr;
    if (!playing_) return;
    if (Engine* e = scene().engine()) e->audio().OnPlay(*this);
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    if (Engine* e = scene().engine()) e->audio().OnStop(*this);
}

float AudioSource::EffectiveVolume(const glm::vec3& listener) const {
    if (spatialBlend <= 0.0f) return volume;
    const float d = glm::length(object().position() - listener);
    float f = 1.0f;
    // With distances 1 and 500, a listener 250.5 away gets f = 249.5 / 499 = 0.5, and a blend of
    // 0.5 then gives 0.75 of the volume.
    if (d > minDistance) f = maxDistance > minDistance ? std::clamp((maxDistance - d) / (maxDistance - minDistance), 0.0f, 1.0f) : 0.0f;
    return volume * (1.0f - spatialBlend + spatialBlend * f);
}

void AudioSource::LateFrameUpdate() {
    if (!playing_ || !clip) return;
    Engine* e = scene().engine();
    if (!e) return;
    time_ += e->unscaledDeltaTime();
    const float len = clip->length();
    if (time_ >= len) {
        // A loop of zero length stops instead, as taking 0 off the time would never finish.
        if (loop && len > 0) {
            while (time_ >= len) time_ -= len;
        } else {
            Stop();
            return;
        }
    }
    const Camera* cam = e->mainCamera();
    e->audio().Update(*this, EffectiveVolume(cam ? cam->object().position() : glm::vec3(0.0f)));
}

// Stop does nothing on a stopped source, so disabling and then destroying one reports a single
// OnStop.
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace zumbra
