#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "framework/assets/AssetsRequestStatusCode.h"

namespace zumbra {
struct Texture;
}

namespace vornix {

class AssetBundle;

// One file transfer into the cache, as its callers see it.
class IAssetFileDownloadRequest {
public:
    virtual ~IAssetFileDownloadRequest() = default;
    virtual bool IsDone() const = 0;
    virtual bool IsSuccessful() const = 0;
    virtual std::int32_t StatusCode() const = 0;  // an AssetsRequestStatusCode
    virtual std::string Error() const = 0;
    virtual std::string FileUrl() const = 0;  // the URL asked for (redirects do not change it)
    virtual std::string RelativeSavePath() const = 0;  // gains the file extension after success
    virtual std::filesystem::path DestinationPath() const = 0;  // absolute
};

// What a caller of a load holds.
class IAssetRequest {
public:
    virtual ~IAssetRequest() = default;
    virtual std::shared_ptr<IAssetFileDownloadRequest> FileDownloadRequest() const = 0;
    virtual AssetRequestState State() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool IsSuccessful() const = 0;
    virtual std::string Error() const = 0;
    virtual std::int32_t StatusCode() const = 0;
    virtual float Progress() const = 0;
    virtual void CancelDownload() = 0;
};

class ITextureRequest : public virtual IAssetRequest {
public:
    virtual std::shared_ptr<zumbra::Texture> LoadedTexture() const = 0;
};

class IBundleRequest : public virtual IAssetRequest {
public:
    virtual std::shared_ptr<AssetBundle> Bundle() const = 0;
};

using ProgressCallback = std::function<void(float progress)>;
using DownloadCallback = std::function<void(const std::shared_ptr<IAssetFileDownloadRequest>& request)>;
using TextureCallback = std::function<void(const std::shared_ptr<ITextureRequest>& request)>;
using BundleCallback = std::function<void(const std::shared_ptr<IBundleRequest>& request)>;

}  // namespace vornix
