/*
 * Serves configured resources and temporary URLs from shipped files, the cache folder or a server.
 * A resource name and optional variant go through Find, which yields a Target holding copies of
 * the configuration entries and a cache path; the other calls work on that Target. Load and
 * Download try local copies first, and enter a mark in downloadRequests_ before a transfer starts;
 * the end of the transfer removes it. Temporary resources are not marked and get their path from
 * the URL. Initialize reads the configuration before cleaning, because the configured variants
 * decide what stays in the cache.
 */
#include "framework/assets/AssetsService.h"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>

#include "framework/assets/AssetFileDownloadRequest.h"
#include "framework/assets/AssetRequest.h"
#include "framework/assets/AssetBundle.h"
#include "framework/assets/AssetsUtility.h"
#include "framework/core/ApplicationPaths.h"
#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"

namespace vornix {

namespace fs = std::filesystem;

namespace {

// Reports a bad argument through Exceptions::Throw. The callers still return an empty result after
// it, so they also work when Throw comes back instead of unwinding.
void ArgumentError(std::string text) {
    Exceptions::Throw(std::invalid_argument(std::move(text)));
}

// Attaches the callbacks before the request is handed to a load, because Load can finish the
// request before it returns.
template <class Request, class Callback>
std::shared_ptr<Request> MakeRequest(Callback ended, Callback progressUpdated) {
    auto request = std::make_shared<Request>();
    request->Finished = std::move(ended);
    request->ProgressUpdated = std::move(progressUpdated);
    return request;
}

// A request that ends at once because the call itself was wrong.
void Refuse(const std::shared_ptr<AssetRequest>& request, std::string error) {
    // Error and status are filled in before Finish, so the request is complete by the time it
    // ends.
    request->SetError(std::move(error));
    request->SetStatusCode(AssetsRequestStatusCode::UnknownError);
    request->Finish(false);
}

}  // namespace

ServiceDeclaration AssetsService::Declaration() {
    ServiceDeclaration declaration;
    declaration.typeName = std::string(kTypeName);
    declaration.identifyingTypeName = std::string(kInterfaceName);
    declaration.factory = [] { return std::make_shared<AssetsService>(); };
    return declaration;
}

// loader_ copies the cache from the member, because the parameter has already been moved from.
// This relies on cache_ being declared before loader_ in the class.
AssetsService::AssetsService(Cache cache) : cache_(std::move(cache)), loader_(cache_) {}

AssetsService::~AssetsService() = default;

// Default variants are dropped here, so they have to be added after Initialize, not before.
// CleanCache works from the configuration just read, and done hears of success only once the
// cleaning is over.
void AssetsService::Initialize(Done done) {
    configNode_ = Core::Config().GetDeserializedPropertyTree<AssetsConfigNode>(AssetsConfigNode::kKey);
    defaultVariants_.clear();
    CleanCache();
    if (done) done(true);
}

// Cancelling does not empty the marks itself: a transfer removes its own mark when it ends, which
// may be after this returns. A later call that needs the configuration reads it again through
// Node.
void AssetsService::Deinitialize() {
    defaultVariants_.clear();
    CancelAllDownloads();
    configNode_.reset();
}

// Reads the configuration on first use, so it also serves calls made before Initialize or after
// Deinitialize. The returned reference must not be kept across Deinitialize, which lets go of the
// node.
AssetsConfigNode& AssetsService::Node() {
    if (!configNode_)
        configNode_ = Core::Config().GetDeserializedPropertyTree<AssetsConfigNode>(AssetsConfigNode::kKey);
    return *configNode_;
}

// Does not read the configuration: without a node it falls back to the timeout of a default-built
// AssetsConfigNode. Configured resources have already loaded the node through Find, so the
// fallback matters for temporary ones.
std::int64_t AssetsService::Timeout() const {
    return configNode_ ? configNode_->timeout : AssetsConfigNode{}.timeout;
}

// The text starts with a space so that log formats can put it straight after the quoted resource
// name, and it vanishes when the variant has no identifier.
std::string AssetsService::Target::Suffix() const {
    return variant.identifier.empty() ? std::string() : fmt::format(" variant \"{0}\"", variant.identifier);
}

void AssetsService::AddDefaultVariant(std::string variant) {
    defaultVariants_.push_back(std::move(variant));
}

// Picks the variant to use. A named variant must exist, with no fallback to another one. Without a
// name, a resource that has no variants gives its defaultVariant; otherwise the first of its
// variants that is among the preferences wins. With variants "sd", "hd" and preferences "hd", "sd"
// the result is "sd". No match is reported as an argument error.
std::optional<AssetsResourceVariant> AssetsService::GetVariant(const AssetsResource& resource, Variant variant) {
    if (variant) {
        for (const auto& v : resource.GetVariants()) {
            if (v.identifier == *variant) return v;
        }
        ArgumentError(fmt::format("Variant with identifier \"{0}\" does not exist in \"{1}\" resource.", *variant,
                                  resource.identifier));
        return std::nullopt;
    }
    if (!resource.HasVariants()) return resource.defaultVariant;
    // The resource's own order decides, not the order of the preferences.
    for (const auto& v : resource.variants) {
        if (std::find(defaultVariants_.begin(), defaultVariants_.end(), v.identifier) != defaultVariants_.end())
            return v;
    }
    ArgumentError(fmt::format("Resource with identifier \"{0}\" contains at least one variant. None from default "
                              "variants were found. Use GetVariant with variantName instead.",
                              resource.identifier));
    return std::nullopt;
}

// Common entry for calls that name a configured resource. It fails, after reporting the reason,
// when the name is unknown, no variant fits, or the identifiers cannot form a cache path. Callers
// must check the result before going on.
std::optional<AssetsService::Target> AssetsService::Find(std::string_view resource, Variant variant) {
    const auto& resources = Node().resources;
    auto it = std::find_if(resources.begin(), resources.end(),
                           [&](const AssetsResource& r) { return r.identifier == resource; });
    if (it == resources.end()) {
        ArgumentError(fmt::format("Could not find resource named \"{0}\" in Assets config.", resource));
        return std::nullopt;
    }
    auto chosen = GetVariant(*it, variant);
    if (!chosen) return std::nullopt;
    auto path = AssetsUtility::GetVariantCachePath(*it, *chosen);
    if (!path) {
        ArgumentError(fmt::format("Resource \"{0}\" variant \"{1}\" cannot be kept in the cache: identifiers must be "
                                  "relative names without \"..\" or backslashes.",
                                  it->identifier, chosen->identifier));
        return std::nullopt;
    }
    // Target takes copies, so it does not depend on the configuration node staying alive.
    return Target{*it, *chosen, *path};
}

// A shipped copy counts when its version is at least the required one and the file is really
// there. With version 3 required, a shipped 2 is passed over while 3 and 4 are accepted. The path
// has to be a plain relative name, so a configured ".." cannot lead out of the streaming assets
// folder.
bool AssetsService::IsShippedCopyGood(const AssetsResourceVariant& variant) const {
    if (variant.streamingAssetsPath.empty() || variant.versionInStreamingAssets < variant.requiredVersion) return false;
    if (!AssetsUtility::IsSafeIdentifier(variant.streamingAssetsPath, false)) return false;
    // With an error code the file check answers false on a file system error instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(ApplicationPaths::StreamingAssetsPath() / variant.streamingAssetsPath, ec);
}

// A good shipped copy is enough: the cache is not asked then, and Download has nothing to fetch.
bool AssetsService::IsVariantUpToDate(const Target& target) {
    return IsShippedCopyGood(target.variant) ||
           cache_.IsCachedVersionUpToDate(target.cachePath, target.variant.requiredVersion);
}

// A server set on the variant itself takes the place of the common one. CombineUri gives an empty
// string when neither is set, which becomes nullopt here.
std::optional<std::string> AssetsService::DownloadUrl(const AssetsResourceVariant& variant) {
    const auto& server =
        variant.customServerConfig.url.empty() ? Node().serverConfig.url : variant.customServerConfig.url;
    auto url = AssetsUtility::CombineUri(server, variant.serverRelativePath);
    if (url.empty()) return std::nullopt;
    return url;
}

// Tells whether a copy stored under the server's relative path can still be used. If both layouts
// give the same path there is nothing to move.
bool AssetsService::IsOldLayoutUpToDate(const Target& target) {
    auto old = AssetsUtility::GetOldLayoutCachePath(target.variant);
    if (!old || *old == target.cachePath) return false;
    // "AssetBundles/logo.png" may be the old place or the new file "AssetBundles/logo" with the
    // extension of its content: the metadata tells which.
    const auto meta = cache_.GetMetaPath(*old);
    // If the metadata found for the old path is that of the new cache path, as with
    // "AssetBundles/logo.meta" for the target "AssetBundles/logo", the file already belongs to the
    // new layout and must not be moved onto itself.
    if (!meta || *meta == target.cachePath + ".meta") return false;
    return cache_.IsCachedVersionUpToDate(*old, target.variant.requiredVersion);
}

// Returns false without changing anything when no usable old copy exists. Otherwise it clears the
// target path, moves the old copy there and returns the result of the move.
bool AssetsService::MoveFromOldLayout(const Target& target, bool logMove) {
    if (!IsOldLayoutUpToDate(target)) return false;
    // The optional can be read without a check, because IsOldLayoutUpToDate has already returned
    // false for a missing path.
    const auto old = *AssetsUtility::GetOldLayoutCachePath(target.variant);
    if (logMove) {
        Log::InfoFormat("Moving resource \"{0}\"{1} to the new path...", target.resource.identifier,
                        target.Suffix());
    }
    // A copy already in the new place wins over the old one.
    cache_.DeleteFile(target.cachePath, false);
    return cache_.MoveFile(old, target.cachePath);
}

// Gives the request that is downloading this variant, or null when there is none.
std::shared_ptr<AssetRequest> AssetsService::Mark(const Target& target) const {
    auto it = downloadRequests_->find(target.Key());
    return it == downloadRequests_->end() ? nullptr : it->second;
}

// Erases the mark only if it still belongs to the given request, so a late end cannot remove the
// mark of a newer download under the same key. The raw pointer is compared and not followed.
void AssetsService::Unmark(Marks& marks, const std::string& key, const AssetRequest* request) {
    auto it = marks.find(key);
    if (it != marks.end() && it->second.get() == request) marks.erase(it);
}

bool AssetsService::IsResourceUpToDate(std::string_view resource, Variant variant) {
    auto target = Find(resource, variant);
    return target && IsVariantUpToDate(*target);
}

bool AssetsService::IsBundleUpToDate(std::string_view resource, Variant variant) {
    return IsResourceUpToDate(resource, variant);
}

bool AssetsService::IsDownloadingResource(std::string_view resource, Variant variant) {
    auto target = Find(resource, variant);
    return target && Mark(*target) != nullptr;
}

std::shared_ptr<IAssetRequest> AssetsService::GetCurrentDownloadRequest(std::string_view resource, Variant variant) {
    auto target = Find(resource, variant);
    if (!target) return nullptr;
    return Mark(*target);
}

// The path is built from the identifiers and returned whether or not anything is cached there. An
// empty path means that Find failed.
fs::path AssetsService::GetCachedResourcePath(std::string_view resource, Variant variant) {
    auto target = Find(resource, variant);
    if (!target) return {};
    return cache_.root() / target->cachePath;
}

void AssetsService::DownloadResource(std::string_view resource, Variant variant, ProgressCallback progress,
                                     DownloadCallback succeeded, DownloadCallback failed) {
    Download(resource, variant, std::move(progress), std::move(succeeded), std::move(failed));
}

void AssetsService::DownloadBundle(std::string_view resource, Variant variant, ProgressCallback progress,
                                   DownloadCallback succeeded, DownloadCallback failed) {
    Download(resource, variant, std::move(progress), std::move(succeeded), std::move(failed));
}

// Fetches a configured resource into the cache without loading it. A current local copy or one
// moved from the old layout counts as success, and a variant already being downloaded as failure;
// both are answered before this returns. If Find fails, none of the callbacks run.
void AssetsService::Download(std::string_view resource, Variant variant, ProgressCallback progress,
                             DownloadCallback succeeded, DownloadCallback failed) {
    auto target = Find(resource, variant);
    if (!target) return;
    // Answers the caller without a transfer: progress goes to 1 first, then exactly one of the two
    // callbacks gets a finished request. It captures by reference, so it must not outlive this
    // call.
    auto finishedAtOnce = [&](bool success) {
        if (progress) progress(1);
        auto request = AssetFileDownloadRequest::Finished(DownloadUrl(target->variant).value_or(std::string()),
                                                          target->cachePath, success, cache_);
        const auto& callback = success ? succeeded : failed;
        if (callback) callback(request);
    };
    if (IsVariantUpToDate(*target)) {
        finishedAtOnce(true);
        return;
    }
    if (MoveFromOldLayout(*target, true)) {
        finishedAtOnce(true);
        return;
    }
    // A second download does not join the running one: its caller gets the failure callback, while
    // the first goes on undisturbed.
    if (Mark(*target)) {
        finishedAtOnce(false);
        return;
    }
    auto url = DownloadUrl(target->variant);
    if (!url) {
        finishedAtOnce(false);
        return;
    }
    // The service's own record of this download. It is what GetCurrentDownloadRequest returns and
    // what cancelling and later loads find under the variant's key.
    auto internal = std::make_shared<AssetRequest>();
    // The cancel methods act only on requests in the Downloading state, so it is set before the
    // request is entered in the marks.
    internal->SetState(AssetRequestState::Downloading);
    (*downloadRequests_)[target->Key()] = internal;
    auto download = std::make_shared<AssetFileDownloadRequest>(*url, target->cachePath,
                                                               target->variant.requiredVersion, Timeout(), cache_);
    internal->SetFileDownloadRequest(download);
    Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", target->resource.identifier,
                    target->Suffix());
    // The marks are shared with the callbacks: a download may end after the service is gone.
    auto unmark = [marks = downloadRequests_, key = target->Key(), raw = internal.get()] { Unmark(*marks, key, raw); };
    // The mark is in place before the transfer starts, so a transfer that ends at once still finds
    // it to remove.
    loader_.DownloadFromRemote(
        download,
        [internal, progress](float value) {
            // The internal request may have ended before the transfer reports. Its result is then
            // left alone, but the caller's callback still runs.
            if (!internal->IsDone()) internal->SetProgress(value);
            if (progress) progress(value);
        },
        [internal, unmark, succeeded](const std::shared_ptr<IAssetFileDownloadRequest>& done) {
            // Unmarking comes before the caller's callback, so a callback that asks for the same
            // resource again is not turned away as already downloading.
            unmark();
            if (!internal->IsDone()) {
                internal->SetStatusCode(AssetsRequestStatusCode::Success);
                internal->Finish(true);
            }
            if (succeeded) succeeded(done);
        },
        [internal, unmark, failed](const std::shared_ptr<IAssetFileDownloadRequest>& done) {
            unmark();
            if (!internal->IsDone()) {
                internal->SetError(done->Error());
                internal->SetStatusCode(done->StatusCode());
                internal->Finish(false);
            }
            if (failed) failed(done);
        });
}

void AssetsService::DeleteCachedResource(std::string_view resource, Variant variant) {
    auto target = Find(resource, variant);
    if (!target) return;
    cache_.DeleteFile(target->cachePath, true);
}

void AssetsService::DeleteCachedBundle(std::string_view resource, Variant variant) {
    DeleteCachedResource(resource, variant);
}

// Finds the running download by its mark. The mark is not removed here; that is left to the end of
// the transfer. With nothing running, it only logs a warning.
void AssetsService::CancelDownload(std::string_view resource, Variant variant) {
    auto target = Find(resource, variant);
    if (!target) return;
    auto request = Mark(*target);
    if (!request) {
        if (variant) {
            Log::WarningFormat("There is no asset download request being active for the resource: {0} with variant {1}.",
                               std::string(resource), std::string(*variant));
        } else {
            Log::WarningFormat("There is no asset download request being active for the resource: {0}.",
                               std::string(resource));
        }
        return;
    }
    // A marked request that has left the Downloading state is not cancelled.
    if (request->State() == AssetRequestState::Downloading) request->CancelDownload();
}

// Reaches only marked downloads, so temporary resources are not cancelled by it.
void AssetsService::CancelAllDownloads() {
    // Copied: a cancel may end a download and unmark it while we walk.
    auto requests = *downloadRequests_;
    for (const auto& [key, request] : requests) {
        if (request->State() == AssetRequestState::Downloading) request->CancelDownload();
    }
}

// The returned request may already be finished, for instance when the resource is unknown. Callers
// should be ready for that.
std::shared_ptr<ITextureRequest> AssetsService::LoadTexture(std::string_view resource, Variant variant,
                                                            TextureCallback ended, TextureCallback progressUpdated) {
    auto request = MakeRequest<TextureRequest>(std::move(ended), std::move(progressUpdated));
    Load(request, resource, variant, false);
    return request;
}

std::shared_ptr<IBundleRequest> AssetsService::LoadBundle(std::string_view resource, Variant variant,
                                                          BundleCallback ended, BundleCallback progressUpdated) {
    auto request = MakeRequest<BundleRequest>(std::move(ended), std::move(progressUpdated));
    Load(request, resource, variant, true);
    return request;
}

// Tries the sources from nearest to farthest: a bundle in memory, the shipped copy, an old-layout
// copy moved into place, the cache, and last the server. Each source that fits ends the search.
// Failures are reported through the request, which is finished as unsuccessful.
void AssetsService::Load(const std::shared_ptr<AssetRequest>& request, std::string_view resource, Variant variant,
                         bool bundle) {
    auto target = Find(resource, variant);
    if (!target) {
        Refuse(request, fmt::format("The resource \"{0}\" cannot be loaded.", resource));
        return;
    }
    const auto& id = target->resource.identifier;
    const auto suffix = target->Suffix();
    // A bundle that is already loaded is reused by its resourceName, before versions or files are
    // looked at.
    if (bundle && !target->variant.resourceName.empty()) {
        if (auto loaded = AssetBundle::FindLoaded(target->variant.resourceName)) {
            Log::InfoFormat("Loading asset bundle \"{0}\" from memory...", target->variant.resourceName);
            // The cast holds because only LoadBundle passes bundle as true, and it creates a
            // BundleRequest.
            static_cast<BundleRequest&>(*request).bundle = loaded;
            request->SetStatusCode(AssetsRequestStatusCode::Success);
            request->Finish(true);
            return;
        }
    }
    if (IsShippedCopyGood(target->variant)) {
        // Equal versions are the normal case. With 5 required and 7 shipped the copy is still
        // used, but a warning is logged.
        if (target->variant.versionInStreamingAssets > target->variant.requiredVersion) {
            Log::WarningFormat(
                "Resource \"{0}\"{1} version in streaming assets is higher than required. It can cause unexpected "
                "error in future updates.",
                id, suffix);
        }
        Log::InfoFormat("Loading resource \"{0}\"{1} from streaming assets...", id, suffix);
        loader_.LoadResourceFromFile(request, target->variant.streamingAssetsPath, TargetDirectory::StreamingAssets);
        return;
    }
    // Both a successful move and a current cached copy fall through to the cache load at the end;
    // only the remaining case goes to the server.
    if (MoveFromOldLayout(*target, true)) {
        // moved: loaded from the cache below
    } else if (!cache_.IsCachedVersionUpToDate(target->cachePath, target->variant.requiredVersion)) {
        // Only one transfer per variant may run. The second request ends as AlreadyDownloading and
        // does not wait for the first.
        if (Mark(*target)) {
            request->SetStatusCode(AssetsRequestStatusCode::AlreadyDownloading);
            request->SetState(AssetRequestState::Idle);
            request->SetError(
                "Another request is already downloading the resource variant. Check if any request is downloading "
                "the variant before starting the download. ");
            request->Finish(false);
            return;
        }
        auto url = DownloadUrl(target->variant);
        if (!url) {
            Refuse(request, "Server url cannot be empty.");
            return;
        }
        Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", id, suffix);
        // Here the caller's own request becomes the mark, unlike in Download. The mark goes when
        // the transfer ends and before the file is loaded, so the variant no longer counts as
        // downloading during the load.
        const std::string key = target->Key();
        (*downloadRequests_)[key] = request;
        loader_.DownloadThenLoad(request, *url, target->cachePath, target->variant.requiredVersion, Timeout(),
                                 [marks = downloadRequests_, key, raw = request.get()] { Unmark(*marks, key, raw); });
        return;
    }
    Log::InfoFormat("Loading resource \"{0}\"{1} from local cache...", id, suffix);
    loader_.LoadResourceFromFile(request, target->cachePath, TargetDirectory::PersistentDataPath);
}

// An empty function from the preparation means the callbacks have already been dealt with, so
// there is nothing left to start.
void AssetsService::DownloadTemporaryResource(std::string_view url, std::uint32_t version, ProgressCallback progress,
                                              DownloadCallback succeeded, DownloadCallback failed) {
    if (auto start = PrepareTemporaryResourceDownload(url, version, std::move(progress), std::move(succeeded),
                                                      std::move(failed)))
        start({});
}

// Splits a temporary download into a check made now and a transfer started later. An empty URL, a
// current cached copy and a path the cache cannot resolve are settled here and give an empty
// function. Otherwise nothing is transferred until the caller runs the returned function.
IAssetsService::TemporaryDownloadStart AssetsService::PrepareTemporaryResourceDownload(
    std::string_view url, std::uint32_t version, ProgressCallback progress, DownloadCallback succeeded,
    DownloadCallback failed) {
    if (url.empty()) {
        Log::ErrorFormat("Invalid url `{0}`.", std::string(url));
        if (progress) progress(1);
        // There is no download to describe, so the callback gets null and must allow for it.
        if (failed) failed(nullptr);
        return {};
    }
    const auto cached = cache_.GetCachedFilePathForUrl(url, version);
    if (cached.upToDate) {
        // The file is touched on every hit, since CleanCache judges temporary files by their last
        // access time.
        cache_.TouchFile(*cached.path);
        if (progress) progress(1);
        if (succeeded) succeeded(AssetFileDownloadRequest::Finished(std::string(url), *cached.path, true, cache_));
        return {};
    }
    Log::InfoFormat("Downloading resource \"{0}\" from remote server...", std::string(url));
    const std::string path = AssetsUtility::GetTemporaryCachePathForUrl(url);
    auto download = std::make_shared<AssetFileDownloadRequest>(std::string(url), path, version, Timeout(), cache_);
    if (!cache_.Resolve(path)) {
        // Refused here, on the main thread, where its failure is heard.
        loader_.DownloadFromRemote(download, std::move(progress), std::move(succeeded), std::move(failed));
        return {};
    }
    // The function holds the download and the callbacks but no pointer to the service, so it can
    // run after the service is gone. It moves the callbacks out when called, so it is good for one
    // call only.
    return [download, progress = std::move(progress), succeeded = std::move(succeeded),
            failed = std::move(failed)](std::function<void()> ended) mutable {
        download->SetEndedInWorker(std::move(ended));
        download->StartDownload(std::move(progress), std::move(succeeded), std::move(failed));
    };
}

bool AssetsService::IsTemporaryResourceUpToDate(std::string_view url, std::uint32_t version) {
    return cache_.GetCachedFilePathForUrl(url, version).upToDate;
}

void AssetsService::DeleteTemporaryResource(std::string_view url) {
    // Only the path is used, not the upToDate flag, so the stored version does not matter. If no
    // cached file is found, the path computed from the URL is deleted instead.
    const auto cached = cache_.GetCachedFilePathForUrl(url, 0);
    cache_.DeleteFile(cached.path.value_or(AssetsUtility::GetTemporaryCachePathForUrl(url)), true);
}

std::optional<fs::path> AssetsService::GetCachedTemporaryResourcePath(std::string_view url) {
    const auto cached = cache_.GetCachedFilePathForUrl(url, 0);
    if (!cached.path) return std::nullopt;
    return cache_.root() / *cached.path;
}

std::shared_ptr<ITextureRequest> AssetsService::LoadTemporaryTexture(std::string_view url, std::uint32_t version,
                                                                     TextureCallback ended,
                                                                     TextureCallback progressUpdated) {
    auto request = MakeRequest<TextureRequest>(std::move(ended), std::move(progressUpdated));
    LoadTemporary(request, url, version);
    return request;
}

std::shared_ptr<IBundleRequest> AssetsService::LoadTemporaryBundle(std::string_view url, std::uint32_t version,
                                                                   BundleCallback ended,
                                                                   BundleCallback progressUpdated) {
    auto request = MakeRequest<BundleRequest>(std::move(ended), std::move(progressUpdated));
    LoadTemporary(request, url, version);
    return request;
}

// Loads from the cache when the stored version is current, otherwise downloads first. No callback
// is passed for the end of the transfer, because temporary downloads have no mark to clear.
void AssetsService::LoadTemporary(const std::shared_ptr<AssetRequest>& request, std::string_view url,
                                  std::uint32_t version) {
    const auto cached = cache_.GetCachedFilePathForUrl(url, version);
    if (cached.upToDate) {
        Log::InfoFormat("Will load resource '{0}' from local cache under path '{1}'.", std::string(url),
                        (cache_.root() / *cached.path).string());
        cache_.TouchFile(*cached.path);
        loader_.LoadResourceFromFile(request, *cached.path, TargetDirectory::PersistentDataPath);
        return;
    }
    Log::InfoFormat("Will download resource '{0}' from remote server.", std::string(url));
    loader_.DownloadThenLoad(request, std::string(url), AssetsUtility::GetTemporaryCachePathForUrl(url), version,
                             Timeout());
}

// Runs in a fixed order: collect the configured paths and move old copies, delete the bundle files
// left over, drop temporary files not used for too long, then remove partial downloads. Moving
// must come before deleting, or usable old copies would be lost.
void AssetsService::CleanCache() {
    const auto& node = Node();
    // Every configured variant's cache path, without extension: that is what the metadata is named
    // after, whatever extension the content got.
    std::set<std::string> keep;
    for (const auto& resource : node.resources) {
        for (const auto& variant : resource.GetVariants()) {
            auto path = AssetsUtility::GetVariantCachePath(resource, variant);
            if (!path) continue;
            // The path is kept even if its file is outdated or missing, so a file just moved there
            // survives the loop below.
            keep.insert(*path);
            // Files where earlier versions cached them move first, or cleaning would delete them.
            if (cache_.IsCachedVersionUpToDate(*path, variant.requiredVersion)) continue;
            MoveFromOldLayout(Target{resource, variant, *path}, true);
        }
    }
    for (const auto& entry : cache_.GetFilesInDirectory(AssetsUtility::kBundlesFolder)) {
        // Only the name is compared, not the version: an outdated copy of a configured variant
        // stays until something replaces or deletes it.
        if (keep.count(entry.basePath)) continue;
        cache_.DeleteFile(entry.Path(), true);
        Log::InfoFormat("Removed undefined assets resource from the cache: {0}", entry.Path());
    }
    const auto now = std::chrono::system_clock::now();
    const auto retention = node.TemporaryResourcesRetentionTimeSpan();
    for (const auto& entry : cache_.GetFilesInDirectory(AssetsUtility::kTemporaryFolder)) {
        // The access time is read from the content file where one is found, and otherwise from the
        // listed entry itself.
        const auto content = cache_.GetContentPath(entry.basePath).value_or(entry.Path());
        const auto accessed = cache_.GetLastAccessTimeToFile(content);
        // With a retention of 7 days, a file used 3 or exactly 7 days ago stays and one used 8
        // days ago goes. A file whose access time cannot be read goes too.
        if (accessed && now - *accessed <= retention) continue;
        cache_.DeleteFile(entry.Path(), false);
        Log::InfoFormat("Removed unused assets temporary file from the cache: {0}", entry.Path());
    }
    cache_.DeletePartialDownloads(AssetsUtility::kBundlesFolder);
    cache_.DeletePartialDownloads(AssetsUtility::kTemporaryFolder);
}

}  // namespace vornix
