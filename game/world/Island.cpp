#include "game/world/Island.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>

#include "engine/physics/Collider.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/core/GameManager.h"

namespace zumbra::game {

void Island::ReadBounds() {
    SceneObject* outer = object().parent() ? object().parent() : &object();
    if (auto* c = outer->Get<Collider>())
        bounds = c->bounds();
    else
        bounds = {outer->position(), glm::vec3(10.0f, 1.0f, 10.0f)};
    hexBounds = bounds;
    hexBounds.extents.x = std::max(0.0f, bounds.extents.x - 0.5f);
    hexBounds.extents.z = std::max(0.0f, bounds.extents.z - 0.5f);
}

std::string Island::SaveKey() const {
    const SceneObject* outer = object().parent() ? object().parent() : &object();
    const glm::vec3 p = outer->position();
    const int w = GameManager::instance ? GameManager::instance->worldId : 0;
    return fmt::format("w{}:{}:{}", w, int(std::trunc(p.x)), int(std::trunc(p.z)));
}

float Island::GetPriceMultiplier() const {
    return GameManager::instance ? EffectivePriceMultiplier(GameManager::instance->worldBalance) : 1.0f;
}

int Island::EffectivePrice() const {
    return int(std::ceil(float(price) * GetPriceMultiplier()));
}

void Island::Init() {
    ReadBounds();
    SceneObject* outer = object().parent() ? object().parent() : &object();
    if (auto* data = outer->Get<IslandData>()) {
        price = data->price;
        giftValue = data->giftValue;
    }
    unlockedInEditor = std::abs(outer->position().y) < 1e-4f;
    paid = Prefs::Get().GetInt(SaveKey(), 0);
    locked = !unlockedInEditor && paid < EffectivePrice();
    ready = !locked;
}

bool Island::CanBeBought() const {
    if (!Bee::instance) return false;
    return Bee::instance->Carried(unlockCurrency) > 0;
}

bool Island::PointInside(const glm::vec3& p) const {
    const glm::vec3 mn = bounds.min(), mx = bounds.max();
    return p.x >= mn.x && p.x <= mx.x && p.z >= mn.z && p.z <= mx.z;
}

glm::vec3 Island::MoveInsideX(const glm::vec3& p) const {
    return {std::clamp(p.x, bounds.min().x, bounds.max().x), p.y, p.z};
}

glm::vec3 Island::MoveInsideZ(const glm::vec3& p) const {
    return {p.x, p.y, std::clamp(p.z, bounds.min().z, bounds.max().z)};
}

glm::vec3 Island::MoveInside(const glm::vec3& p) const { return MoveInsideZ(MoveInsideX(AvoidObstacle(p))); }

}  // namespace zumbra::game
