/*
 * Turns a file, fetched first when needed, into a texture or asset bundle and finishes the request
 * with it. DownloadThenLoad starts the transfer and, on success, passes the saved path to
 * LoadResourceFromFile, which picks the decoder by the request's actual type. Textures are decoded
 * inside the call, while bundles finish from a later callback. The callbacks hold the request by
 * shared pointer, so it lives until they are released, and they check IsDone() because a cancel
 * can finish it first.
 */
#include "framework/assets/AssetsResourcesLoader.h"

#include <stb_image.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/render/Mesh.h"
#include "framework/assets/AssetBundle.h"
#include "framework/assets/AssetFileDownloadRequest.h"
#include "framework/assets/AssetRequest.h"
#include "framework/assets/AssetsUtility.h"
#include "framework/core/ApplicationPaths.h"
#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"

namespace vornix {

namespace {

// Reads the whole file and decodes it to four bytes per pixel, whatever the source has. Returns
// null when the file cannot be opened, is empty or cannot be decoded.
std::shared_ptr<zumbra::Texture> DecodeTexture(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = std::move(bytes).str();
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (data.empty() || data.size() > std::size_t(INT32_MAX)) return nullptr;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(data.data()), int(data.size()), &width,
                                            &height, &channels, 4);
    if (!pixels) return nullptr;
    auto texture = std::make_shared<zumbra::Texture>();
    texture->name = file.stem().string();
    texture->width = width;
    texture->height = height;
    // 256 x 256 pixels give 262144 bytes. The casts come before the multiplication so that it is
    // not done in int.
    texture->rgba.assign(pixels, pixels + std::size_t(width) * std::size_t(height) * 4);
    stbi_image_free(pixels);
    return texture;
}

}  // namespace

void AssetsResourcesLoader::DownloadFromRemote(const std::shared_ptr<AssetFileDownloadRequest>& request,
                                               ProgressCallback progress, DownloadCallback succeeded,
                                               DownloadCallback failed) const {
    request->StartDownload(std::move(progress), std::move(succeeded), std::move(failed));
}

void AssetsResourcesLoader::LoadResourceFromFile(const std::shared_ptr<AssetRequest>& request,
                                                 const std::string& path, TargetDirectory root) const {
    request->SetState(AssetRequestState::Loading);
    std::optional<std::filesystem::path> file;
    // Here the path goes through the cache. When it cannot be resolved, file stays empty and the
    // branch for the request's type reports the failed load.
    if (root == TargetDirectory::PersistentDataPath) {
        if (auto content = cache_.GetContentPath(path)) file = cache_.Resolve(*content);
    } else if (AssetsUtility::IsSafeIdentifier(path, false)) {
        file = ResolveTargetPath(path, root);
    }

    if (auto* texture = dynamic_cast<TextureRequest*>(request.get())) {
        auto loaded = file ? DecodeTexture(*file) : nullptr;
        if (!loaded) {
            // The text has to be set before Finish(false), which otherwise replaces the code with
            // UnknownError.
            request->SetError("Requested texture cannot be loaded. Make sure it is encoded as jpg or png.");
            request->SetStatusCode(AssetsRequestStatusCode::ResourceLoadFailed);
            request->Finish(false);
            return;
        }
        texture->loadedTexture = std::move(loaded);
        request->SetStatusCode(AssetsRequestStatusCode::Success);
        request->Finish(true);
        return;
    }
    if (dynamic_cast<BundleRequest*>(request.get())) {
        auto finish = [request](std::shared_ptr<AssetBundle> bundle) {
            // A static_cast is enough, as the dynamic_cast above has already proved the type.
            auto* bundleRequest = static_cast<BundleRequest*>(request.get());
            if (Core::IsShuttingDown()) {
                // Nobody will take over a bundle that arrives during shutdown, so it is unloaded
                // here and the request ends as failed.
                if (bundle) bundle->Unload();
                request->SetProgress(0);
                bundleRequest->bundle = nullptr;
                request->Finish(false);
                return;
            }
            bundleRequest->bundle = bundle;
            if (!bundle) {
                request->SetError("Requested asset bundle cannot be loaded. Make sure it has not been loaded already.");
                request->SetStatusCode(AssetsRequestStatusCode::ResourceLoadFailed);
            } else {
                request->SetStatusCode(AssetsRequestStatusCode::Success);
            }
            // Success is read back from the status code, so both branches above have to set it
            // first.
            request->Finish(request->StatusCode() == AssetsRequestStatusCode::Success);
        };
        if (!file) {
            finish(nullptr);
            return;
        }
        AssetBundle::LoadFromFileAsync(
            *file,
            [request](float progress) {
                // Progress may still arrive after the request has finished, and SetProgress itself
                // does not check for that.
                if (!request->IsDone()) request->SetProgress(progress);
            },
            std::move(finish));
        return;
    }
    // Undoes the Loading state set at the top, so the request is not left looking busy after the
    // throw.
    request->SetState(AssetRequestState::Idle);
    // typeid needs a reference to the object to name its actual class; applied to the pointer it
    // would name the declared one.
    const IAssetRequest& kind = *request;
    Exceptions::Throw(std::invalid_argument("Unsupported AssetRequest type: " + TypeName(typeid(kind)) + "."));
}

void AssetsResourcesLoader::DownloadThenLoad(const std::shared_ptr<AssetRequest>& request, const std::string& url,
                                             const std::string& savePath, std::uint32_t version,
                                             std::int64_t timeoutMs, std::function<void()> downloadEnded) const {
    // CancelDownload works only in this state and forwards to the stored download, so both are set
    // before the transfer starts.
    request->SetState(AssetRequestState::Downloading);
    auto download = std::make_shared<AssetFileDownloadRequest>(url, savePath, version, timeoutMs, cache_);
    request->SetFileDownloadRequest(download);
    // Shared, so that both callbacks use the same function object instead of a copy each.
    auto ended = std::make_shared<std::function<void()>>(std::move(downloadEnded));
    // The callbacks carry a copy of the loader instead of this, since they may run after this
    // object is gone.
    const AssetsResourcesLoader loader = *this;
    DownloadFromRemote(
        download,
        [request](float progress) {
            if (!request->IsDone()) request->SetProgress(progress);
        },
        [request, ended, loader](const std::shared_ptr<IAssetFileDownloadRequest>& done) {
            // Called before the check for a finished request, so the caller hears of the end of
            // the transfer after a cancel too.
            if (*ended) (*ended)();
            if (request->IsDone()) return;  // cancelled meanwhile: it has finished already
            loader.LoadResourceFromFile(request, done->RelativeSavePath(), TargetDirectory::PersistentDataPath);
        },
        [request, ended](const std::shared_ptr<IAssetFileDownloadRequest>& done) {
            if (*ended) (*ended)();
            if (request->IsDone()) return;
            // The download's own text and code are passed on; if the text is empty, Finish puts
            // UnknownError in place of the code.
            request->SetError(done->Error());
            request->SetStatusCode(done->StatusCode());
            request->SetState(AssetRequestState::Idle);
            request->Finish(false);
        });
}

}  // namespace vornix
