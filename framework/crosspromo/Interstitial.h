#pragma once
#include <functional>

#include "framework/crosspromo/WebViewAd.h"

namespace vornix {

// A full-screen promotional ad in the web view. Once hidden it is destroyed and leaves its
// controller's list; Hidden is raised once, whoever hides it.
class Interstitial : public WebViewAd {
public:
    static constexpr const char* kPluginClass = "com.tarnwick.crosspromotion.WebViewInterstitial";

    Interstitial(std::weak_ptr<CrossPromoService> service, const AdData& data, const std::string& placement,
                 std::function<void(const std::string& id)> leave);

    void Show() override;
    void Hide() override;
    void Destroy() override;

private:
    std::function<void(const std::string&)> leave_;
    bool hidden_ = false;
};

}  // namespace vornix
