#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "game/core/GameContext.h"

namespace zumbra {
class AudioClip;
}

namespace zumbra::game {

// Where the inventory shows its items (the bar of icons on the screen). The bar lives above the
// rules, so the inventory knows it only through this.
class IInventoryBar {
public:
    virtual ~IInventoryBar() = default;
    // An item the player already had when the world started: shown in place at once.
    virtual void InitialAdd(int itemId, int iconIndex) = 0;
    // A newly collected item, flying in from where it was picked up.
    virtual void AddItem(int itemId, int iconIndex, const glm::vec3& worldPosition,
                         const std::shared_ptr<AudioClip>& sound) = 0;
    virtual void RemoveItem(int itemId) = 0;
};

// Items the player carries (keys and the like), stored as "inv", "inv:i:<n>", "inv:s:<n>".
class Inventory {
public:
    static constexpr Instance<Inventory, &GameContext::inventory> instance{};
    void Init();
    struct Item {
        int itemId = -1;
        int spriteId = 0;
    };
    const std::vector<Item>& items() const { return items_; }

    // Shows the items already carried on the bar, and every change from now on.
    void SetBar(IInventoryBar* bar, std::shared_ptr<const Life> barLife);

    void AddGameItem(int itemId, int spriteId, const std::shared_ptr<AudioClip>& finishedSound);
    bool HasGameItem(int itemId) const;
    bool ContainsItem(int itemId) const { return HasGameItem(itemId); }
    // Takes the first such item out of the inventory; false when the player does not carry it.
    bool UseGameItem(int itemId);

private:
    void Save() const;
    IInventoryBar* bar() const { return bar_ && barLife_ && barLife_->alive ? bar_ : nullptr; }
    std::vector<Item> items_;
    IInventoryBar* bar_ = nullptr;
    std::shared_ptr<const Life> barLife_;
};

}  // namespace zumbra::game
