/*
 * Runs the inventory bar as a small state machine per slot. A new item goes from Show to Idle,
 * closing a gap passes through MoveLeft back to Idle, and Hide ends in Unused. Start records where
 * a move begins and ends, and Step advances it each frame. The place on the bar is orderId,
 * running from 0 to count - 1, and is independent of the slot's index in the array.
 */
#include "game/ui/UIInventory.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "game/core/GameUtil.h"
#include "game/util/TweenMath.h"

namespace zumbra::game {

// A slot still playing its Hide move is not free yet. Returns null when no slot is Unused.
UIInventoryItem* UIInventory::FirstUnused() {
    for (auto& s : items)
        if (s.state == UIInventoryItemState::Unused) return &s;
    return nullptr;
}

// Puts an item straight at rest, without flight or sound. With two items present, the new one gets
// order 2 and x = 200 at the default spacing.
void UIInventory::InitialAdd(int itemId, int iconIndex) {
    if (count >= MAX_COUNT) return;
    UIInventoryItem* s = FirstUnused();
    if (!s) return;
    *s = UIInventoryItem{};
    s->itemId = itemId;
    s->iconIndex = iconIndex;
    s->orderId = count;
    s->position = deltaX * float(count);
    s->scale = UIInventoryItem::FINAL_SCALE;
    s->state = UIInventoryItemState::Idle;
    s->visible = true;
    ++count;
}

void UIInventory::AddItem(int itemId, int iconIndex, const glm::vec3& worldPosition,
                          const std::shared_ptr<AudioClip>& sound) {
    UIInventoryItem* s = FirstUnused();
    if (!s) return;
    const glm::vec2 target = deltaX * float(count);
    *s = UIInventoryItem{};
    s->itemId = itemId;
    s->iconIndex = iconIndex;
    s->orderId = count;
    s->onShowSound = sound;
    // The flight begins 50 units above the mapped pick-up point, or above the final place when no
    // mapping is set.
    s->position = (worldToBar ? worldToBar(worldPosition) : target) + glm::vec2(0.0f, 50.0f);
    s->scale = UIInventoryItem::START_SCALE;
    s->visible = true;
    Start(*s, UIInventoryItemState::Show, target, 1.5f, 0.0f);
    ++count;
}

void UIInventory::RemoveItem(int itemId) {
    // A leaving slot keeps its itemId until its move ends, so the order test stops a repeated
    // removal from finding it again.
    auto it = std::find_if(items.begin(), items.end(),
                           [itemId](const UIInventoryItem& s) { return s.itemId == itemId && s.orderId >= 0; });
    if (it == items.end()) return;
    const int order = it->orderId;
    for (auto& s : items) {
        // Free and leaving slots have order -1 and are skipped here. Removing order 1 of four
        // items turns orders 2 and 3 into 1 and 2.
        if (s.orderId <= order) continue;
        --s.orderId;
        Start(s, UIInventoryItemState::MoveLeft, deltaX * float(s.orderId), 3.0f, 0.0f);
    }
    it->orderId = -1;
    Start(*it, UIInventoryItemState::Hide, it->position + glm::vec2(0.0f, 80.0f), 3.0f, -1.0f);
    --count;
}

// Begins a move from the slot's current position and scale, so interrupting another move causes no
// jump.
void UIInventory::Start(UIInventoryItem& s, UIInventoryItemState state, glm::vec2 target, float speed,
                        float colorScale) {
    // A slot still flying in keeps its arrival sound for the end of whatever it does next.
    s.state = state;
    s.counter = 1.0f;
    s.timeSpeed = speed;
    s.startPos = s.position;
    s.deltaPos = target - s.position;
    s.startScale = s.scale;
    s.colorScale = colorScale;
}

void UIInventory::Step(UIInventoryItem& s, float dt) {
    // The counter falls from 1 to 0 and is clamped there; at speed 3 a move lasts a third of a
    // second.
    s.counter = std::max(0.0f, s.counter - s.timeSpeed * dt);
    const float t = 1.0f - s.counter;
    const float b = TweenMath::TweenIn(t);
    s.position = s.startPos + glm::vec2(s.deltaPos.x * t, b * s.deltaPos.y);
    if (UIInventoryItem::FINAL_SCALE - s.startScale != 0.0f)
        s.scale = s.startScale + b * (UIInventoryItem::FINAL_SCALE - s.startScale);
    // A colorScale of -1 fades the icon out as b nears 1, while 0 leaves alpha untouched.
    if (s.colorScale != 0.0f) s.alpha = 1.0f + b * s.colorScale;
    if (s.counter > 0.0f) return;
    switch (s.state) {
        case UIInventoryItemState::Hide:
            s = UIInventoryItem{};
            return;
        case UIInventoryItemState::MoveLeft:
        case UIInventoryItemState::Show:
            s.state = UIInventoryItemState::Idle;
            if (auto sound = std::move(s.onShowSound)) GameUtil::PlaySound(sound);
            s.onShowSound = nullptr;
            return;
        default:
            return;
    }
}

void UIInventory::FrameUpdate() {
    const float dt = Time::deltaTime();
    for (auto& s : items)
        if (s.state == UIInventoryItemState::Show || s.state == UIInventoryItemState::MoveLeft ||
            s.state == UIInventoryItemState::Hide)
            Step(s, dt);
}

const char* UIInventory::StateName(UIInventoryItemState s) {
    switch (s) {
        case UIInventoryItemState::Unused:
            return "unused";
        case UIInventoryItemState::Show:
            return "show";
        case UIInventoryItemState::Idle:
            return "idle";
        case UIInventoryItemState::MoveLeft:
            return "moveLeft";
        case UIInventoryItemState::Hide:
            return "hide";
    }
    return "unknown";
}

}  // namespace zumbra::game
