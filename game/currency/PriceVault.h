#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "game/currency/CurrencyVault.h"

namespace zumbra::game {

class CurrencyLabel;

// A price being paid into (an island, a building, a cage, the exit). The bee pays as much of
// the rest as it shows; the amount paid is stored under the save key at the start of a payment.
class PriceVault : public CurrencyVault {
public:
    // sqaredInteractDistance > 0: the vault measures its own range to the bee and pays while in
    // range; otherwise its owner decides (the argument of FrameUpdate, or calls to StartPayment).
    PriceVault(Currency currency, int price, int alreadyPaid, SceneObject* owner,
               std::function<void()> onPaid, std::function<void(float)> onPartiallyPaid, CurrencyLabel* label,
               float sqaredInteractDistance, std::string saveKey);

    bool inBeeInteractRange = false;
    Ref<CurrencyLabel> textLabel;
    bool isPaid = false;
    ExchangeData exchangeData;
    int price;
    std::string priceString;
    std::function<void(float)> OnPartiallyPaid;
    std::function<void()> OnPaid;
    float sqaredInteractDistance;

    CurrencyVault* beeVault() const;  // the bee's vault of this currency
    void Reset();
    bool StartPayment();
    void SetPriceString(std::string_view s);
    void FrameUpdate(bool inRange);

    void EndTransfer() override;
    void SetText() override;
};

}  // namespace zumbra::game
