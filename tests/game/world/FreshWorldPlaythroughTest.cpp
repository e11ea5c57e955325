// A fresh World_C played to its exit purchase with only what the world gives: nothing stored
// before the start, the bee steered with the joystick alone. A small player eats the flowers it can
// reach, presses into the next island of the route to pay it, picks up the keys, opens the chests
// for their diamonds and pays the exit gate with them.
#include <gtest/gtest.h>

#include <deque>
#include <fmt/format.h>
#include <map>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/core/WorldSettings.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/PriceVault.h"
#include "game/flowers/Flower.h"
#include "game/honey/HexManager.h"
#include "game/main/GameManager.h"
#include "game/world/Bridge.h"
#include "game/world/Chest.h"
#include "game/world/InteractiveObject.h"
#include "game/world/Inventory.h"
#include "game/world/Island.h"
#include "support/GameFixture.h"

namespace zumbra::game {
namespace {

using testing::GameFixture;

class FreshWorldPlayer {
public:
    explicit FreshWorldPlayer(GameFixture& f) : f_(f) {}

    long frames = 0;
    std::string log;  // what it did, for the failure message

    Bee& bee() { return *Bee::instance; }
    glm::vec2 Pos() {
        const glm::vec3 p = bee().object().position();
        return {p.x, p.z};
    }
    void Step(glm::vec2 stick) {
        f_.session->engine().input().scriptedStick = stick;
        f_.session->Frame();
        ++frames;
    }
    void Rest(int n) {
        for (int i = 0; i < n; ++i) Step({0, 0});
    }
    static glm::vec2 Center(const Island& i) {
        const glm::vec3 p = i.object().position();
        return {p.x, p.z};
    }
    Island* IslandAt(glm::vec2 p) {
        for (Island* i : GameManager::instance->islands)
            if (i->PointInside({p.x, 0, p.y})) return i;
        return nullptr;
    }
    Island* Named(const std::string& name) {
        for (Island* i : GameManager::instance->islands)
            if (i->outer().name() == name) return i;
        return nullptr;
    }
    bool Walkable(const Island* i) { return i && !i->locked && i->ready; }

    // The cell centres from the bee's island to `to` over bought islands (4-neighbours, 20 apart).
    std::vector<glm::vec2> Route(Island* to) {
        Island* from = IslandAt(Pos());
        if (!from || !to) return {};
        std::map<Island*, Island*> came{{from, nullptr}};
        std::deque<Island*> todo{from};
        while (!todo.empty()) {
            Island* a = todo.front();
            todo.pop_front();
            if (a == to) break;
            for (glm::vec2 d : {glm::vec2(20, 0), glm::vec2(-20, 0), glm::vec2(0, 20), glm::vec2(0, -20)}) {
                Island* b = IslandAt(Center(*a) + d);
                if (b && (Walkable(b) || b == to) && !came.count(b)) {
                    came[b] = a;
                    todo.push_back(b);
                }
            }
        }
        if (!came.count(to)) return {};
        std::vector<glm::vec2> path;
        for (Island* i = to; i; i = came[i]) path.insert(path.begin(), Center(*i));
        return path;
    }
    // Flies to `target` (over bought land) and stops within `near` of it.
    bool FlyTo(glm::vec2 target, float near = 1.5f, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            const glm::vec2 d = target - Pos();
            if (glm::length(d) < near) break;
            Step(glm::normalize(d));
        }
        Rest(20);
        return glm::length(target - Pos()) < near + 2.0f;
    }
    bool Travel(Island* island, glm::vec2 target, float near = 1.5f) {
        std::vector<glm::vec2> path = Route(island);
        if (path.empty()) return false;
        for (std::size_t k = 1; k + 1 < path.size(); ++k) FlyTo(path[k], 3.0f);
        return FlyTo(target, near);
    }

    // Eats the nearest ready flower on land the bee can reach; false when none is ready.
    bool EatOne() {
        Flower* best = nullptr;
        float bestD = 1e9f;
        for (Flower* fl : GameManager::instance->flowers) {
            if (!fl->isReady() || !fl->island || !Walkable(dynamic_cast<Island*>(fl->island))) continue;
            if (Route(dynamic_cast<Island*>(fl->island)).empty()) continue;
            const glm::vec3 p = fl->object().position();
            const float d = glm::length(glm::vec2(p.x, p.z) - Pos());
            if (d < bestD) {
                bestD = d;
                best = fl;
            }
        }
        if (!best) return false;
        const glm::vec3 p = best->object().position();
        Travel(dynamic_cast<Island*>(best->island), {p.x + 1.5f, p.z}, 1.0f);
        for (int i = 0; i < 1800 && (best->isReady() || bee().isEating); ++i) Step({0, 0});
        for (int i = 0; i < 600 && HexManager::instance->GetHexesCount() > 0; ++i) Step({0, 0});
        return true;
    }
    // Honey to spend: eats until it carries `want`, or nothing is left to eat for now.
    void Gather(int want) {
        for (int round = 0; round < 400 && bee().Carried(Currency::Honey) < want; ++round)
            if (!EatOne()) Rest(120);  // everything in reach regrows
    }

    // Presses into `island` from the bought one next to it until it is paid.
    bool Buy(const std::string& name) {
        Island* target = Named(name);
        if (!target) return Note("no island " + name);
        for (int attempt = 0; attempt < 200 && target->locked; ++attempt) {
            const int rest = target->price - target->paidAmount();
            Gather(std::min(rest, 60));
            std::vector<glm::vec2> path = Route(target);
            if (path.size() < 2) return Note("no way to " + name);
            const glm::vec2 edge = path[path.size() - 2];
            Travel(IslandAt(edge), edge, 2.0f);
            const glm::vec2 dir = glm::normalize(Center(*target) - edge);
            for (int i = 0; i < 90; ++i) Step(dir);
            for (int i = 0; i < 300 && !target->vault->IsBusy(); ++i) Step({0, 0});
            for (int i = 0; i < 900 && (target->vault->IsBusy() || bee().vault->IsBusy()); ++i) Step({0, 0});
        }
        for (int i = 0; i < 900 && !target->ready; ++i) Step({0, 0});
        log += fmt::format("bought {} at frame {}\n", name, frames);
        return target->ready || Note(fmt::format("{} still locked ({}/{} paid)", name, target->paidAmount(), target->price));
    }
    bool Take(int keyId) {
        GameItem* key = nullptr;
        for (GameItem* g : GameManager::instance->gameItems)
            if (g && g->alive() && g->itemId == keyId) key = g;
        if (!key) return Note(fmt::format("no key {}", keyId));
        const glm::vec3 p = key->object().position();
        Travel(IslandAt({p.x, p.z}), {p.x + 2.0f, p.z});
        for (int i = 0; i < 600 && !Inventory::instance->ContainsItem(keyId); ++i) Step({0, 0});
        // The camera may show what the key opens.
        Rest(240);
        log += fmt::format("took key {} at frame {}\n", keyId, frames);
        return Inventory::instance->ContainsItem(keyId) || Note(fmt::format("key {} not collected", keyId));
    }
    bool Open(Chest& chest) {
        const glm::vec3 p = chest.object().position();
        Travel(IslandAt({p.x, p.z}), {p.x, p.z - 1.5f});
        for (int i = 0; i < 1200 && !chest.dontUpdate; ++i) Step({0, 0});
        for (int i = 0; i < 600 && bee().vault->IsBusy(); ++i) Step({0, 0});
        log += fmt::format("opened chest {} at frame {}: {} diamonds carried\n", chest.itemId, frames,
                           bee().Carried(Currency::Diamonds));
        return chest.dontUpdate || Note(fmt::format("chest {} is {}", chest.itemId, chest.stateName()));
    }
    bool Note(const std::string& why) {
        log += why + "\n";
        return false;
    }

private:
    GameFixture& f_;
};

TEST(FreshWorld, WorldCIsPlayedToItsExitPurchaseWithWhatTheWorldGives) {
    GameFixture f(app::SessionOptions{}, "World_C", ZUMBRA_CONTENT_DIR);
    ASSERT_TRUE(f.Start()) << f.lastError;
    EXPECT_EQ(f.session->store().GetFloat("DiamondsFloat", 0.0f), 0.0f);
    FreshWorldPlayer p(f);
    p.Rest(2);
    ASSERT_EQ(p.bee().Carried(Currency::Diamonds), 0);
    GameManager* gm = GameManager::instance;
    ASSERT_EQ(gm->exits.size(), 1u);
    ExitIsland* exit = gm->exits[0];

    // The chests on the way, in the order the route reaches them.
    std::vector<Chest*> chests;
    for (InteractiveObject* o : gm->interactiveObjects)
        if (auto* c = dynamic_cast<Chest*>(o)) chests.push_back(c);
    ASSERT_EQ(chests.size(), 2u);
    auto chestOn = [&](const char* island) -> Chest* {
        for (Chest* c : chests)
            if (c->parentIsland && c->parentIsland->outer().name() == island) return c;
        return nullptr;
    };
    Chest* first = chestOn("Island_2_3");
    Chest* second = chestOn("Island_0_3");
    ASSERT_TRUE(first && second);

    // Start → h5 → h10 → bridge → h60 (chest) → bridge → h40 (chest) → the exit island.
    ASSERT_TRUE(p.Buy("Island_1_1")) << p.log;
    ASSERT_TRUE(p.Take(first->unlockItemId)) << p.log;
    ASSERT_TRUE(p.Buy("Island_2_1")) << p.log;
    ASSERT_TRUE(p.Take(second->unlockItemId)) << p.log;
    ASSERT_TRUE(p.Buy("Island_2_2")) << p.log;
    ASSERT_TRUE(p.Buy("Island_2_3")) << p.log;
    ASSERT_TRUE(p.Open(*first)) << p.log;
    ASSERT_TRUE(p.Buy("Island_1_3")) << p.log;
    ASSERT_TRUE(p.Buy("Island_0_3")) << p.log;
    ASSERT_TRUE(p.Open(*second)) << p.log;
    ASSERT_TRUE(p.Buy("Island_0_4")) << p.log;

    const int diamonds = p.bee().Carried(Currency::Diamonds);
    EXPECT_GE(diamonds, exit->exitPrice) << p.log;
    // At the gate, resting: the diamonds go in.
    const glm::vec2 c = FreshWorldPlayer::Center(*exit);
    ASSERT_TRUE(p.Travel(exit, c)) << p.log;
    for (int i = 0; i < 1200 && !WorldSettings::instance->worldLeft(); ++i) p.Step({0, 0});
    EXPECT_TRUE(WorldSettings::instance->worldLeft())
        << "exit " << exit->exitPaid() << "/" << exit->exitPrice << " paid\n"
        << p.log;
    EXPECT_EQ(f.session->store().GetInt("exit:2:exitPaid"), exit->exitPrice);
    std::cout << p.log << "played " << p.frames << " frames (" << p.frames / 60 << " s)\n";
}

}  // namespace
}  // namespace zumbra::game
