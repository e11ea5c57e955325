#pragma once
#include <array>
#include <functional>

#include "game/currency/Currency.h"
#include "game/currency/CurrencyStream.h"
#include "game/currency/CurrencyTransfer.h"
#include "game/currency/CurrencyVault.h"
#include "game/currency/IHoneyStack.h"

namespace zumbra::game {

// The bee's wallet: one vault per currency, one transfer at a time between the bee and another
// vault (both sides ticking, a stream of items flying between them), and the honey stack.
class BeeCurrencyVault {
public:
    static constexpr float MAX_TRANSFER_TIME = 1.8f;
    static constexpr int STREAM_STEPS = 13;
    static constexpr float STREAM_FLY_TIME = 0.7f;
    static constexpr float STEP_INTERVAL = CurrencyTransfer::STEP_INTERVAL;
    static constexpr float MAX_STEPS = CurrencyTransfer::MAX_STEPS;
    static constexpr float AUDIO_TIMEOUT = CurrencyTransfer::AUDIO_TIMEOUT;

    // Builds the vaults and loads the carried currencies and the stack.
    BeeCurrencyVault(SceneObject* ownerPlacement, IHoneyStack& honeyStack);
    ~BeeCurrencyVault();

    CurrencyVault honey, money, diamonds;
    std::array<CurrencyVault*, 3> vaultsArray;
    bool doingTransfer = false;
    bool showStream = false;
    CurrencyTransfer transferSource, transferTarget;
    CurrencyStream stream;
    IHoneyStack* honeyStack;
    int removingFromHoneyStack = 0;

    // The heads-up counters (honey, coins, diamonds): called with the displayed amount whenever it
    // changes (animate) and once per currency when the wallet loads (no animation). A money call
    // also means everything priced in money should refresh.
    std::function<void(Currency, int labelValue, bool animate)> onCounter;

    CurrencyVault& Vault(Currency c) { return *vaultsArray[std::size_t(c)]; }
    const CurrencyVault& Vault(Currency c) const { return *vaultsArray[std::size_t(c)]; }

    bool StartTransferFromBee(CurrencyVault& vault, int count, const ExchangeData& ex);
    bool StartTransferToBee(CurrencyVault& vault, int count, const ExchangeData& ex);
    bool IsBusy() const { return doingTransfer; }
    // Advances a running transfer and its stream.
    void FrameUpdate();
    // The stream is on screen only while a transfer that shows one runs.
    bool StreamShown() const { return doingTransfer && showStream; }
    // "Honey", "MoneyFloat", "DiamondsFloat" from the real values.
    void Save() const;
    void Load();
    // Sends the current displayed amounts to `onCounter` without animation (a display that
    // attaches late calls it).
    void RefreshCounters() const;

private:
    void SetTransfer(CurrencyVault& from, CurrencyVault& to, int n, const ExchangeData& ex);
    void Hook(CurrencyVault& v);
    bool loading_ = false;
};

// True once the next world is unlocked: this world's carried currencies must not be stored again.
bool PerWorldKeysFrozen();

}  // namespace zumbra::game
