/*
 * Holds one amount twice, as the real value and as the displayed one. A transfer calls
 * StartTransfer once, UpdateTransfer per tick and EndTransfer last; the first settles the real
 * value, the others bring the label to it. Each call is passed on to the vault in
 * mirrorTransfersTo, so that chain must never form a loop.
 */
#include "game/currency/CurrencyVault.h"

#include <algorithm>

#include "engine/storage/SettingsStore.h"
#include "game/core/GameContext.h"

namespace zumbra::game {

const std::vector<CurrencyVault*>& CurrencyVault::All() {
    return GameContext::Get().vaults;
}

CurrencyVault::CurrencyVault(Currency t, int initial, SceneObject* owner, std::string key)
    : type(t),
      ownerPlacement(owner),
      saveKey(std::move(key)),
      context_(&GameContext::Get()),
      contextLife_(context_->life()) {
    const int v = saveKey.empty() ? initial : Prefs::Get().GetInt(saveKey, initial);
    realValue = labelValue = std::max(v, 0);
    if (owner) ownerName = owner->name();
    context_->vaults.push_back(this);
}

CurrencyVault::~CurrencyVault() {
    // The vault may outlive its world; the list is touched only while that world lives.
    if (contextLife_->alive) std::erase(context_->vaults, this);
}

void CurrencyVault::Save() const {
    if (!saveKey.empty()) Prefs::Get().SetInt(saveKey, realValue);
}

void CurrencyVault::Set(int v) {
    realValue = labelValue = std::max(v, 0);
    SetText();
    Save();
    Changed();
}

void CurrencyVault::Add(int v) {
    // Both values move by v, so an Add during a transfer keeps the gap the ticks have yet to
    // close: 100 real and 40 shown become 105 and 45 after Add(5).
    realValue = std::max(realValue + v, 0);
    labelValue = std::max(labelValue + v, 0);
    SetText();
    Save();
    Changed();
}

void CurrencyVault::StartTransfer(int v) {
    for (CurrencyVault* c = this; c; c = c->mirrorTransfersTo) {
        c->doingTransfer = true;
        c->realValue = std::max(c->realValue + v, 0);
        c->transferValue = 0;
        c->Save();
        c->Changed();
        if (c->OnTransferStart) c->OnTransferStart();
    }
}

void CurrencyVault::UpdateTransfer(int step) {
    labelValue = std::max(labelValue + step, 0);
    transferValue += step;
    SetText();
    Changed();
    if (OnUpdate) OnUpdate();
    if (mirrorTransfersTo) mirrorTransfersTo->UpdateTransfer(step);
}

void CurrencyVault::EndTransfer() {
    doingTransfer = false;
    if (labelValue != realValue) {
        labelValue = realValue;
        SetText();
        Changed();
    }
    if (OnTransferEnd) OnTransferEnd();
    // Cleared after OnTransferEnd, so the handler and the SetText above still see the total moved.
    transferValue = 0;
    if (mirrorTransfersTo) mirrorTransfersTo->EndTransfer();
}

}  // namespace zumbra::game
