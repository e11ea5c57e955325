/*
 * Turns a waterfall into one ad queue per placement and answers from those queues whether an ad
 * can be shown. SetWaterfallsData rebuilds the map and starts the first downloads; until it has
 * run, no placement counts as available. Afterwards the availability check and AdvanceQueue find a
 * placement's queue through QueueFor and ask it for further downloads.
 */
#include "framework/crosspromo/AdUnitControllerBase.h"

#include <fmt/core.h>

#include <stdexcept>

#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/AdData.h"
#include "framework/crosspromo/AdQueue.h"
#include "framework/crosspromo/CrossPromoConfigNode.h"
#include "framework/crosspromo/CrossPromoService.h"

namespace vornix {

void AdUnitControllerBase::SetWaterfallsData(const std::vector<WaterfallEntry>& entries) {
    const AdUnit unit = SupportedAdUnit();
    Log::Info(fmt::format("[CP] Received waterfalls for {0}. Entries: {1}", ToString(unit), entries.size()));
    placementQueues_.clear();
    // The filter handed to the queues holds the service weakly: once the service is gone it
    // refuses the ad instead of touching a dead object.
    std::weak_ptr<CrossPromoService> service = service_.weak_from_this();
    auto filter = [service](const AdFilterArgs& args) {
        auto s = service.lock();
        return s && s->CanShowAd(args);
    };
    for (const auto& entry : entries) {
        // Entries for placements A, B, A make two queues, with A's given the first and third entry
        // in that order.
        auto& queue = placementQueues_[entry.targetPlacement];
        if (!queue)
            queue =
                std::make_shared<AdQueue>(entry.targetPlacement, filter, service_.GetAssetsDownloadManager());
        queue->Append(AdData::FromEntry(entry));
    }
    Log::InfoFormat("[CP] Finished setting waterfalls data for {0}", ToString(unit));
    const AdUnitConfiguration* configuration = service_.GetAdUnitConfiguration(unit);
    const int inAdvance = configuration ? configuration->adsDownloadedInAdvance : 1;
    // Downloads start only after the loop above has handed over the whole waterfall.
    for (auto& [placement, queue] : placementQueues_) queue->StartDownloadingAssets(inAdvance);
    isAvailable_ = true;
}

std::shared_ptr<AdQueue> AdUnitControllerBase::QueueFor(const std::string& placement) const {
    auto it = placementQueues_.find(placement);
    return it == placementQueues_.end() ? nullptr : it->second;
}

bool AdUnitControllerBase::IsAdAvailableForPlacement(const std::string& placement) {
    if (!isAvailable_) return false;
    auto queue = QueueFor(placement);
    if (!queue) return false;
    if (queue->GetNextReadyQueueElement(RequiresHostContent(), true)) return true;
    // Nothing ready and nothing on its way (the prefetched ads' files failed): prefetch the next ad
    // now instead of waiting for an impression that cannot come.
    if (!queue->HasPendingDownloads()) queue->QueueNextAdForDownload();
    return false;
}

void AdUnitControllerBase::AdvanceQueue(const std::string& placement) {
    if (placement.empty()) {
        Exceptions::Throw(std::invalid_argument("Value cannot be null.\nParameter name: placement"));
        // Exceptions::Throw may come back without raising, so this return keeps an empty placement
        // from reaching the lookup.
        return;
    }
    if (auto queue = QueueFor(placement)) {
        queue->Advance();
        queue->QueueNextAdForDownload();
    }
}

}  // namespace vornix
