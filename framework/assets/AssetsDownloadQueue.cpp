/*
 * Keeps one record per URL and a separate list of the URLs still waiting, both in a state that
 * callbacks reach through weak pointers. QueueAssetDownload adds the record, Prepare builds the
 * function that starts the transfer, and ProcessNextQueueElement runs it when a place is free. An
 * ending arrives by two paths: one settles the record and answers the askers, the other frees the
 * place and starts the next download. Neither path relies on the other having come first.
 */
#include "framework/assets/AssetsDownloadQueue.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "framework/assets/IAssetsService.h"
#include "framework/core/Log.h"

namespace vornix {

struct AssetsDownloadQueue::State {
    // One per URL, and never erased. With localUrl empty and failed false, the URL has not ended
    // yet.
    struct Request {
        std::string remoteUrl;
        std::optional<std::filesystem::path> localUrl;
        bool isBeingDownloaded = false;
        bool failed = false;
        // Askers to answer when the URL ends; it is swapped out at that moment, so each of them is
        // called once.
        std::vector<Done> waiting;
    };
    struct Waiting {
        float priority;
        // Breaks ties: of two entries with priority 2 and orders 4 and 5, order 4 leaves first. A
        // changed priority keeps the old order.
        std::uint64_t order;
        std::string url;
        IAssetsService::TemporaryDownloadStart start;  // made ready when queued, run from any thread
    };

    std::shared_ptr<IAssetsService> assets;
    std::uint32_t resourceVersion = 1;

    mutable std::mutex requestLock;  // requests, queue, maximum
    // std::less<> lets the lookups take a string_view without building a string.
    std::map<std::string, Request, std::less<>> requests;
    std::vector<Waiting> queue;
    std::uint64_t nextOrder = 0;
    int maximumActiveDownloads = 3;
    int activeDownloads = 0;

    // Gives end() for an empty queue, so the caller checks for that before using the result. Call
    // with requestLock held.
    std::vector<Waiting>::iterator Next() {
        return std::min_element(queue.begin(), queue.end(), [](const Waiting& a, const Waiting& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
        });
    }
    std::vector<Waiting>::const_iterator FindQueued(std::string_view url) const {
        return std::find_if(queue.begin(), queue.end(), [&](const Waiting& w) { return w.url == url; });
    }
};

AssetsDownloadQueue::AssetsDownloadQueue(std::shared_ptr<IAssetsService> assets, std::uint32_t resourceVersion)
    : state_(std::make_shared<State>()) {
    state_->assets = std::move(assets);
    state_->resourceVersion = resourceVersion;
}

AssetsDownloadQueue::~AssetsDownloadQueue() {
    StopAllDownloads();
}

void AssetsDownloadQueue::QueueAssetDownload(const std::string& url, float priority, Done done) {
    std::optional<std::filesystem::path> readyPath;
    bool answerNow = false;
    bool isNew = false;
    {
        std::lock_guard lock(state_->requestLock);
        auto it = state_->requests.find(url);
        if (it != state_->requests.end()) {
            auto& request = it->second;
            // The URL has already ended. A failed one is answered too, with no path.
            if (request.localUrl || request.failed) {
                readyPath = request.localUrl;
                answerNow = true;
            } else if (done) {
                request.waiting.push_back(std::move(done));
            }
            if (!request.isBeingDownloaded) {
                // URLs that have ended also get here, but they are no longer in the queue, so
                // nothing is found for them.
                auto queued = std::find_if(state_->queue.begin(), state_->queue.end(),
                                           [&](const State::Waiting& w) { return w.url == url; });
                // Half of the smaller of the two priorities wins. Waiting with 8 and asked for
                // again with 6 gives min(4, 3) = 3, which moves it forward.
                if (queued != state_->queue.end())
                    queued->priority = std::min(queued->priority * 0.5f, priority * 0.5f);
            }
        } else {
            State::Request request;
            request.remoteUrl = url;
            if (done) request.waiting.push_back(std::move(done));
            // The record has to exist before Prepare runs, because a cached copy is reported
            // during that call and looks the URL up here.
            state_->requests.emplace(url, std::move(request));
            isNew = true;
        }
    }
    // done is still whole here: it was moved from only on the paths that leave answerNow false.
    if (answerNow && done) done(url, readyPath);
    if (isNew) {
        // Made ready now, on the main thread, so any thread can start it; a copy in the cache
        // answers inside this call and takes no place in the queue.
        auto start = Prepare(state_, url);
        std::lock_guard lock(state_->requestLock);
        // Looked up again because the lock was released meanwhile and Prepare may have settled the
        // URL. Such a URL must not enter the queue, or it would be fetched a second time.
        auto it = state_->requests.find(url);
        if (start && it != state_->requests.end() && !it->second.localUrl && !it->second.failed)
            state_->queue.push_back({priority, state_->nextOrder++, url, std::move(start)});
    }
    ProcessNextQueueElement(state_);
}

IAssetsService::TemporaryDownloadStart AssetsDownloadQueue::Prepare(const std::shared_ptr<State>& state,
                                                                   const std::string& url) {
    if (!state->assets) return [](std::function<void()>) {};  // nothing to download with: it never ends
    // Weak, because the start function sits in the state's own queue: a strong pointer held by its
    // callbacks could keep the state alive for good.
    std::weak_ptr<State> weak = state;
    // Completions are matched by the URL asked for, which redirects do not change.
    auto finished = [weak, url](const std::optional<std::filesystem::path>& localPath) {
        auto state = weak.lock();
        if (!state) return;  // the queue is gone
        std::vector<Done> waiting;
        {
            std::lock_guard lock(state->requestLock);
            auto it = state->requests.find(url);
            if (it == state->requests.end()) {
                Log::WarningFormat("[Assets] Could not find matching request for url {0}", url);
            } else {
                it->second.localUrl = localPath;
                it->second.failed = !localPath;
                it->second.isBeingDownloaded = false;
                // Taken out under the lock and called after it is released, so a callback may use
                // this queue again without locking the same mutex twice.
                waiting.swap(it->second.waiting);
            }
        }
        for (auto& done : waiting) {
            if (done) done(url, localPath);
        }
    };
    return state->assets->PrepareTemporaryResourceDownload(
        url, state->resourceVersion, {},
        [finished](const std::shared_ptr<IAssetFileDownloadRequest>& request) {
            Log::InfoFormat("[Assets] Received asset {0} {1}", request->FileUrl(), request->DestinationPath().string());
            finished(request->DestinationPath());
        },
        [finished, url](const std::shared_ptr<IAssetFileDownloadRequest>& request) {
            // The request can be null here, so the log falls back to the URL asked for.
            Log::ErrorFormat("[Assets] Could not download asset {0}", request ? request->FileUrl() : url);
            finished(std::nullopt);
        });
}

void AssetsDownloadQueue::ProcessNextQueueElement(const std::shared_ptr<State>& state) {
    // Any thread: the end of a transfer starts the next one on the transfer's own thread.
    IAssetsService::TemporaryDownloadStart start;
    {
        // The check, the removal and the count share one lock, so two threads cannot take the same
        // entry or the same last place.
        std::lock_guard lock(state->requestLock);
        if (state->activeDownloads >= state->maximumActiveDownloads || state->queue.empty()) return;
        auto next = state->Next();
        start = std::move(next->start);
        // Uses next->url, so it has to come before the erase that ends the iterator.
        state->requests[next->url].isBeingDownloaded = true;
        state->queue.erase(next);
        ++state->activeDownloads;
    }
    std::weak_ptr<State> weak = state;
    // Called without the lock, since the end may be reported before start returns and its handler
    // takes the same mutex.
    start([weak] {
        auto state = weak.lock();
        if (!state) return;
        {
            std::lock_guard lock(state->requestLock);
            --state->activeDownloads;
        }
        // Runs after the count went down and the lock was released; with the count still at the
        // limit, the next download would not start.
        ProcessNextQueueElement(state);
    });
}

bool AssetsDownloadQueue::IsQueued(std::string_view url) const {
    std::lock_guard lock(state_->requestLock);
    return state_->FindQueued(url) != state_->queue.end();
}

std::optional<float> AssetsDownloadQueue::QueuedPriority(std::string_view url) const {
    std::lock_guard lock(state_->requestLock);
    auto it = state_->FindQueued(url);
    if (it == state_->queue.end()) return std::nullopt;
    return it->priority;
}

void AssetsDownloadQueue::StopAllDownloads() {
    if (!state_) return;
    std::lock_guard lock(state_->requestLock);
    state_->queue.clear();
}

// No path can mean never asked for, not ended yet, or failed.
std::optional<std::filesystem::path> AssetsDownloadQueue::LocalPath(std::string_view url) const {
    std::lock_guard lock(state_->requestLock);
    auto it = state_->requests.find(url);
    if (it == state_->requests.end()) return std::nullopt;
    return it->second.localUrl;
}

int AssetsDownloadQueue::MaximumActiveDownloads() const {
    std::lock_guard lock(state_->requestLock);
    return state_->maximumActiveDownloads;
}

void AssetsDownloadQueue::SetMaximumActiveDownloads(int maximum) {
    {
        std::lock_guard lock(state_->requestLock);
        // At least 1, since with 0 the check in ProcessNextQueueElement would hold back every
        // download. Lowering the limit stops no running transfer; new ones wait until the active
        // count is below it.
        state_->maximumActiveDownloads = std::max(1, maximum);
    }
    ProcessNextQueueElement(state_);
}

int AssetsDownloadQueue::ActiveDownloads() const {
    std::lock_guard lock(state_->requestLock);
    return state_->activeDownloads;
}

int AssetsDownloadQueue::QueuedCount() const {
    std::lock_guard lock(state_->requestLock);
    return int(state_->queue.size());
}

}  // namespace vornix
