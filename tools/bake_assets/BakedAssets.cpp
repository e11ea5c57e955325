// The sounds and UI atlas baked by bake_assets, linked into the program and handed to the engine
// before main() runs.
#include "engine/audio/BakedClips.h"
#include "engine/ui/UIAtlas.h"

__asm__(
    ".section .rodata\n"
    ".balign 16\n"
    ".global zumbra_baked_sounds\n"
    "zumbra_baked_sounds:\n"
    ".incbin \"" ZUMBRA_BAKED_SOUNDS
    "\"\n"
    ".global zumbra_baked_sounds_end\n"
    "zumbra_baked_sounds_end:\n"
    ".balign 16\n"
    ".global zumbra_baked_atlas\n"
    "zumbra_baked_atlas:\n"
    ".incbin \"" ZUMBRA_BAKED_ATLAS
    "\"\n"
    ".global zumbra_baked_atlas_end\n"
    "zumbra_baked_atlas_end:\n"
    ".previous\n");

extern "C" {
extern const unsigned char zumbra_baked_sounds[], zumbra_baked_sounds_end[];
extern const unsigned char zumbra_baked_atlas[], zumbra_baked_atlas_end[];

// Named by the link options of the programs that have the baked assets.
void zumbra_baked_assets() {}
}

namespace {
[[maybe_unused]] const bool registered = [] {
    zumbra::BakedClips::Register(zumbra_baked_sounds,
                                 std::size_t(zumbra_baked_sounds_end - zumbra_baked_sounds));
    zumbra::UIAtlas::RegisterBaked(zumbra_baked_atlas,
                                   std::size_t(zumbra_baked_atlas_end - zumbra_baked_atlas));
    return true;
}();
}  // namespace
