#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/assets/Cache.h"
#include "framework/assets/IAssetRequest.h"

namespace vornix {

class FileDownloadRequest;

// One file downloaded into the cache with its metadata. On success the order is: the file is saved
// under a partial name, its metadata written, then the file renamed to the path with the
// extension of its content type (these file steps run on the transfer's worker thread). Create
// with std::make_shared; callbacks come on the main thread.
class AssetFileDownloadRequest : public IAssetFileDownloadRequest,
                                 public std::enable_shared_from_this<AssetFileDownloadRequest> {
public:
    AssetFileDownloadRequest(std::string url, std::string relativeSavePath, std::uint32_t version,
                             std::int64_t timeoutMs, Cache cache = Cache());
    // Already finalised, without a transfer: a cache hit (successful) or a refusal.
    static std::shared_ptr<AssetFileDownloadRequest> Finished(std::string url, std::string relativeSavePath,
                                                              bool success, Cache cache = Cache());

    void StartDownload();
    void StartDownload(ProgressCallback progressChangedTo, DownloadCallback succeeded, DownloadCallback failed);
    void CancelDownload();
    void Finalize(bool success);
    // Runs once when the transfer is over, on its worker thread (see FileDownloadRequest::onEndedInWorker),
    // or inside StartDownload when it is refused. Set before StartDownload.
    void SetEndedInWorker(std::function<void()> ended);

    bool IsDone() const override { return isDone_; }
    bool IsSuccessful() const override { return isSuccessful_; }
    std::int32_t StatusCode() const override { return statusCode_; }
    std::string Error() const override;
    std::string FileUrl() const override { return url_; }
    std::string RelativeSavePath() const override { return relativeSavePath_; }
    std::filesystem::path DestinationPath() const override;

    std::uint32_t version() const { return version_; }
    bool downloadStarted() const { return downloadStarted_; }
    const std::shared_ptr<FileDownloadRequest>& fileDownloadRequest() const { return fileDownloadRequest_; }

private:
    void OnDownloadSucceeded();
    void OnDownloadFailed();
    void Fail(std::int32_t status, std::string error);

    std::string url_;
    std::string relativeSavePath_;
    std::uint32_t version_;
    std::int64_t timeoutMs_;
    Cache cache_;
    std::shared_ptr<FileDownloadRequest> fileDownloadRequest_;
    bool isDone_ = false;
    bool isSuccessful_ = false;
    std::int32_t statusCode_ = AssetsRequestStatusCode::Success;
    bool downloadStarted_ = false;
    std::optional<std::string> ownError_;  // set when the failure is ours, not the transfer's
    std::optional<std::int32_t> ownStatus_;
    // Written by the worker step that stores the file, read on the main thread after it.
    struct StoredFile {
        std::string extension;
        bool metaFailed = false;
    };
    std::shared_ptr<StoredFile> stored_ = std::make_shared<StoredFile>();
    DownloadCallback successCallback_;
    DownloadCallback failureCallback_;
};

}  // namespace vornix
