#pragma once
#include <vector>

namespace zumbra::game {

// Items the player carries (keys and the like), stored as "inv", "inv:i:<n>", "inv:s:<n>".
class Inventory {
public:
    static Inventory* instance;
    Inventory();
    ~Inventory();
    void Init();
    struct Item {
        int itemId = -1;
        int spriteId = 0;
    };
    const std::vector<Item>& items() const { return items_; }

private:
    std::vector<Item> items_;
};

}  // namespace zumbra::game
