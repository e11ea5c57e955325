#pragma once
#include <memory>
#include <string_view>

#include "framework/core/ServiceRegistry.h"
#include "framework/crosspromo/ICrossPromoConsent.h"
#include "privacy/IConsentService.h"

namespace vornix {

// The consent service as the cross-promotion connector reads it: created with the consent service
// and initialised after it; it does not initialise when there is none.
class CrossPromoConsent : public ICrossPromoConsent {
public:
    static constexpr std::string_view kTypeName = "vornix.CrossPromoConsent";
    static ServiceDeclaration Declaration();

    ~CrossPromoConsent() override;
    void Initialize(Done done) override;
    void Deinitialize() override;
    Status GetConsentStatus(Type type) override;

private:
    std::shared_ptr<IConsentService> consent_;
    zumbra::Event<ConsentType, ConsentStatus>::Token token_ = 0;
};

}  // namespace vornix
