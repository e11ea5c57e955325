#pragma once
#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Behaviour.h"
#include "game/world/Inventory.h"

namespace zumbra {
class AudioClip;
}

namespace zumbra::game {

enum class UIInventoryItemState { Unused = 0, Show = 1, Idle = 2, MoveLeft = 3, Hide = 4 };

// One place on the inventory bar. Positions are in the bar's frame (reference pixels, y up).
struct UIInventoryItem {
    static constexpr float START_SCALE = 1.0f;
    static constexpr float FINAL_SCALE = 0.75f;

    int orderId = -1;  // place on the bar, -1 = free
    int itemId = -1;
    int iconIndex = 0;
    UIInventoryItemState state = UIInventoryItemState::Unused;
    float counter = 0.0f;
    std::shared_ptr<AudioClip> onShowSound;
    glm::vec2 startPos{0.0f}, deltaPos{0.0f};
    float timeSpeed = 1.0f;
    float startScale = 1.0f;
    float colorScale = 0.0f;
    // What the slot shows now.
    glm::vec2 position{0.0f};
    float scale = FINAL_SCALE;
    float alpha = 1.0f;
    bool visible = false;
};

// The bar of collected items' icons: six places, new icons flying in from where they were picked
// up, used ones leaving upward while the rest close ranks. It keeps the slots' state; the look
// draws them.
class UIInventory : public Behaviour, public IInventoryBar {
public:
    static constexpr float ITEMS_DISTANCE_X = 100.0f;
    static constexpr int MAX_COUNT = 6;

    std::array<UIInventoryItem, MAX_COUNT> items;
    int count = 0;
    glm::vec2 deltaX{ITEMS_DISTANCE_X, 0.0f};
    // World point → the bar's frame; set by the look (without one, icons start over their place).
    std::function<glm::vec2(const glm::vec3&)> worldToBar;

    void InitialAdd(int itemId, int iconIndex) override;
    void AddItem(int itemId, int iconIndex, const glm::vec3& worldPosition,
                 const std::shared_ptr<AudioClip>& sound) override;
    void RemoveItem(int itemId) override;
    void FrameUpdate() override;

    static const char* StateName(UIInventoryItemState s);

private:
    UIInventoryItem* FirstUnused();
    void Start(UIInventoryItem& slot, UIInventoryItemState state, glm::vec2 target, float speed, float colorScale);
    void Step(UIInventoryItem& slot, float dt);
};

}  // namespace zumbra::game
