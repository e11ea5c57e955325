/*
 * Derives the application's folders from the engine's data folder and keeps them in one
 * mutex-guarded record. The path getters go through Read, which fills the record on first use and
 * returns a copy. A later CacheRuntimeValues replaces all the paths under one lock. Batch mode is
 * a separate atomic flag.
 */
#include "framework/core/ApplicationPaths.h"

#include <atomic>
#include <mutex>

#include "engine/core/Paths.h"

namespace vornix {

namespace {

struct Cached {
    std::mutex mutex;
    bool filled = false;
    std::filesystem::path data, persistent, cache, streaming;
};

Cached& State() {
    static Cached state;
    return state;
}

std::atomic<bool> batchMode{false};

std::filesystem::path Read(std::filesystem::path Cached::*field) {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (s.filled) return s.*field;
    }
    // The lock is released before this call because CacheRuntimeValues takes the same
    // non-recursive mutex. Threads that arrive together may each fill the record.
    ApplicationPaths::CacheRuntimeValues();
    std::lock_guard lock(s.mutex);
    return s.*field;
}

}  // namespace

void ApplicationPaths::CacheRuntimeValues() {
    const auto data = zumbra::Paths::DataDir();
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.data = data;
    s.persistent = data / "persistent";
    s.cache = data / "cache";
    s.streaming = data / "StreamingAssets";
    s.filled = true;
}

std::filesystem::path ApplicationPaths::DataPath() {
    return Read(&Cached::data);
}
std::filesystem::path ApplicationPaths::PersistentDataPath() {
    return Read(&Cached::persistent);
}
std::filesystem::path ApplicationPaths::TemporaryCachePath() {
    return Read(&Cached::cache);
}
std::filesystem::path ApplicationPaths::StreamingAssetsPath() {
    return Read(&Cached::streaming);
}
bool ApplicationPaths::IsBatchMode() {
    return batchMode.load(std::memory_order_relaxed);
}
void ApplicationPaths::SetBatchMode(bool on) {
    batchMode.store(on, std::memory_order_relaxed);
}

}  // namespace vornix
