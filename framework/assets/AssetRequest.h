/*
 * Holds the state that the load and download code writes and callers read through the interface.
 * The base class keeps the common outcome and calls two empty hooks, which the texture and bundle
 * requests override to reach their own callbacks. The loaded object lives in the derived class, so
 * the loader has to know which kind it is filling.
 */
#pragma once
#include <memory>
#include <string>

#include "framework/assets/IAssetRequest.h"

namespace vornix {

class AssetFileDownloadRequest;

// A load or download in progress, as the assets service hands it out. Main thread. It finishes
// once: a cancel that took effect, or a failure arriving after it, leaves it as it is.
class AssetRequest : public virtual IAssetRequest, public std::enable_shared_from_this<AssetRequest> {
public:
    AssetRequest() = default;
    ~AssetRequest() override = default;

    std::shared_ptr<IAssetFileDownloadRequest> FileDownloadRequest() const override;
    AssetRequestState State() const override { return state_; }
    bool IsDone() const override { return isDone_; }
    bool IsSuccessful() const override { return isSuccessful_; }
    std::string Error() const override { return error_; }
    std::int32_t StatusCode() const override { return statusCode_; }
    float Progress() const override { return progress_; }
    void CancelDownload() override;

    // The request must be owned by a shared_ptr, since this calls shared_from_this(). Once the
    // request is done, further calls return at once.
    void Finish(bool success);
    // Stores the value without clamping it or looking at isDone_, so code that may report late
    // checks IsDone() first.
    void SetProgress(float progress);
    void SetState(AssetRequestState state) { state_ = state; }
    void SetError(std::string error) { error_ = std::move(error); }
    void SetStatusCode(std::int32_t code) { statusCode_ = code; }
    void SetFileDownloadRequest(std::shared_ptr<AssetFileDownloadRequest> request);
    const std::shared_ptr<AssetFileDownloadRequest>& fileDownload() const { return fileDownload_; }

protected:
    virtual void OnProgressUpdated() {}
    virtual void OnFinished() {}

private:
    std::shared_ptr<AssetFileDownloadRequest> fileDownload_;
    AssetRequestState state_ = AssetRequestState::Idle;
    // Goes from false to true once and is not cleared, so one object serves one load.
    bool isDone_ = false;
    bool isSuccessful_ = false;
    std::string error_;
    // Starts as Success, so it says nothing about the outcome until the request is done.
    std::int32_t statusCode_ = AssetsRequestStatusCode::Success;
    float progress_ = 0;
};

class TextureRequest : public AssetRequest, public ITextureRequest {
public:
    std::shared_ptr<zumbra::Texture> LoadedTexture() const override { return loadedTexture; }

    std::shared_ptr<zumbra::Texture> loadedTexture;
    // Both callbacks are emptied when the request finishes, which also breaks the cycle made by a
    // callback that captured the request.
    TextureCallback Finished;
    TextureCallback ProgressUpdated;

protected:
    void OnProgressUpdated() override;
    void OnFinished() override;
};

class BundleRequest : public AssetRequest, public IBundleRequest {
public:
    std::shared_ptr<AssetBundle> Bundle() const override { return bundle; }

    // The loader assigns this before it calls Finish, so the Finished callback can already read
    // it; null after a failed load.
    std::shared_ptr<AssetBundle> bundle;
    BundleCallback Finished;
    BundleCallback ProgressUpdated;

protected:
    void OnProgressUpdated() override;
    void OnFinished() override;
};

}  // namespace vornix
