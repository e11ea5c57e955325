/*
 * Takes one web-view ad from creation to its tracking calls. The constructor copies what display
 * and tracking need out of the ad data, so later steps read the ad's own fields. A successful show
 * handles the impression before raising Shown, and a click starts a coroutine that raises Clicked
 * after the service has finished. The service is held weakly and locked at each use, so an ad can
 * outlive it.
 */
#include "framework/crosspromo/WebViewAd.h"

#include <fmt/core.h>

#include <random>
#include <stdexcept>

#include "engine/core/Routine.h"
#include "framework/core/Exceptions.h"
#include "framework/core/JsonFields.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/AdData.h"
#include "framework/crosspromo/CrossPromoService.h"

namespace vornix {

namespace {

// Takes its arguments by value because the coroutine can outlive the Click call that started it;
// the shared pointers keep ad and service alive across the await. If the service throws, Clicked
// is not raised.
zumbra::Task<void> ClickRoutine(std::shared_ptr<WebViewAd> ad, std::shared_ptr<CrossPromoService> service,
                                AdUnit unit, DisplayedAdInfo info) {
    try {
        co_await service->ExecuteClickAsync(unit, std::move(info));
        ad->Clicked.Raise();
    } catch (const std::exception& e) {
        Log::ErrorFormat("[CP] Exception during click.\n{0}", e.what());
    }
}

}  // namespace

WebViewAd::WebViewAd(AdUnit unit, std::weak_ptr<CrossPromoService> service, const AdData& data,
                     const std::string& placement)
    : unit_(unit),
      service_(std::move(service)),
      identifier_(NewIdentifier()),
      localHostAssetUrl_(data.localHostAssetUrl()),
      localContentAssetUrl_(data.localContentAssetUrl()) {
    currentlyDisplayedAdInfo_.placementIdentifier = placement;
    currentlyDisplayedAdInfo_.creationId = data.creationId;
    currentlyDisplayedAdInfo_.promotedAppId = data.internalIdentifier;
    currentlyDisplayedAdInfo_.promotedAppName = data.name;
    currentlyDisplayedAdInfo_.clickTrackingUrl = data.clickUrl;
    currentlyDisplayedAdInfo_.impressionTrackingUrl = data.impressionUrl;
    currentlyDisplayedAdInfo_.promotedMediaType = data.mediaType;
}

std::string WebViewAd::NewIdentifier() {
    // One generator per thread, so concurrent callers share no state and need no lock.
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uint64_t hi = bits(random), lo = bits(random);
    hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
    // The top two bits become 10, so the fourth group starts with 8, 9, a or b.
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", hi >> 32, (hi >> 16) & 0xFFFF, hi & 0xFFFF,
                       lo >> 48, lo & 0xFFFFFFFFFFFFull);
}

std::string WebViewAd::ContentsJson() const {
    return Json{{"$asset_path_0$", localContentAssetUrl_}}.dump();
}

bool WebViewAd::CheckUsable() const {
    if (!isDestroyed_) return true;
    Exceptions::Throw(std::logic_error(kDisposedMessage));
    return false;
}

void WebViewAd::Impress() {
    if (impressionTracked_) return;
    // Set before the service is locked, so an impression missed because the service is gone is not
    // tried again.
    impressionTracked_ = true;
    if (auto service = service_.lock()) service->ExecuteImpression(unit_, currentlyDisplayedAdInfo_);
}

void WebViewAd::OnExecuted(bool success) {
    if (!success) {
        ShowFailed.Raise();
        return;
    }
    Impress();
    Shown.Raise();
}

void WebViewAd::Click() {
    auto service = service_.lock();
    auto* scheduler = zumbra::Scheduler::Current();
    if (!service || !scheduler) {
        Log::Error("[CP] Exception during click.\nThe cross-promotion service is no longer running.");
        return;
    }
    // shared_from_this needs the ad to be owned by a shared_ptr already.
    scheduler->Start(ClickRoutine(shared_from_this(), std::move(service), unit_, currentlyDisplayedAdInfo_));
}

}  // namespace vornix
