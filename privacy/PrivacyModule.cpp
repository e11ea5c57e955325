/*
 * Registers the declarations of the consent service and of the cross-promotion consent view, in
 * that order.
 */
#include "privacy/PrivacyModule.h"

#include "framework/core/ServiceRegistry.h"
#include "privacy/ConsentService.h"
#include "privacy/CrossPromoConsent.h"

namespace vornix {

void RegisterPrivacyServices() {
    ServiceRegistry::Register(ConsentService::Declaration());
    ServiceRegistry::Register(CrossPromoConsent::Declaration());
}

}  // namespace vornix
