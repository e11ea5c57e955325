#pragma once
#include <filesystem>

namespace zumbra {

// Where the program reads its shipped content and keeps what it stores.
class Paths {
public:
    // The user's data folder: the --data-dir override of the current engine context, else
    // $XDG_DATA_HOME/zumbra, else ~/.local/share/zumbra. Created on first use.
    static std::filesystem::path DataDir();
    static void SetDataDir(const std::filesystem::path& dir);  // empty = back to the default
    // Shipped content (worlds, Core/config.json, sounds): $ZUMBRA_CONTENT_DIR, else the source tree's content/.
    static std::filesystem::path ContentDir();
    static void SetContentDir(const std::filesystem::path& dir);
};

}  // namespace zumbra
