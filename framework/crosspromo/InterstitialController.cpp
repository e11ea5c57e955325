/*
 * Creates interstitials and routes native events back to them by identifier. An ad handed out
 * stays in activeAds_ until it is hidden, because an event names its ad only by id. Events enter
 * through the static HandleAdEvent, which finds the controller through a weak pointer kept in the
 * engine context. Initialize has to register that pointer first; without it, events are logged and
 * dropped.
 */
#include "framework/crosspromo/InterstitialController.h"

#include "engine/core/EngineContext.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/AdData.h"
#include "framework/crosspromo/AdQueue.h"
#include "framework/crosspromo/CrossPromoCommunication.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/Interstitial.h"

namespace vornix {

namespace {

struct Shared {
    std::weak_ptr<InterstitialController> controller;
};

Shared& S() {
    return zumbra::EngineContext::Get().Module<Shared>();
}

}  // namespace

std::shared_ptr<InterstitialController> InterstitialController::controller() {
    return S().controller.lock();
}

void InterstitialController::Initialize() {
    // weak_from_this is empty unless a shared_ptr owns the controller, so it must be created as a
    // shared object for events to reach it.
    S().controller = weak_from_this();
    if (auto* receiver = EnsureReceiver<InterstitialCommunication>())
        receiver->controller = weak_from_this();
    else
        Log::Warning("[CP] No engine is running: interstitial messages cannot be received.");
}

void InterstitialController::Deinitialize() {
    // The entry is cleared only by the controller it points to; if another one has registered
    // since, that entry stays.
    if (S().controller.lock().get() == this) S().controller.reset();
    RemoveReceiver(InterstitialCommunication::kObjectName);
}

std::shared_ptr<IAd> InterstitialController::GetAdForPlacement(const std::string& placement) {
    if (!isAvailable_) return nullptr;
    auto queue = QueueFor(placement);
    if (!queue) return nullptr;
    auto data = queue->GetNextReadyQueueElement(true, true);
    if (!data) return nullptr;
    // Held weakly to avoid a cycle: the controller owns the ad through activeAds_ and the ad owns
    // this callback. If the controller is already gone, the callback does nothing.
    std::weak_ptr<InterstitialController> self = weak_from_this();
    auto ad = std::make_shared<Interstitial>(service_.weak_from_this(), *data, placement,
                                             [self](const std::string& id) {
                                                 if (auto c = self.lock()) c->activeAds_.erase(id);
                                             });
    // This reference keeps the ad alive for later native events even if the caller drops its own.
    activeAds_[ad->identifier()] = ad;
    return ad;
}

std::shared_ptr<Interstitial> InterstitialController::Find(const std::string& adId) const {
    auto it = activeAds_.find(adId);
    return it == activeAds_.end() ? nullptr : it->second;
}

void InterstitialController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                           const std::string& data) {
    auto c = controller();
    if (!c) {
        Log::Error("[CP] Interstitial event received, but the controller is not set!");
        return;
    }
    // A "shown" event can also report failure: its data is parsed to a bool that OnAdExecuted
    // passes on. The other two events ignore data.
    if (eventId == "click")
        c->OnAdClicked(adId);
    else if (eventId == "hidden")
        c->OnAdHidden(adId);
    else if (eventId == "shown")
        c->OnAdExecuted(adId, ParseEventBool(data));
    else
        Log::Error("[CP] Unrecognized ad event " + eventId + " for interstitial with id " + adId +
                   " and data: " + data);
}

void InterstitialController::OnAdExecuted(const std::string& adId, bool success) {
    if (auto ad = Find(adId))
        ad->OnExecuted(success);
    else
        Log::Warning("Received an 'executed' event for interstitial which is no longer available.");
}

void InterstitialController::OnAdClicked(const std::string& adId) {
    if (auto ad = Find(adId))
        ad->Click();
    else
        Log::Warning("Received a 'clicked' event for interstitial which is no longer available.");
}

void InterstitialController::OnAdHidden(const std::string& adId) {
    // Hide erases the ad from activeAds_ through its callback, so this local pointer is what keeps
    // the object alive until Hide returns. A second event for the same id finds nothing and only
    // logs.
    if (auto ad = Find(adId))
        ad->Hide();
    else
        Log::Warning("Received a 'hidden' event for interstitial which is no longer available.");
}

}  // namespace vornix
