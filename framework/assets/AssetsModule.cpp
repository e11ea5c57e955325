/*
 * Hands the declaration of AssetsService to the service registry in one call.
 */
#include "framework/assets/AssetsModule.h"

#include "framework/assets/AssetsService.h"
#include "framework/core/ServiceRegistry.h"

namespace vornix {

void RegisterAssetsServices() {
    ServiceRegistry::Register(AssetsService::Declaration());
}

}  // namespace vornix
