#pragma once
#include <memory>
#include <string>

#include "framework/crosspromo/ICrossPromoConsent.h"
#include "framework/crosspromo/Interfaces.h"

namespace zumbra {
class HttpClient;
}

namespace vornix {

// Reports a display event to the cross-promotion server for ads that have no impression URL of
// their own, never while analytics consent is denied. One POST, no retry; the answer is true even
// when the send fails.
class QuentaImpressionTarget : public IImpressionTarget {
public:
    static constexpr const char* kTypeName = "vornix.QuentaImpressionTarget";

    QuentaImpressionTarget();
    ~QuentaImpressionTarget() override;

    std::int32_t Priority() const override { return -10; }
    void Initialize() override;
    void Deinitialize() override;
    zumbra::Task<bool> ExecuteImpression(AdUnit adUnit, DisplayedAdInfo info) override;

    const std::string& idfa() const { return idfa_; }
    int eventsSent() const { return eventsSent_; }

private:
    void RequestIdfa();
    void SendEvent(const std::string& body);

    std::string idfa_;
    std::string idfv_;
    std::string appId_;
    std::unique_ptr<zumbra::HttpClient> httpClient_;
    std::shared_ptr<ICrossPromoConsent> consent_;
    std::uint64_t consentToken_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    int eventsSent_ = 0;
};

}  // namespace vornix
