/*
 * Simulates the honey hexes in an array whose live entries stay packed at the front. Add appends a
 * batch, and FrameUpdate ages each live hex, then either pulls it towards the collector or lets it
 * fly, bounce and stay on its island. Removal overwrites a hex with the last one, so an index or
 * reference into the array may mean another hex afterwards. PlaceInstances turns the result into
 * matrices without touching the simulation.
 */
#include "game/honey/HexManager.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/core/GameAssets.h"
#include "game/core/IslandBase.h"
#include "game/core/PlayerData.h"
#include "game/honey/IHoneyCollector.h"
#include "sdk/Helpers.h"

namespace zumbra::game {

HexManager::HexManager()
    : baseCollectRange(sdk::Helpers::GetRemoteParameterFloat("UPGRADE_MAGNET_START_DISTANCE", 6.5f)) {
    const GameAssets& a = GameAssets::Get();
    hexMesh = a.currencyStreamData[0].mesh;
    hexMaterial = a.currencyStreamData[0].material;
    shadowMesh = a.roundShadowMesh;
    shadowMaterial = a.roundShadowMaterial;
    matrices.fill(glm::mat4(1.0f));
    glm::mat4 ground(1.0f);
    ground[3].y = 0.05f;
    shadows.fill(ground);
}

float HexManager::CollectRange() const {
    return baseCollectRange + (PlayerData::instance ? PlayerData::instance->bonusCollectRange : 0.0f);
}

bool HexManager::Add(int count, const glm::vec3& position, int hexValue, IslandBase* island) {
    if (count <= 0) return true;
    // At most 199 are live: with 195 in flight a batch of 4 fits and one of 5 is refused.
    if (pointsCount + count >= MAX_HEX_COUNT) return false;
    for (int k = 0; k < count; ++k) {
        HexData& h = data[std::size_t(pointsCount++)];
        // Each draw in its own statement: the order of the random numbers is part of a replay.
        const float r1 = Random::Range(-1.0f, 1.0f);
        const float r2 = Random::Range(0.0f, 1.0f);
        const float r3 = Random::Range(-1.0f, 1.0f);
        h.position = position + glm::vec3(r1, r2, r3);
        const float vx = Random::Range(-12.0f, 12.0f);
        const float vy = Random::Range(12.0f, 16.0f);
        const float vz = Random::Range(-12.0f, 12.0f);
        h.velocity = {vx, vy, vz};
        h.scale = 0.3f;
        h.age = LIFE_TIME;
        h.value = hexValue;
        h.island = island;
    }
    return true;
}

void HexManager::RemoveAt(int i) {
    data[std::size_t(i)] = data[std::size_t(--pointsCount)];
}

void HexManager::FrameUpdate() {
    FrameUpdate(Time::deltaTime());
}

void HexManager::FrameUpdate(float dt) {
    const float R = CollectRange();
    const float R2 = R * R;
    // Crowding shortens life: at a steady 100 live hexes the factor is 1.5, so the 30 units last
    // 20 seconds.
    const float ageing = dt * (float(pointsCount) / float(MAX_HEX_COUNT) + 1.0f);
    IHoneyCollector* bee = IHoneyCollector::instance;
    const glm::vec3 target = bee ? bee->ModelPosition() : glm::vec3(0.0f);
    for (int i = 0; i < pointsCount;) {
        HexData& h = data[std::size_t(i)];
        h.age -= ageing;
        if (h.age <= 0.0f && killHexes) {
            RemoveAt(i);  // the hex moved in from the end is processed next
            continue;
        }
        const glm::vec3 D = target - h.position;
        const float f2 = D.x * D.x + D.z * D.z;
        // Range is measured on the ground plane, ignoring height, and a hex must first use up 2
        // units of life, so fresh ones are seen flying.
        if (bee && f2 <= R2 && h.age < LIFE_TIME - COLLECT_TIMEOUT) {
            const float d2 = glm::dot(D, D);
            // The check avoids dividing by zero when the hex sits exactly on the target. d2
            // predates this step, so contact is judged from where the hex stood before it.
            if (d2 > 0.0f) h.position += D / std::sqrt(d2) * ((1.0f - f2 / R2) * dt + 0.8f);
            if (d2 <= EAT_DISTANCE_SQUARED) {
                // Copied first, because after RemoveAt the reference h may show the hex moved in
                // from the end.
                const int value = h.value;
                RemoveAt(i);
                bee->AddHoney(value);
                continue;
            }
        } else {
            h.position += h.velocity * dt;
            h.velocity.y += GRAVITY * dt;
            h.scale = std::min(h.scale + 1.8f * dt, 1.0f);
            if (h.position.y < MIN_Y) {
                h.position.y = MIN_Y;
                h.velocity.x = h.velocity.z = 0.0f;
                h.velocity.y *= -0.5f;
            }
            if (h.island) h.position = h.island->MoveHexInside(h.position);
        }
        ++i;
    }
}

void HexManager::PlaceInstances() const {
    for (int i = 0; i < pointsCount; ++i) {
        const HexData& h = data[std::size_t(i)];
        glm::mat4& m = matrices[std::size_t(i)];
        // This also puts the scale into the last column's w, which the next line sets back to 1.
        m = glm::mat4(h.scale);
        m[3] = glm::vec4(h.position, 1.0f);
        glm::mat4& s = shadows[std::size_t(i)];
        s = glm::mat4(1.0f);
        s[3] = glm::vec4(h.position.x, 0.05f, h.position.z, 1.0f);
    }
}

}  // namespace zumbra::game
