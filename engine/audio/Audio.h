#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/BackendSlot.h"
#include "engine/core/Behaviour.h"

namespace zumbra {

// Decoded sound: mono or stereo 16-bit samples.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;
    float lengthOverride = -1.0f;  // clips without samples (headless) still have a length
    float length() const;
    mutable BackendSlot backend;  // the mixer's converted copy
};

class AudioSource;

// Plays sources. The null backend only counts; the SDL backend mixes them to the device.
class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    virtual void OnPlay(AudioSource&) { ++plays_; }
    virtual void OnStop(AudioSource&) {}
    // Once per frame with the listener's position (volumes and fall-off may have changed).
    virtual void Update(const AudioSource&, float /*effectiveVolume*/) {}
    virtual bool isNull() const { return true; }
    long plays() const { return plays_; }

protected:
    long plays_ = 0;
};

class NullAudio final : public IAudioBackend {};

// A sound player on a scene object: clip, volume, loop, and linear fall-off between min and max
// distance from the listener when positional.
class AudioSource : public Behaviour {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float spatialBlend = 0.0f;  // 0 flat, 1 positional
    float dopplerLevel = 1.0f;  // kept for callers; the mixer has no doppler

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }
    // Volume after distance fall-off for a listener at `listener`.
    float EffectiveVolume(const glm::vec3& listener) const;

    void LateFrameUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool playing_ = false;
    float time_ = 0.0f;
};

}  // namespace zumbra
