/*
 * Fetches remote files for ads through a bounded number of parallel downloads and hands each ad
 * the local path. Enqueue records a URL in requests_ and in the wait queue,
 * ProcessNextQueueElement moves the best waiting one into a download slot, and the source answers
 * through OnSucceeded or OnFailed, which free the slot and start the next. A request stays in
 * requests_ after it leaves the wait queue, which is how a repeated URL is recognised. This state
 * is shared under requestLock_, which is released before the source is called.
 */
#include "framework/crosspromo/AssetsDownloadManager.h"

#include <algorithm>

#include "framework/assets/IAssetsService.h"
#include "framework/core/Core.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/AdData.h"
#include "framework/crosspromo/SensitiveText.h"

namespace vornix {

namespace {

class AssetsServiceSource : public ITemporaryAssetSource {
public:
    explicit AssetsServiceSource(std::shared_ptr<IAssetsService> service) : service_(std::move(service)) {}

    void DownloadTemporaryResource(const std::string& url, std::uint32_t resourceVersion, Succeeded succeeded,
                                   Failed failed) override {
        service_->DownloadTemporaryResource(
            url, resourceVersion, {},
            [succeeded](const std::shared_ptr<IAssetFileDownloadRequest>& request) {
                // OnSucceeded finds the request by this URL, so it has to equal the one the
                // download was asked for.
                succeeded(request->FileUrl(), request->DestinationPath());
            },
            [failed, url](const std::shared_ptr<IAssetFileDownloadRequest>& request) {
                // The failure callback allows for a null request and then reports the URL captured
                // at the start, so the manager can still mark the right entry.
                failed(request ? request->FileUrl() : url);
            });
    }

private:
    std::shared_ptr<IAssetsService> service_;
};

}  // namespace

std::shared_ptr<ITemporaryAssetSource> CoreAssetsSource() {
    auto service = Core::GetService<IAssetsService>();
    if (!service) return nullptr;
    return std::make_shared<AssetsServiceSource>(std::move(service));
}

// self_ stores this object's address once. The mutex member rules out copying and moving, so that
// address stays right for the manager's whole life.
AssetsDownloadManager::AssetsDownloadManager(SourceLookup source)
    : source_(source ? std::move(source) : SourceLookup(&CoreAssetsSource)),
      self_(std::make_shared<AssetsDownloadManager*>(this)) {}

std::vector<AssetsDownloadManager::Waiting>::iterator AssetsDownloadManager::FindWaiting(
    const std::string& url) {
    return std::find_if(queue_.begin(), queue_.end(),
                        [&](const Waiting& w) { return w.request->remoteUrl == url; });
}

std::vector<AssetsDownloadManager::Waiting>::const_iterator AssetsDownloadManager::FindWaiting(
    const std::string& url) const {
    return std::find_if(queue_.begin(), queue_.end(),
                        [&](const Waiting& w) { return w.request->remoteUrl == url; });
}

// The start has to follow Enqueue's return, because ProcessNextQueueElement locks the same
// non-recursive mutex. The result describes the queueing only: it is Enqueued even when a cached
// copy has already completed the download inside this call.
AssetsDownloadManager::QueueResult AssetsDownloadManager::QueueAssetDownload(
    const std::string& remoteUrl, bool isContent, const std::shared_ptr<AdData>& adData, float priority) {
    const QueueResult result = Enqueue(remoteUrl, isContent, adData, priority);
    ProcessNextQueueElement();
    return result;
}

AssetsDownloadManager::QueueResult AssetsDownloadManager::Enqueue(const std::string& remoteUrl,
                                                                  bool isContent,
                                                                  const std::shared_ptr<AdData>& adData,
                                                                  float priority) {
    std::lock_guard lock(requestLock_);
    if (auto it = requests_.find(remoteUrl); it != requests_.end()) {
        AssetRequest& request = *it->second;
        // One ad may be listed twice, once as creative and once as page, but not twice in the same
        // role.
        const bool known = std::any_of(request.elements.begin(), request.elements.end(), [&](const auto& e) {
            return e.first.lock() == adData && e.second == isContent;
        });
        if (adData && !known) request.elements.emplace_back(adData, isContent);
        // The order of these tests matters. OnFailed leaves isBeingDownloaded set, so testing that
        // flag before failed would report a failed URL as InFlight.
        if (!request.localUrl.empty()) {
            if (adData) adData->SetLocalAssetUrl(isContent, request.localUrl);
            return QueueResult::AlreadyLocal;
        }
        if (request.failed) return QueueResult::PreviouslyFailed;
        if (request.isBeingDownloaded) return QueueResult::InFlight;
        // Both priorities are halved and the smaller wins: waiting at 4 and asked again at 3 gives
        // min(2, 1.5) = 1.5. The original order number is kept, so the request still goes ahead of
        // later ones with an equal priority.
        if (auto w = FindWaiting(remoteUrl); w != queue_.end()) {
            // Asked for again while waiting: it moves up.
            w->priority = std::min(w->priority * 0.5f, priority * 0.5f);
            return QueueResult::MovedUp;
        }
        // Known but dropped from the wait queue by StopAllDownloads: wait again.
        queue_.push_back({priority, nextOrder_++, it->second});
        return QueueResult::Enqueued;
    }
    auto request = std::make_shared<AssetRequest>();
    request->remoteUrl = remoteUrl;
    request->isContent = isContent;
    if (adData) request->elements.emplace_back(adData, isContent);
    // The map takes its copy of the pointer first, because the next line moves request away.
    requests_.emplace(remoteUrl, request);
    queue_.push_back({priority, nextOrder_++, std::move(request)});
    return QueueResult::Enqueued;
}

// True means only that the URL is waiting; it is also returned when adData is null or already
// listed.
bool AssetsDownloadManager::AttachToWaiting(const std::string& url, bool isContent,
                                            const std::shared_ptr<AdData>& adData) {
    std::lock_guard lock(requestLock_);
    auto w = FindWaiting(url);
    if (w == queue_.end()) return false;
    auto& elements = w->request->elements;
    const bool known = std::any_of(elements.begin(), elements.end(), [&](const auto& e) {
        return e.first.lock() == adData && e.second == isContent;
    });
    if (adData && !known) elements.emplace_back(adData, isContent);
    return true;
}

// Starts at most one download per call, so filling several slots takes several calls. With the
// limit at 3 and five URLs queued one by one, the first three start at once and the other two
// follow as completions call this again.
void AssetsDownloadManager::ProcessNextQueueElement() {
    std::shared_ptr<AssetRequest> next;
    {
        std::lock_guard lock(requestLock_);
        if (activeDownloads_ >= maximumActiveDownloads_ || queue_.empty()) return;
        // A smaller value wins, then the older order number: of (2, order 0), (1, order 3) and (1,
        // order 1) the last is taken.
        auto best = std::min_element(queue_.begin(), queue_.end(), [](const Waiting& a, const Waiting& b) {
            return a.priority < b.priority || (a.priority == b.priority && a.order < b.order);
        });
        // The pointer is copied out before erase, which invalidates best.
        next = best->request;
        queue_.erase(best);
        next->isBeingDownloaded = true;
        // The slot is taken under the same lock as the limit check, so two threads cannot both
        // claim the last one.
        ++activeDownloads_;
        ++started_;
    }
    // Called unlocked: a cached copy answers inside the call.
    const std::string url = next->remoteUrl;
    std::weak_ptr<AssetsDownloadManager*> self = self_;
    auto source = source_ ? source_() : nullptr;
    // Without a source the request ends as failed, and OnFailed gives back the slot taken above
    // and goes on to the next waiting URL.
    if (!source) {
        Log::Warning("[CP] No assets service is available to download cross-promotion assets.");
        OnFailed(url);
        return;
    }
    source->DownloadTemporaryResource(
        url, 1,
        [self](const std::string& fileUrl, const std::filesystem::path& destination) {
            if (auto manager = self.lock()) (*manager)->OnSucceeded(fileUrl, destination);
        },
        [self](const std::string& fileUrl) {
            if (auto manager = self.lock()) (*manager)->OnFailed(fileUrl);
        });
}

void AssetsDownloadManager::OnSucceeded(const std::string& fileUrl,
                                        const std::filesystem::path& destination) {
    const std::string path = destination.string();
    Log::InfoFormat("[CP] Received asset {0} {1}", SensitiveText(fileUrl), path);
    bool matched = false;
    {
        std::lock_guard lock(requestLock_);
        if (auto it = requests_.find(fileUrl); it != requests_.end()) {
            matched = true;
            AssetRequest& request = *it->second;
            // The path is stored before the lock is released, so an ad that asks later gets it
            // from Enqueue, while those already listed get it in the loop below. Ads destroyed
            // meanwhile are skipped.
            request.localUrl = path;
            request.isBeingDownloaded = false;
            for (const auto& [element, isContent] : request.elements)
                if (auto ad = element.lock()) ad->SetLocalAssetUrl(isContent, path);
        }
        // The slot is freed whether or not the URL matched a request; otherwise each unmatched
        // answer would lower the number of downloads that can run.
        --activeDownloads_;
        ++succeeded_;
    }
    if (!matched)
        Log::WarningFormat("[CP] Could not find matching request for url {0}", SensitiveText(fileUrl));
    ProcessNextQueueElement();
}

// The listed ads are not told of a failure; it shows through HasFailed and through
// PreviouslyFailed from Enqueue.
void AssetsDownloadManager::OnFailed(const std::string& fileUrl) {
    {
        std::lock_guard lock(requestLock_);
        if (auto it = requests_.find(fileUrl); it != requests_.end()) it->second->failed = true;
        --activeDownloads_;
        ++failed_;
    }
    Log::ErrorFormat("[CP] Could not download asset {0}", SensitiveText(fileUrl));
    ProcessNextQueueElement();
}

bool AssetsDownloadManager::IsQueued(const std::string& url) const {
    std::lock_guard lock(requestLock_);
    return FindWaiting(url) != queue_.end();
}

bool AssetsDownloadManager::IsInFlight(const std::string& url) const {
    std::lock_guard lock(requestLock_);
    auto it = requests_.find(url);
    // The failed test is needed because a failed request keeps isBeingDownloaded set.
    return it != requests_.end() && it->second->isBeingDownloaded && !it->second->failed &&
           it->second->localUrl.empty();
}

bool AssetsDownloadManager::HasFailed(const std::string& url) const {
    std::lock_guard lock(requestLock_);
    auto it = requests_.find(url);
    return it != requests_.end() && it->second->failed;
}

void AssetsDownloadManager::StopAllDownloads() {
    std::lock_guard lock(requestLock_);
    // Dropped URLs stay in requests_ with their ads, so if one is enqueued again, the ads listed
    // earlier get the file too.
    queue_.clear();
}

std::int32_t AssetsDownloadManager::MaximumActiveDownloads() const {
    std::lock_guard lock(requestLock_);
    return maximumActiveDownloads_;
}

// A higher limit starts nothing by itself; it counts from the next ProcessNextQueueElement call. A
// lower one lets running downloads finish.
void AssetsDownloadManager::SetMaximumActiveDownloads(std::int32_t maximum) {
    std::lock_guard lock(requestLock_);
    maximumActiveDownloads_ = maximum;
}

// Read under one lock, the numbers agree with each other: started equals active plus succeeded
// plus failed, so 5 started with 2 succeeded and 1 failed leaves 2 active.
AssetsDownloadManager::Counts AssetsDownloadManager::counts() const {
    std::lock_guard lock(requestLock_);
    Counts c;
    c.requests = int(requests_.size());
    c.waiting = int(queue_.size());
    c.active = activeDownloads_;
    c.started = started_;
    c.succeeded = succeeded_;
    c.failed = failed_;
    return c;
}

std::map<std::string, std::string> AssetsDownloadManager::Downloaded() const {
    std::lock_guard lock(requestLock_);
    std::map<std::string, std::string> out;
    for (const auto& [url, request] : requests_)
        if (!request->localUrl.empty()) out.emplace(url, request->localUrl);
    return out;
}

}  // namespace vornix
