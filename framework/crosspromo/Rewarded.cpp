/*
 * Shows a rewarded ad through the Android plugin and reports its result. Show passes the ad's id,
 * host page and contents with a listener; HideWithResult later ends the ad.
 */
#include "framework/crosspromo/Rewarded.h"

#include "engine/native/NativePlugins.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/CrossPromoCommunication.h"

namespace vornix {

Rewarded::Rewarded(std::weak_ptr<CrossPromoService> service, const AdData& data, const std::string& placement,
                   std::function<void(const std::string&)> leave)
    : WebViewAd(AdUnit::Rewarded, std::move(service), data, placement), leave_(std::move(leave)) {}

void Rewarded::Show() {
    if (!CheckUsable()) return;
    const std::string contents = ContentsJson();
    Log::Info("[CP] Show rewarded with id " + identifier_ + ".\nHost asset " + localHostAssetUrl_ +
              "\nContents:" + contents);
    zumbra::NativePlugins::CallStatic(
        kPluginClass, "ShowRewarded",
        {identifier_, localHostAssetUrl_, contents, std::make_shared<RewardedAndroidListner>()});
}

void Rewarded::HideWithResult(bool grantReward) {
    // The flag is set before any callback runs, so a handler that calls Hide again changes
    // nothing.
    if (hidden_) return;
    hidden_ = true;
    MarkDestroyed();
    grantReward_ = grantReward;
    // This drops the controller's reference, so the caller must hold its own until both events are
    // raised.
    if (leave_) leave_(identifier_);
    HiddenWithResult.Raise(grantReward);
    Hidden.Raise();
}

void Rewarded::Destroy() {
    MarkDestroyed();
}

}  // namespace vornix
