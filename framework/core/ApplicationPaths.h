#pragma once
#include <filesystem>

namespace vornix {

// The application's folders, all under the engine's data folder (zumbra::Paths::DataDir()):
//   DataPath             the data folder itself
//   PersistentDataPath   DataPath/persistent       (patch files, asset cache)
//   TemporaryCachePath   DataPath/cache
//   StreamingAssetsPath  DataPath/StreamingAssets  (optional copies that override shipped files)
// Cached by CacheRuntimeValues() at start-up (and again after the data folder changes); readable from
// any thread. Reading before the first cache caches then.
class ApplicationPaths {
public:
    static void CacheRuntimeValues();
    static std::filesystem::path DataPath();
    static std::filesystem::path PersistentDataPath();
    static std::filesystem::path TemporaryCachePath();
    static std::filesystem::path StreamingAssetsPath();
    static bool IsBatchMode();
    static void SetBatchMode(bool batchMode);  // the headless runs set it
};

}  // namespace vornix
