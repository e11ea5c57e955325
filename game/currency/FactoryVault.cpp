/*
 * Holds an amount of one currency and hands it to the bee's wallet once the bee is in range and
 * able to interact. AddAnimated fills the vault through its own CurrencyTransfer, which
 * FrameUpdate steps, so the filling needs FrameUpdate to be called. Filling and emptying both
 * check doingTransfer first, so neither starts while a transfer runs.
 */
#include "game/currency/FactoryVault.h"

#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/ICurrencyCarrier.h"

namespace zumbra::game {

FactoryVault::FactoryVault(Currency currency, int initial, SceneObject* owner, CurrencyLabel* label,
                           float sqDistance, std::string key)
    : CurrencyVault(currency, initial, owner, std::move(key)),
      textLabel(label),
      sqaredInteractDistance(sqDistance) {
    exchangeData.currencyFrom = exchangeData.currencyTo = currency;
    exchangeData.showStream = true;
    exchangeData.playAudioOnAdd = false;
    currencyString = CurrencyIcon::Icon(currency);
    // Has to follow currencyString, which SetText puts on the label.
    SetText();
}

void FactoryVault::FrameUpdate(bool inRange) {
    transfer.FrameUpdate();
    ICurrencyCarrier* bee = ICurrencyCarrier::instance;
    // A positive distance overrides the caller's inRange; without a bee or an owner the vault
    // counts as out of range.
    if (sqaredInteractDistance > 0.0f) {
        const SceneObject* o = ownerPlacement.get();
        inRange = bee && o && bee->SquaredGroundDistance(o->position()) < sqaredInteractDistance;
    }
    inBeeInteractRange = inRange;
    if (inRange && bee && bee->Wallet() && bee->canInteract() && labelValue > 0 && !doingTransfer)
        bee->Wallet()->StartTransferToBee(*this, -1, exchangeData);
}

bool FactoryVault::AddAnimated(int v) {
    if (doingTransfer) return false;
    transfer.SetupTarget(*this, v, 10.0f, nullptr, 0.0f);
    return true;
}

void FactoryVault::SetText() {
    CurrencyLabel* l = textLabel.get();
    if (!l) return;
    if (labelValue > 0)
        l->SetAmountText("", labelValue, currencyString, true);
    else
        l->SetText(currencyString, true);
}

}  // namespace zumbra::game
