/*
 * Holds the carried items in memory and mirrors them to the saved settings and, when one is
 * attached, to the on-screen bar. Init loads the list, SetBar fills a new bar from it, and adding
 * or using an item changes the list first, then tells the bar and saves at once.
 */
#include "game/world/Inventory.h"

#include <algorithm>

#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/core/GameUtil.h"
#include "game/core/StoredKeys.h"

namespace zumbra::game {

void Inventory::Init() {
    auto& p = Prefs::Get();
    items_.clear();
    const int n = p.GetInt(keys::kInventoryCount, 0);
    // The cap bounds the loop if the stored count is absurdly large.
    for (int i = 0; i < n && i < 10000; ++i) {
        const int id = p.GetInt(keys::InventoryItemId(i), -1);
        // A missing entry reads as -1 and is dropped.
        if (id >= 0) items_.push_back({id, p.GetInt(keys::InventoryItemIcon(i), 0)});
    }
}

void Inventory::SetBar(IInventoryBar* bar, std::shared_ptr<const Life> barLife) {
    bar_ = bar;
    barLife_ = std::move(barLife);
    // Items already held are handed over here, so a bar attached after Init starts out complete.
    if (IInventoryBar* b = this->bar())
        for (const Item& i : items_) b->InitialAdd(i.itemId, i.spriteId);
}

void Inventory::Save() const {
    auto& p = Prefs::Get();
    // The old count must be read before it is overwritten below, as it tells which entries are
    // left over. Going from 3 items to 1 rewrites entry 0 and deletes entries 1 and 2.
    const int old = p.GetInt(keys::kInventoryCount, 0);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        p.SetInt(keys::InventoryItemId(int(i)), items_[i].itemId);
        p.SetInt(keys::InventoryItemIcon(int(i)), items_[i].spriteId);
    }
    for (int i = int(items_.size()); i < old && i < 10000; ++i) {
        p.DeleteKey(keys::InventoryItemId(i));
        p.DeleteKey(keys::InventoryItemIcon(i));
    }
    p.SetInt(keys::kInventoryCount, int(items_.size()));
}

// Duplicates are kept: adding the same id twice gives two entries.
void Inventory::AddGameItem(int itemId, int spriteId, const std::shared_ptr<AudioClip>& finishedSound) {
    items_.push_back({itemId, spriteId});
    if (IInventoryBar* b = bar()) {
        // The bar plays the sound when the icon has arrived.
        const glm::vec3 from = Bee::instance ? Bee::instance->object().position() : glm::vec3(0.0f);
        b->AddItem(itemId, spriteId, from, finishedSound);
    } else {
        GameUtil::PlaySound(finishedSound);
    }
    Save();
}

bool Inventory::HasGameItem(int itemId) const {
    return std::any_of(items_.begin(), items_.end(), [itemId](const Item& i) { return i.itemId == itemId; });
}

// Spends one entry, the first with this id, and leaves any duplicates. When none is found, neither
// the bar nor the save is touched.
bool Inventory::UseGameItem(int itemId) {
    auto it =
        std::find_if(items_.begin(), items_.end(), [itemId](const Item& i) { return i.itemId == itemId; });
    if (it == items_.end()) return false;
    items_.erase(it);
    if (IInventoryBar* b = bar()) b->RemoveItem(itemId);
    Save();
    return true;
}

}  // namespace zumbra::game
