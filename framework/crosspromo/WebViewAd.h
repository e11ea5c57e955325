#pragma once
#include <memory>
#include <string>

#include "framework/crosspromo/Interfaces.h"

namespace vornix {

class AdData;
class CrossPromoService;

// What the banner, interstitial and rewarded ads share: they are shown by the native web view with
// their HTML page and a contents document naming the creative, report one impression when the web
// view confirms the display, and run the click targets before raising Clicked.
class WebViewAd : public IAd, public std::enable_shared_from_this<WebViewAd> {
public:
    static constexpr const char* kDisposedMessage =
        "This ad is disposed and should no longer be used. Request new ad through the service.";

    WebViewAd(AdUnit unit, std::weak_ptr<CrossPromoService> service, const AdData& data,
              const std::string& placement);

    AdUnit Unit() const override { return unit_; }
    const std::string& identifier() const { return identifier_; }
    bool isDestroyed() const { return isDestroyed_; }
    bool impressionTracked() const { return impressionTracked_; }
    const std::string& localHostAssetUrl() const { return localHostAssetUrl_; }
    const std::string& localContentAssetUrl() const { return localContentAssetUrl_; }
    const DisplayedAdInfo& currentlyDisplayedAdInfo() const { return currentlyDisplayedAdInfo_; }

    // The web view's answer to a show: an impression (once) and Shown, or ShowFailed.
    void OnExecuted(bool success);
    void Impress() override;
    void Click() override;

    // {"$asset_path_0$": localContentAssetUrl}
    std::string ContentsJson() const;
    // A new GUID in its standard text form.
    static std::string NewIdentifier();

protected:
    // False, after the disposed error went to Exceptions::Throw, when the ad is destroyed.
    bool CheckUsable() const;
    void MarkDestroyed() { isDestroyed_ = true; }

    AdUnit unit_;
    std::weak_ptr<CrossPromoService> service_;
    bool isDestroyed_ = false;
    bool impressionTracked_ = false;
    std::string identifier_;
    std::string localHostAssetUrl_;
    std::string localContentAssetUrl_;
    DisplayedAdInfo currentlyDisplayedAdInfo_;
};

}  // namespace vornix
