/*
 * Hands out rewarded ads and routes the native listener's events back to them. GetAdForPlacement
 * builds an ad from the placement's queue and files it under its identifier. HandleAdEvent is
 * static, so it finds the controller through a per-engine slot that Initialize fills, then looks
 * the ad up by id. An ad removes itself from the list when its result is reported.
 */
#include "framework/crosspromo/RewardedController.h"

#include "engine/core/EngineContext.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/AdData.h"
#include "framework/crosspromo/AdQueue.h"
#include "framework/crosspromo/CrossPromoCommunication.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/Rewarded.h"

namespace vornix {

namespace {

struct Shared {
    // Weak, so the slot does not keep the controller alive.
    std::weak_ptr<RewardedController> controller;
};

Shared& S() {
    return zumbra::EngineContext::Get().Module<Shared>();
}

}  // namespace

std::shared_ptr<RewardedController> RewardedController::controller() {
    return S().controller.lock();
}

void RewardedController::Initialize() {
    S().controller = weak_from_this();
}

void RewardedController::Deinitialize() {
    // Clears the slot only if it still holds this controller; a successor that has already
    // registered stays in place.
    if (S().controller.lock().get() == this) S().controller.reset();
}

std::shared_ptr<IAd> RewardedController::GetAdForPlacement(const std::string& placement) {
    if (!isAvailable_) return nullptr;
    auto queue = QueueFor(placement);
    if (!queue) return nullptr;
    auto data = queue->GetNextReadyQueueElement(true, true);
    if (!data) return nullptr;
    // The ad's callback holds the controller weakly. A strong pointer would form a cycle through
    // activeAds_, and an ad that outlives the controller simply finds nothing to erase.
    std::weak_ptr<RewardedController> self = weak_from_this();
    auto ad = std::make_shared<Rewarded>(service_.weak_from_this(), *data, placement,
                                         [self](const std::string& id) {
                                             if (auto c = self.lock()) c->activeAds_.erase(id);
                                         });
    // Filed before the caller can show it, so its first event already finds it.
    activeAds_[ad->identifier()] = ad;
    return ad;
}

std::shared_ptr<Rewarded> RewardedController::Find(const std::string& adId) const {
    auto it = activeAds_.find(adId);
    return it == activeAds_.end() ? nullptr : it->second;
}

void RewardedController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                       const std::string& data) {
    auto c = controller();
    if (!c) {
        Log::Error("[CP] Rewarded event received, but the controller is not set!");
        return;
    }
    if (eventId == "click")
        c->OnAdClicked(adId);
    else if (eventId == "hidden")
        c->OnAdHidden(adId, ParseEventBool(data));
    else if (eventId == "shown")
        c->OnAdExecuted(adId, ParseEventBool(data));
    else
        Log::Error("[CP] Unrecognized ad event " + eventId + " for rewarded with id " + adId +
                   " and data: " + data);
}

void RewardedController::OnAdExecuted(const std::string& adId, bool success) {
    if (auto ad = Find(adId))
        ad->OnExecuted(success);
    else
        Log::Warning("Received an 'executed' event for rewarded which is no longer available.");
}

void RewardedController::OnAdClicked(const std::string& adId) {
    if (auto ad = Find(adId))
        ad->Click();
    else
        Log::Warning("Received a 'clicked' event for rewarded which is no longer available.");
}

void RewardedController::OnAdHidden(const std::string& adId, bool grantReward) {
    // Find returns a shared pointer, which keeps the ad alive while HideWithResult erases its list
    // entry. A second "hidden" for the same id finds nothing and only logs.
    if (auto ad = Find(adId))
        ad->HideWithResult(grantReward);
    else
        Log::Warning("Received a 'hidden' event for rewarded which is no longer available.");
}

}  // namespace vornix
