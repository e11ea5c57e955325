#pragma once
// The game's sounds, made by code: one clip for each clip name of the sound settings (music and
// ambient and the flight and windmill loops included). Install with
//   GameSettings::SetClipSource(&GameSounds::Clip);
#include <memory>
#include <string>
#include <vector>

namespace zumbra {
struct AudioClip;
}

namespace zumbra::game {

class GameSounds {
public:
    // The clip for a settings name, on first use taken from the clips baked into the program (or
    // made when it has none) and cached; null for an unknown name.
    static std::shared_ptr<AudioClip> Clip(const std::string& name);
    // The clip made by its recipe now, never cached (what the bake step stores).
    static std::shared_ptr<AudioClip> Make(const std::string& name);
    static std::vector<std::string> Names();
};

}  // namespace zumbra::game
