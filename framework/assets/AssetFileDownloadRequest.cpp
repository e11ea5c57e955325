/*
 * Downloads one file into the cache and reports the outcome once. The inner FileDownloadRequest
 * does the transfer; its worker thread runs StoreDownloaded, which writes metadata and gives the
 * file its final name, and its events then end this request on the main thread. The two threads
 * share only the small StoredFile record, which the worker fills before the event is sent. A
 * request starts at most once, and one that is already finalised cannot be started.
 */
#include "framework/assets/AssetFileDownloadRequest.h"

#include <system_error>
#include <utility>

#include "framework/assets/FileDownloadRequest.h"
#include "framework/core/Log.h"

namespace vornix {

namespace fs = std::filesystem;

namespace {

// The complete download lies under its partial name: metadata first, then the file under its final
// name, which carries the extension of its content type. Worker thread; only plain file steps.
enum class Stored { Done, MetaFailed, RenameFailed };

// Returns which step failed, so that the caller can tell a metadata failure from a failed rename.
// An unresolvable path or a missing partial file counts as a metadata failure. The extension is
// handed back for the final path.
Stored StoreDownloaded(const Cache& cache, const std::string& relativeSavePath, const fs::path& partial,
                       std::uint32_t version, const std::string& mimeType, std::string& extension,
                       std::string& error) {
    extension = Cache::ExtensionForMimeType(mimeType);
    const auto base = cache.Resolve(relativeSavePath);
    std::error_code ec;
    if (!base || !fs::is_regular_file(partial, ec)) {
        error = "Meta file cannot be created for non existing file: \"" + relativeSavePath + "\".";
        return Stored::MetaFailed;
    }
    fs::path content = *base;
    // Appends the text as it stands: "hero.v2" with ".png" gives "hero.v2.png", where
    // replace_extension would drop the ".v2".
    content += extension;
    // The older copy goes first (under whichever extension it had), so the new metadata never
    // describes old content, and a copy of another type is not left behind.
    if (auto old = cache.LoadFileMeta(relativeSavePath); old && old->fileExtension != extension) {
        fs::path oldContent = *base;
        oldContent += old->fileExtension;
        fs::remove(oldContent, ec);
    }
    // Having no older copy is fine: remove does not treat a missing file as an error, and ec is
    // overwritten by the rename below.
    fs::remove(content, ec);
    if (!cache.SaveFileMeta(relativeSavePath, AssetMetadata{version, mimeType, extension}, &error))
        return Stored::MetaFailed;
    // Comes last, so the new content appears under its final name only once its metadata has been
    // written.
    fs::rename(partial, content, ec);
    if (ec) {
        // The metadata is already on disk at this point, so the entry is taken back through the
        // cache.
        cache.DeleteFile(relativeSavePath, false);
        error = "Could not name the downloaded file \"" + relativeSavePath + extension + "\".";
        return Stored::RenameFailed;
    }
    return Stored::Done;
}

}  // namespace

AssetFileDownloadRequest::AssetFileDownloadRequest(std::string url, std::string relativeSavePath,
                                                   std::uint32_t version, std::int64_t timeoutMs, Cache cache)
    : url_(std::move(url)),
      relativeSavePath_(std::move(relativeSavePath)),
      version_(version),
      timeoutMs_(timeoutMs),
      cache_(std::move(cache)) {
    // A path that does not resolve gives the transfer an empty destination; StartDownload checks
    // the path again and refuses before that transfer could begin.
    const auto destination = cache_.Resolve(relativeSavePath_);
    fileDownloadRequest_ = std::make_shared<FileDownloadRequest>(
        url_, destination ? destination->string() : std::string(), TargetDirectory::Global, timeoutMs_);
    fileDownloadRequest_->DispatchEventsInMainThread = true;
    fileDownloadRequest_->OverwriteIfExists = true;
}

// Version and timeout are 0 because no transfer is started. Finalize marks the request done, so a
// later StartDownload only logs an error.
std::shared_ptr<AssetFileDownloadRequest> AssetFileDownloadRequest::Finished(std::string url,
                                                                              std::string relativeSavePath,
                                                                              bool success, Cache cache) {
    auto request = std::make_shared<AssetFileDownloadRequest>(std::move(url), std::move(relativeSavePath), 0, 0,
                                                              std::move(cache));
    request->Finalize(success);
    return request;
}

std::string AssetFileDownloadRequest::Error() const {
    // A refusal made here comes before whatever the transfer has to say, since the transfer never
    // ran in that case.
    if (ownError_) return *ownError_;
    return fileDownloadRequest_ ? fileDownloadRequest_->Error() : std::string();
}

// Follows relativeSavePath_, so the result changes on success: "img/a" becomes "img/a.png" once
// the extension is known.
fs::path AssetFileDownloadRequest::DestinationPath() const {
    return cache_.root() / relativeSavePath_;
}

void AssetFileDownloadRequest::StartDownload() {
    StartDownload({}, {}, {});
}

void AssetFileDownloadRequest::StartDownload(ProgressCallback progressChangedTo, DownloadCallback succeeded,
                                             DownloadCallback failed) {
    if (isDone_) {
        Log::Error("The download process has already been finalized.");
        return;
    }
    // The flag is set before anything else happens, so a callback that calls StartDownload again
    // is turned away.
    if (downloadStarted_) {
        Log::Error("The download process has already been started");
        return;
    }
    downloadStarted_ = true;
    successCallback_ = std::move(succeeded);
    failureCallback_ = std::move(failed);
    if (!cache_.Resolve(relativeSavePath_)) {
        // No worker will run for a refused path, so the hook is called here, ahead of the failure
        // callback. The exchange empties it, which keeps it from running twice.
        if (auto ended = std::exchange(fileDownloadRequest_->onEndedInWorker, {})) ended();
        Fail(AssetsRequestStatusCode::ResourceSaveFailed,
             "The cache path \"" + relativeSavePath_ + "\" is not inside the cache.");
        return;
    }
    if (progressChangedTo) fileDownloadRequest_->progressChangedTo.Subscribe(std::move(progressChangedTo));
    // The transfer keeps itself alive; it keeps this request alive through these until it ends.
    auto self = shared_from_this();
    // Runs on the worker thread, so it captures copies and the shared record, not the request,
    // whose members belong to the main thread.
    fileDownloadRequest_->onSavedInWorker = [cache = cache_, path = relativeSavePath_, version = version_,
                                             stored = stored_](const fs::path& partial, const std::string& mimeType,
                                                               std::string& error) {
        const auto outcome = StoreDownloaded(cache, path, partial, version, mimeType, stored->extension, error);
        // Noted apart from the return value, which is false for both kinds of failure;
        // OnDownloadFailed picks the status code by it.
        stored->metaFailed = outcome == Stored::MetaFailed;
        return outcome == Stored::Done;
    };
    fileDownloadRequest_->succeeded.Subscribe([self] { self->OnDownloadSucceeded(); });
    fileDownloadRequest_->failed.Subscribe([self] { self->OnDownloadFailed(); });
    fileDownloadRequest_->StartDownload();
}

// Replaces any hook set earlier.
void AssetFileDownloadRequest::SetEndedInWorker(std::function<void()> ended) {
    fileDownloadRequest_->onEndedInWorker = std::move(ended);
}

void AssetFileDownloadRequest::CancelDownload() {
    if (fileDownloadRequest_) fileDownloadRequest_->CancelDownload();
}

// A status of our own wins over the one mapped from the transfer, so ownStatus_ has to be set
// before this call.
void AssetFileDownloadRequest::Finalize(bool success) {
    isDone_ = true;
    isSuccessful_ = success;
    statusCode_ = ownStatus_ ? *ownStatus_ : MapFileDownloaderStatusCode(fileDownloadRequest_->StatusCode());
}

void AssetFileDownloadRequest::Fail(std::int32_t status, std::string error) {
    ownStatus_ = status;
    ownError_ = std::move(error);
    Finalize(false);
    // The callback is moved out before it runs, so it runs once and what it captured is released
    // afterwards. The unused one is dropped for the same reason, as it might hold this request.
    if (auto callback = std::exchange(failureCallback_, {})) callback(shared_from_this());
    successCallback_ = {};
}

void AssetFileDownloadRequest::OnDownloadSucceeded() {
    // Appended before the callback runs, so the receiver already sees the final path.
    relativeSavePath_ += stored_->extension;
    Finalize(true);
    failureCallback_ = {};
    if (auto callback = std::exchange(successCallback_, {})) callback(shared_from_this());
}

void AssetFileDownloadRequest::OnDownloadFailed() {
    // The transfer removed its partial file; an older cached copy stays as it was.
    if (stored_->metaFailed) {
        Log::ErrorFormat("Could not create meta file for asset '{0}' in version '{1}'. The file might be corrupted.",
                         relativeSavePath_, version_);
        // Only the status is overridden; ownError_ stays unset, so Error() still returns the
        // transfer's text.
        ownStatus_ = AssetsRequestStatusCode::ResourceSaveFailed;
    }
    Finalize(false);
    successCallback_ = {};
    if (auto callback = std::exchange(failureCallback_, {})) callback(shared_from_this());
}

}  // namespace vornix
