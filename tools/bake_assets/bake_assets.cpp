// Bakes what the game would otherwise make at every start: its sounds, played from their recipes,
// and the UI atlas, painted from the font. The build links the results into the programs.
//   bake_assets --content DIR --out DIR   writes DIR/sounds.bin and DIR/ui_atlas.bin
#include <fmt/core.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/BakedClips.h"
#include "engine/core/Paths.h"
#include "engine/ui/UIAtlas.h"
#include "game/visual/GameSounds.h"

namespace fs = std::filesystem;

namespace {

// Through a temporary name, so an interrupted bake never leaves half a file behind.
bool Write(const fs::path& file, const std::vector<unsigned char>& bytes) {
    const fs::path tmp = file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path content, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--content")
            content = argv[i + 1];
        else if (a == "--out")
            out = argv[i + 1];
    }
    if (content.empty() || out.empty()) {
        fmt::print(stderr, "usage: bake_assets --content DIR --out DIR\n");
        return 2;
    }
    zumbra::Paths::SetContentDir(content);
    std::error_code ec;
    fs::create_directories(out, ec);
    std::vector<std::shared_ptr<zumbra::AudioClip>> clips;
    for (const std::string& name : zumbra::game::GameSounds::Names())
        if (auto clip = zumbra::game::GameSounds::Make(name)) clips.push_back(clip);
    const auto atlas = zumbra::UIAtlas::Bake();
    if (!Write(out / "sounds.bin", zumbra::BakedClips::Pack(clips)) || !Write(out / "ui_atlas.bin", atlas)) {
        fmt::print(stderr, "bake_assets: cannot write into {}\n", out.string());
        return 1;
    }
    return 0;
}
