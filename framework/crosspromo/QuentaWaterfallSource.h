#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "framework/crosspromo/ICrossPromoConsent.h"
#include "framework/crosspromo/Interfaces.h"

namespace zumbra {
class HttpClient;
}

namespace vornix {

class QuentaConfigNode;
struct QueueResponse;

// Asks the cross-promotion server once per start for each unit's ordered ads and hands every
// unit's list to its controller. The advertising identifier is sent only with that consent
// granted (or without a consent service, which it warns about); otherwise the all-zero one. Up to
// three POSTs 3 s of real time apart; 400 and 204 are final. Deinitialize unsubscribes from
// consent changes and ends a query series (its wait and its transfer) at once.
class QuentaWaterfallSource : public IWaterfallsSource {
public:
    static constexpr const char* kTypeName = "vornix.QuentaWaterfallSource";
    static constexpr int kAttempts = 3;
    static constexpr float kRetrySeconds = 3.0f;

    QuentaWaterfallSource();
    ~QuentaWaterfallSource() override;

    void Initialize(ControllerLookup getAdController) override;
    void Deinitialize() override;
    zumbra::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(
        std::string promotedAppId, AdUnit adUnit, std::uint16_t fidelityType) override;

    const std::string& idfa() const { return idfa_; }
    const std::string& appId() const { return appId_; }
    bool waitingForConsent() const { return consentToken_ != 0; }
    bool querying() const;
    // The queue body as sent (built once per query series).
    std::string BuildQueuePayload() const;

private:
    void ActOnStatus(ICrossPromoConsent::Status status);
    void RequestIdfaAndQuery();
    void QueryServiceForAds();
    zumbra::Task<void> QueueRequest(std::string url, std::string body);
    void ProcessAnswer(const std::string& body, const std::string& sentAppId);
    void HandOver(AdUnit unit, std::vector<WaterfallEntry> entries);
    void Unsubscribe();

    ControllerLookup getAdController_;
    std::shared_ptr<QuentaConfigNode> configNode_;
    std::string idfa_;
    std::string idfv_;
    std::string appId_;
    std::unique_ptr<zumbra::HttpClient> client_;
    std::shared_ptr<ICrossPromoConsent> consent_;
    zumbra::Event<int, ICrossPromoConsent::Status>::Token consentToken_ = 0;
    zumbra::RoutineHandle query_;
    std::uint64_t transfer_ = 0;
    // Everything in flight checks this: a new start or a stop makes earlier answers stale.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace vornix
