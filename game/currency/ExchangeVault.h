#pragma once
#include <string>

#include "game/currency/CurrencyVault.h"

namespace zumbra::game {

class CurrencyLabel;

// Converts everything the bee shows of one currency into another at a fixed ratio while the bee
// rests in range (a hive: honey into money). It mirrors into the bee's vault of the target
// currency, so the bee's counter rises in step with the label's "+N".
class ExchangeVault : public CurrencyVault {
public:
    static constexpr float TEXT_CHANGE_WAIT_TIME = 3.0f;

    ExchangeVault(Currency from, Currency to, int ratioFrom, int ratioTo, SceneObject* owner,
                  CurrencyLabel* label, float sqaredInteractDistance);

    bool inBeeInteractRange = false;
    Ref<CurrencyLabel> textLabel;
    ExchangeData exchangeData;
    std::string currencyString;
    std::string exchangeString;
    float sqaredInteractDistance;
    float textWaitCounter = -1.0f;

    CurrencyVault* beeVault() const;  // the bee's vault of the source currency
    void FrameUpdate(bool inRange);
    void EndTransfer() override;
    void SetText() override;
};

}  // namespace zumbra::game
