/*
 * Represents one embedded square ad: it takes a target to draw on, reports impressions and clicks
 * to the service, and can swap itself for the placement's next ad. Show stores the target and
 * queues DisplayStep on the main thread, where this device reports that it has no video player and
 * raises ShowFailed. Click starts the tracking coroutine, then acts on the configured behaviour:
 * nothing, hiding, or the next creation. Hide is final; isDestroyed_ then turns away later shows
 * and clicks.
 */
#include "framework/crosspromo/EmbeddedSquare.h"

#include <stdexcept>

#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"
#include "framework/core/ThreadUtility.h"
#include "framework/crosspromo/AdData.h"
#include "framework/crosspromo/CrossPromoConfigNode.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/WebViewAd.h"

namespace vornix {

namespace {

// Takes its arguments by value so they live in the coroutine for as long as it is suspended. done
// runs after a caught exception too; otherwise clickInProgress_ would stay set and block further
// clicks.
zumbra::Task<void> SquareClick(std::shared_ptr<CrossPromoService> service, DisplayedAdInfo info,
                               std::function<void()> done) {
    try {
        co_await service->ExecuteClickAsync(AdUnit::EmbeddedSquare, std::move(info));
    } catch (const std::exception& e) {
        Log::ErrorFormat("[CP] Exception during click.\n{0}", e.what());
    }
    done();
}

}  // namespace

// Copies what it needs from data and keeps no reference to it.
EmbeddedSquare::EmbeddedSquare(std::weak_ptr<CrossPromoService> service, const AdData& data,
                               const std::string& placement)
    : service_(std::move(service)), assetUrl_(data.localContentAssetUrl()) {
    currentlyDisplayedAdInfo_.placementIdentifier = placement;
    currentlyDisplayedAdInfo_.creationId = data.creationId;
    currentlyDisplayedAdInfo_.promotedAppId = data.internalIdentifier;
    currentlyDisplayedAdInfo_.promotedAppName = data.name;
    currentlyDisplayedAdInfo_.clickTrackingUrl = data.clickUrl;
    currentlyDisplayedAdInfo_.impressionTrackingUrl = data.impressionUrl;
    currentlyDisplayedAdInfo_.promotedMediaType = data.mediaType;
}

void EmbeddedSquare::Show(std::shared_ptr<zumbra::Texture> targetTexture, zumbra::SceneObject* host,
                          HideHandler hideElementDisplayingAdHandler) {
    if (isDestroyed_) {
        Exceptions::Throw(std::logic_error(WebViewAd::kDisposedMessage));
        // Reached only when Exceptions::Throw returns instead of raising; the subscribers then
        // learn of the failure through the event.
        ShowFailed.Raise();
        return;
    }
    auto argumentNull = [](const char* name) {
        Exceptions::Throw(
            std::invalid_argument(std::string("Value cannot be null.\nParameter name: ") + name));
    };
    // The arguments are checked before anything is stored, so a rejected call leaves an earlier
    // target and handler untouched.
    if (!hideElementDisplayingAdHandler) return argumentNull("hideElementDisplayingAdHandler");
    if (!host) return argumentNull("host");
    if (!targetTexture) return argumentNull("targetTexture");
    hideElementDisplayingAd_ = std::move(hideElementDisplayingAdHandler);
    hostObject_ = zumbra::Ref<zumbra::SceneObject>(host);
    renderTexture_ = std::move(targetTexture);
    // The queued step holds the square weakly and does nothing if the square has gone by the time
    // it runs.
    std::weak_ptr<EmbeddedSquare> self = weak_from_this();
    ThreadUtility::ExecuteOnMainThread([self] {
        if (auto square = self.lock()) square->DisplayStep();
    });
}

void EmbeddedSquare::DisplayStep() {
    // Checked again because Hide may run between Show and the queued step.
    if (isDestroyed_) return;
    Log::WarningFormat(
        "[CP] Embedded square of promoted app id {0} cannot play its video: this device has no video "
        "player.",
        currentlyDisplayedAdInfo_.promotedAppId);
    ShowFailed.Raise();
}

void EmbeddedSquare::Show() {
    Exceptions::Throw(
        std::logic_error("EmbeddedSquare cannot be shown without a target: use Show(targetTexture, host, "
                         "hideElementDisplayingAdHandler)."));
}

void EmbeddedSquare::ReportImpression() {
    if (auto service = service_.lock())
        service->ExecuteImpression(AdUnit::EmbeddedSquare, currentlyDisplayedAdInfo_);
}

void EmbeddedSquare::Impress() {
    if (!AutoExecuteImpression) ReportImpression();
}

void EmbeddedSquare::Click() {
    if (clickInProgress_ || isDestroyed_) return;
    auto service = service_.lock();
    auto* scheduler = zumbra::Scheduler::Current();
    if (!service || !scheduler) {
        Log::Error("[CP] Exception during click.\nThe cross-promotion service is no longer running.");
        return;
    }
    // Set before the start: if the task finished at once, setting the flag afterwards would undo
    // the reset made by its callback.
    clickInProgress_ = true;
    std::weak_ptr<EmbeddedSquare> self = weak_from_this();
    scheduler->Start(SquareClick(service, currentlyDisplayedAdInfo_, [self] {
        if (auto square = self.lock()) square->clickInProgress_ = false;
    }));
    // Raised without waiting for the click targets to finish.
    Clicked.Raise();
    // The behaviour is read at each click, not when the square is created.
    auto node = Core::Config().GetDeserializedPropertyTree<CrossPromoConfigNode>(CrossPromoConfigNode::kKey);
    switch (node->embeddedSquareConfiguration.behaviourOnClick) {
        case EmbeddedSquareBehaviourOnClick::DoNothing:
            break;
        case EmbeddedSquareBehaviourOnClick::Hide:
            Hide();
            break;
        case EmbeddedSquareBehaviourOnClick::ShowNextVideo:
            NextCreation();
            break;
        default:
            Exceptions::Throw(
                std::out_of_range("Specified argument was out of the range of valid values.\nParameter "
                                  "name: behaviourOnClick"));
            break;
    }
}

void EmbeddedSquare::NextCreation() {
    if (isDestroyed_) {
        ShowFailed.Raise();
        return;
    }
    auto service = service_.lock();
    // Asks for the same placement, so the square stays in the queue it came from.
    auto next =
        service ? service->GetAd<EmbeddedSquare>(currentlyDisplayedAdInfo_.placementIdentifier) : nullptr;
    if (!next) {
        Hide();
        return;
    }
    // The next ad's content is copied into this object, so the host, texture, handler and
    // subscribers stay as they are. A click still being dispatched has its own copy of the old
    // ad's info.
    assetUrl_ = next->assetUrl_;
    isVideo_ = next->isVideo_;
    currentlyDisplayedAdInfo_ = next->currentlyDisplayedAdInfo_;
    DisplayStep();
}

void EmbeddedSquare::Hide() {
    if (isDestroyed_) return;
    // Set before the handler and the event run, so a call to Hide from either returns at once.
    isDestroyed_ = true;
    if (hideElementDisplayingAd_) hideElementDisplayingAd_(*this);
    hostObject_.reset();
    renderTexture_.reset();
    Hidden.Raise();
    // Subscribers hear of hiding once and are then released, as is the handler with whatever it
    // captured.
    Hidden.Clear();
    hideElementDisplayingAd_ = nullptr;
}

}  // namespace vornix
