/*
 * Shows a full-screen ad through the native web-view plug-in and ends it once. Show hands the
 * identifier, asset URL and contents to the plug-in. Hide marks the ad destroyed, has the
 * controller forget it through leave_, and then raises Hidden.
 */
#include "framework/crosspromo/Interstitial.h"

#include "engine/native/NativePlugins.h"
#include "framework/core/Log.h"

namespace vornix {

Interstitial::Interstitial(std::weak_ptr<CrossPromoService> service, const AdData& data,
                           const std::string& placement, std::function<void(const std::string&)> leave)
    : WebViewAd(AdUnit::Interstitial, std::move(service), data, placement), leave_(std::move(leave)) {}

void Interstitial::Show() {
    if (!CheckUsable()) return;
    const std::string contents = ContentsJson();
    Log::Info("[CP] Show interstitial with id " + identifier_ + ".\nHost asset " + localHostAssetUrl_ +
              "\nContents:" + contents);
    zumbra::NativePlugins::CallStatic(kPluginClass, "ShowInterstitial",
                                      {identifier_, localHostAssetUrl_, contents});
}

void Interstitial::Hide() {
    if (hidden_) return;
    // Set before any callback runs, so a Hide called again from a Hidden handler returns at once.
    hidden_ = true;
    MarkDestroyed();
    // Off the list first: a handler of Hidden may ask for the next ad.
    if (leave_) leave_(identifier_);
    Hidden.Raise();
}

void Interstitial::Destroy() {
    MarkDestroyed();
}

}  // namespace vornix
