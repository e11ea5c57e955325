#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/assets/IAssetRequest.h"
#include "framework/core/IService.h"

namespace vornix {

// Downloadable content kept on the device: named resources declared in the "CoreAssets" node
// (each with variants, a required version, a path on the content server and maybe a shipped copy),
// and temporary resources known only by URL and version. Main thread; callbacks come there too.
// Forms without a variant pick one by the default-variant rule. Naming a resource or variant the
// configuration lacks is an argument error (Exceptions::Throw; when it does not raise, the call
// does nothing and answers false, an empty path or a failed request).
class IAssetsService : public IService {
public:
    using Variant = std::optional<std::string_view>;

    virtual void AddDefaultVariant(std::string variant) = 0;
    virtual std::vector<std::string> GetDefaultVariants() const = 0;

    virtual bool IsResourceUpToDate(std::string_view resource, Variant variant = std::nullopt) = 0;
    virtual bool IsBundleUpToDate(std::string_view resource, Variant variant = std::nullopt) = 0;
    virtual bool IsDownloadingResource(std::string_view resource, Variant variant = std::nullopt) = 0;
    virtual std::shared_ptr<IAssetRequest> GetCurrentDownloadRequest(std::string_view resource,
                                                                     Variant variant = std::nullopt) = 0;
    // Absolute; whether or not the file is there.
    virtual std::filesystem::path GetCachedResourcePath(std::string_view resource, Variant variant = std::nullopt) = 0;

    virtual void DownloadResource(std::string_view resource, Variant variant = std::nullopt,
                                  ProgressCallback progressChangedTo = {}, DownloadCallback succeeded = {},
                                  DownloadCallback failed = {}) = 0;
    virtual void DownloadBundle(std::string_view resource, Variant variant = std::nullopt,
                                ProgressCallback progressChangedTo = {}, DownloadCallback succeeded = {},
                                DownloadCallback failed = {}) = 0;
    // The file and its metadata; empty folders above it go too.
    virtual void DeleteCachedResource(std::string_view resource, Variant variant = std::nullopt) = 0;
    virtual void DeleteCachedBundle(std::string_view resource, Variant variant = std::nullopt) = 0;
    virtual void CancelDownload(std::string_view resource, Variant variant = std::nullopt) = 0;

    // The request comes back at once and finishes later (or has finished already).
    virtual std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resource, Variant variant = std::nullopt,
                                                         TextureCallback ended = {},
                                                         TextureCallback progressUpdated = {}) = 0;
    virtual std::shared_ptr<IBundleRequest> LoadBundle(std::string_view resource, Variant variant = std::nullopt,
                                                       BundleCallback ended = {},
                                                       BundleCallback progressUpdated = {}) = 0;

    // Temporary resources. failed gets none for an empty URL.
    virtual void DownloadTemporaryResource(std::string_view url, std::uint32_t resourceVersion,
                                           ProgressCallback progressChangedTo, DownloadCallback succeeded,
                                           DownloadCallback failed) = 0;
    // The same download made ready on the main thread and started later from any thread, so a
    // download queue starts its next file the moment a transfer ends rather than a frame later.
    // The callbacks come as above, on the main thread; the start is given what runs once on the
    // transfer's thread when it is over. None when the answer came already, inside the call (a copy
    // in the cache, an empty URL, a name the cache refuses).
    using TemporaryDownloadStart = std::function<void(std::function<void()> endedInWorker)>;
    virtual TemporaryDownloadStart PrepareTemporaryResourceDownload(std::string_view url,
                                                                    std::uint32_t resourceVersion,
                                                                    ProgressCallback progressChangedTo,
                                                                    DownloadCallback succeeded,
                                                                    DownloadCallback failed) = 0;
    virtual bool IsTemporaryResourceUpToDate(std::string_view url, std::uint32_t resourceVersion) = 0;
    virtual void DeleteTemporaryResource(std::string_view url) = 0;
    // None when the cache has no metadata for the URL.
    virtual std::optional<std::filesystem::path> GetCachedTemporaryResourcePath(std::string_view url) = 0;
    virtual std::shared_ptr<ITextureRequest> LoadTemporaryTexture(std::string_view url, std::uint32_t resourceVersion,
                                                                  TextureCallback ended = {},
                                                                  TextureCallback progressUpdated = {}) = 0;
    virtual std::shared_ptr<IBundleRequest> LoadTemporaryBundle(std::string_view url, std::uint32_t resourceVersion,
                                                                BundleCallback ended = {},
                                                                BundleCallback progressUpdated = {}) = 0;
};

}  // namespace vornix
