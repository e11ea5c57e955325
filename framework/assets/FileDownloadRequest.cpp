/*
 * Downloads one URL into a file through an HTTP client shared by the process, and reports the end
 * once, as succeeded or failed. StartDownload lets the client write a partial file beside the
 * destination; when the transfer ends, Conclude turns the response into a status code and has the
 * file put in place or removed. Complete then stores the result and raises the event, through the
 * main-thread dispatcher if asked. Flags, worker hooks and progress listeners are read in
 * StartDownload, so set them before it. clientMutex guards what requests share, mutex_ the state
 * of one request.
 */
#include "framework/assets/FileDownloadRequest.h"

#include <fmt/core.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "engine/net/HttpClient.h"
#include "framework/assets/AssetsRequestStatusCode.h"
#include "framework/assets/Cache.h"
#include "framework/core/ApplicationPaths.h"
#include "framework/core/ThreadUtility.h"

namespace vornix {

namespace fs = std::filesystem;

namespace {

std::mutex clientMutex;
std::shared_ptr<zumbra::HttpClient> sharedClient;
FileDownloadRequest::MainThreadDispatcher mainThreadDispatcher;  // under clientMutex

// Returns a copy, so the dispatcher later runs without clientMutex held. ThreadUtility serves when
// none was set.
FileDownloadRequest::MainThreadDispatcher CurrentMainThreadDispatcher() {
    std::lock_guard lock(clientMutex);
    if (mainThreadDispatcher) return mainThreadDispatcher;
    return [](std::function<void()> call) { ThreadUtility::ExecuteOnMainThread(std::move(call)); };
}

// Counts across all requests, so two downloads to the same destination write different partial
// files.
std::atomic<std::uint64_t> partialCounter{0};

// Starts out as UnknownError, so an outcome that sets no code still ends as a failure.
struct Ending {
    std::int32_t code = FileDownloaderStatusCode::UnknownError;
    std::string error;
    long httpStatus = 0;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Worker side: what the transfer came to, with the partial file renamed into place or removed.
// place: puts the complete partial file where it belongs (by default renames it to the destination);
// false and error when it cannot.
using Placer = std::function<bool(const fs::path& partial, const std::string& contentType, std::string& error)>;

// Runs before any event is raised, so listeners to succeeded find the file already placed. place
// is called only for a completed transfer with a good status; every failure, including one from
// place, removes the partial file.
Ending Conclude(const zumbra::HttpResponse& r, const fs::path& partial, const Placer& place) {
    using zumbra::HttpOutcome;
    Ending e;
    e.httpStatus = r.status;
    e.headers = r.headers;
    switch (r.outcome) {
        case HttpOutcome::Cancelled:
            e.code = FileDownloaderStatusCode::WebRequestCanceled;
            e.error = "Request has been cancelled.";
            break;
        case HttpOutcome::Timeout:
            e.code = FileDownloaderStatusCode::Timeout;
            e.error = "Request timed out.";
            break;
        case HttpOutcome::NoSpace:
            e.code = FileDownloaderStatusCode::NoSpaceOnDisk;
            e.error = "There is no space on the disk to download the file";
            break;
        case HttpOutcome::FileError:
            e.code = FileDownloaderStatusCode::FileSaveFailed;
            e.error = fmt::format("Unhandled IO exception during file download.\n{0} ", r.error);
            break;
        case HttpOutcome::Refused:
        case HttpOutcome::NetworkError:
            e.code = FileDownloaderStatusCode::FromHttpStatus(r.status);
            e.error = r.error;
            break;
        case HttpOutcome::Completed:
            // Completed says only that the exchange finished. An answer such as 404 also arrives
            // here and must not replace the destination.
            if (!r.ok()) {
                e.code = FileDownloaderStatusCode::FromHttpStatus(r.status);
                e.error = fmt::format("The server answered with HTTP status {0}.", r.status);
                break;
            }
            if (std::string error; !place(partial, r.Header("Content-Type"), error)) {
                e.code = FileDownloaderStatusCode::FileSaveFailed;
                e.error = std::move(error);
            } else {
                e.code = FileDownloaderStatusCode::Success;
            }
            break;
    }
    if (e.code != FileDownloaderStatusCode::Success) {
        std::error_code ec;
        // The error is ignored because the transfer may have failed before it created the file.
        fs::remove(partial, ec);
        // A failure whose status maps to 0 gets a code that callers can tell apart.
        if (e.code == 0) e.code = FileDownloaderStatusCode::UnknownError;
    }
    return e;
}

}  // namespace

// Joining with "/" discards the root folder when path is absolute, so path should be relative for
// every root but Global, which returns it as given.
fs::path ResolveTargetPath(std::string_view path, TargetDirectory root) {
    const fs::path relative{std::string(path)};
    switch (root) {
        case TargetDirectory::Global: return relative;
        case TargetDirectory::DataPath: return ApplicationPaths::DataPath() / relative;
        case TargetDirectory::PersistentDataPath: return ApplicationPaths::PersistentDataPath() / relative;
        case TargetDirectory::Cache: return ApplicationPaths::TemporaryCachePath() / relative;
        case TargetDirectory::StreamingAssets: return ApplicationPaths::StreamingAssetsPath() / relative;
    }
    return relative;
}

FileDownloadRequest::FileDownloadRequest(std::string url, std::string destinationPath, TargetDirectory root,
                                         std::int64_t timeoutMs)
    : url_(std::move(url)), destination_(std::move(destinationPath)), root_(root), timeoutMs_(timeoutMs) {}

FileDownloadRequest::~FileDownloadRequest() = default;

// The client is made on first use, also after SetHttpClient was given null. The returned pointer
// keeps a client alive that is replaced meanwhile.
std::shared_ptr<zumbra::HttpClient> FileDownloadRequest::HttpClient() {
    std::lock_guard lock(clientMutex);
    if (!sharedClient) sharedClient = std::make_shared<zumbra::HttpClient>();
    return sharedClient;
}

void FileDownloadRequest::SetMainThreadDispatcher(MainThreadDispatcher dispatcher) {
    std::lock_guard lock(clientMutex);
    mainThreadDispatcher = std::move(dispatcher);
}

void FileDownloadRequest::SetHttpClient(std::shared_ptr<zumbra::HttpClient> client) {
    std::shared_ptr<zumbra::HttpClient> old;
    {
        std::lock_guard lock(clientMutex);
        old = std::exchange(sharedClient, std::move(client));
    }
    // The old client (and its worker) ends here, outside the lock.
}

bool FileDownloadRequest::IsStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

bool FileDownloadRequest::IsDone() const {
    std::lock_guard lock(mutex_);
    return done_;
}

std::string FileDownloadRequest::ResponseHeader(std::string_view name) const {
    // The headers go into a temporary response to reuse its lookup. They are there once Complete
    // has stored them.
    zumbra::HttpResponse view;
    view.headers = headers_;
    return view.Header(name);
}

// Only the first call has an effect. The request must be owned by a shared_ptr, since
// shared_from_this throws otherwise.
void FileDownloadRequest::StartDownload() {
    {
        std::lock_guard lock(mutex_);
        if (started_) return;
        started_ = true;
    }
    const fs::path destination = DestinationPath();
    const bool dispatch = DispatchEventsInMainThread;
    auto self = shared_from_this();
    // The dispatcher is captured now, so a later SetMainThreadDispatcher does not affect this
    // request.
    auto deliver = [dispatch, toMain = CurrentMainThreadDispatcher()](std::function<void()> call) {
        if (dispatch) {
            toMain(std::move(call));
        } else {
            call();
        }
    };

    std::error_code ec;
    if (!OverwriteIfExists && fs::exists(destination, ec)) {
        // Nothing was sent, so here the hook runs on the thread that called StartDownload.
        if (onEndedInWorker) onEndedInWorker();
        deliver([self, destination] {
            self->Complete(FileDownloaderStatusCode::FileAlreadyExist,
                           fmt::format("Destination target file ({0}) exists. Set OverwriteIfExists to true, if you "
                                       "want to enable file overwrites.",
                                       destination.string()),
                           0, {});
        });
        return;
    }

    // The partial file lies in the destination's own folder, so the final rename needs no copy
    // between file systems. "clip" becomes "clip.1.download" for the first request.
    fs::path partial = destination;
    partial += "." + std::to_string(++partialCounter) + std::string(Cache::kPartialSuffix);
    zumbra::HttpRequest request;
    request.url = url_;
    request.timeoutMs = timeoutMs_;
    request.destination = partial;

    auto client = HttpClient();
    std::weak_ptr<FileDownloadRequest> weak = self;
    // A hook given in onSavedInWorker replaces the default rename, so it has to move the partial
    // file itself.
    Placer place = onSavedInWorker;
    if (!place) {
        place = [destination](const fs::path& from, const std::string&, std::string& error) {
            std::error_code ec;
            fs::rename(from, destination, ec);
            if (ec) error = fmt::format("Unhandled IO exception during file download.\n{0} ", ec.message());
            return !ec;
        };
    }
    // Holding self keeps the request alive until it ends, even if the caller lets go of it.
    // Progress holds a weak pointer, as a late report may simply be dropped.
    auto onDone = [self, deliver, partial, place = std::move(place),
                   ended = onEndedInWorker](const zumbra::HttpResponse& response) {
        // std::function must be copyable; the shared_ptr allows that and still lets the strings be
        // moved out of the ending.
        auto ending = std::make_shared<Ending>(Conclude(response, partial, place));
        if (ended) ended();
        deliver([self, ending] {
            self->Complete(ending->code, std::move(ending->error), ending->httpStatus, std::move(ending->headers));
        });
    };
    auto onProgress = [weak, deliver](std::uint64_t received, std::uint64_t total) {
        // Without a known total there is no fraction to report, and the division below would be by
        // zero.
        if (total == 0) return;
        const float value = float(double(received) / double(total));
        deliver([weak, value] {
            auto request = weak.lock();
            // A report may still be queued when the request completes; this check drops it.
            if (request && !request->IsDone()) request->progressChangedTo.Raise(value);
        });
    };
    // Progress crosses to the main thread about once per percent: only when someone listens.
    const auto id = client->Send(std::move(request), std::move(onDone),
                                 progressChangedTo.empty() ? zumbra::HttpClient::Progress{} : std::move(onProgress));
    std::lock_guard lock(mutex_);
    requestId_ = id;
    client_ = client;
}

void FileDownloadRequest::CancelDownload() {
    std::shared_ptr<zumbra::HttpClient> client;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (!started_ || done_) return;
        client = client_.lock();
        id = requestId_;
    }
    // Called without mutex_, because Complete locks it and would block if the cancellation ended
    // the request within this call. Listeners hear of it through failed, with WebRequestCanceled.
    if (client && id) client->Cancel(id);
}

void FileDownloadRequest::Complete(std::int32_t code, std::string error, long httpStatus,
                                   std::vector<std::pair<std::string, std::string>> headers) {
    {
        // The first ending wins and a later one raises nothing. The lock is released before the
        // listeners run, so they may call IsDone.
        std::lock_guard lock(mutex_);
        if (done_) return;
        done_ = true;
    }
    statusCode_ = code;
    error_ = std::move(error);
    httpStatus_ = httpStatus;
    headers_ = std::move(headers);
    // Raised last, so listeners read the final code, error and headers.
    Raise(code == FileDownloaderStatusCode::Success);
}

void FileDownloadRequest::Raise(bool success) {
    // Listeners may hold the last other reference to this request, and clearing them would then
    // destroy it in the middle of this method.
    auto keep = shared_from_this();
    if (success) {
        succeeded.Raise();
    } else {
        failed.Raise();
    }
    // The listeners are heard once; letting them go also frees whatever they hold.
    succeeded.Clear();
    failed.Clear();
    progressChangedTo.Clear();
}

}  // namespace vornix
