#pragma once
#include <memory>

#include "engine/world/Template.h"
#include "game/currency/Currency.h"
#include "game/world/InteractiveObject.h"

namespace zumbra::game {

class FactoryVault;

enum class ChestState { Locked = 0, UnlockAnimation = 1, Unlocked = 2 };

// A chest opened with a key from the inventory; once open, its lid follows the bee and the bee
// takes all it holds in one transfer. An opened, empty chest is gone at the next start.
class Chest : public InteractiveObject {
public:
    // Authored.
    Currency currency = Currency::Diamonds;
    int initialValue = 100;
    Ref<SceneObject> top;     // the lid
    Ref<SceneObject> bottom;  // the body
    Ref<SceneObject> source;  // where the content flies from
    Ref<SceneObject> textLabel;
    Ref<SceneObject> keyAnchor;
    Template keyTemplate;

    ChestState state = ChestState::Locked;
    std::unique_ptr<FactoryVault> vault;
    float baseRotY = 0.0f;
    float rotCounter = 0.0f;

    Chest();
    ~Chest() override;

    bool Init() override;
    void InnerUpdate() override;
    void UpdateInteractAnimation() override;
    int GetUnlockItemId() const override { return unlockItemId; }
    const char* kind() const override { return "chest"; }
    std::string stateName() const override;

    bool opened() const;  // ":u" stored
    int contents() const;  // what is still inside

private:
    void LockedStep();
    void OpenStep();
    void OnTransferEnd();
};

}  // namespace zumbra::game
