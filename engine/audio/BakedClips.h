#pragma once
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"

namespace zumbra {

// Clips made when the program was built (tools/bake_assets plays the game's recipes) and linked
// into it, so a start does not spend its time making sounds. A program built without them has none.
class BakedClips {
public:
    // The packed clips a program links in (kept, not copied); called before the first Find.
    static void Register(const unsigned char* data, std::size_t size);
    // A new clip with the named one's samples; null when none was baked under that name (or the
    // baked copy is damaged).
    static std::shared_ptr<AudioClip> Find(std::string_view name);
    static std::vector<unsigned char> Pack(const std::vector<std::shared_ptr<AudioClip>>& clips);
};

}  // namespace zumbra
