/*
 * Carries a request to its one end and tells its listeners. Finish and CancelDownload close in the
 * same order: outcome fields, progress 1, done flag, Idle state, then OnFinished. The texture and
 * bundle classes turn the two hooks into callbacks that receive the request under its own type.
 */
#include "framework/assets/AssetRequest.h"

#include "framework/assets/AssetFileDownloadRequest.h"
#include "framework/core/Log.h"

namespace vornix {

std::shared_ptr<IAssetFileDownloadRequest> AssetRequest::FileDownloadRequest() const {
    return fileDownload_;
}

void AssetRequest::SetFileDownloadRequest(std::shared_ptr<AssetFileDownloadRequest> request) {
    fileDownload_ = std::move(request);
}

void AssetRequest::SetProgress(float progress) {
    progress_ = progress;
    OnProgressUpdated();
}

void AssetRequest::Finish(bool success) {
    if (isDone_) return;
    // Holds a reference, so a callback that drops the last outside one cannot destroy the request
    // before the lines below have run.
    auto keep = shared_from_this();
    if (success) {
        isSuccessful_ = true;
        Log::Info("Asset request has been completed.");
    } else {
        isSuccessful_ = false;
        // An empty error text counts as an unknown failure and replaces a status code set earlier,
        // so callers set the error before they finish with false.
        if (error_.empty()) {
            statusCode_ = AssetsRequestStatusCode::UnknownError;
            error_ = "Unknown texture request error.";
            Log::Error("Asset request finished with an unknown error.");
        } else {
            Log::ErrorFormat("Asset request finished with an error: \"{0}\".", error_);
        }
    }
    // Reported before isDone_ is set: a progress callback that sees 1 here still reads IsDone() as
    // false.
    SetProgress(1);
    isDone_ = true;
    state_ = AssetRequestState::Idle;
    OnFinished();
}

void AssetRequest::CancelDownload() {
    if (state_ != AssetRequestState::Downloading || isDone_) {
        Log::Warning("Cannot cancel request which is currently not downloading file.");
        return;
    }
    auto keep = shared_from_this();
    if (fileDownload_) fileDownload_->CancelDownload();
    isSuccessful_ = false;
    statusCode_ = AssetsRequestStatusCode::ClientClosedRequest;
    error_ = "Client closed the request.";
    SetProgress(1);
    isDone_ = true;
    state_ = AssetRequestState::Idle;
    OnFinished();
}

void TextureRequest::OnProgressUpdated() {
    if (ProgressUpdated) ProgressUpdated(std::dynamic_pointer_cast<TextureRequest>(shared_from_this()));
}

void TextureRequest::OnFinished() {
    // Emptied before the call, so a finish that comes again from inside the callback does not run
    // it twice.
    if (auto callback = std::exchange(Finished, {})) callback(std::dynamic_pointer_cast<TextureRequest>(shared_from_this()));
    ProgressUpdated = {};
}

void BundleRequest::OnProgressUpdated() {
    if (ProgressUpdated) ProgressUpdated(std::dynamic_pointer_cast<BundleRequest>(shared_from_this()));
}

void BundleRequest::OnFinished() {
    if (auto callback = std::exchange(Finished, {})) callback(std::dynamic_pointer_cast<BundleRequest>(shared_from_this()));
    ProgressUpdated = {};
}

}  // namespace vornix
