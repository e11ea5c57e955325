#pragma once
#include <functional>

#include "engine/core/Event.h"
#include "framework/crosspromo/WebViewAd.h"

namespace vornix {

// A rewarded promotional ad in the web view. Its result is reported once: HiddenWithResult(grant),
// then Hidden; it is then destroyed and leaves its controller's list.
class Rewarded : public WebViewAd {
public:
    static constexpr const char* kPluginClass = "com.tarnwick.crosspromotion.WebViewRewarded";

    Rewarded(std::weak_ptr<CrossPromoService> service, const AdData& data, const std::string& placement,
             std::function<void(const std::string& id)> leave);

    zumbra::Event<bool> HiddenWithResult;
    bool GrantReward() const { return grantReward_; }

    void Show() override;
    void HideWithResult(bool grantReward);
    void Hide() override { HideWithResult(false); }
    void Destroy() override;
    bool resultReported() const { return hidden_; }

private:
    std::function<void(const std::string&)> leave_;
    bool grantReward_ = false;
    bool hidden_ = false;
};

}  // namespace vornix
