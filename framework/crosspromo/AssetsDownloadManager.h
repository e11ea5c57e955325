#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vornix {

class AdData;

// What the prefetcher needs of the assets service: one temporary resource downloaded into the
// cache. Exactly one of the callbacks comes, on the main thread, perhaps inside the call (a copy
// already in the cache).
class ITemporaryAssetSource {
public:
    using Succeeded =
        std::function<void(const std::string& fileUrl, const std::filesystem::path& destination)>;
    using Failed = std::function<void(const std::string& fileUrl)>;
    virtual ~ITemporaryAssetSource() = default;
    virtual void DownloadTemporaryResource(const std::string& url, std::uint32_t resourceVersion,
                                           Succeeded succeeded, Failed failed) = 0;
};

// The assets service of the running core (Core::GetService<IAssetsService>()) as such a source, or
// null when the core has none.
std::shared_ptr<ITemporaryAssetSource> CoreAssetsSource();

// Downloads each ad's video and HTML page once, as temporary resources of version 1, at most
// MaximumActiveDownloads at a time, smallest priority value first (insertion order among equals).
// One URL may serve several ads; a finished URL is remembered for the life of the manager, and a
// failed one is not tried again.
//
// Locks: requestLock guards the requests and the wait queue; callers that hold a queue lock may
// call Enqueue (queue lock before request lock, never the reverse). No callback and no call into
// the assets service is made while requestLock is held.
class AssetsDownloadManager {
public:
    using SourceLookup = std::function<std::shared_ptr<ITemporaryAssetSource>()>;

    // How a queueing ended.
    enum class QueueResult {
        Enqueued,          // a new request waits (or was started)
        MovedUp,           // already waiting: its priority moved up
        InFlight,          // being downloaded: the ad gets the file when it arrives
        AlreadyLocal,      // downloaded before: the ad got the path at once
        PreviouslyFailed,  // failed before: not tried again
    };

    // Without a lookup, the core's assets service is asked at every start.
    explicit AssetsDownloadManager(SourceLookup source = {});

    // Enqueue, then start what may start.
    QueueResult QueueAssetDownload(const std::string& remoteUrl, bool isContent,
                                   const std::shared_ptr<AdData>& adData, float priority);
    // Only the bookkeeping under requestLock; the caller runs ProcessNextQueueElement after
    // releasing its own locks.
    QueueResult Enqueue(const std::string& remoteUrl, bool isContent, const std::shared_ptr<AdData>& adData,
                        float priority);
    // Starts the next waiting request when fewer than MaximumActiveDownloads run.
    void ProcessNextQueueElement();

    // An ad that needs a file already waiting to start hears of it too, without moving it up; false
    // when url is not waiting.
    bool AttachToWaiting(const std::string& url, bool isContent, const std::shared_ptr<AdData>& adData);
    // True only while a request for url waits to start.
    bool IsQueued(const std::string& url) const;
    bool IsInFlight(const std::string& url) const;
    bool HasFailed(const std::string& url) const;
    // Drops every waiting request; started downloads run to completion.
    void StopAllDownloads();

    std::int32_t MaximumActiveDownloads() const;
    void SetMaximumActiveDownloads(std::int32_t maximum);

    struct Counts {
        int requests = 0;  // URLs known
        int waiting = 0;
        int active = 0;
        int started = 0;  // downloads asked of the assets service
        int succeeded = 0;
        int failed = 0;
    };
    Counts counts() const;
    // Remote URL → local path of every finished download.
    std::map<std::string, std::string> Downloaded() const;

private:
    struct AssetRequest {
        std::string remoteUrl;
        std::string localUrl;
        bool isContent = false;
        bool isBeingDownloaded = false;
        bool failed = false;
        // Every ad waiting for the file, with the role it has for that ad (its creative or its page).
        std::vector<std::pair<std::weak_ptr<AdData>, bool>> elements;
    };
    struct Waiting {
        float priority;
        std::uint64_t order;
        std::shared_ptr<AssetRequest> request;
    };

    void OnSucceeded(const std::string& fileUrl, const std::filesystem::path& destination);
    void OnFailed(const std::string& fileUrl);
    std::vector<Waiting>::iterator FindWaiting(const std::string& url);
    std::vector<Waiting>::const_iterator FindWaiting(const std::string& url) const;

    SourceLookup source_;
    mutable std::mutex requestLock_;
    std::map<std::string, std::shared_ptr<AssetRequest>> requests_;
    std::vector<Waiting> queue_;
    std::uint64_t nextOrder_ = 0;
    std::int32_t activeDownloads_ = 0;
    std::int32_t maximumActiveDownloads_ = 3;
    int started_ = 0, succeeded_ = 0, failed_ = 0;
    // Completions reach the manager through this, so a late one after the manager is gone is dropped.
    std::shared_ptr<AssetsDownloadManager*> self_;
};

}  // namespace vornix
