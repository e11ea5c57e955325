#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace zumbra {

// Mixes sources through SDL_mixer: one mixer channel per playing source, volume refreshed every
// frame from the source's fall-off. Doppler is not supported and is ignored.
class SdlAudio final : public IAudioBackend {
public:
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

private:
    SdlAudio() = default;
    struct Playing {
        const AudioSource* source;
        int channel;
        const void* chunk;
    };
    void* ChunkFor(const AudioClip& clip);
    // At most one per mixer channel: a flat list, so starting a sound allocates nothing.
    std::vector<Playing>::iterator Find(const AudioSource* source);
    std::vector<Playing> playing_;
    std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
    int frequency_ = 44100, channels_ = 2;
    unsigned short format_ = 0;
    std::string driver_;
};

}  // namespace zumbra
