#pragma once
#include <memory>
#include <vector>

#include "game/core/GameContext.h"

namespace zumbra {
class AudioClip;
}

namespace zumbra::game {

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

    void AddGameItem(int itemId, int spriteId, const std::shared_ptr<AudioClip>& finishedSound);
    bool HasGameItem(int itemId) const;
    // Takes the item out of the inventory; false when the player does not carry it.
    bool UseGameItem(int itemId);

private:
    void Save() const;
    std::vector<Item> items_;
};

}  // namespace zumbra::game
