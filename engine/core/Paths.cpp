/*
 * Settles the program's two root folders, one for stored data and one for shipped content. Each
 * lookup tries its sources in a fixed order and is worked out afresh on every call, so a changed
 * override or environment variable counts from the next call. The data override lives in the
 * current EngineContext, while the content override is shared by the whole process; each has its
 * own mutex.
 */
#include "engine/core/Paths.h"

#include <fmt/core.h>
#include <fmt/std.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include "engine/core/EngineContext.h"

namespace zumbra {

namespace {

// The data folder is a run's (its engine context's); the content is where the program is installed.
struct DataDirOverride {
    std::mutex mutex;
    std::filesystem::path dir;
};

std::mutex overridesMutex;
std::filesystem::path contentDirOverride;

// Unset and set-but-empty both come back as an empty path, so callers need no separate null test.
std::filesystem::path EnvPath(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}

std::filesystem::path HomeDir() {
    if (auto home = EnvPath("HOME"); !home.empty()) return home;
    // No $HOME (a service or a stripped environment): ask the user database.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}

// With XDG_DATA_HOME=data and HOME=/home/u, the relative value is passed over and the result is
// /home/u/.local/share/zumbra.
std::filesystem::path DefaultDataDir() {
    // Relative XDG paths are invalid by the XDG rules and ignored.
    if (auto xdg = EnvPath("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "zumbra";
    if (auto home = HomeDir(); !home.empty()) return home / ".local" / "share" / "zumbra";
    std::error_code ec;
    auto tmp = std::filesystem::temp_directory_path(ec);
    auto dir = (ec ? std::filesystem::path("/tmp") : tmp) / "zumbra";
    fmt::print(stderr, "Paths: no home folder known; keeping data in {}\n", dir);
    return dir;
}

}  // namespace

std::filesystem::path Paths::DataDir() {
    std::filesystem::path dir;
    {
        auto& o = EngineContext::Get().Module<DataDirOverride>();
        std::lock_guard lock(o.mutex);
        dir = o.dir;
    }
    if (dir.empty()) dir = DefaultDataDir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A failure is only printed; the path is returned all the same, so callers can get a folder
    // that does not exist.
    if (ec) fmt::print(stderr, "Paths: could not create data folder {}: {}\n", dir, ec.message());
    return dir;
}

void Paths::SetDataDir(const std::filesystem::path& dir) {
    auto& o = EngineContext::Get().Module<DataDirOverride>();
    std::lock_guard lock(o.mutex);
    o.dir = dir;
}

std::filesystem::path Paths::ContentDir() {
    {
        std::lock_guard lock(overridesMutex);
        if (!contentDirOverride.empty()) return contentDirOverride;
    }
    if (auto env = EnvPath("ZUMBRA_CONTENT_DIR"); !env.empty()) return env;
    return ZUMBRA_CONTENT_DIR;
}

void Paths::SetContentDir(const std::filesystem::path& dir) {
    std::lock_guard lock(overridesMutex);
    contentDirOverride = dir;
}

}  // namespace zumbra
