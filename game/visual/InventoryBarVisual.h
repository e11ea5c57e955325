#pragma once
#include <array>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace zumbra {
class Image;
class RectFrame;
}  // namespace zumbra

namespace zumbra::game {

class UIInventory;

// Draws the inventory bar's six slots (below the level bar, left, on a canvas of its own): each slot's icon where the
// bar's rules put it, at their scale and alpha. Item icons by index: 0 a star, 1 a key, others a
// honeycomb cell.
class InventoryBarVisual : public Behaviour {
public:
    Ref<UIInventory> bar;

    // Builds the bar's canvas and frames for `bar` (below the bar's object).
    static InventoryBarVisual* Build(Scene& scene, UIInventory* bar);
    void LateFrameUpdate() override;

private:
    struct Slot {
        Ref<RectFrame> frame;
        std::vector<std::pair<Ref<Image>, float>> images;  // with their own alpha
        int iconIndex = -1;
    };
    void SetIcon(Slot& slot, int iconIndex);
    std::array<Slot, 6> slots_;
    Ref<RectFrame> root_;
};

}  // namespace zumbra::game
