#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace zumbra {

// Makes short sounds and loops by code: tones with pitch sweeps, vibrato and envelopes, and
// filtered noise, mixed into one mono buffer. Deterministic (the noise has a fixed seed).
class SoundSynth {
public:
    enum class Wave { Sine, Triangle, Square, Saw };
    explicit SoundSynth(float seconds, int sampleRate = 44100, unsigned seed = 1);

    // A tone from `start` for `duration` seconds sweeping f0 → f1 (Hz, exponential), with a linear
    // attack and an exponential-looking release at the end.
    SoundSynth& Tone(float start, float duration, float f0, float f1, Wave wave, float amplitude,
                     float attack = 0.005f, float release = 0.08f, float vibratoHz = 0.0f,
                     float vibratoDepth = 0.0f);
    // Noise through a one-pole low-pass (0 dark … 1 bright), optionally pulsed at `pulseHz`.
    SoundSynth& Noise(float start, float duration, float amplitude, float brightness, float attack = 0.005f,
                      float release = 0.05f, float pulseHz = 0.0f);

    float seconds() const { return float(buffer_.size()) / float(rate_); }
    // Scales the loudest sample to `peak` (0..1) and packs 16-bit samples.
    std::shared_ptr<AudioClip> Finish(const std::string& name, float peak = 0.8f) const;

private:
    int rate_;
    unsigned noise_;
    std::vector<float> buffer_;
};

}  // namespace zumbra
