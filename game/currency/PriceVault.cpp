/*
 * Collects payments towards a price from the bee's wallet, possibly in several instalments.
 * FrameUpdate settles whether the bee is in range and tries StartPayment, which hands the transfer
 * to the wallet; EndTransfer then either reports the paid fraction or closes the price and calls
 * OnPaid. realValue decides what is still owed, while labelValue drives the text and the outcome
 * in EndTransfer.
 */
#include "game/currency/PriceVault.h"

#include <fmt/format.h>

#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/ICurrencyCarrier.h"
#include "game/core/GameUtil.h"

namespace zumbra::game {

PriceVault::PriceVault(Currency currency, int p, int alreadyPaid, SceneObject* owner,
                       std::function<void()> onPaid, std::function<void(float)> onPartiallyPaid,
                       CurrencyLabel* label, float sqDistance, std::string key)
    : CurrencyVault(currency, alreadyPaid, owner, std::move(key)),
      textLabel(label),
      price(p),
      OnPartiallyPaid(std::move(onPartiallyPaid)),
      OnPaid(std::move(onPaid)),
      sqaredInteractDistance(sqDistance) {
    exchangeData.currencyFrom = exchangeData.currencyTo = currency;
    exchangeData.showStream = true;
    exchangeData.playAudioOnAdd = false;
    priceString = GameUtil::FormatNumber(price) + CurrencyIcon::Icon(currency);
    // A vault created with its price already met starts as paid, without a call to OnPaid.
    isPaid = realValue >= price;
    SetText();
}

CurrencyVault* PriceVault::beeVault() const {
    ICurrencyCarrier* bee = ICurrencyCarrier::instance;
    BeeCurrencyVault* wallet = bee ? bee->Wallet() : nullptr;
    return wallet ? &wallet->Vault(type) : nullptr;
}

bool PriceVault::StartPayment() {
    ICurrencyCarrier* bee = ICurrencyCarrier::instance;
    BeeCurrencyVault* wallet = bee ? bee->Wallet() : nullptr;
    if (isPaid || !wallet || !bee->canInteract()) return false;
    // The smaller of what is owed and what the bee shows: at price 100 with 30 paid, a bee showing
    // 50 pays 50 and one showing 90 pays 70.
    const int a = std::min(price - realValue, beeVault()->labelValue);
    if (a <= 0) return false;
    return wallet->StartTransferFromBee(*this, a, exchangeData);
}

void PriceVault::FrameUpdate(bool inRange) {
    if (sqaredInteractDistance > 0.0f) {
        const SceneObject* o = ownerPlacement.get();
        ICurrencyCarrier* bee = ICurrencyCarrier::instance;
        inRange = o && bee && bee->SquaredGroundDistance(o->position()) < sqaredInteractDistance;
    }
    inBeeInteractRange = inRange;
    if (inRange) StartPayment();
}

void PriceVault::EndTransfer() {
    CurrencyVault::EndTransfer();
    if (labelValue < price) {
        if (OnPartiallyPaid) OnPartiallyPaid(price > 0 ? float(labelValue) / float(price) : 0.0f);
    } else {
        isPaid = true;
        if (CurrencyLabel* l = textLabel.get()) l->Show(false);
        if (OnPaid) OnPaid();
    }
}

void PriceVault::SetText() {
    isPaid = realValue >= price;
    CurrencyLabel* l = textLabel.get();
    if (!l) return;
    if (labelValue > 0 || doingTransfer) {
        char buf[160];
        // format_to_n returns the full, untruncated length, so it is capped at the buffer size
        // before the view is made.
        const auto r =
            fmt::format_to_n(buf, sizeof buf, "{}/{}", GameUtil::FormatNumber(labelValue), priceString);
        l->SetText(std::string_view(buf, std::min<std::size_t>(r.size, sizeof buf)), true);
    } else {
        l->SetText(priceString, true);
    }
}

void PriceVault::Reset() {
    Set(0);
    isPaid = false;
    // Undoes the hiding done by EndTransfer when the price was met.
    if (CurrencyLabel* l = textLabel.get()) l->Show(true);
    SetText();
}

void PriceVault::SetPriceString(std::string_view s) {
    priceString.assign(s);
    SetText();
}

}  // namespace zumbra::game
