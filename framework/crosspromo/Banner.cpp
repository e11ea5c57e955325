/*
 * Shows, hides and unloads a banner through static calls to the native plugin, with visible_
 * recording whether a Show is still to be answered by Hidden.
 */
#include "framework/crosspromo/Banner.h"

#include "engine/native/NativePlugins.h"
#include "framework/core/Log.h"

namespace vornix {

Banner::Banner(std::weak_ptr<CrossPromoService> service, const AdData& data, const std::string& placement)
    : WebViewAd(AdUnit::Banner, std::move(service), data, placement) {}

void Banner::Show() {
    if (!CheckUsable()) return;
    const std::string contents = ContentsJson();
    Log::Info("[CP] Show banner with id " + identifier_ + ".\nHost asset " + localHostAssetUrl_ +
              "\nContents:" + contents);
    visible_ = true;
    zumbra::NativePlugins::CallStatic(kPluginClass, "ShowBanner",
                                      {identifier_, localHostAssetUrl_, contents});
}

void Banner::Hide() {
    Log::Info("[CP] Hide banner");
    zumbra::NativePlugins::CallStatic(kPluginClass, "HideBanner");
    if (!visible_) return;
    // Cleared before raising, so a handler that calls Hide again does not raise Hidden a second
    // time.
    visible_ = false;
    Hidden.Raise();
}

void Banner::Destroy() {
    MarkDestroyed();
    // A Hide after this raises nothing.
    visible_ = false;
    zumbra::NativePlugins::CallStatic(kPluginClass, "UnloadBanner");
}

}  // namespace vornix
