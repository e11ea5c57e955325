#pragma once
#include "framework/crosspromo/WebViewAd.h"

namespace vornix {

class BannerController;

// A promotional banner in the web view's 320 × 50 slot. It may be hidden and shown again until it
// is destroyed (or overridden by another banner).
class Banner : public WebViewAd {
public:
    static constexpr const char* kPluginClass = "com.tarnwick.crosspromotion.WebViewBanner";

    Banner(std::weak_ptr<CrossPromoService> service, const AdData& data, const std::string& placement);

    void Show() override;
    // Raises Hidden once per showing.
    void Hide() override;
    void Destroy() override;
    void MarkOverridden() { MarkDestroyed(); }

private:
    bool visible_ = false;
};

}  // namespace vornix
