/*
 * Builds a sound by adding tones and noise into one float buffer of fixed length, then scaling it
 * to 16-bit samples. Tone and Noise add to what is there and drop whatever runs past the end, so
 * layers may overlap and exceed 1 until Finish scales them. The noise state carries on from one
 * Noise call to the next, so the order of those calls changes the result.
 */
#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace zumbra {

namespace {
constexpr double kTau = 6.283185307179586;

float Shape(SoundSynth::Wave w, double phase) {  // phase in cycles
    const double p = phase - std::floor(phase);
    switch (w) {
        case SoundSynth::Wave::Sine:
            return float(std::sin(kTau * p));
        case SoundSynth::Wave::Triangle:
            return float(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
        case SoundSynth::Wave::Square:
            return p < 0.5 ? 0.7f : -0.7f;
        case SoundSynth::Wave::Saw:
            return float(2 * p - 1) * 0.7f;
    }
    return 0;
}

float Envelope(float t, float duration, float attack, float release) {
    if (t < 0 || t > duration) return 0;
    float e = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
    const float left = duration - t;
    // Squared, so halfway through the release the level is 0.25 rather than 0.5.
    if (release > 0 && left < release) e *= (left / release) * (left / release);
    return e;
}
}  // namespace

// rate_ must stay declared ahead of buffer_, whose size is worked out from it.
SoundSynth::SoundSynth(float seconds, int sampleRate, unsigned seed)
    : rate_(std::max(8000, sampleRate)),
      noise_(seed ? seed : 1u),
      buffer_(std::size_t(std::max(0.0f, seconds) * float(rate_)), 0.0f) {}

SoundSynth& SoundSynth::Tone(float start, float duration, float f0, float f1, Wave wave, float amplitude,
                             float attack, float release, float vibratoHz, float vibratoDepth) {
    const auto first = std::size_t(std::max(0.0f, start) * float(rate_));
    const auto count = std::size_t(std::max(0.0f, duration) * float(rate_));
    double phase = 0;
    const double ratio = (f0 > 0 && f1 > 0) ? double(f1) / double(f0) : 1.0;
    for (std::size_t i = 0; i < count && first + i < buffer_.size(); ++i) {
        const float t = float(i) / float(rate_);
        const double k = duration > 0 ? double(t) / double(duration) : 0.0;
        // Equal times give equal ratios: from 220 to 880 Hz the ratio is 4, so halfway f = 220 *
        // 4^0.5 = 440 Hz.
        double f = double(f0) * std::pow(ratio, k);
        if (vibratoHz > 0) f *= 1.0 + double(vibratoDepth) * std::sin(kTau * vibratoHz * t);
        // Summed step by step, so the wave stays continuous while f changes.
        phase += f / double(rate_);
        buffer_[first + i] += amplitude * Envelope(t, duration, attack, release) * Shape(wave, phase);
    }
    return *this;
}

SoundSynth& SoundSynth::Noise(float start, float duration, float amplitude, float brightness, float attack,
                              float release, float pulseHz) {
    const auto first = std::size_t(std::max(0.0f, start) * float(rate_));
    const auto count = std::size_t(std::max(0.0f, duration) * float(rate_));
    const float a = std::clamp(brightness, 0.01f, 1.0f);
    float y = 0;
    for (std::size_t i = 0; i < count && first + i < buffer_.size(); ++i) {
        noise_ = noise_ * 1664525u + 1013904223u;
        // The top 24 bits, 0 to 2^24 - 1, become -1 to just under 1.
        const float n = float(noise_ >> 8) / float(1u << 23) - 1.0f;
        // At a = 1, y is the raw noise; at 0.01 it moves 1% of the way per sample, which smooths
        // out the high frequencies.
        y += a * (n - y);
        const float t = float(i) / float(rate_);
        float e = Envelope(t, duration, attack, release);
        if (pulseHz > 0) e *= 0.5f - 0.5f * float(std::cos(kTau * pulseHz * t));
        buffer_[first + i] += amplitude * e * y;
    }
    return *this;
}

std::shared_ptr<AudioClip> SoundSynth::Finish(const std::string& name, float peak) const {
    float mx = 0;
    for (float v : buffer_) mx = std::max(mx, std::abs(v));
    // A loudest value of 1.6 with peak 0.8 gives g = 0.5, so that sample packs as 26214. A silent
    // buffer gets 0, not a division by zero.
    const float g = mx > 0 ? std::clamp(peak, 0.0f, 1.0f) / mx : 0.0f;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = rate_;
    clip->channels = 1;
    clip->samples.resize(buffer_.size());
    for (std::size_t i = 0; i < buffer_.size(); ++i)
        clip->samples[i] = std::int16_t(std::lround(std::clamp(buffer_[i] * g, -1.0f, 1.0f) * 32767.0f));
    return clip;
}

}  // namespace zumbra
