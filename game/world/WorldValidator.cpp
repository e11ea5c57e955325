/*
 * Parses each file as JSON, flattens its object tree into a list with summed positions and
 * collects islands, items, locks, flowers and the bee from the behaviours. The rules then run over
 * those collected lists, and each broken one becomes a message. Item ids are gathered in one map
 * across the files, while the other lists start afresh per file. Objects keep pointers into the
 * parsed document, so they are used only while that document is alive.
 */
#include "game/world/WorldValidator.h"

#include <fmt/core.h>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "engine/physics/Bounds.h"
#include "game/core/StoredKeys.h"
#include "game/core/WorldBalance.h"
#include "game/world/IslandsInitializer.h"

namespace zumbra::game {

namespace {

using nlohmann::json;

// One object of the flattened tree. The two pointers refer into the parsed document and own
// nothing.
struct Obj {
    std::string path;
    // Sum of the object's own position and those of its ancestors; rotation and scale play no
    // part.
    glm::vec3 position{0.0f};
    // Null when the object has no "behaviours" key; it may still point to something that is not an
    // array.
    const json* behaviours = nullptr;
    const json* object = nullptr;
};

// What the rules need to know about one island or bridge, taken partly from the object with the
// island behaviour and partly from its parent.
struct IslandInfo {
    std::string path;  // outer object
    std::string type;
    // Summed position of the object that carries the island behaviour, which the stored key is
    // built from.
    glm::vec3 inner{0.0f};
    Bounds bounds;
    bool free = false;
    // Zero or less means no bridge, and the bridge rules skip the entry.
    int bridgeId = 0;
    int unlockItemId = 0;
    int lockId = 0;
};

// Falls back as a whole: anything but an array of exactly three numbers gives the default, so [1,
// 2] is not read as (1, 2, 0).
glm::vec3 Vec(const json& o, const char* key, glm::vec3 def) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_array() || it->size() != 3) return def;
    for (auto& v : *it)
        if (!v.is_number()) return def;
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

// Accepts JSON integers only: 3.0 or "3" gives the default, the same as a missing key.
int Int(const json& b, const char* key, int def = 0) {
    const auto it = b.find(key);
    return it != b.end() && it->is_number_integer() ? it->get<int>() : def;
}

// Returns the first entry with this type, or null for a missing list, a list that is not an array,
// or no match.
const json* Behaviour(const json* list, std::string_view type) {
    if (!list || !list->is_array()) return nullptr;
    for (auto& b : *list)
        if (b.is_object() && b.value("type", "") == type) return &b;
    return nullptr;
}

// Appends a parent before its children and hands its summed position down. A parent at (10, 0, 0)
// with a child at (2, 0, 1) puts the child at (12, 0, 1), with the path "parent/child".
void Walk(const json& objects, const std::string& prefix, glm::vec3 origin, std::vector<Obj>& out) {
    if (!objects.is_array()) return;
    for (auto& o : objects) {
        if (!o.is_object()) continue;
        Obj x;
        x.path = prefix.empty() ? o.value("name", "?") : prefix + "/" + o.value("name", "?");
        x.position = origin + Vec(o, "position", glm::vec3(0.0f));
        x.object = &o;
        if (auto it = o.find("behaviours"); it != o.end()) x.behaviours = &*it;
        out.push_back(x);
        if (auto it = o.find("children"); it != o.end()) Walk(*it, x.path, x.position, out);
    }
}

// Behaviours that carry an itemId and have to stand on an island.
const std::set<std::string> kObjectTypes = {"InteractiveObject", "GameItem", "Lock", "ObjectPlaceholder"};
const std::set<std::string> kIslandTypes = {"Island", "Bridge", "RVBridge", "ExitIsland", "UnlockableIsland"};

// Compares x and z and ignores height, so an object above or below the box still counts. The edges
// belong to the box: with x from -10 to 10, the point x = 10 is inside.
bool Inside(const Bounds& b, const glm::vec3& p) {
    const glm::vec3 mn = b.min(), mx = b.max();
    return p.x >= mn.x && p.x <= mx.x && p.z >= mn.z && p.z <= mx.z;
}

}  // namespace

std::vector<WorldValidator::Problem> WorldValidator::Check(const std::vector<std::filesystem::path>& files) {
    std::vector<Problem> problems;
    // Ids are global: the inventory and the lock keys do not carry the world.
    std::map<int, std::string> itemIds;  // id -> "file: object"
    for (const auto& file : files) {
        auto report = [&](std::string m) { problems.push_back({file, std::move(m)}); };
        std::ifstream in(file);
        // Parsing with exceptions turned off returns a discarded value on bad input, so a broken
        // or unreadable file becomes a problem entry and the loop goes on with the next file.
        json doc = json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            report(fmt::format("{}: not a JSON world", file.string()));
            continue;
        }
        std::vector<Obj> all;
        if (auto it = doc.find("objects"); it != doc.end()) Walk(*it, "", glm::vec3(0.0f), all);

        // Stays empty without a GameManager, which differs from a GameManager without a worldId:
        // that one counts as world 2.
        std::optional<int> worldId;
        std::optional<glm::vec3> beePos;
        std::vector<IslandInfo> islands;
        std::vector<std::pair<std::string, glm::vec3>> placed;  // objects and flowers that need an island
        std::map<int, std::string> gameItems;
        std::vector<std::pair<std::string, int>> needsKey;  // who, key item id
        for (std::size_t k = 0; k < all.size(); ++k) {
            const Obj& o = all[k];
            if (!o.behaviours || !o.behaviours->is_array()) continue;
            if (const json* gm = Behaviour(o.behaviours, "GameManager")) worldId = Int(*gm, "worldId", 2);
            if (Behaviour(o.behaviours, "Bee")) beePos = o.position;
            if (Behaviour(o.behaviours, "Flower")) placed.push_back({o.path, o.position});
            for (auto& b : *o.behaviours) {
                if (!b.is_object()) continue;
                const std::string type = b.value("type", "");
                if (kObjectTypes.count(type)) {
                    // A missing or non-integer itemId also reads as 0 and gets the same message.
                    const int id = Int(b, "itemId");
                    placed.push_back({o.path, o.position});
                    // Includes the file name because the clash may be with an object of another
                    // file. The map keeps the first owner, so the later object is reported and the
                    // first one is named.
                    const std::string who = fmt::format("{}: {}", file.filename().string(), o.path);
                    if (id == 0) {
                        report(fmt::format("{}: itemId is 0 (every island object needs its own id)", o.path));
                    } else if (auto [it, added] = itemIds.emplace(id, who); !added) {
                        report(fmt::format("{}: itemId {} is already used by {}", o.path, id, it->second));
                    }
                    if (type == "GameItem") gameItems[id] = o.path;
                    if (type == "Lock") needsKey.push_back({o.path, Int(b, "unlockItemId")});
                }
                if (kIslandTypes.count(type)) {
                    // The island behaviour sits on the inner object; its parent carries the box.
                    const Obj* outer = nullptr;
                    // For "A/Island/Inner" this gives "A/Island". A top-level path has no slash,
                    // so the whole path remains and the island is its own outer object.
                    const std::string parentPath = o.path.substr(0, o.path.rfind('/'));
                    for (const Obj& p : all)
                        if (p.path == parentPath) outer = &p;
                    IslandInfo info;
                    info.path = outer ? outer->path : o.path;
                    info.type = type;
                    info.inner = o.position;
                    const Obj& box = outer ? *outer : o;
                    const json* c = Behaviour(box.behaviours, "BoxCollider");
                    // Without a BoxCollider the box is 20 by 1 by 20 around the object; a collider
                    // without a size counts as 1 by 1 by 1.
                    const glm::vec3 size =
                        c ? Vec(*c, "size", glm::vec3(1.0f)) : glm::vec3(20.0f, 1.0f, 20.0f);
                    const glm::vec3 center = c ? Vec(*c, "center", glm::vec3(0.0f)) : glm::vec3(0.0f);
                    // Built from a centre and half the size: a box at x = 40 that is 20 wide
                    // reaches from 30 to 50.
                    info.bounds = {box.position + center, size * 0.5f};
                    // Free is decided by the outer object's own y, not the summed one, and it must
                    // be exactly 0. A missing position also reads as 0.
                    info.free = box.object && Vec(*box.object, "position", glm::vec3(0.0f)).y == 0.0f;
                    if (const json* bd = Behaviour(box.behaviours, "BridgeData"))
                        info.bridgeId = Int(*bd, "bridgeId");
                    // A nonzero id on the bridge behaviour itself wins over the one from
                    // BridgeData.
                    if (type == "Bridge" || type == "RVBridge")
                        if (int id = Int(b, "bridgeId"); id != 0) info.bridgeId = id;
                    if (type == "UnlockableIsland") {
                        info.unlockItemId = Int(b, "unlockItemId");
                        info.lockId = Int(b, "lockId");
                        needsKey.push_back({info.path, info.unlockItemId});
                    }
                    islands.push_back(info);
                }
            }
        }
        // The rules below need the world id for stored keys and balance data, so this file's
        // remaining checks are skipped. Its item ids stay in the shared map.
        if (!worldId) {
            report("the world has no GameManager (its world id)");
            continue;
        }
        // An island's stored key is built from its inner position.
        std::map<std::string, std::string> storedKeys;
        // Two islands with one key would share a single stored entry, so the second one is
        // reported along with the first.
        for (auto& i : islands) {
            const std::string k = keys::IslandPaid(*worldId, i.inner.x, i.inner.z);
            if (auto [it, added] = storedKeys.emplace(k, i.path); !added)
                report(fmt::format("{}: its stored key {} is the same as {}'s", i.path, k, it->second));
        }
        // Counts uses per lockId and reports from the second on: three islands with one lockId
        // give two messages.
        std::map<int, int> lockIds;
        for (auto& i : islands)
            if (i.type == "UnlockableIsland" && ++lockIds[i.lockId] > 1)
                report(fmt::format("{}: lockId {} is used twice in the world", i.path, i.lockId));
        // Bridges against the balance list.
        const auto record = LoadWorldBalance(*worldId);
        // Zero when there is no balance record or no bridge list; the range check and the search
        // for missing ids then do nothing, while duplicates are still found.
        const std::size_t listed = record && record->bridges ? record->bridges->size() : 0;
        std::map<int, std::string> bridgeIds;
        // An island gets at most one message here. With 5 bridges listed, two islands with id 6
        // give one "beyond" message and one "already used" message.
        for (auto& i : islands) {
            if (i.bridgeId <= 0) continue;
            if (auto [it, added] = bridgeIds.emplace(i.bridgeId, i.path); !added)
                report(fmt::format("{}: bridgeId {} is already used by {}", i.path, i.bridgeId, it->second));
            else if (listed && std::size_t(i.bridgeId) > listed)
                report(fmt::format("{}: bridgeId {} is beyond the world's balance list of {} bridges", i.path,
                                   i.bridgeId, listed));
        }
        // The opposite direction: with 3 listed and bridges 1 and 3 placed, id 2 is reported.
        for (std::size_t id = 1; id <= listed; ++id)
            if (!bridgeIds.count(int(id)))
                report(fmt::format("world {}: no bridge has bridgeId {} of its balance list ({} bridges)",
                                   *worldId, id, listed));
        int exits = 0;
        for (auto& i : islands) exits += i.type == "ExitIsland";
        if (exits != 1)
            report(fmt::format("world {}: {} exit islands, it needs exactly one", *worldId, exits));
        // Looks among this file's GameItems only, so a key item placed in another world does not
        // count.
        for (auto& [who, key] : needsKey)
            if (!gameItems.count(key))
                report(fmt::format("{}: its key item {} is not placed in the world", who, key));
        for (auto& [who, p] : placed) {
            bool on = false;
            for (auto& i : islands) on = on || Inside(i.bounds, p);
            if (!on) report(fmt::format("{}: stands on no island ({:.1f}, {:.1f})", who, p.x, p.z));
        }
        // The bee starts on a free island, and every island can be reached from there.
        const IslandInfo* start = nullptr;
        // Where islands overlap, the last one that contains the bee is taken. The pointer stays
        // valid because the list no longer grows.
        if (beePos)
            for (auto& i : islands)
                if (Inside(i.bounds, *beePos)) start = &i;
        if (!start) {
            report("Bee: no island contains the bee's start position");
        } else {
            // A start that is not free is reported, but the search for unreachable islands still
            // runs from it.
            if (!start->free) report(fmt::format("{}: the bee starts here but it is not free", start->path));
            std::vector<bool> seen(islands.size(), false);
            std::vector<std::size_t> todo{std::size_t(start - islands.data())};
            seen[todo[0]] = true;
            while (!todo.empty()) {
                const std::size_t a = todo.back();
                todo.pop_back();
                for (std::size_t b = 0; b < islands.size(); ++b)
                    if (!seen[b] && IslandsInitializer::Connected(islands[a].bounds, islands[b].bounds)) {
                        // Marked when pushed, not when popped, so an island enters the stack at
                        // most once and the loop ends.
                        seen[b] = true;
                        todo.push_back(b);
                    }
            }
            for (std::size_t i = 0; i < islands.size(); ++i)
                if (!seen[i])
                    report(fmt::format("{}: cannot be reached from the start island", islands[i].path));
        }
    }
    // Empty when no rule was found broken.
    return problems;
}

}  // namespace zumbra::game
