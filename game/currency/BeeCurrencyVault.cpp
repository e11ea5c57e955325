/*
 * Holds the bee's three currencies, stores them and runs exchanges with other vaults. Hooks on the
 * vaults pass each change to the counters, to storage unless the keys are frozen, and to the honey
 * stack while honey is being paid. The StartTransfer methods check a request and hand it to
 * SetTransfer, which changes the real amounts of both sides at once. FrameUpdate must then run
 * every frame to tick the displayed amounts and move the stream. Vault() indexes vaultsArray by
 * enum value, so the two orders must match.
 */
#include "game/currency/BeeCurrencyVault.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/GameUtil.h"
#include "game/core/GameAssets.h"
#include "game/core/StoredKeys.h"
#include "game/core/WorldSettings.h"

namespace zumbra::game {

// With no WorldSettings instance nothing counts as frozen, and the keys are written.
bool PerWorldKeysFrozen() {
    return WorldSettings::instance && WorldSettings::instance->worldLeft();
}

namespace {
// Stored floats hold whole amounts; anything out of range (or not a number) reads as 0.
int WholeAmount(float f) {
    // Written as a negation so that NaN also gives 0.
    if (!(f > 0.0f)) return 0;
    // This is the largest float below 2^31; converting a higher one to int would overflow.
    if (f >= 2147483520.0f) return 2147483520;
    return int(f);
}
}  // namespace

BeeCurrencyVault::BeeCurrencyVault(SceneObject* owner, IHoneyStack& stack)
    : honey(Currency::Honey, 0, owner, ""),
      money(Currency::Money, 0, owner, ""),
      diamonds(Currency::Diamonds, 0, owner, ""),
      vaultsArray{&honey, &money, &diamonds},
      honeyStack(&stack) {
    // Hooked before Load so that its Set calls reach storage. onCounter is still empty here, so a
    // display gets its first amounts from RefreshCounters.
    for (CurrencyVault* v : vaultsArray) {
        v->ownerName = "Bee";
        Hook(*v);
    }
    stack.honey = &honey;
    Load();
}

BeeCurrencyVault::~BeeCurrencyVault() {
    // Clears the pointer only if it is still ours; the stack may have been given another wallet's
    // honey.
    if (honeyStack && honeyStack->honey == &honey) honeyStack->honey = nullptr;
}

void BeeCurrencyVault::Hook(CurrencyVault& v) {
    CurrencyVault* p = &v;
    v.OnChange = [this, p] {
        // StartTransfer fires this hook as well as the ticks, so the first hex goes as soon as the
        // payment starts.
        if (p == &honey && removingFromHoneyStack > 0) {
            honeyStack->Remove(1);
            --removingFromHoneyStack;
        }
        if (onCounter) onCounter(p->type, p->labelValue, !loading_);
        if (PerWorldKeysFrozen()) return;
        auto& prefs = Prefs::Get();
        // Stores the real value, which is final from the start of a transfer, so the ticks never
        // store a half-moved amount.
        switch (p->type) {
            case Currency::Honey:
                prefs.SetInt(keys::kHoney, p->realValue);
                break;
            case Currency::Money:
                prefs.SetFloat(keys::kMoneyFloat, float(p->realValue));
                break;
            case Currency::Diamonds:
                prefs.SetFloat(keys::kDiamondsFloat, float(p->realValue));
                break;
        }
    };
}

void BeeCurrencyVault::Load() {
    auto& prefs = Prefs::Get();
    const int d = WholeAmount(prefs.GetFloat(keys::kDiamondsFloat, 0.0f));
    const int h = std::max(prefs.GetInt(keys::kHoney, 0), 0);
    // Wider than int because two amounts near the limit would overflow when added.
    long long m = WholeAmount(prefs.GetFloat(keys::kMoneyFloat, 0.0f));
    const int legacy = prefs.GetInt(keys::kLegacyMoney, 0);
    if (legacy > 0) m = std::min<long long>(m + legacy, 2147483520LL);
    loading_ = true;
    diamonds.Set(d);
    honey.Set(h);
    money.Set(int(m));  // stores "MoneyFloat" with the old money added
    loading_ = false;
    // Deleted only after money.Set has stored the sum, so the old money is not dropped before it
    // is kept. With frozen keys nothing was stored, so the old key stays.
    if (legacy > 0 && !PerWorldKeysFrozen()) prefs.DeleteKey(keys::kLegacyMoney);
    honeyStack->Load();
}

void BeeCurrencyVault::RefreshCounters() const {
    if (!onCounter) return;
    for (const CurrencyVault* v : vaultsArray) onCounter(v->type, v->labelValue, false);
}

void BeeCurrencyVault::Save() const {
    if (PerWorldKeysFrozen()) return;
    auto& prefs = Prefs::Get();
    prefs.SetInt(keys::kHoney, honey.realValue);
    prefs.SetFloat(keys::kMoneyFloat, float(money.realValue));
    prefs.SetFloat(keys::kDiamondsFloat, float(diamonds.realValue));
}

bool BeeCurrencyVault::StartTransferFromBee(CurrencyVault& vault, int count, const ExchangeData& ex) {
    if (doingTransfer) return false;
    CurrencyVault& from = Vault(ex.currencyFrom);
    if (from.IsBusy() || vault.IsBusy()) return false;
    const int n = from.GetTransferValue(count);
    // Refuses a payment that would bring nothing. For 4 units at 3 : 2, Received gives (2 × 4 + 2)
    // / 3 = 3.
    if (n <= 0 || ex.Received(n) <= 0) return false;
    SetTransfer(from, vault, n, ex);
    return true;
}

bool BeeCurrencyVault::StartTransferToBee(CurrencyVault& vault, int count, const ExchangeData& ex) {
    if (doingTransfer) return false;
    CurrencyVault& to = Vault(ex.currencyTo);
    if (to.IsBusy() || vault.IsBusy()) return false;
    const int n = vault.GetTransferValue(count);
    if (n <= 0 || ex.Received(n) <= 0) return false;
    SetTransfer(vault, to, n, ex);
    return true;
}

void BeeCurrencyVault::SetTransfer(CurrencyVault& from, CurrencyVault& to, int n, const ExchangeData& ex) {
    const CurrencyStreamData& item = GameAssets::Get().currencyStreamData[std::size_t(from.type)];
    float steps;
    if (&from == &honey) {
        const int h = honeyStack->GetHexesFromHoneyStack(n);
        // Set before SetupSource, because the StartTransfer inside it already fires the honey
        // hook.
        removingFromHoneyStack = h;
        transferSource.SetupSource(from, -n, ex.playAudioOnAdd ? item.audioClip : nullptr, float(h));
        steps = float(h);
    } else {
        // Other currencies move at least 1 per tick: 10 coins take 10 steps, while 1000 go 29.9 at
        // a time and return 33.4 steps, of which the stream launches 33.
        steps = transferSource.SetupSource(from, -n, ex.playAudioOnAdd ? item.audioClip : nullptr, 0.0f);
    }
    const long long m = std::min<long long>(ex.Received(n), 2147483520LL);
    // The receiving side spreads its own amount over the same step count, so both sides tick for
    // about equally long. With a stream it starts STREAM_FLY_TIME later.
    transferTarget.SetupTarget(to, int(m), steps, ex.playAudioOnAdd ? nullptr : item.audioClip,
                               ex.showStream ? STREAM_FLY_TIME : 0.0f);
    doingTransfer = true;
    showStream = ex.showStream;
    stream.Setup(int(std::trunc(steps)), from.ownerPlacement.get(), to.ownerPlacement.get(), item.mesh,
                 item.material);
    if (item.startAudioClip) GameUtil::PlaySound(item.startAudioClip);
}

void BeeCurrencyVault::FrameUpdate() {
    if (!doingTransfer) return;
    // Both sides are updated before the results are combined; a direct || would skip the target
    // while the source runs. A side still returns true on the call that finishes it, so
    // doingTransfer drops one frame later.
    const bool source = transferSource.FrameUpdate();
    const bool target = transferTarget.FrameUpdate();
    doingTransfer = source || target;
    if (showStream) stream.Update(Time::deltaTime());
    if (!doingTransfer && removingFromHoneyStack > 0) {
        // More stack hexes were due than ticks came (a stack taller than the honey it shows).
        honeyStack->Remove(removingFromHoneyStack);
        removingFromHoneyStack = 0;
    }
}

}  // namespace zumbra::game
