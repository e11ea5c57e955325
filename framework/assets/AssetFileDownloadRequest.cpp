#include "framework/assets/AssetFileDownloadRequest.h"

#include <system_error>

#include "framework/assets/FileDownloadRequest.h"
#include "framework/core/Log.h"

namespace vornix {

namespace fs = std::filesystem;

AssetFileDownloadRequest::AssetFileDownloadRequest(std::string url, std::string relativeSavePath,
                                                   std::uint32_t version, std::int64_t timeoutMs, Cache cache)
    : url_(std::move(url)),
      relativeSavePath_(std::move(relativeSavePath)),
      version_(version),
      timeoutMs_(timeoutMs),
      cache_(std::move(cache)) {
    const auto destination = cache_.Resolve(relativeSavePath_);
    fileDownloadRequest_ = std::make_shared<FileDownloadRequest>(
        url_, destination ? destination->string() : std::string(), TargetDirectory::Global, timeoutMs_);
    fileDownloadRequest_->DispatchEventsInMainThread = true;
    fileDownloadRequest_->OverwriteIfExists = true;
}

std::shared_ptr<AssetFileDownloadRequest> AssetFileDownloadRequest::Finished(std::string url,
                                                                              std::string relativeSavePath,
                                                                              bool success, Cache cache) {
    auto request = std::make_shared<AssetFileDownloadRequest>(std::move(url), std::move(relativeSavePath), 0, 0,
                                                              std::move(cache));
    request->Finalize(success);
    return request;
}

std::string AssetFileDownloadRequest::Error() const {
    if (ownError_) return *ownError_;
    return fileDownloadRequest_ ? fileDownloadRequest_->Error() : std::string();
}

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
    if (downloadStarted_) {
        Log::Error("The download process has already been started");
        return;
    }
    downloadStarted_ = true;
    successCallback_ = std::move(succeeded);
    failureCallback_ = std::move(failed);
    if (!cache_.Resolve(relativeSavePath_)) {
        Fail(AssetsRequestStatusCode::ResourceSaveFailed,
             "The cache path \"" + relativeSavePath_ + "\" is not inside the cache.");
        return;
    }
    if (progressChangedTo) fileDownloadRequest_->progressChangedTo.Subscribe(std::move(progressChangedTo));
    // The transfer keeps itself alive; it keeps this request alive through these until it ends.
    auto self = shared_from_this();
    fileDownloadRequest_->succeeded.Subscribe([self] { self->OnDownloadSucceeded(); });
    fileDownloadRequest_->failed.Subscribe([self] { self->OnDownloadFailed(); });
    fileDownloadRequest_->StartDownload();
}

void AssetFileDownloadRequest::CancelDownload() {
    if (fileDownloadRequest_) fileDownloadRequest_->CancelDownload();
}

void AssetFileDownloadRequest::Finalize(bool success) {
    isDone_ = true;
    isSuccessful_ = success;
    statusCode_ = ownStatus_ ? *ownStatus_ : MapFileDownloaderStatusCode(fileDownloadRequest_->StatusCode());
}

void AssetFileDownloadRequest::Fail(std::int32_t status, std::string error) {
    ownStatus_ = status;
    ownError_ = std::move(error);
    Finalize(false);
    if (auto callback = std::exchange(failureCallback_, {})) callback(shared_from_this());
    successCallback_ = {};
}

void AssetFileDownloadRequest::OnDownloadSucceeded() {
    const std::string mimeType = fileDownloadRequest_->ResponseHeader("Content-Type");
    const std::string extension = Cache::ExtensionForMimeType(mimeType);
    std::error_code ec;
    // An older copy under the final name goes first, so the new metadata never describes old content.
    if (!extension.empty()) {
        if (auto stale = cache_.Resolve(relativeSavePath_ + extension)) fs::remove(*stale, ec);
    }
    std::string error;
    if (!cache_.CreateFileMeta(relativeSavePath_, version_, mimeType, extension, &error)) {
        Log::ErrorFormat("Could not create meta file for asset '{0}' in version '{1}'. The file might be corrupted.",
                         relativeSavePath_, version_);
        Fail(AssetsRequestStatusCode::ResourceSaveFailed, std::move(error));
        return;
    }
    if (!extension.empty()) {
        const auto from = cache_.Resolve(relativeSavePath_);
        const auto to = cache_.Resolve(relativeSavePath_ + extension);
        if (from && to) fs::rename(*from, *to, ec);
        if (!from || !to || ec) {
            cache_.DeleteFile(relativeSavePath_, false);
            Fail(AssetsRequestStatusCode::ResourceSaveFailed,
                 "Could not name the downloaded file \"" + relativeSavePath_ + extension + "\".");
            return;
        }
        relativeSavePath_ += extension;
    }
    Finalize(true);
    failureCallback_ = {};
    if (auto callback = std::exchange(successCallback_, {})) callback(shared_from_this());
}

void AssetFileDownloadRequest::OnDownloadFailed() {
    // The transfer removed its partial file; an older cached copy stays as it was.
    Finalize(false);
    successCallback_ = {};
    if (auto callback = std::exchange(failureCallback_, {})) callback(shared_from_this());
}

}  // namespace vornix
