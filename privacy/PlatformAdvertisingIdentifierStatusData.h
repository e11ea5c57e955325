#pragma once
#include <memory>
#include <string_view>

#include "engine/core/Ref.h"
#include "privacy/IConsentStatusData.h"

namespace vornix {

// The AdvertisingIdentifier status read from the platform's advertising-identifier query: Granted
// while ad tracking is enabled, Denied when it is limited or the platform has no identifier. Cached
// in the stored settings under "consent_status_AdvertisingIdentifier". The player cannot set it.
class PlatformAdvertisingIdentifierStatusData : public IAdvertisingIdentifierStatusData {
public:
    static constexpr std::string_view kTypeName = "vornix.PlatformAdvertisingIdentifierStatusData";

    PlatformAdvertisingIdentifierStatusData();  // asks the platform at once
    ~PlatformAdvertisingIdentifierStatusData() override;

    zumbra::Task<void> WaitForInitialization() override;
    // The cached status; Unknown (asking the platform) when nothing is cached.
    ConsentStatus GetConsentStatus() override;
    void SetConsentStatus(ConsentStatus status) override;  // only warns

    bool requestRunning() const { return request_ && !request_->done; }

private:
    struct Request {
        bool done = false;
        bool answered = false;
    };

    void RequestStatus();
    void OnAnswer(bool trackingEnabled);
    void OnUnavailable();
    bool Cached(ConsentStatus& status) const;
    void Cache(ConsentStatus status);
    void RaiseChangedSoon(ConsentStatus status);

    std::shared_ptr<Request> request_;
    // Callbacks and delayed events check it: they may come after this object is gone.
    std::shared_ptr<zumbra::Life> life_ = std::make_shared<zumbra::Life>();
};

}  // namespace vornix
