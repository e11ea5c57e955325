#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace zumbra {

// Mixes sources on SDL's audio device: one mixer channel per playing source, volume refreshed every
// frame from the source's fall-off. Doppler is not supported and is ignored. The mixer is our own
// (a sum of 16-bit stereo buffers), not a library that loads a dozen decoders at start-up.
class SdlAudio final : public IAudioBackend {
public:
    static constexpr int kChannels = 48;
    static constexpr int kMaxVolume = 128;
    // Opens the audio device (SDL's audio driver, e.g. "dummy" for headless runs). Null and a
    // message when no device can be opened.
    static std::unique_ptr<SdlAudio> Open(std::string* error);
    ~SdlAudio() override;

    void OnPlay(AudioSource& source) override;
    void OnStop(AudioSource& source) override;
    void Update(const AudioSource& source, float effectiveVolume) override;
    bool isNull() const override { return false; }

    int playingChannels() const;
    const std::string& driver() const { return driver_; }

    // A clip's samples as the device plays them: interleaved 16-bit stereo at the device's rate.
    struct Chunk {
        std::vector<std::int16_t> frames;
    };
    // Adds `frames` stereo frames of the playing channels to `out` (the device's callback).
    void Mix(std::int16_t* out, int frames);

private:
    SdlAudio() = default;
    struct Channel {
        std::shared_ptr<const Chunk> chunk;  // released on the main thread only
        std::size_t position = 0;            // in samples
        int volume = kMaxVolume;
        bool loop = false;
        bool playing = false;  // cleared by the device's callback when a one-shot ends
    };
    struct Playing {
        const AudioSource* source;
        int channel;
        const Chunk* chunk;
    };
    const Chunk* ChunkFor(const AudioClip& clip);
    bool ChannelPlays(int channel, const Chunk* chunk) const;
    void Halt(int channel);
    // At most one per mixer channel: a flat list, so starting a sound allocates nothing.
    std::vector<Playing>::iterator Find(const AudioSource* source);
    std::vector<Playing> playing_;
    std::vector<Channel> channels_;
    std::vector<std::int32_t> sum_;  // the callback's scratch, sized once for the device's buffer
    std::uint32_t device_ = 0;
    int frequency_ = 44100;
    std::string driver_;
};

}  // namespace zumbra
