/*
 * Exchanges one of the bee's currencies for another when the bee comes close. FrameUpdate asks the
 * wallet for a transfer into this vault, and mirrorTransfersTo passes the received amount on to
 * the bee. The label shows the running gain during a transfer and the exchange rate otherwise,
 * returning to the rate after a short wait.
 */
#include "game/currency/ExchangeVault.h"

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/ICurrencyCarrier.h"

namespace zumbra::game {

ExchangeVault::ExchangeVault(Currency from, Currency to, int ratioFrom, int ratioTo, SceneObject* owner,
                             CurrencyLabel* label, float sqDistance)
    : CurrencyVault(to, 0, owner, ""), textLabel(label), sqaredInteractDistance(sqDistance) {
    exchangeData.ratioFrom = ratioFrom;
    exchangeData.ratioTo = ratioTo;
    exchangeData.currencyFrom = from;
    exchangeData.currencyTo = to;
    exchangeData.showStream = true;
    exchangeData.playAudioOnAdd = false;
    // Received gives 0 for such a ratio, so the wallet refuses each transfer.
    if (ratioFrom <= 0 || ratioTo <= 0)
        fmt::print(stderr, "ExchangeVault at {}: ratio {} : {} exchanges nothing\n", ownerName, ratioFrom,
                   ratioTo);
    currencyString = CurrencyIcon::Icon(to);
    exchangeString =
        fmt::format("{}{} = {}{}", ratioFrom, CurrencyIcon::Icon(from), ratioTo, CurrencyIcon::Icon(to));
    // Looked up only here, so the bee needs its wallet before this vault is built, and that wallet
    // must last as long as transfers run.
    if (ICurrencyCarrier* bee = ICurrencyCarrier::instance; bee && bee->Wallet())
        mirrorTransfersTo = &bee->Wallet()->Vault(to);
    SetText();
}

CurrencyVault* ExchangeVault::beeVault() const {
    ICurrencyCarrier* bee = ICurrencyCarrier::instance;
    BeeCurrencyVault* wallet = bee ? bee->Wallet() : nullptr;
    return wallet ? &wallet->Vault(exchangeData.currencyFrom) : nullptr;
}

void ExchangeVault::FrameUpdate(bool) {
    ICurrencyCarrier* bee = ICurrencyCarrier::instance;
    const SceneObject* o = ownerPlacement.get();
    inBeeInteractRange = bee && o && bee->SquaredGroundDistance(o->position()) < sqaredInteractDistance;
    // Asked on every frame in range, with -1 for all the bee shows. The wallet refuses while busy
    // or when nothing can be paid, so repeated calls do no harm.
    if (inBeeInteractRange && bee->Wallet() && bee->canInteract())
        bee->Wallet()->StartTransferFromBee(*this, -1, exchangeData);
    if (textWaitCounter >= 0.0f) {
        textWaitCounter -= Time::deltaTime();
        // Runs once per wait, as the counter then stays negative. EndTransfer has zeroed
        // transferValue, so the rate returns unless a new transfer is already ticking.
        if (textWaitCounter < 0.0f) SetText();
    }
}

void ExchangeVault::EndTransfer() {
    // The base call clears transferValue without redrawing afterwards, which leaves the final gain
    // on the label during the wait.
    CurrencyVault::EndTransfer();
    textWaitCounter = TEXT_CHANGE_WAIT_TIME;
}

void ExchangeVault::SetText() {
    CurrencyLabel* l = textLabel.get();
    if (!l) return;
    if (transferValue > 0)
        l->SetAmountText("+", transferValue, currencyString, true);
    else
        l->SetText(exchangeString, true);
}

}  // namespace zumbra::game
