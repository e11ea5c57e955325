#pragma once

namespace zumbra::game {

class CurrencyVault;

// The honey stack as the bee's wallet keeps it in step with the honey (HoneyStack is the one).
class IHoneyStack {
public:
    virtual ~IHoneyStack() = default;
    // The wallet's honey vault: its shown amount sets the share of the stack (null: none).
    const CurrencyVault* honey = nullptr;

    virtual void Load() = 0;
    virtual void Remove(int c) = 0;
    // Stack hexes that go with paying out c honey.
    virtual int GetHexesFromHoneyStack(int c) const = 0;
};

}  // namespace zumbra::game
