#pragma once
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Ref.h"

namespace zumbra {

class Scene;

// Players for one-shot sounds that are let go when they end: a started sound takes a player whose
// last sound is over, or adds one, so a scene that keeps playing sounds allocates nothing. The
// players are children of the scene's root object "Pooled Audio Sources" and go with the scene.
class AudioSourcePool : public Behaviour {
public:
    // The pool of `scene`, made on first use.
    static AudioSourcePool& Of(Scene& scene);
    // An idle player named `name`, with the settings of a new AudioSource and no clip.
    AudioSource* Take(std::string_view name);
    std::size_t size() const { return players_.size(); }

private:
    std::vector<Ref<AudioSource>> players_;
};

}  // namespace zumbra
