/*
 * Adds the cross-promotion service's declaration to the registry of services.
 */
#include "framework/crosspromo/CrossPromoModule.h"

#include "framework/core/ServiceRegistry.h"
#include "framework/crosspromo/CrossPromoService.h"

namespace vornix {

void RegisterCrossPromoServices() {
    ServiceRegistry::Register(CrossPromoService::Declaration());
}

}  // namespace vornix
