/*
 * Adapts the consent service to the interface that cross-promotion reads, converting types and
 * statuses by their integer values. Initialize must find the consent service before anything is
 * forwarded; until then, and after Deinitialize, every status reads Unknown.
 */
#include "privacy/CrossPromoConsent.h"

#include "framework/core/Core.h"

namespace vornix {

ServiceDeclaration CrossPromoConsent::Declaration() {
    ServiceDeclaration d;
    d.typeName = std::string(kTypeName);
    d.identifyingTypeName = std::string(kIdentifyingTypeName);
    // Initialize looks the consent service up right away and fails without it, so that service has
    // to come first.
    d.initializeAfterServices = {std::string(IConsentService::kIdentifyingTypeName)};
    d.createAutomatically = true;
    d.factory = [] { return std::make_shared<CrossPromoConsent>(); };
    return d;
}

CrossPromoConsent::~CrossPromoConsent() {
    Deinitialize();
}

void CrossPromoConsent::Initialize(Done done) {
    consent_ = Core::GetService<IConsentService>();
    if (!consent_) {
        done(false);
        return;
    }
    token_ = consent_->ConsentStatusChanged.Subscribe([this](ConsentType type, ConsentStatus status) {
        ConsentStatusChanged.Raise(int(type), Status(int(status)));
    });
    done(true);
}

void CrossPromoConsent::Deinitialize() {
    // Also runs from the destructor, so it must be harmless after an earlier Deinitialize or a
    // failed Initialize; the null pointer and zero token ensure that.
    if (consent_ && token_ != 0) consent_->ConsentStatusChanged.Unsubscribe(token_);
    token_ = 0;
    consent_.reset();
}

ICrossPromoConsent::Status CrossPromoConsent::GetConsentStatus(Type type) {
    if (!consent_) return Status::Unknown;
    return Status(int(consent_->GetConsentStatus(ConsentType(int(type)))));
}

}  // namespace vornix
