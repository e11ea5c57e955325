#pragma once
#include <string>

#include "game/currency/CurrencyTransfer.h"
#include "game/currency/CurrencyVault.h"

namespace zumbra::game {

class CurrencyLabel;

// Fills up (animated) and is emptied by the bee in one transfer when it rests in range
// (diamonds of the swarm hive, contents of an opened chest).
class FactoryVault : public CurrencyVault {
public:
    FactoryVault(Currency currency, int initial, SceneObject* owner, CurrencyLabel* label,
                 float sqaredInteractDistance, std::string saveKey);

    bool inBeeInteractRange = false;
    Ref<CurrencyLabel> textLabel;
    ExchangeData exchangeData;
    CurrencyTransfer transfer;  // the animated filling
    std::string currencyString;
    float sqaredInteractDistance;

    void FrameUpdate(bool inRange);
    // Fills by v over 10 ticks; refused while a transfer runs.
    bool AddAnimated(int v);
    void SetText() override;
};

}  // namespace zumbra::game
