#pragma once
// The busiest steady state of a world, shared by the frame benchmarks: everything bought, 199
// honey hexes on the ground, every petal renderer full, and the bee paying into a price vault
// with the stream of coins flying (a tick sound a few times a second).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/zumbra/GameSession.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/core/StoredKeys.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/PriceVault.h"
#include "game/flowers/FlowerMeshSet.h"
#include "game/flowers/FlowersManager.h"
#include "game/honey/HexManager.h"
#include "game/main/GameManager.h"
#include "game/world/Bridge.h"
#include "game/world/InteractiveObject.h"
#include "game/world/Island.h"
#include "game/world/UnlockableIsland.h"

namespace zumbra::bench {

// The stored keys that make `world` fully bought, read from the world itself: every island,
// bridge and exit island paid, every lock open and item taken, and a level high enough for every bridge.
inline std::map<std::string, int> BoughtKeys(const std::string& world, std::string& error) {
    using namespace zumbra::game;
    app::SessionOptions o;
    o.world = world;
    app::GameSession probe(o);
    std::map<std::string, int> keys;
    if (!probe.Start(error)) return keys;
    const int worldId = GameContext::Get().worldId;
    for (Island* i : GameManager::instance->islands) {
        keys[i->SaveKey()] = i->price;
        if (auto* u = dynamic_cast<UnlockableIsland*>(i)) keys[keys::LockOpened(worldId, u->lockId)] = 1;
    }
    for (Bridge* b : GameManager::instance->bridges) keys[b->SaveKey()] = b->price;
    // The exit's land, not its diamonds: paying those moves on to the next world.
    for (ExitIsland* e : GameManager::instance->exits) keys[e->SaveKey()] = e->price;
    for (InteractiveObject* obj : GameManager::instance->interactiveObjects)
        if (obj && !obj->saveKey.empty()) keys[obj->saveKey] = 1;
    keys[std::string(keys::kLevel)] = 50;
    return keys;
}

// Islands still locked after the start (0 when the world is fully bought).
inline int LockedIslands() {
    int n = 0;
    for (game::Island* i : game::GameManager::instance->islands) n += i->locked;
    return n;
}

// 199 hexes lying on the islands away from the bee, out of the magnet's reach, never expiring.
inline void FillHexes(game::HexManager& m, const std::vector<game::Island*>& islands, const glm::vec3& bee) {
    m.killHexes = false;
    m.pointsCount = 0;
    std::size_t k = 0;
    while (m.GetHexesCount() < game::HexManager::MAX_HEX_COUNT - 1) {
        game::Island* i = islands[k++ % islands.size()];
        const glm::vec3 c = i->bounds.center;
        if (glm::length(glm::vec2(c.x - bee.x, c.z - bee.z)) < 15.0f) continue;  // the bee's island
        m.Add(1, {c.x + Random::Range(-8.0f, 8.0f), 0.9f, c.z + Random::Range(-8.0f, 8.0f)}, 1, i);
        game::HexData& h = m.data[std::size_t(m.pointsCount - 1)];
        h.position.y = game::HexManager::MIN_Y;
        h.velocity = glm::vec3(0.0f);
    }
}

// Every renderer at its most petals, which neither expire, fly off nor shrink away while measured.
inline void FillPetals(game::FlowersManager& fm) {
    using namespace zumbra::game;
    for (FlowerDef* d : {&fm.smallFlower, &fm.middleFlower, &fm.bigFlower}) {
        for (PetalRenderer* r : {d->meshSet->rendererA.get(), d->meshSet->rendererB.get()}) {
            glm::mat4 at(1.0f);
            while (r->petalsCount < PetalRenderer::maxCount) {
                at[3] = glm::vec4(Random::Range(0.0f, 60.0f), 4.0f, Random::Range(0.0f, 60.0f), 1.0f);
                r->Add(at, {0, 0, 0});
            }
            for (int i = 0; i < r->petalsCount; ++i) {
                PetalData& p = r->data[std::size_t(i)];
                p.age = 1e9f;
                p.velocity = glm::vec3(0.0f);
                p.rot = glm::mat4(1.0f);
            }
        }
    }
}

// A price far above what one payment moves, next to the bee, with its floating label; each
// payment moves 5000 coins in 34 ticks and the next starts as soon as the wallet is free.
class KeepPaying {
public:
    explicit KeepPaying(app::GameSession& session) {
        using namespace zumbra::game;
        bee_ = Bee::instance;
        Scene& scene = session.engine().scene();
        SceneObject* sign = scene.CreateObject("BenchSign");
        sign->SetPosition(bee_->object().position() + glm::vec3(6, 0, 0));
        auto* label = scene.CreateObject("Label", sign)->AddBehaviour<CurrencyLabel>();
        price_ = std::make_unique<PriceVault>(Currency::Money, 2000000000, 0, sign, nullptr, nullptr, label,
                                              0, "bench:price");
    }
    void operator()() {
        if (bee_->vault->IsBusy()) return;
        bee_->vault->money.Set(5000);
        price_->StartPayment();
    }
    bool streaming() const {
        return bee_->vault->IsBusy() && bee_->vault->showStream && bee_->vault->stream.count > 0;
    }

private:
    game::Bee* bee_;
    std::unique_ptr<game::PriceVault> price_;
};

// Starts `session` on its world with the `bought` keys, in the busy state unless `fill` is false
// (then with what the world itself has on the ground); false with a message when it cannot.
inline bool StartBusy(app::GameSession& session, const std::map<std::string, int>& bought, int sound,
                      std::string& error, bool fill = true) {
    using namespace zumbra::game;
    session.store().SetString(std::string(keys::kBuildVersion), "0.15");
    session.store().SetInt(std::string(keys::kSound), sound);
    for (const auto& [k, v] : bought) session.store().SetInt(k, v);
    if (!session.Start(error)) return false;
    if (!bought.empty() && LockedIslands() > 0) {
        error = std::to_string(LockedIslands()) + " islands are still locked";
        return false;
    }
    Bee* bee = Bee::instance;
    bee->object().SetPosition(bee->object().position() + glm::vec3(0, 0, -2));  // clear of its flowers
    session.Frames(5);
    if (!fill) return true;
    FillHexes(*HexManager::instance, GameManager::instance->islands, bee->object().position());
    FillPetals(*FlowersManager::instance);
    return true;
}

}  // namespace zumbra::bench
