#include "privacy/PrivacyModule.h"

#include "framework/core/ServiceRegistry.h"
#include "privacy/ConsentService.h"

namespace vornix {

void RegisterPrivacyServices() {
    ServiceRegistry::Register(ConsentService::Declaration());
}

}  // namespace vornix
