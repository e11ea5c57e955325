/*
 * Mixes playing sources into the device's buffer from SDL's callback, while the main thread
 * starts, stops and adjusts them. OnPlay converts the clip on first use, claims a free channel and
 * notes the source in playing_, where Update and OnStop look it up. Once the device runs,
 * channels_ is touched only under its lock, whereas playing_ is left to the main thread. The
 * callback marks an ended one-shot just by clearing the channel's flag, so its entry stays until
 * the next Update or OnStop for that source.
 */
#include "engine/audio/sdl/SdlAudio.h"

#include <SDL2/SDL.h>

#include <fmt/core.h>
#include <algorithm>
#include <cstring>

namespace zumbra {

namespace {

// len is in bytes: 4096 of them are 1024 stereo frames. The stream is zeroed first because Mix
// leaves it untouched when nothing plays.
void Callback(void* userdata, Uint8* stream, int len) {
    std::memset(stream, 0, std::size_t(len));
    static_cast<SdlAudio*>(userdata)->Mix(reinterpret_cast<std::int16_t*>(stream), len / int(2 * sizeof(std::int16_t)));
}

// SDL locks the device around the callback; the main thread's changes take the same lock.
struct DeviceLock {
    explicit DeviceLock(SDL_AudioDeviceID d) : device(d) { SDL_LockAudioDevice(device); }
    ~DeviceLock() { SDL_UnlockAudioDevice(device); }
    SDL_AudioDeviceID device;
};

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudio> a(new SdlAudio());
    a->channels_.resize(kChannels);
    a->playing_.reserve(std::size_t(2 * kChannels));  // ended ones wait for their next update
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    want.userdata = a.get();
    // Only the buffer size may differ: SDL converts to the device's own format and rate.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
        if (error) *error = std::string("SDL audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    a->device_ = device;
    a->frequency_ = have.freq;
    a->sum_.resize(std::size_t(have.samples) * 2);
    if (const char* d = SDL_GetCurrentAudioDriver()) a->driver_ = d;
    // The device opens paused and starts only now, when channels_ and sum_ have the sizes the
    // callback relies on.
    SDL_PauseAudioDevice(device, 0);
    return a;
}

SdlAudio::~SdlAudio() {
    // Closed before the members are destroyed, as the callback uses channels_ and sum_.
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Mix(std::int16_t* out, int frames) {
    const std::size_t n = std::size_t(frames) * 2;
    if (sum_.size() < n) return;  // not the buffer the device was opened with
    std::fill(sum_.begin(), sum_.begin() + std::ptrdiff_t(n), 0);
    bool any = false;
    for (Channel& c : channels_) {
        if (!c.playing) continue;
        const std::vector<std::int16_t>& src = c.chunk->frames;
        const std::size_t size = src.size();
        std::size_t i = 0;
        while (i < n && c.playing) {
            const std::size_t take = std::min(n - i, size - c.position);
            const std::int16_t* s = src.data() + c.position;
            // Volume 64 of 128 halves a sample. The 32-bit sum has room for all 48 channels at
            // full level: 48 * 32768 = 1572864.
            for (std::size_t k = 0; k < take; ++k) sum_[i + k] += (std::int32_t(s[k]) * c.volume) / kMaxVolume;
            i += take;
            c.position += take;
            // A loop wraps inside the buffer, as often as a short clip needs. An ended one-shot
            // keeps its chunk, so nothing is freed in the callback.
            if (c.position >= size) {
                c.position = 0;
                if (!c.loop) c.playing = false;
            }
        }
        any = true;
    }
    if (!any) return;
    for (std::size_t k = 0; k < n; ++k) out[k] = std::int16_t(std::clamp(sum_[k], -32768, 32767));
}

const SdlAudio::Chunk* SdlAudio::ChunkFor(const AudioClip& clip) {
    if (clip.backend.data) return static_cast<const Chunk*>(clip.backend.data.get());
    if (clip.samples.empty() || clip.channels < 1 || clip.channels > 2 || clip.sampleRate <= 0)
        return nullptr;
    auto chunk = std::make_shared<Chunk>();
    if (clip.channels == 1 && clip.sampleRate == frequency_) {
        // Mono to stereo at the device's rate: each sample twice (without SDL's passes through floats).
        const std::size_t n = clip.samples.size();
        chunk->frames.resize(n * 2);
        for (std::size_t i = 0; i < n; ++i) chunk->frames[2 * i] = chunk->frames[2 * i + 1] = clip.samples[i];
    } else {
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(clip.channels), clip.sampleRate, AUDIO_S16SYS, 2,
                              frequency_) < 0) {
            fmt::print(stderr, "audio: clip \"{}\" cannot be converted: {}\n", clip.name, SDL_GetError());
            return nullptr;
        }
        const int bytes = int(clip.samples.size() * sizeof(std::int16_t));
        // SDL converts in place, so the buffer must hold len_mult times the source's bytes,
        // counted here in 16-bit samples.
        std::vector<std::int16_t> buf(std::size_t(bytes) * std::size_t(std::max(1, cvt.len_mult)) / 2 + 1);
        std::memcpy(buf.data(), clip.samples.data(), std::size_t(bytes));
        cvt.len = bytes;
        cvt.buf = reinterpret_cast<Uint8*>(buf.data());
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
        // Drops a leftover half frame, 2205 samples to 2204, so left and right stay in step when a
        // loop wraps.
        buf.resize(std::size_t(cvt.needed ? cvt.len_cvt : bytes) / sizeof(std::int16_t) / 2 * 2);
        chunk->frames = std::move(buf);
    }
    // An empty chunk on a looping channel would keep Mix in its loop forever, as no samples could
    // be taken.
    if (chunk->frames.empty()) return nullptr;
    clip.backend.data = std::shared_ptr<void>(chunk, chunk.get());
    return chunk.get();
}

// The chunk is compared too, because the callback may have ended the sound and another clip may
// have taken the channel since.
bool SdlAudio::ChannelPlays(int channel, const Chunk* chunk) const {
    DeviceLock lock(device_);
    const Channel& c = channels_[std::size_t(channel)];
    return c.playing && c.chunk.get() == chunk;
}

void SdlAudio::Halt(int channel) {
    // Declared ahead of the lock, so it is destroyed after the unlock.
    std::shared_ptr<const Chunk> released;  // let go outside the lock
    DeviceLock lock(device_);
    Channel& c = channels_[std::size_t(channel)];
    c.playing = false;
    released = std::move(c.chunk);
}

void SdlAudio::OnPlay(AudioSource& source) {
    IAudioBackend::OnPlay(source);
    // Ends the source's earlier sound, so playing_ holds at most one entry per source.
    OnStop(source);
    if (!source.clip) return;
    const Chunk* chunk = ChunkFor(*source.clip);
    if (!chunk) return;
    // Shares ownership with the clip's own copy, so the samples last while a channel holds them,
    // even if the clip goes first.
    std::shared_ptr<const Chunk> held(source.clip->backend.data, chunk);
    std::shared_ptr<const Chunk> released;
    int ch = -1;
    {
        DeviceLock lock(device_);
        for (int i = 0; i < kChannels && ch < 0; ++i)
            if (!channels_[std::size_t(i)].playing) ch = i;
        if (ch < 0) return;  // every channel busy: this sound is skipped
        Channel& c = channels_[std::size_t(ch)];
        released = std::move(c.chunk);
        c.chunk = std::move(held);
        c.position = 0;
        c.loop = source.loop;
        // A volume of 0.5 becomes 64. Distance is not in it yet: the fall-off comes with the next
        // Update.
        c.volume = int(std::clamp(source.volume, 0.0f, 1.0f) * kMaxVolume);
        c.playing = true;
    }
    playing_.push_back({&source, ch, chunk});
}

std::vector<SdlAudio::Playing>::iterator SdlAudio::Find(const AudioSource* source) {
    return std::find_if(playing_.begin(), playing_.end(), [source](const Playing& p) { return p.source == source; });
}

void SdlAudio::OnStop(AudioSource& source) {
    auto it = Find(&source);
    if (it == playing_.end()) return;
    const Playing p = *it;
    *it = playing_.back();
    playing_.pop_back();
    // The callback may end the sound between these two calls; Halt then only lets go of the chunk.
    if (ChannelPlays(p.channel, p.chunk)) Halt(p.channel);
}

void SdlAudio::Update(const AudioSource& source, float v) {
    auto it = Find(&source);
    if (it == playing_.end()) return;
    const Playing p = *it;
    if (!ChannelPlays(p.channel, p.chunk)) {
        *it = playing_.back();  // finished; the channel may already serve another sound
        playing_.pop_back();
        return;
    }
    DeviceLock lock(device_);
    // If the sound ended since the check, this touches an idle channel, and OnPlay sets the volume
    // afresh.
    channels_[std::size_t(p.channel)].volume = int(std::clamp(v, 0.0f, 1.0f) * kMaxVolume);
}

int SdlAudio::playingChannels() const {
    DeviceLock lock(device_);
    return int(std::count_if(channels_.begin(), channels_.end(), [](const Channel& c) { return c.playing; }));
}

}  // namespace zumbra
