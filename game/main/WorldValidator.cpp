/*
 * Checks world files for authoring mistakes and returns them as a list of problems instead of
 * stopping at the first. Each file is loaded into its own scene, and one pass over its behaviours
 * collects ids, positions, keys and islands. The later steps compare these with each other and
 * with the world's balance record, and finally walk the islands from the bee's start. Item ids are
 * remembered across files, so the order of the files decides which of two duplicates gets the
 * message.
 */
#include "game/main/WorldValidator.h"

#include <algorithm>
#include <fmt/core.h>
#include <map>
#include <optional>

#include "engine/core/Scene.h"
#include "engine/world/WorldLoader.h"
#include "game/bee/Bee.h"
#include "game/core/StoredKeys.h"
#include "game/core/WorldBalance.h"
#include "game/flowers/Flower.h"
#include "game/main/GameBehaviours.h"
#include "game/main/GameManager.h"
#include "game/world/Bridge.h"
#include "game/world/Cage.h"
#include "game/world/Chest.h"
#include "game/world/BuySign.h"
#include "game/world/ConstructionSite.h"
#include "game/world/InteractiveObject.h"
#include "game/world/IslandsInitializer.h"
#include "game/world/Lock.h"
#include "game/world/UnlockableIsland.h"

namespace zumbra::game {

namespace {

// The id Bridge::Init settles on: the outer object's BridgeData wins over the bridge's own field.
int BridgeIdOf(const Bridge& b) {
    if (const auto* data = b.outer().Get<BridgeData>()) return data->bridgeId;
    return b.bridgeId;
}

}  // namespace

// An empty result means that no check found anything. A file is left early if it fails to load,
// has no GameManager or has no island under the bee; the remaining files are still checked.
std::vector<WorldValidator::Problem> WorldValidator::Check(const std::vector<std::filesystem::path>& files) {
    RegisterGameBehaviours();
    std::vector<Problem> problems;
    // Ids are global: the inventory and the lock keys do not carry the world.
    std::map<int, std::string> itemIds;  // id -> "file: object"
    for (const auto& file : files) {
        // Ties each message to the current file. Load errors bypass it, because they carry an
        // extra flag in Problem.
        auto report = [&](std::string m) { problems.push_back({file, std::move(m)}); };
        // The scene has no engine and lasts for one round of the loop. The raw pointers collected
        // below die with it, so only strings and numbers may go into containers that outlive the
        // round.
        Scene scene("validate", nullptr);
        std::vector<std::string> loadErrors;
        if (!WorldLoader::LoadInto(scene, file, loadErrors)) {
            for (auto& e : loadErrors) problems.push_back({file, std::move(e), true});
            continue;
        }

        // Optional, so that a missing GameManager can be told apart from any id an author might
        // choose.
        std::optional<int> worldId;
        Bee* bee = nullptr;
        std::vector<Island*> islands;
        std::vector<std::pair<std::string, glm::vec3>> placed;  // objects and flowers that need an island
        std::map<int, std::string> gameItems;
        std::vector<std::pair<std::string, int>> needsKey;  // who, key item id
        // What the world itself gives towards its exit: diamonds in chests, and whether a swarm
        // hive (which makes diamonds for as long as there are flowers) stands in it.
        long long chestDiamonds = 0;
        bool swarm = false;
        // One pass in the file's order, so the messages come in the order of the objects.
        for (Behaviour* b : scene.FindAll<Behaviour>(true)) {
            // The casts below are separate tests, not alternatives: a chest, for example, is
            // handled both as an interactive object and as a chest.
            SceneObject& o = b->object();
            if (auto* gm = dynamic_cast<GameManager*>(b)) worldId = gm->worldId;
            if (auto* be = dynamic_cast<Bee*>(b)) bee = be;
            if (dynamic_cast<Flower*>(b)) placed.push_back({o.Path(), o.position()});
            if (auto* io = dynamic_cast<InteractiveObject*>(b)) {
                const int id = io->itemId;
                const std::string path = o.Path();
                placed.push_back({path, o.position()});
                const std::string who = fmt::format("{}: {}", file.filename().string(), path);
                // An id of 0 is reported but never recorded, so several zeros each get their own
                // message and not a duplicate one. For other ids the first holder stays in the
                // map: if two objects use 7, the second is reported and the first is named.
                if (id == 0) {
                    report(fmt::format("{}: itemId is 0 (every island object needs its own id)", path));
                } else if (auto [it, added] = itemIds.emplace(id, who); !added) {
                    report(fmt::format("{}: itemId {} is already used by {}", path, id, it->second));
                }
                // Kept per file, unlike itemIds, because a key has to lie in the same world as
                // what it opens.
                if (dynamic_cast<GameItem*>(b)) gameItems[id] = path;
                if (auto* site = dynamic_cast<ConstructionSite*>(b)) {
                    if (!site->buySign)
                        report(fmt::format("{}: a construction site without a price (no buySign)", path));
                    else if (site->buySign->price <= 0)
                        report(fmt::format("{}: a construction site without a price (its sign's price is {})", path,
                                           site->buySign->price));
                    if (!site->building) report(fmt::format("{}: a construction site without a building", path));
                }
                if (auto* lock = dynamic_cast<Lock*>(b)) needsKey.push_back({path, lock->unlockItemId});
                if (auto* chest = dynamic_cast<Chest*>(b)) {
                    needsKey.push_back({path, chest->unlockItemId});
                    if (chest->initialValue <= 0)
                        report(fmt::format("{}: initialValue {} (a chest must hold something)", path,
                                           chest->initialValue));
                    else if (chest->currency == Currency::Diamonds)
                        chestDiamonds += chest->initialValue;
                }
                if (auto* cage = dynamic_cast<Cage*>(b)) {
                    // Written as a negated comparison so that a NaN is reported too; reloadTime <=
                    // 0 would let it through.
                    if (!(cage->reloadTime > 0.0f))
                        report(fmt::format("{}: reloadTime {} (a cage needs a reload time above 0 s)", path,
                                           cage->reloadTime));
                    if (cage->price <= 0)
                        report(fmt::format("{}: price {} (a cage needs a price above 0)", path, cage->price));
                }
                const std::string_view k = io->kind();
                // The swarm hive, its site, or the placeholder that stands for one.
                swarm = swarm || k.starts_with("swarm");
            }
            if (auto* island = dynamic_cast<Island*>(b)) {
                // The bounds are read here, ahead of the PointInside and Connected tests further
                // down.
                island->ReadBounds();
                islands.push_back(island);
                if (auto* u = dynamic_cast<UnlockableIsland*>(b))
                    needsKey.push_back({island->outer().Path(), u->unlockItemId});
            }
        }
        // The stored keys and the balance record are looked up by world id, so nothing below can
        // run without it. The item ids of this file still count for the files that follow.
        if (!worldId) {
            report("the world has no GameManager (its world id)");
            continue;
        }
        auto pathOf = [](const Island* i) { return i->outer().Path(); };
        // An island's stored key is built from its inner position.
        std::map<std::string, std::string> storedKeys;
        for (Island* i : islands) {
            // Height is not part of the key, so two islands at the same x and z clash even if one
            // lies above the other; they would share one stored payment.
            const glm::vec3 p = i->object().position();
            const std::string k = keys::IslandPaid(*worldId, p.x, p.z);
            if (auto [it, added] = storedKeys.emplace(k, pathOf(i)); !added)
                report(fmt::format("{}: its stored key {} is the same as {}'s", pathOf(i), k, it->second));
        }
        // The counter starts at 0 for a new lockId, so the first use passes and every further use
        // is reported.
        std::map<int, int> lockIds;
        for (Island* i : islands)
            if (auto* u = dynamic_cast<UnlockableIsland*>(i); u && ++lockIds[u->lockId] > 1)
                report(fmt::format("{}: lockId {} is used twice in the world", pathOf(i), u->lockId));
        // Bridges against the balance list.
        const auto record = LoadWorldBalance(*worldId);
        // Without a record or a bridge list this is 0, which turns off both the upper limit and
        // the search for gaps below.
        const std::size_t listed = record && record->bridges ? record->bridges->size() : 0;
        std::map<int, std::string> bridgeIds;
        for (Island* i : islands) {
            const auto* bridge = dynamic_cast<const Bridge*>(i);
            // Islands that aren't bridges get 0 and are skipped along with bridges that have no
            // positive id.
            const int id = bridge ? BridgeIdOf(*bridge) : 0;
            if (id <= 0) continue;
            // Ids count from 1. With five bridges listed, 5 is accepted and 6 is beyond the list;
            // a repeated id gets only the duplicate message.
            if (auto [it, added] = bridgeIds.emplace(id, pathOf(i)); !added)
                report(fmt::format("{}: bridgeId {} is already used by {}", pathOf(i), id, it->second));
            else if (listed && std::size_t(id) > listed)
                report(fmt::format("{}: bridgeId {} is beyond the world's balance list of {} bridges",
                                   pathOf(i), id, listed));
        }
        // The reverse check: if five bridges are listed and the world uses 1, 2, 4 and 5, the
        // missing 3 is reported.
        for (std::size_t id = 1; id <= listed; ++id)
            if (!bridgeIds.count(int(id)))
                report(fmt::format("world {}: no bridge has bridgeId {} of its balance list ({} bridges)",
                                   *worldId, id, listed));
        int exits = 0;
        for (Island* i : islands) exits += dynamic_cast<ExitIsland*>(i) != nullptr;
        if (exits != 1)
            report(fmt::format("world {}: {} exit islands, it needs exactly one", *worldId, exits));
        // Keys are checked in both directions: here that each lock's key is placed, and next that
        // each placed key opens something.
        for (auto& [who, key] : needsKey)
            if (!gameItems.count(key))
                report(fmt::format("{}: its key item {} is not placed in the world", who, key));
        for (auto& [id, path] : gameItems) {
            const bool opens = std::any_of(needsKey.begin(), needsKey.end(), [id](auto& n) { return n.second == id; });
            if (!opens)
                report(fmt::format("{}: key item {} opens nothing in the world (no padlock, chest or key-locked "
                                   "island names it)",
                                   path, id));
        }
        // The exit is paid in diamonds: the world must hold enough of them.
        for (Island* i : islands)
            if (auto* e = dynamic_cast<ExitIsland*>(i)) {
                // The price is worked out from the balance record and the authored price together.
                // With chests of 20 and 25 diamonds and a price of 50, the 45 fall short and are
                // reported, unless a swarm hive can supply the rest.
                const int price = EffectiveExitPrice(record, e->exitPrice);
                if (!swarm && chestDiamonds < price)
                    report(fmt::format("world {} ({}): its exit costs {} diamonds but the world holds only {} in "
                                       "chests and has no swarm hive",
                                       file.stem().string(), *worldId, price, chestDiamonds));
            }
        // One island containing the point is enough, and once one is found the others aren't
        // tested.
        for (auto& [who, p] : placed) {
            bool on = false;
            for (Island* i : islands) on = on || i->PointInside(p);
            if (!on) report(fmt::format("{}: stands on no island ({:.1f}, {:.1f})", who, p.x, p.z));
        }
        // The bee starts on a free island, and every island can be reached from there.
        const Island* start = nullptr;
        if (bee)
            for (Island* i : islands)
                if (i->PointInside(bee->object().position())) start = i;  // the last one wins, as in the game
        // Without a start island there is nothing to search from, so the reachability check is
        // skipped.
        if (!start) {
            report("Bee: no island contains the bee's start position");
            continue;
        }
        if (!start->AuthoredFree())
            report(fmt::format("{}: the bee starts here but it is not free", pathOf(start)));
        // A flood fill over the islands, using IslandsInitializer's own test for neighbours. If A
        // touches B and B touches C, starting at A reaches all three, while a D that touches none
        // of them stays unseen and is reported.
        std::vector<bool> seen(islands.size(), false);
        std::vector<std::size_t> todo;
        for (std::size_t i = 0; i < islands.size(); ++i)
            if (islands[i] == start) todo.push_back(i);
        // The entry exists because start was taken from this same list.
        seen[todo[0]] = true;
        while (!todo.empty()) {
            const std::size_t a = todo.back();
            todo.pop_back();
            for (std::size_t b = 0; b < islands.size(); ++b)
                if (!seen[b] && IslandsInitializer::Connected(*islands[a], *islands[b])) {
                    // Marked when queued and not when visited, so no island enters the list twice
                    // and the loop must end.
                    seen[b] = true;
                    todo.push_back(b);
                }
        }
        for (std::size_t i = 0; i < islands.size(); ++i)
            if (!seen[i])
                report(fmt::format("{}: cannot be reached from the start island", pathOf(islands[i])));
    }
    return problems;
}

}  // namespace zumbra::game
