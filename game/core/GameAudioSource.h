#pragma once
#include <memory>
#include <string>

namespace zumbra {
class SceneObject;
class AudioSource;
struct AudioClip;
}  // namespace zumbra

namespace zumbra::game {

// Factory of sound players with a per-name repeat time-out, kept for the running world.
class GameAudioSource {
public:
    static AudioSource* NewAudioSource(SceneObject* owner, const std::string& audioName, float minDistance,
                                       float maxDistance, float volume, const std::shared_ptr<AudioClip>& clip,
                                       bool loop, bool playNow, bool destroyAfterFinished, double timeout);
};

// Plays a one-shot gameplay sound when sounds are on.
void PlaySound(const std::shared_ptr<AudioClip>& clip);

}  // namespace zumbra::game
