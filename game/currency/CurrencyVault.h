#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/currency/Currency.h"

namespace zumbra::game {

class GameContext;

// A place that holds an amount of one currency. During a transfer the real value is already final
// (and saved) while the displayed `labelValue` ticks towards it.
class CurrencyVault {
public:
    // The stored int under `saveKey` when there is one, else `initial`.
    CurrencyVault(Currency type, int initial, SceneObject* owner, std::string saveKey);
    virtual ~CurrencyVault();
    CurrencyVault(const CurrencyVault&) = delete;
    CurrencyVault& operator=(const CurrencyVault&) = delete;

    Currency type;
    Ref<SceneObject> ownerPlacement;  // where streams to and from this vault start or end
    CurrencyVault* mirrorTransfersTo = nullptr;
    int realValue = 0;
    int labelValue = 0;
    int transferValue = 0;  // moved so far in the running transfer, as displayed
    bool doingTransfer = false;
    std::function<void()> OnTransferStart, OnTransferEnd, OnUpdate, OnChange;
    std::string saveKey;    // empty: not stored
    std::string ownerName;  // who holds it, for reports (the owner placement's name unless set)

    int GetCount() const { return realValue; }
    bool IsBusy() const { return doingTransfer; }
    std::string ToString() const { return std::to_string(labelValue); }

    void Set(int v);
    void Add(int v);
    // Everything shown for c < 0, else at most what is shown.
    int GetTransferValue(int c) const { return c < 0 ? labelValue : std::min(c, labelValue); }
    void StartTransfer(int v);

    virtual void EndTransfer();
    virtual void UpdateTransfer(int stepValue);
    virtual void SetText() {}

    void Save() const;

    // Every vault alive in the running world, in creation order (reports and tests).
    static const std::vector<CurrencyVault*>& All();

private:
    void Changed() const {
        if (OnChange) OnChange();
    }
    GameContext* context_;  // the world it was made in, which lists it
    std::shared_ptr<const Life> contextLife_;
};

}  // namespace zumbra::game
