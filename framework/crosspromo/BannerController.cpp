/*
 * Creates banners from ready queue elements and routes the web view's events back to them by ad
 * id. Initialize publishes the controller in per-engine shared state and hooks up the message
 * receiver; the static HandleAdEvent then finds the live controller there and passes the event on.
 * GetAdForPlacement adds a banner to banners_, and the "unloaded" event takes it out.
 */
#include "framework/crosspromo/BannerController.h"

#include "engine/core/EngineContext.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/AdData.h"
#include "framework/crosspromo/AdQueue.h"
#include "framework/crosspromo/Banner.h"
#include "framework/crosspromo/CrossPromoCommunication.h"
#include "framework/crosspromo/CrossPromoService.h"

namespace vornix {

namespace {

struct Shared {
    // Held weakly, so the shared state does not keep a controller alive and late events find null
    // instead.
    std::weak_ptr<BannerController> controller;
    glm::vec2 supportedBannerSize{0.0f};
};

Shared& S() {
    return zumbra::EngineContext::Get().Module<Shared>();
}

}  // namespace

std::shared_ptr<BannerController> BannerController::controller() {
    return S().controller.lock();
}

glm::vec2 BannerController::supportedBannerSize() {
    // Zero stands for "not set yet"; the size is filled in on first use.
    if (S().supportedBannerSize == glm::vec2(0.0f)) S().supportedBannerSize = {320.0f, 50.0f};
    return S().supportedBannerSize;
}

void BannerController::Initialize() {
    S().controller = weak_from_this();
    supportedBannerSize();
    if (auto* receiver = EnsureReceiver<BannerCommunication>())
        receiver->controller = weak_from_this();
    else
        Log::Warning("[CP] No engine is running: banner messages cannot be received.");
}

void BannerController::Deinitialize() {
    // Only the registered controller clears the entry, so an older one shut down after its
    // successor's Initialize leaves the successor registered.
    if (S().controller.lock().get() == this) S().controller.reset();
    RemoveReceiver(BannerCommunication::kObjectName);
}

std::shared_ptr<IAd> BannerController::GetAdForPlacement(const std::string& placement) {
    if (!isAvailable_) return nullptr;
    auto queue = QueueFor(placement);
    if (!queue) return nullptr;
    auto data = queue->GetNextReadyQueueElement(true, true);
    if (!data) return nullptr;
    auto banner = std::make_shared<Banner>(service_.weak_from_this(), *data, placement);
    // Events name a banner only by its identifier, so it must be in the map before the caller can
    // show it. The map also keeps it alive if the caller lets go.
    banners_[banner->identifier()] = banner;
    return banner;
}

std::shared_ptr<Banner> BannerController::Find(const std::string& adId) const {
    auto it = banners_.find(adId);
    return it == banners_.end() ? nullptr : it->second;
}

void BannerController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                     const std::string& data) {
    auto c = controller();
    if (!c) {
        Log::Error("[CP] Banner event received, but the controller is not set!");
        return;
    }
    if (eventId == "click")
        c->OnAdClicked(adId);
    else if (eventId == "hidden")
        Log::Info("[CP] Banner hidden.");
    else if (eventId == "shown")
        c->OnAdExecuted(adId, ParseEventBool(data));
    else if (eventId == "override")
        c->OnAdOverriden(adId);
    else if (eventId == "unloaded")
        c->OnBannerUnloaded(adId);
    else
        Log::Error("[CP] Unrecognized ad event " + eventId + " for banner with id " + adId +
                   " and data: " + data);
}

void BannerController::OnAdExecuted(const std::string& adId, bool success) {
    // An id that is not in the map, such as one already unloaded, is ignored; the click and
    // override handlers do the same.
    if (auto banner = Find(adId)) banner->OnExecuted(success);
}

void BannerController::OnAdClicked(const std::string& adId) {
    if (auto banner = Find(adId)) banner->Click();
}

void BannerController::OnAdOverriden(const std::string& adId) {
    Log::Warning("[CP] You've shown another banner w/o properly destroying previous banner.");
    // The banner becomes unusable but stays in banners_ until its "unloaded" event.
    if (auto banner = Find(adId)) banner->MarkOverridden();
}

void BannerController::OnBannerUnloaded(const std::string& adId) {
    banners_.erase(adId);
}

}  // namespace vornix
