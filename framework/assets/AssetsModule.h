#pragma once

namespace vornix {

// Makes the assets service part of the program: Core creates it when the "servicesFacade" node's
// assetsServiceType names "vornix.AssetsService". Call before Core::StartUp; calling it again does no harm.
void RegisterAssetsServices();

}  // namespace vornix
