#pragma once
#include <glm/glm.hpp>

#include "game/core/GameContext.h"

namespace zumbra::game {

class BeeCurrencyVault;

// The one who carries the player's currencies between vaults (the bee) as the vaults see it:
// its wallet, whether it may start a transfer now and how far it is from a vault.
class ICurrencyCarrier {
public:
    // The carrier of the running world (the bee), if any.
    static constexpr Instance<ICurrencyCarrier, &GameContext::carrier> instance{};

    virtual ~ICurrencyCarrier() = default;
    virtual BeeCurrencyVault* Wallet() const = 0;
    // Stopped and not transferring: payments, exchanges, chests and locks may start.
    virtual bool canInteract() const = 0;
    // Squared distance on the ground plane from p to the carrier.
    virtual float SquaredGroundDistance(const glm::vec3& p) const = 0;
};

}  // namespace zumbra::game
