#include "engine/audio/sdl/SdlAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <fmt/core.h>
#include <algorithm>
#include <cstring>

namespace zumbra {

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        if (error) *error = std::string("SDL_mixer: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudio> a(new SdlAudio());
    a->playing_.reserve(std::size_t(2 * Mix_AllocateChannels(48)));  // ended ones wait for their next update
    Mix_QuerySpec(&a->frequency_, &a->format_, &a->channels_);
    if (const char* d = SDL_GetCurrentAudioDriver()) a->driver_ = d;
    return a;
}

SdlAudio::~SdlAudio() {
    *open_ = false;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void* SdlAudio::ChunkFor(const AudioClip& clip) {
    if (clip.backend.data) return clip.backend.data.get();
    if (clip.samples.empty() || clip.channels < 1 || clip.channels > 2 || clip.sampleRate <= 0)
        return nullptr;
    if (clip.channels == 1 && channels_ == 2 && clip.sampleRate == frequency_ && format_ == AUDIO_S16SYS) {
        // Mono to the device's stereo at its rate: each sample twice, as SDL's converter makes it
        // (without its passes through floats).
        const std::size_t n = clip.samples.size();
        auto* buf = static_cast<std::int16_t*>(SDL_malloc(n * 2 * sizeof(std::int16_t)));
        if (!buf) return nullptr;
        for (std::size_t i = 0; i < n; ++i) buf[2 * i] = buf[2 * i + 1] = clip.samples[i];
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(buf), Uint32(n * 2 * sizeof(std::int16_t)));
        if (!chunk) {
            SDL_free(buf);
            return nullptr;
        }
        chunk->allocated = 1;
        clip.backend.data =
            std::shared_ptr<void>(chunk, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
        return chunk;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(clip.channels), clip.sampleRate, format_,
                          Uint8(channels_), frequency_) < 0) {
        fmt::print(stderr, "audio: clip \"{}\" cannot be converted: {}\n", clip.name, SDL_GetError());
        return nullptr;
    }
    const int bytes = int(clip.samples.size() * sizeof(std::int16_t));
    cvt.len = bytes;
    cvt.buf = static_cast<Uint8*>(SDL_malloc(std::size_t(bytes) * std::size_t(std::max(1, cvt.len_mult))));
    if (!cvt.buf) return nullptr;
    std::memcpy(cvt.buf, clip.samples.data(), std::size_t(bytes));
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        SDL_free(cvt.buf);
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(cvt.buf, Uint32(cvt.needed ? cvt.len_cvt : bytes));
    if (!chunk) {
        SDL_free(cvt.buf);
        return nullptr;
    }
    chunk->allocated = 1;  // Mix_FreeChunk frees the converted samples too
    clip.backend.data =
        std::shared_ptr<void>(chunk, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
    return chunk;
}

void SdlAudio::OnPlay(AudioSource& source) {
    IAudioBackend::OnPlay(source);
    OnStop(source);
    if (!source.clip) return;
    auto* chunk = static_cast<Mix_Chunk*>(ChunkFor(*source.clip));
    if (!chunk) return;
    const int ch = Mix_PlayChannel(-1, chunk, source.loop ? -1 : 0);
    if (ch < 0) return;  // every channel busy: this sound is skipped
    Mix_Volume(ch, int(std::clamp(source.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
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
    if (Mix_Playing(p.channel) && Mix_GetChunk(p.channel) == p.chunk) Mix_HaltChannel(p.channel);
}

void SdlAudio::Update(const AudioSource& source, float v) {
    auto it = Find(&source);
    if (it == playing_.end()) return;
    const Playing p = *it;
    if (!Mix_Playing(p.channel) || Mix_GetChunk(p.channel) != p.chunk) {
        *it = playing_.back();  // finished; the channel may already serve another sound
        playing_.pop_back();
        return;
    }
    Mix_Volume(p.channel, int(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

int SdlAudio::playingChannels() const {
    return Mix_Playing(-1);
}

}  // namespace zumbra
