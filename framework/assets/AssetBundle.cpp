/*
 * Loads whole files into memory as named bundles and keeps them in one table for the process. A
 * worker thread reads the bytes without holding the lock; the main-thread step then enters the
 * bundle and calls done. Bundles are shared, so one that is unloaded lives on while somebody holds
 * it.
 */
#include "framework/assets/AssetBundle.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

#include "framework/core/ThreadUtility.h"

namespace vornix {

namespace {

// Guards the map from Loaded(), which hands out a bare reference; take it before each use.
std::mutex loadedMutex;
// std::less<> lets find take a string_view without building a string.
std::map<std::string, std::shared_ptr<AssetBundle>, std::less<>>& Loaded() {
    static std::map<std::string, std::shared_ptr<AssetBundle>, std::less<>> loaded;
    return loaded;
}

// Reads in slices so that progress can be told.
std::optional<std::string> ReadWithProgress(const std::filesystem::path& path, const AssetBundle::Progress& progress) {
    // Opened at the end, so that tellg gives the size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const auto size = std::streamoff(in.tellg());
    in.seekg(0);
    std::string data;
    data.resize(std::size_t(std::max<std::streamoff>(size, 0)));
    // One MiB: a file of 2.5 MiB reports 0.4, 0.8 and 1. An empty file reports nothing.
    constexpr std::streamoff kSlice = 1 << 20;
    std::streamoff done = 0;
    while (done < size) {
        const auto n = std::min(kSlice, size - done);
        if (!in.read(data.data() + done, n)) return std::nullopt;
        done += n;
        if (progress) {
            const float value = float(double(done) / double(size));
            ThreadUtility::ExecuteOnMainThread([progress, value] { progress(value); });
        }
    }
    return data;
}

}  // namespace

void AssetBundle::Unload() {
    std::lock_guard lock(loadedMutex);
    auto& loaded = Loaded();
    // The pointer check keeps a stale bundle from removing a newer one that was loaded under its
    // name.
    if (auto it = loaded.find(name_); it != loaded.end() && it->second.get() == this) loaded.erase(it);
}

std::shared_ptr<AssetBundle> AssetBundle::FindLoaded(std::string_view name) {
    std::lock_guard lock(loadedMutex);
    auto& loaded = Loaded();
    auto it = loaded.find(name);
    return it == loaded.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::AllLoaded() {
    std::lock_guard lock(loadedMutex);
    std::vector<std::shared_ptr<AssetBundle>> all;
    for (const auto& [name, bundle] : Loaded()) all.push_back(bundle);
    return all;
}

void AssetBundle::UnloadAll() {
    std::lock_guard lock(loadedMutex);
    Loaded().clear();
}

void AssetBundle::LoadFromFileAsync(std::filesystem::path path, Progress progress, Done done) {
    ThreadUtility::RunMethodInThread("AssetBundleLoad", [path, progress, done] {
        auto data = ReadWithProgress(path, progress);
        ThreadUtility::ExecuteOnMainThread([path, done, data = std::move(data)]() mutable {
            std::shared_ptr<AssetBundle> bundle;
            if (data) {
                std::lock_guard lock(loadedMutex);
                // "ui/hud.bundle" becomes "hud", so equal file names in different folders collide.
                const std::string name = path.stem().string();
                auto& loaded = Loaded();
                if (!loaded.count(name)) {
                    bundle = std::make_shared<AssetBundle>(name, path, std::move(*data));
                    loaded.emplace(name, bundle);
                }
            }
            // Called after the lock is released, so done may use FindLoaded or Unload.
            if (done) done(bundle);
        });
    });
}

}  // namespace vornix
