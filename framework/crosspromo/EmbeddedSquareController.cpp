/*
 * Turns the next ready queue element of a placement into a new square; an unavailable controller,
 * a missing queue or no ready element gives null, and the controller keeps no reference to the ad.
 */
#include "framework/crosspromo/EmbeddedSquareController.h"

#include "framework/crosspromo/AdData.h"
#include "framework/crosspromo/AdQueue.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/EmbeddedSquare.h"

namespace vornix {

std::shared_ptr<IAd> EmbeddedSquareController::GetAdForPlacement(const std::string& placement) {
    if (!isAvailable_) return nullptr;
    auto queue = QueueFor(placement);
    if (!queue) return nullptr;
    auto data = queue->GetNextReadyQueueElement(false, true);
    if (!data) return nullptr;
    return std::make_shared<EmbeddedSquare>(service_.weak_from_this(), *data, placement);
}

}  // namespace vornix
