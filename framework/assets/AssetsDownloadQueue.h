#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vornix {

class IAssetsService;

// Downloads remote files as temporary resources, a few at a time: the smallest priority value
// leaves the wait queue first (insertion order among equals), a URL asked for again while it waits
// has its priority halved, and one URL is downloaded once however many ask for it (later askers
// get the path at once). Each queueing and each end of a transfer starts at most one more download;
// the end starts it on the transfer's thread, so the next file does not wait for a frame.
// Finished and failed URLs are remembered for the life of the queue; failures are not retried.
// Main thread; the lists are locked, and no callback runs while the lock is held.
class AssetsDownloadQueue {
public:
    // localPath: the downloaded file (absolute), none when the download failed.
    using Done = std::function<void(const std::string& url, const std::optional<std::filesystem::path>& localPath)>;

    explicit AssetsDownloadQueue(std::shared_ptr<IAssetsService> assets, std::uint32_t resourceVersion = 1);
    ~AssetsDownloadQueue();
    AssetsDownloadQueue(const AssetsDownloadQueue&) = delete;
    AssetsDownloadQueue& operator=(const AssetsDownloadQueue&) = delete;

    void QueueAssetDownload(const std::string& url, float priority, Done done = {});
    // Only while the URL waits in the queue (not while it downloads, not once it ended).
    bool IsQueued(std::string_view url) const;
    std::optional<float> QueuedPriority(std::string_view url) const;
    // Empties the wait queue; downloads already started run to completion.
    void StopAllDownloads();
    std::optional<std::filesystem::path> LocalPath(std::string_view url) const;

    int MaximumActiveDownloads() const;
    void SetMaximumActiveDownloads(int maximum);
    int ActiveDownloads() const;
    int QueuedCount() const;

private:
    struct State;
    static void ProcessNextQueueElement(const std::shared_ptr<State>& state);
    static std::function<void(std::function<void()>)> Prepare(const std::shared_ptr<State>& state,
                                                               const std::string& url);
    std::shared_ptr<State> state_;
};

}  // namespace vornix
