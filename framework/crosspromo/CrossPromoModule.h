#pragma once

namespace vornix {

// Makes the cross-promotion service part of the program: Core creates it at every start (after the
// assets service and the consent view, when they are there). Call before Core::StartUp; calling it
// again does no harm.
void RegisterCrossPromoServices();

}  // namespace vornix
