/*
 * Chooses the next ad to show for a placement and prefetches the files of ads that lack them.
 * Append has to be finished before the queue is shared, since the list itself is read without a
 * lock. Prefetch and selection both collect the filter's verdicts first, then take queueLock_ and
 * check each ad's files. Selection leaves the position on the ad it finds, and Advance moves it
 * on.
 */
#include "framework/crosspromo/AdQueue.h"

#include <algorithm>

#include "framework/core/Log.h"
#include "framework/crosspromo/AdData.h"
#include "framework/crosspromo/AssetsDownloadManager.h"

namespace vornix {

namespace {
constexpr float kPrefetchPriority = 2.0f;
}

AdQueue::AdQueue(std::string placementId, Filter canShowAd, std::shared_ptr<AssetsDownloadManager> downloads)
    : placementId_(std::move(placementId)),
      canShowAd_(std::move(canShowAd)),
      downloads_(std::move(downloads)) {}

void AdQueue::Append(std::shared_ptr<AdData> ad) {
    queue_.push_back(std::move(ad));
}

std::size_t AdQueue::size() const {
    return queue_.size();
}

// Element i is the verdict for queue_[i], and without a filter every ad is allowed. Callers run
// this before locking, because queueLock_ is not recursive and a filter that called back into the
// queue would deadlock.
std::vector<bool> AdQueue::Allowed() const {
    std::vector<bool> allowed(queue_.size(), true);
    if (!canShowAd_) return allowed;
    for (std::size_t i = 0; i < queue_.size(); ++i) allowed[i] = canShowAd_(queue_[i]->FilterArgs());
    return allowed;
}

void AdQueue::StartDownloadingAssets(int count) {
    Log::InfoFormat("[CP] Starting assets prewarm for placement {0}", placementId_);
    // With count 5 and 3 ads there are at most 3 rounds; a zero or negative count gives none.
    const int limit = std::min<int>(count, int(size()));
    // Each round starts the downloads of one more ad; a round that starts nothing ends the prefetch.
    for (int started = 0; started < limit;) {
        if (!QueueNextAdForDownload()) break;
        ++started;
    }
}

bool AdQueue::QueueNextAdForDownload() {
    if (!downloads_) return false;
    const std::vector<bool> allowed = Allowed();
    int queued = 0;
    {
        std::lock_guard lock(queueLock_);
        for (std::size_t i = 0; i < queue_.size() && queued == 0; ++i) {
            const auto& ad = queue_[i];
            // Both states are read once, so the checks below agree with each other even if a file
            // arrives meanwhile.
            const bool contentReady = ad->ContentAssetReady();
            const bool hostReady = ad->HostAssetReady();
            if (contentReady && hostReady) continue;
            if (!allowed[i]) continue;
            // An ad whose file failed can never be ready; one whose files are on their way needs nothing.
            if ((!contentReady && downloads_->HasFailed(ad->remoteContentAssetUrl)) ||
                (!hostReady && downloads_->HasFailed(ad->remoteHostAssetUrl)))
                continue;
            auto queue = [&](const std::string& url, bool isContent) {
                // Waiting for another ad already: this one hears of it too, and it does not count.
                if (downloads_->AttachToWaiting(url, isContent, ad)) return false;
                const auto result = downloads_->Enqueue(url, isContent, ad, kPrefetchPriority);
                return result == AssetsDownloadManager::QueueResult::Enqueued;
            };
            // An ad missing both files can bring queued to 2, which later means two
            // ProcessNextQueueElement calls. If neither request is newly enqueued, queued stays 0
            // and the search goes on to the next ad.
            if (!contentReady && queue(ad->remoteContentAssetUrl, true)) ++queued;
            if (!hostReady && queue(ad->remoteHostAssetUrl, false)) ++queued;
        }
    }
    // Started outside the lock (the assets service may answer inside the call), once per request.
    for (int i = 0; i < queued; ++i) downloads_->ProcessNextQueueElement();
    return queued > 0;
}

bool AdQueue::HasPendingDownloads() const {
    if (!downloads_) return false;
    std::lock_guard lock(queueLock_);
    for (const auto& ad : queue_) {
        // An asset the ad does not have counts as ready, so its empty URL is not looked up.
        for (const auto& [ready, url] : {std::pair{ad->ContentAssetReady(), &ad->remoteContentAssetUrl},
                                         std::pair{ad->HostAssetReady(), &ad->remoteHostAssetUrl}}) {
            if (!ready && (downloads_->IsQueued(*url) || downloads_->IsInFlight(*url))) return true;
        }
    }
    return false;
}

// A missing required asset or a refusal by the filter outweighs the state of the files. Deferrable
// therefore means that only a download stands in the way.
AdQueue::Readiness AdQueue::Test(std::size_t i, bool requireHost, bool requireContent,
                                 const std::vector<bool>& allowed) const {
    const AdData& ad = *queue_[i];
    if (requireHost && ad.remoteHostAssetUrl.empty()) return Readiness::NotReady;
    if (requireContent && ad.remoteContentAssetUrl.empty()) return Readiness::NotReady;
    if (!allowed[i]) return Readiness::NotReady;
    if (ad.HostAssetReady() && ad.ContentAssetReady()) return Readiness::Ready;
    return Readiness::Deferrable;
}

std::shared_ptr<AdData> AdQueue::GetNextReadyQueueElement(bool requireHostContent, bool requireAssetContent) {
    const std::vector<bool> allowed = Allowed();
    std::lock_guard lock(queueLock_);
    const std::size_t n = queue_.size();
    // Once set, the latch stays set and this scan is skipped. Until then the call returns null
    // without deferring an ad or moving the position.
    if (!isAnyAdReady_) {
        for (std::size_t i = 0; i < n && !isAnyAdReady_; ++i)
            isAnyAdReady_ = Test(i, requireHostContent, requireAssetContent, allowed) == Readiness::Ready;
        if (!isAnyAdReady_) return nullptr;
    }
    // Advance adds one without a bound, so with 3 ads the position can reach 3 and restarts at 0
    // here.
    if (currentAdIndex_ >= std::int32_t(n)) currentAdIndex_ = 0;
    // Deferred ads are tried in the order they were put off. Showing one leaves currentAdIndex_
    // alone, so the rotation later resumes where it was.
    for (auto it = notReadyElements_.begin(); it != notReadyElements_.end(); ++it) {
        const auto index = std::size_t(*it);
        if (index < n && Test(index, requireHostContent, requireAssetContent, allowed) == Readiness::Ready) {
            notReadyElements_.erase(it);
            return queue_[index];
        }
    }
    if (n == 0) return nullptr;
    for (std::size_t step = 0; step < n; ++step) {
        // With 4 ads and position 2 the order is 2, 3, 0, 1. Deferred indexes are skipped, as the
        // loop above has just tested them.
        const std::size_t index = (std::size_t(currentAdIndex_) + step) % n;
        if (std::find(notReadyElements_.begin(), notReadyElements_.end(), std::int32_t(index)) !=
            notReadyElements_.end())
            continue;
        switch (Test(index, requireHostContent, requireAssetContent, allowed)) {
            case Readiness::Ready:
                // Staying on this ad lets a repeated call offer it again until Advance is called,
                // unless a deferred ad becomes ready or this one stops qualifying.
                currentAdIndex_ = std::int32_t(index);
                return queue_[index];
            case Readiness::Deferrable:
                // The search above keeps an index from being added twice. It leaves the list when
                // its ad is found ready; a NotReady ad is not recorded and is tested afresh each
                // time.
                notReadyElements_.push_back(std::int32_t(index));
                break;
            case Readiness::NotReady:
                break;
        }
    }
    return nullptr;
}

void AdQueue::Advance() {
    std::lock_guard lock(queueLock_);
    ++currentAdIndex_;
}

std::int32_t AdQueue::currentAdIndex() const {
    std::lock_guard lock(queueLock_);
    return currentAdIndex_;
}

std::vector<std::int32_t> AdQueue::notReadyElements() const {
    std::lock_guard lock(queueLock_);
    return notReadyElements_;
}

bool AdQueue::isAnyAdReady() const {
    std::lock_guard lock(queueLock_);
    return isAnyAdReady_;
}

}  // namespace vornix
