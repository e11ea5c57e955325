#include "game/world/Inventory.h"

#include <fmt/core.h>

#include "engine/storage/SettingsStore.h"

namespace zumbra::game {

Inventory* Inventory::instance = nullptr;
Inventory::Inventory() { instance = this; }
Inventory::~Inventory() {
    if (instance == this) instance = nullptr;
}

void Inventory::Init() {
    auto& p = Prefs::Get();
    items_.clear();
    const int n = p.GetInt("inv", 0);
    for (int i = 0; i < n && i < 10000; ++i)
        items_.push_back({p.GetInt(fmt::format("inv:i:{}", i), -1), p.GetInt(fmt::format("inv:s:{}", i), 0)});
}

}  // namespace zumbra::game
