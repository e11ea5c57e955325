/*
 * Ties the waterfall source, the four ad unit controllers, the filter and the targets into one
 * service. Initialize reads the configuration, creates the source by name, prepares the targets
 * and controllers, and starts the source last. Requests for an ad go to the unit's controller by
 * placement. Impressions and clicks run as coroutines over a copy of the target list, asking one
 * target after another until one reports the event as handled. Deinitialize undoes the setup but
 * keeps the controllers, so the service can be initialized again.
 */
#include "framework/crosspromo/CrossPromoService.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>

#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/AssetsDownloadManager.h"
#include "framework/crosspromo/Banner.h"
#include "framework/crosspromo/BannerController.h"
#include "framework/crosspromo/CrossPromoClassRegistry.h"
#include "framework/crosspromo/CrossPromoConfigNode.h"
#include "framework/crosspromo/EmbeddedSquare.h"
#include "framework/crosspromo/EmbeddedSquareController.h"
#include "framework/crosspromo/ICrossPromoConsent.h"
#include "framework/crosspromo/ImpressionAndClickTargets.h"
#include "framework/crosspromo/Interstitial.h"
#include "framework/crosspromo/InterstitialController.h"
#include "framework/crosspromo/Rewarded.h"
#include "framework/crosspromo/RewardedController.h"

namespace vornix {

ServiceDeclaration CrossPromoService::Declaration() {
    ServiceDeclaration d;
    d.typeName = std::string(kTypeName);
    d.identifyingTypeName = std::string(kTypeName);
    d.initializeAfterServices = {"vornix.IAssetsService",
                                 std::string(ICrossPromoConsent::kIdentifyingTypeName)};
    d.createAutomatically = true;
    d.factory = [] { return std::make_shared<CrossPromoService>(); };
    return d;
}

// Members are built in declaration order, so the controllers receive *this before the filter and
// the download manager exist, and before shared_from_this works. A controller's constructor can
// therefore keep the reference but must not use the service yet.
CrossPromoService::CrossPromoService()
    : embeddedSquareController_(std::make_shared<EmbeddedSquareController>(*this)),
      interstitialController_(std::make_shared<InterstitialController>(*this)),
      bannerController_(std::make_shared<BannerController>(*this)),
      rewardedController_(std::make_shared<RewardedController>(*this)),
      adFilter_(std::make_shared<LocalAdFilter>()),
      assetsDownloadManager_(std::make_shared<AssetsDownloadManager>()) {}

// The source and the targets end their own work (subscriptions, routines, transfers) as they go;
// the rest of Deinitialize needs a running engine and core, which may be gone by now.
CrossPromoService::~CrossPromoService() = default;

void CrossPromoService::Initialize(Done done) {
    Initialize();
    // A service without a waterfall source still answers (no ads), so the core start goes on.
    done(true);
}

// Both early returns leave isInitialized_ false, with no source and the controllers not
// initialized. A later call may then try again from the start.
void CrossPromoService::Initialize() {
    if (isInitialized_) {
        Log::Warning("[CP] Cross Promo service is already initialized.");
        return;
    }
    // Replaces a node that GetAdUnitConfiguration may have loaded earlier.
    configNode_ =
        Core::Config().GetDeserializedPropertyTree<CrossPromoConfigNode>(CrossPromoConfigNode::kKey);
    assetsDownloadManager_->SetMaximumActiveDownloads(configNode_->maximumConcurrentDownloads);
    if (configNode_->waterfallsSource.empty()) {
        Log::Error("[CP] Could not initialize Cross Promo service. The waterfall source is not set!");
        return;
    }
    waterfallsSource_ = CrossPromoClassRegistry::CreateWaterfallsSource(configNode_->waterfallsSource);
    if (!waterfallsSource_) {
        Log::Error(
            "[CP] Could not initialize Cross Promo service. The waterfall source instance type is not "
            "assignable to "
            "IWaterfallsSource!");
        return;
    }
    // Set before the remaining steps, so that code they call sees an initialized service and a
    // nested Initialize is refused. Should a later step throw, Deinitialize still runs its full
    // teardown.
    isInitialized_ = true;

    for (auto& target : CrossPromoClassRegistry::CreateImpressionTargets()) {
        target->Initialize();
        impressionTargets_.push_back(std::move(target));
    }
    // Highest priority first. The sort is stable, so equal priorities keep the registry's order:
    // A(0), B(10), C(10) becomes B, C, A.
    std::stable_sort(impressionTargets_.begin(), impressionTargets_.end(),
                     [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });
    for (auto& target : CrossPromoClassRegistry::CreateClickTargets()) {
        target->Initialize();
        clickTargets_.push_back(std::move(target));
    }
    std::stable_sort(clickTargets_.begin(), clickTargets_.end(),
                     [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });

    // The filter can be null, because SetAdFilter accepts an empty pointer.
    if (adFilter_) adFilter_->Initialize();
    embeddedSquareController_->Initialize();
    bannerController_->Initialize();
    interstitialController_->Initialize();
    rewardedController_->Initialize();
    // The source gets a lookup by unit instead of the controllers themselves. It starts last
    // because the controllers it can reach must be initialized by then.
    waterfallsSource_->Initialize([this](AdUnit unit) { return GetAdUnitController(unit); });
}

void CrossPromoService::Deinitialize() {
    // The source is stopped ahead of the controllers it looks up, the reverse of the order in
    // Initialize.
    if (waterfallsSource_) waterfallsSource_->Deinitialize();
    if (!isInitialized_) {
        waterfallsSource_.reset();
        return;
    }
    for (auto& target : impressionTargets_) target->Deinitialize();
    // This drops only the service's own references; a dispatch still running holds its copy of the
    // list and keeps those targets alive.
    impressionTargets_.clear();
    for (auto& target : clickTargets_) target->Deinitialize();
    clickTargets_.clear();
    embeddedSquareController_->Deinitialize();
    bannerController_->Deinitialize();
    interstitialController_->Deinitialize();
    rewardedController_->Deinitialize();
    if (adFilter_) adFilter_->Deinitialize();
    assetsDownloadManager_->StopAllDownloads();
    configNode_.reset();
    waterfallsSource_.reset();
    // Allows a new Initialize. The counters in stats_ are not reset and carry on across it.
    isInitialized_ = false;
}

IAdUnitController* CrossPromoService::GetAdUnitController(AdUnit adUnit) {
    return GetControllerBase(adUnit);
}

AdUnitControllerBase* CrossPromoService::GetControllerBase(AdUnit adUnit) {
    switch (adUnit) {
        case AdUnit::EmbeddedSquare:
            return embeddedSquareController_.get();
        case AdUnit::Banner:
            return bannerController_.get();
        case AdUnit::Interstitial:
            return interstitialController_.get();
        case AdUnit::Rewarded:
            return rewardedController_.get();
    }
    // Exceptions::Throw does not raise in every setup, so the null below is a real result and
    // callers test for it.
    ThrowAdUnitOutOfRange(adUnit);
    return nullptr;
}

const AdUnitConfiguration* CrossPromoService::GetAdUnitConfiguration(AdUnit adUnit) {
    if (!IsAdUnit(adUnit)) {
        ThrowAdUnitOutOfRange(adUnit);
        return nullptr;
    }
    // Loaded on demand, so default placements can be looked up before Initialize and after
    // Deinitialize.
    if (!configNode_)
        configNode_ =
            Core::Config().GetDeserializedPropertyTree<CrossPromoConfigNode>(CrossPromoConfigNode::kKey);
    // The pointer leads into configNode_, which Initialize replaces and Deinitialize releases. Use
    // it at once and do not store it.
    return configNode_->ForUnit(adUnit);
}

bool CrossPromoService::IsAdAvailable(AdUnit adUnit) {
    const AdUnitConfiguration* configuration = GetAdUnitConfiguration(adUnit);
    return configuration && IsAdAvailable(adUnit, configuration->defaultPlacementIdentifier);
}

bool CrossPromoService::IsAdAvailable(AdUnit adUnit, const std::string& placement) {
    IAdUnitController* controller = GetAdUnitController(adUnit);
    if (!controller || placement.empty()) return false;
    return controller->IsAdAvailableForPlacement(placement);
}

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit adUnit) {
    const AdUnitConfiguration* configuration = GetAdUnitConfiguration(adUnit);
    return configuration ? GetAd(adUnit, configuration->defaultPlacementIdentifier) : nullptr;
}

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit adUnit, const std::string& placement) {
    IAdUnitController* controller = GetAdUnitController(adUnit);
    return controller ? controller->GetAdForPlacement(placement) : nullptr;
}

// Compares exact types, so a class derived from Banner counts as unsupported. The GetAd and
// IsAdAvailable templates pass the static type they were asked for.
std::optional<AdUnit> CrossPromoService::ConvertTypeToAdUnit(const std::type_info& type) {
    if (type == typeid(Banner)) return AdUnit::Banner;
    if (type == typeid(EmbeddedSquare)) return AdUnit::EmbeddedSquare;
    if (type == typeid(Interstitial)) return AdUnit::Interstitial;
    if (type == typeid(Rewarded)) return AdUnit::Rewarded;
    Exceptions::Throw(std::invalid_argument(fmt::format("Unsupported ad type: {0}", TypeName(type))));
    return std::nullopt;
}

// Without a filter the answer is no: after SetAdFilter(nullptr) every ad is refused.
bool CrossPromoService::CanShowAd(const AdFilterArgs& args) {
    return adFilter_ && adFilter_->CanShowAd(args);
}

void CrossPromoService::ExecuteImpression(AdUnit adUnit, DisplayedAdInfo info) {
    // Counts the attempt, including one that ends below before a target is asked.
    ++stats_.impressionsDispatched;
    try {
        // The queue moves on first, while info still holds its placement; it is moved away when
        // the dispatch starts. If advancing throws, the targets are not asked.
        if (IAdUnitController* controller = GetAdUnitController(adUnit))
            controller->AdvanceQueue(info.placementIdentifier);
    } catch (const std::exception& e) {
        Log::ErrorFormat("[cp] Unexpected error while processing impression.\n {0}.", e.what());
        return;
    }
    auto* scheduler = zumbra::Scheduler::Current();
    // By this point the queue has already advanced, so without an engine the impression is used up
    // but not passed to a target.
    if (!scheduler) {
        Log::ErrorFormat("[cp] Unexpected error while processing impression.\n {0}.",
                         "No engine is running.");
        return;
    }
    scheduler->Start(DispatchImpression(adUnit, std::move(info), impressionTargets_));
}

// Targets are awaited one at a time, and the first to return true ends the search. With three
// targets where the first returns false, the second throws and the third returns true, all three
// are asked and impressionsHandled grows by one.
zumbra::Task<void> CrossPromoService::DispatchImpression(
    AdUnit adUnit, DisplayedAdInfo info, std::vector<std::shared_ptr<IImpressionTarget>> targets) {
    auto self = shared_from_this();  // the dispatch outlives a deinitialisation
    try {
        for (const auto& target : targets) {
            bool handled = false;
            // The inner try confines a failure to its own target: it is logged, handled stays
            // false and the next target gets its turn.
            try {
                handled = co_await target->ExecuteImpression(adUnit, info);
            } catch (const std::exception& e) {
                Log::WarningFormat("[cp] Error when processing impression.\n{0}", e.what());
            }
            if (handled) {
                ++self->stats_.impressionsHandled;
                co_return;
            }
        }
        Log::Warning("[cp] Could not find suitable target for impression!");
    } catch (const std::exception& e) {
        Log::ErrorFormat("[cp] Unexpected error while processing impression.\n {0}.", e.what());
    }
}

// Not a coroutine itself: the count and the copy of the target list are made at the call, and the
// caller decides how to run the returned task.
zumbra::Task<void> CrossPromoService::ExecuteClickAsync(AdUnit adUnit, DisplayedAdInfo info) {
    ++stats_.clicksDispatched;
    return DispatchClick(adUnit, std::move(info), clickTargets_);
}

// Follows the same first-handler-wins rule as DispatchImpression. The list is held by value
// because clickTargets_ may be cleared while a target is awaited.
zumbra::Task<void> CrossPromoService::DispatchClick(AdUnit adUnit, DisplayedAdInfo info,
                                                    std::vector<std::shared_ptr<IClickTarget>> targets) {
    auto self = shared_from_this();
    try {
        for (const auto& target : targets) {
            bool handled = false;
            try {
                handled = co_await target->ExecuteClick(adUnit, info);
            } catch (const std::exception& e) {
                Log::WarningFormat("[cp] Error when processing click.\n{0}", e.what());
            }
            if (handled) {
                ++self->stats_.clicksHandled;
                co_return;
            }
        }
        Log::Warning("[cp] Could not find suitable target for invoking click!");
    } catch (const std::exception& e) {
        Log::ErrorFormat("[cp] Unexpected error while processing click.\n {0}.", e.what());
    }
}

}  // namespace vornix
