/*
 * Keeps a count from 0 to 51 and places that many hexes at fixed offsets. The constructor works
 * the offsets out once, changes to the count are clamped and stored, and UpdateMatrices adds the
 * offsets to a base point. Load restores the count without writing it back.
 */
#include "game/honey/HoneyStack.h"

#include <algorithm>
#include <cmath>

#include "engine/storage/SettingsStore.h"
#include "game/currency/CurrencyVault.h"
#include "game/core/StoredKeys.h"
#include "game/core/WorldSettings.h"

namespace zumbra::game {

HoneyStack::HoneyStack() {
    // One hex at the bottom plus 10 levels of 5 fill the 51 offsets; level 0 has two at height 1.2
    // and three at 2.4.
    positions[0] = {0.0f, 0.0f, 0.0f};
    std::size_t i = 1;
    for (int k = 0; k < STACK_LEVELS; ++k) {
        const float h = 1.2f * float(2 * k + 1);
        const float h2 = 1.2f * float(2 * k + 2);
        positions[i++] = {-0.6928203f, h, 0.0f};
        positions[i++] = {0.6928203f, h, 0.0f};
        positions[i++] = {0.0f, h2, 0.0f};
        positions[i++] = {-1.3856406f, h2, 0.0f};
        positions[i++] = {1.3856406f, h2, 0.0f};
    }
    matrices.fill(glm::mat4(1.0f));
}

void HoneyStack::Store() const {
    // Once the next world is unlocked this world's stack must not be written back.
    if (WorldSettings::instance && WorldSettings::instance->worldLeft()) return;
    Prefs::Get().SetInt(keys::kStackSize, count);
}

void HoneyStack::Load() {
    count = std::clamp(Prefs::Get().GetInt(keys::kStackSize, 0), 0, totalCount);
}

void HoneyStack::Add() {
    if (count >= totalCount) return;
    ++count;
    Store();
}

void HoneyStack::Remove(int c) {
    count = std::max(count - c, 0);
    Store();
}

void HoneyStack::Set(int v) {
    count = std::clamp(v, 0, totalCount);
    Store();
}

void HoneyStack::Clear() {
    count = 0;
    Store();
}

int HoneyStack::GetHexesFromHoneyStack(int c) const {
    if (count <= 0 || c <= 0) return 0;
    const int shown = honey ? honey->labelValue : 0;
    if (shown <= c) return count;  // everything shown goes
    // With 10 hexes for 30 shown honey, paying 7 gives 2.33, so 2 go; paying 1 gives 0.33, which
    // the clamp raises to 1.
    const int h = int(std::trunc(float(c) * float(count) / float(shown)));
    return std::clamp(h, 1, count);
}

void HoneyStack::UpdateMatrices(const glm::vec3& base) {
    for (int i = 0; i < count; ++i) {
        glm::mat4& m = matrices[std::size_t(i)];
        m = glm::mat4(1.0f);
        m[3] = glm::vec4(base + positions[std::size_t(i)], 1.0f);
    }
}

}  // namespace zumbra::game
