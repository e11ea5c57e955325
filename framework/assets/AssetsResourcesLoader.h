#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/assets/Cache.h"
#include "framework/assets/FileDownloadRequest.h"
#include "framework/assets/IAssetRequest.h"

namespace vornix {

class AssetRequest;
class AssetFileDownloadRequest;

// Downloads into the cache and loads cached or shipped files into texture and bundle requests.
// Holds nothing but the cache it works in.
class AssetsResourcesLoader {
public:
    explicit AssetsResourcesLoader(Cache cache = Cache()) : cache_(std::move(cache)) {}
    const Cache& cache() const { return cache_; }

    void DownloadFromRemote(const std::shared_ptr<AssetFileDownloadRequest>& request,
                            ProgressCallback downloadProgressChangedTo = {}, DownloadCallback downloadSucceeded = {},
                            DownloadCallback downloadFailed = {}) const;
    // Loads the file at path under root (the cache: PersistentDataPath; a shipped copy: StreamingAssets)
    // into a texture or bundle request.
    void LoadResourceFromFile(const std::shared_ptr<AssetRequest>& request, const std::string& path,
                              TargetDirectory root) const;
    // Downloads url into savePath, then loads it. downloadEnded runs when the transfer ends, before
    // the load (the named resources clear their download mark there).
    void DownloadThenLoad(const std::shared_ptr<AssetRequest>& request, const std::string& url,
                          const std::string& savePath, std::uint32_t version, std::int64_t timeoutMs,
                          std::function<void()> downloadEnded = {}) const;

private:
    Cache cache_;
};

}  // namespace vornix
