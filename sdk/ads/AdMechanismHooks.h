#pragma once
#include <functional>
#include <memory>
#include <string>

namespace zumbra::sdk {

class ICrossPromoAds;

// What the interstitial and rewarded mechanisms ask of the SDK around them. Every member may be
// empty: no parameters, no banner, cross-promotion from FindCrossPromoAds.
struct AdMechanismHooks {
    // OrvSDK::GetParameter: the remote value first, else the local configuration.
    std::function<std::string(const std::string&)> getParameter;
    std::function<bool()> bannerOnScreen;
    std::function<void()> showBanner;
    std::function<void()> hideBanner;
    std::function<std::shared_ptr<ICrossPromoAds>()> crossPromo;
};

// "QuentaInterstitialInterval" and "QuentaRewardedInterval": an empty value keeps the interval, one
// that is not a whole number gives -1 (off).
int ParseCpInterval(const std::string& value, int current);

}  // namespace zumbra::sdk
