/*
 * Declares the service behind IAssetsService together with the state its methods share. Public
 * calls come in two families: configured resources, named by identifier and optional variant, and
 * temporary ones, named by URL and version. The first family turns its arguments into a Target and
 * tracks transfers in one map of marks; the second works straight from the URL. Initialize is
 * meant to run before use and Deinitialize at the end, but the configuration is also read on
 * demand if a call needs it earlier.
 */
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/assets/AssetsConfigNode.h"
#include "framework/assets/AssetsResourcesLoader.h"
#include "framework/assets/Cache.h"
#include "framework/assets/IAssetsService.h"
#include "framework/core/ServiceRegistry.h"

namespace vornix {

class AssetRequest;

// The assets service: decides whether a resource comes from the shipped copy, the cache or the
// server, and cleans the cache once per start. Identifiers from the configuration (which a remote
// patch may change) are used as cache paths only when they are plain relative names.
class AssetsService : public IAssetsService {
public:
    static constexpr std::string_view kTypeName = "vornix.AssetsService";
    static constexpr std::string_view kInterfaceName = "vornix.IAssetsService";
    // How Core creates it: found as IAssetsService, when the "servicesFacade" node names it.
    static ServiceDeclaration Declaration();

    AssetsService() = default;
    // A cache somewhere else than the persistent data folder (tests).
    explicit AssetsService(Cache cache);
    ~AssetsService() override;

    void Initialize(Done done) override;
    void Deinitialize() override;

    void AddDefaultVariant(std::string variant) override;
    // Returns a copy, so changing it does not affect the service; AddDefaultVariant is the way to
    // add a preference.
    std::vector<std::string> GetDefaultVariants() const override { return defaultVariants_; }

    bool IsResourceUpToDate(std::string_view resource, Variant variant = std::nullopt) override;
    bool IsBundleUpToDate(std::string_view resource, Variant variant = std::nullopt) override;
    bool IsDownloadingResource(std::string_view resource, Variant variant = std::nullopt) override;
    // Null means either that nothing is being downloaded or that the resource was not found.
    std::shared_ptr<IAssetRequest> GetCurrentDownloadRequest(std::string_view resource,
                                                             Variant variant = std::nullopt) override;
    std::filesystem::path GetCachedResourcePath(std::string_view resource, Variant variant = std::nullopt) override;

    void DownloadResource(std::string_view resource, Variant variant = std::nullopt,
                          ProgressCallback progressChangedTo = {}, DownloadCallback succeeded = {},
                          DownloadCallback failed = {}) override;
    // Same work as DownloadResource: downloading does not depend on the kind of content.
    void DownloadBundle(std::string_view resource, Variant variant = std::nullopt,
                        ProgressCallback progressChangedTo = {}, DownloadCallback succeeded = {},
                        DownloadCallback failed = {}) override;
    void DeleteCachedResource(std::string_view resource, Variant variant = std::nullopt) override;
    void DeleteCachedBundle(std::string_view resource, Variant variant = std::nullopt) override;
    void CancelDownload(std::string_view resource, Variant variant = std::nullopt) override;

    std::shared_ptr<ITextureRequest> LoadTexture(std::string_view resource, Variant variant = std::nullopt,
                                                 TextureCallback ended = {},
                                                 TextureCallback progressUpdated = {}) override;
    std::shared_ptr<IBundleRequest> LoadBundle(std::string_view resource, Variant variant = std::nullopt,
                                               BundleCallback ended = {}, BundleCallback progressUpdated = {}) override;

    void DownloadTemporaryResource(std::string_view url, std::uint32_t resourceVersion,
                                   ProgressCallback progressChangedTo, DownloadCallback succeeded,
                                   DownloadCallback failed) override;
    // An empty result means the request was already answered through the callbacks. Otherwise the
    // caller runs the returned function once to start the transfer.
    TemporaryDownloadStart PrepareTemporaryResourceDownload(std::string_view url, std::uint32_t resourceVersion,
                                                            ProgressCallback progressChangedTo,
                                                            DownloadCallback succeeded,
                                                            DownloadCallback failed) override;
    bool IsTemporaryResourceUpToDate(std::string_view url, std::uint32_t resourceVersion) override;
    void DeleteTemporaryResource(std::string_view url) override;
    std::optional<std::filesystem::path> GetCachedTemporaryResourcePath(std::string_view url) override;
    std::shared_ptr<ITextureRequest> LoadTemporaryTexture(std::string_view url, std::uint32_t resourceVersion,
                                                          TextureCallback ended = {},
                                                          TextureCallback progressUpdated = {}) override;
    std::shared_ptr<IBundleRequest> LoadTemporaryBundle(std::string_view url, std::uint32_t resourceVersion,
                                                        BundleCallback ended = {},
                                                        BundleCallback progressUpdated = {}) override;

    // Null until the configuration is first read, and again after Deinitialize.
    const std::shared_ptr<AssetsConfigNode>& configNode() const { return configNode_; }
    const Cache& cache() const { return cache_; }
    // Cleans the cache as at start-up (Initialize runs it once).
    void CleanCache();
    void CancelAllDownloads();

private:
    // A configured variant with its cache path.
    struct Target {
        // Copies of the configuration entries, so a Target can outlive the node it came from.
        AssetsResource resource;
        AssetsResourceVariant variant;
        std::string cachePath;
        // The line break keeps the two parts apart: "ab" with "c" and "a" with "bc" give different
        // keys. It cannot occur inside a part, because a Target is only built from identifiers
        // that passed IsSafeIdentifier, which rejects control characters.
        std::string Key() const { return resource.identifier + '\n' + variant.identifier; }
        std::string Suffix() const;  // " variant \"hd\"" or nothing
    };
    std::optional<Target> Find(std::string_view resource, Variant variant);
    std::optional<AssetsResourceVariant> GetVariant(const AssetsResource& resource, Variant variant);
    bool IsVariantUpToDate(const Target& target);
    // Looks only at the shipped file; IsVariantUpToDate adds the cache to the question.
    bool IsShippedCopyGood(const AssetsResourceVariant& variant) const;
    std::optional<std::string> DownloadUrl(const AssetsResourceVariant& variant);
    // Moves an up-to-date copy from where earlier versions cached it; true when one was moved.
    bool MoveFromOldLayout(const Target& target, bool logMove);
    bool IsOldLayoutUpToDate(const Target& target);
    std::shared_ptr<AssetRequest> Mark(const Target& target) const;
    using Marks = std::map<std::string, std::shared_ptr<AssetRequest>>;  // by variant key
    // Static and given the map, so that download callbacks can call it without a living service.
    static void Unmark(Marks& marks, const std::string& key, const AssetRequest* request);
    void Download(std::string_view resource, Variant variant, ProgressCallback progress, DownloadCallback succeeded,
                  DownloadCallback failed);
    void Load(const std::shared_ptr<AssetRequest>& request, std::string_view resource, Variant variant,
              bool bundle);
    void LoadTemporary(const std::shared_ptr<AssetRequest>& request, std::string_view url, std::uint32_t version);
    std::int64_t Timeout() const;
    // Loads the configuration if it is absent, unlike Timeout, which is const and uses a default
    // then.
    AssetsConfigNode& Node();

    // Must stay declared before loader_, which is initialized from it.
    Cache cache_;
    // Holds its own copy of the cache object, made when the service is built.
    AssetsResourcesLoader loader_{cache_};
    std::shared_ptr<AssetsConfigNode> configNode_;
    // Used only as a set of accepted names: neither the order of adding nor a duplicate changes
    // which variant is chosen.
    std::vector<std::string> defaultVariants_;
    // Shared with the callbacks of running transfers, which may end after the service is
    // destroyed. The map has no lock, so those callbacks must run on the thread that calls the
    // service.
    std::shared_ptr<Marks> downloadRequests_ = std::make_shared<Marks>();
};

}  // namespace vornix
