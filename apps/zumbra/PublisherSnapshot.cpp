/*
 * Writes the state of the running core's cross-promotion and asset services into a JSON snapshot.
 * AddPublisherSnapshot looks each service up in the core and passes it to a helper that builds one
 * JSON value from what the service reports at that moment. Details that cannot be read appear as
 * null, whereas a service or ad unit that does not exist is left out, so a reader can tell the two
 * apart.
 */
#include "apps/zumbra/PublisherSnapshot.h"

#include <nlohmann/json.hpp>

#include <system_error>

#include "framework/assets/AssetsService.h"
#include "framework/assets/AssetsUtility.h"
#include "framework/core/Core.h"
#include "framework/crosspromo/AdData.h"
#include "framework/crosspromo/AdQueue.h"
#include "framework/crosspromo/AdUnitControllerBase.h"
#include "framework/crosspromo/AssetsDownloadManager.h"
#include "framework/crosspromo/CrossPromoService.h"

namespace zumbra::app {

using nlohmann::json;

namespace {

// Walks unit, then placement, then queued ad, keeping the queue's own order in the array. Download
// and event counters are added afterwards at the top level, next to "units".
json CrossPromoJson(vornix::CrossPromoService& service) {
    json units = json::object();
    for (vornix::AdUnit unit : vornix::kAllAdUnits) {
        auto* controller = service.GetControllerBase(unit);
        // A unit without a controller gets no entry, which differs from one that is present with
        // "available" false.
        if (!controller) continue;
        json placements = json::object();
        for (const auto& [placement, queue] : controller->placementQueues()) {
            json ads = json::array();
            for (const auto& ad : queue->elements()) {
                ads.push_back({{"app", ad->internalIdentifier},
                               {"mediaType", ad->mediaType},
                               {"contentReady", ad->ContentAssetReady()},
                               {"hostReady", ad->HostAssetReady()}});
            }
            // Stored even when the queue is empty, so a known placement with no ads shows up as an
            // empty array.
            placements[placement] = ads;
        }
        units[std::string(vornix::ToString(unit))] = {{"available", controller->IsAvailable()},
                                                     {"placements", placements}};
    }
    json out = {{"initialized", service.IsInitialized()}, {"units", units}};
    // "prefetch" is missing altogether when the service has no download manager, rather than being
    // filled with zeros.
    if (const auto& downloads = service.GetAssetsDownloadManager()) {
        const auto counts = downloads->counts();
        json files = json::object();
        for (const auto& [remote, local] : downloads->Downloaded()) {
            // The file's place in the cache, not this machine's folders.
            files[remote] = std::filesystem::path(local).filename().string();
        }
        out["prefetch"] = {{"started", counts.started},
                           {"succeeded", counts.succeeded},
                           {"failed", counts.failed},
                           {"active", counts.active},
                           {"waiting", counts.waiting},
                           {"files", files}};
    }
    // Dispatched and handled are reported separately, so a snapshot can show events sent but not
    // yet counted as handled.
    const auto& stats = service.stats();
    out["impressions"] = {{"dispatched", stats.impressionsDispatched}, {"handled", stats.impressionsHandled}};
    out["clicks"] = {{"dispatched", stats.clicksDispatched}, {"handled", stats.clicksHandled}};
    return out;
}

json AssetsJson(const vornix::AssetsService& service) {
    const auto& cache = service.cache();
    json entries = json::array();
    for (std::string_view folder : {vornix::AssetsUtility::kBundlesFolder, vornix::AssetsUtility::kTemporaryFolder}) {
        for (const auto& entry : cache.GetFilesInDirectory(folder)) {
            // An entry without readable metadata is still listed, with null for its version and
            // type.
            const auto meta = cache.LoadFileMeta(entry.basePath);
            // With an error code, file_size reports a failure instead of throwing, so a file that
            // is gone or unreadable gives null "bytes" and the snapshot carries on.
            std::error_code ec;
            const auto size = std::filesystem::file_size(cache.root() / entry.Path(), ec);
            entries.push_back({{"path", entry.Path()},
                               {"version", meta ? json(meta->fileVersion) : json(nullptr)},
                               {"mimeType", meta ? json(meta->mimeType) : json(nullptr)},
                               {"bytes", ec ? json(nullptr) : json(size)}});
        }
    }
    // nlohmann reads a braced list of pairs that begin with a string as an object, so this is an
    // object with the key "entries", not a nested array.
    return {{"entries", entries}};
}

}  // namespace

// `snapshot` must be an object or null: indexing by key turns null into an object but throws on an
// array or a plain value.
void AddPublisherSnapshot(json& snapshot) {
    if (auto crossPromo = vornix::Core::GetService<vornix::CrossPromoService>())
        snapshot["crosspromo"] = CrossPromoJson(*crossPromo);
    if (auto assets = vornix::Core::GetService<vornix::AssetsService>())
        snapshot["assets"] = AssetsJson(*assets);
}

}  // namespace zumbra::app
