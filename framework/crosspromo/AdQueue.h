#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/crosspromo/CrossPromoTypes.h"

namespace vornix {

class AdData;
class AssetsDownloadManager;

// The ads of one placement of one unit, in waterfall order. The list is fixed when the queue is
// built; the position, the deferred elements and the readiness latch change under queueLock.
// The filter is asked before queueLock is taken, and the download manager's lock is only ever
// taken inside it (queue before request).
class AdQueue {
public:
    using Filter = std::function<bool(const AdFilterArgs&)>;

    AdQueue(std::string placementId, Filter canShowAd, std::shared_ptr<AssetsDownloadManager> downloads);

    const std::string& placementId() const { return placementId_; }
    // While the waterfall is read in, before the queue is shared.
    void Append(std::shared_ptr<AdData> ad);
    std::size_t size() const;
    std::vector<std::shared_ptr<AdData>> elements() const { return queue_; }

    // Prefetches the assets of up to count more ads (those whose downloads actually start).
    void StartDownloadingAssets(int count);
    // Starts the downloads of the first allowed ad that is not ready and whose assets are neither
    // waiting, in flight nor failed. True when at least one download was queued.
    bool QueueNextAdForDownload();

    // Whether a file of an ad that is not ready waits or is being downloaded.
    bool HasPendingDownloads() const;

    // The next ad to show: a deferred one that became ready, else the first ready one from the
    // current position on, cyclically. Null when none is ready.
    std::shared_ptr<AdData> GetNextReadyQueueElement(bool requireHostContent, bool requireAssetContent);
    // An impression moves the position on (the next selection wraps it).
    void Advance();

    std::int32_t currentAdIndex() const;
    std::vector<std::int32_t> notReadyElements() const;
    bool isAnyAdReady() const;

private:
    enum class Readiness { Ready, NotReady, Deferrable };
    Readiness Test(std::size_t i, bool requireHost, bool requireContent,
                   const std::vector<bool>& allowed) const;
    std::vector<bool> Allowed() const;

    const std::string placementId_;
    Filter canShowAd_;
    std::shared_ptr<AssetsDownloadManager> downloads_;
    std::vector<std::shared_ptr<AdData>> queue_;

    mutable std::mutex queueLock_;
    std::int32_t currentAdIndex_ = 0;
    std::vector<std::int32_t> notReadyElements_;
    bool isAnyAdReady_ = false;
};

}  // namespace vornix
