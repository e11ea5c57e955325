// The world rules `zumbra validate` adds to the loader's checks, on broken copies of a fixture.
// The rules see the world as the game's loader builds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "game/main/WorldValidator.h"

namespace zumbra::game {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Reads the file anew on each call, so a test may break its copy without touching the next one. If
// the file cannot be opened, parse gets empty input and throws.
json Fixture() {
    std::ifstream in(fs::path(ZUMBRA_TEST_FIXTURES) / "content" / "worlds" / "IslandWorld.json");
    return json::parse(in);
}

// The object at a "/"-separated path of names.
json& At(json& world, const std::string& path) {
    // Points at the array of objects on the current level, beginning with the top one. These are
    // pointers into world and not copies, so an edit through the returned reference changes the
    // world itself.
    json* list = &world["objects"];
    json* found = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
        // For the last name find returns npos, which min cuts down to the end of the path. In
        // "Objects/Key_90801" the first name ends at 7 and the next starts at 8; the second search
        // finds no slash and ends at 17.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        // Cleared on each level, so that a parent already found is not mistaken for the missing
        // child. Among siblings of one name the last one wins.
        found = nullptr;
        for (auto& o : *list)
            if (o["name"] == name) found = &o;
        // A mistyped path stops the test here instead of leaving the fixture unbroken.
        if (!found) throw std::runtime_error("no object " + path);
        if (end == path.size()) break;
        // An object without children gets a null entry here. Looping over null visits nothing, so
        // the next round throws.
        list = &(*found)["children"];
        start = end + 1;
    }
    return *found;
}

// Returns the first behaviour of that type as a reference into the object, and throws if there is
// none, for the same reason as At.
json& BehaviourOf(json& o, const std::string& type) {
    for (auto& b : o["behaviours"])
        if (b["type"] == type) return b;
    throw std::runtime_error("no behaviour " + type);
}

// Writes the worlds to files, runs the validator on them and joins its messages, one per line with
// the file name in front. An empty string means that no problem was found. The files are named
// W0.json, W1.json and so on in the order given, which is what the expected messages refer to.
std::string Problems(const std::vector<json>& worlds) {
    // One folder per test: ctest runs the tests of this file in parallel processes.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::temp_directory_path() / ("zumbra-validator-" + std::string(test->name()));
    fs::create_directories(dir);
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        files.push_back(dir / ("W" + std::to_string(i) + ".json"));
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before Check reads it.
        std::ofstream(files.back()) << worlds[i].dump();
    }
    std::string all;
    for (auto& p : WorldValidator::Check(files)) all += p.file.filename().string() + ": " + p.message + "\n";
    // Tests with several cases come back to the same folder, so it is cleared after each call.
    fs::remove_all(dir);
    return all;
}

TEST(WorldValidator, TheShippedLayoutRulesHoldForTheFixture) {
    // The baseline for the tests below: the untouched fixture gives no message, so whatever they
    // find comes from their own change.
    EXPECT_EQ(Problems({Fixture()}), "");
}

TEST(WorldValidator, ABrokenWorldIsRejectedNamingTheObject) {
    // Each case makes one change to a fresh fixture. The expected text has to be part of the
    // output, so a change may raise further messages without failing the case.
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        const char* expected;  // part of the message
    } cases[] = {
        {"item id 0", [](json& w) { BehaviourOf(At(w, "Objects/Key_90801"), "GameItem")["itemId"] = 0; },
         "Objects/Key_90801: itemId is 0"},
        {"two objects with one id",
         [](json& w) { BehaviourOf(At(w, "Objects/Hive_90201"), "ObjectPlaceholder")["itemId"] = 90801; },
         "Objects/Hive_90201: itemId 90801 is already used by W0.json: Objects/Key_90801"},
        {"the key item missing",
         [](json& w) {
             // No object carries item id 5, so this island could not be opened.
             BehaviourOf(At(w, "Islands/Island_2_0/Island"), "UnlockableIsland")["unlockItemId"] = 5;
         },
         "Islands/Island_2_0: its key item 5 is not placed"},
        {"an object in the sea",
         [](json& w) {
             At(w, "Objects/Hive_90201")["position"] = json::array({200, 1, 0});
         },
         "Objects/Hive_90201: stands on no island"},
        {"two islands on one stored key",
         [](json& w) {
             // The expected key begins with the world's id, 90, and ends in whole coordinates, so
             // islands whose places differ by a fraction end up with one key.
             At(w, "Islands/Island_0_2/Island")["position"] = json::array({0.4, 0, -39.6});
         },
         "its stored key w90:0:0 is the same as"},
        {"an island cut off",
         [](json& w) {
             // Moves the outer object, and the island with it, far away from the other islands.
             At(w, "Islands/Island_0_2")["position"] = json::array({0, -1, 200});
         },
         "Islands/Island_0_2: cannot be reached from the start island"},
        {"no exit",
         [](json& w) {
             // Looked up once and kept: after the type has been changed, a second search for
             // ExitIsland would throw.
             json& exit = BehaviourOf(At(w, "Islands/Island_0_2/Island"), "ExitIsland");
             exit["type"] = "Island";
             // A plain island has no such fields: the loader would refuse them.
             exit.erase("exitPrice");
             exit.erase("exitTemplate");
         },
         "0 exit islands"},
        {"bridges against the balance list",
         [](json& w) { BehaviourOf(At(w, "GameManager"), "GameManager")["worldId"] = 2; },
         "no bridge has bridgeId 2 of its balance list (3 bridges)"},
        {"a bee in the sea",
         [](json& w) {
             // Only the bee is moved; the islands stay where they are, so none lies under its
             // start.
             At(w, "Bee")["position"] = json::array({-100, 2, 0});
         },
         "no island contains the bee's start position"},
    };
    for (const Case& c : cases) {
        json w = Fixture();
        c.breakIt(w);
        const std::string problems = Problems({w});
        EXPECT_NE(problems.find(c.expected), std::string::npos) << c.what << ":\n" << problems;
    }
}

// An object's place is its parent's transform applied to its own: the parent's rotation and scale
// move it as much as the parent's position does.
TEST(WorldValidator, ObjectsAreWhereTheirParentsPutThem) {
    struct Case {
        const char* what;
        // Anything left out here takes the loader's default, so a case gives just the part of the
        // transform it is about.
        json parent;  // placement of a new group holding one flower at local (x, 0, z)
        // The point (20, 5) is land. Scaled by 3 it becomes (60, 15) and turned by 180 degrees
        // (-20, -5), both in the sea. The last case goes the other way: (60, -5) turned is (-60,
        // 5), and the parent's 80 brings it to (20, 5).
        json flowerPosition;
        const char* expected;  // nullptr: the flower stands on an island
    } cases[] = {
        {"a scaled parent carries it into the sea",
         {{"scale", 3}},
         {20, 0, 5},
         "stands on no island (60.0, 15.0)"},
        {"a turned parent carries it into the sea",
         {{"rotation", {0, 180, 0}}},
         {20, 0, 5},
         "stands on no island (-20.0, -5.0)"},
        {"a turned parent brings it back onto land",
         {{"position", {80, 0, 0}}, {"rotation", {0, 180, 0}}},
         {60, 0, -5},
         nullptr},
    };
    for (const Case& c : cases) {
        json w = Fixture();
        json group = c.parent;
        group["name"] = "Group";
        group["children"] = json::array({{{"name", "Stray"},
                                          {"position", c.flowerPosition},
                                          {"behaviours", json::array({{{"type", "Flower"}}})}}});
        // Added at the top level, so no transform other than the group's own acts on the flower.
        w["objects"].push_back(group);
        const std::string problems = Problems({w});
        if (c.expected)
            EXPECT_NE(problems.find(std::string("Group/Stray: ") + c.expected), std::string::npos)
                << c.what << ":\n"
                << problems;
        else
            EXPECT_EQ(problems, "") << c.what;
    }
}

// Placement, collider and defaults are the loader's: a field the game does not know is the
// loader's message, and no rule runs on a world the game would not start.
TEST(WorldValidator, AWorldTheLoaderRefusesGetsTheLoadersMessages) {
    json w = Fixture();
    // Two faults of different kinds: text where a number belongs is refused by the loader, while
    // the 0 below is a valid number that only a world rule objects to.
    BehaviourOf(At(w, "Objects/Hive_90201"), "ObjectPlaceholder")["itemId"] = "one";
    BehaviourOf(At(w, "Objects/Key_90801"), "GameItem")["itemId"] = 0;
    const std::string problems = Problems({w});
    EXPECT_NE(problems.find("object \"Objects/Hive_90201\": ObjectPlaceholder.itemId"), std::string::npos)
        << problems;
    // The zero id must go unmentioned, since the rules are skipped once the loader has refused the
    // world.
    EXPECT_EQ(problems.find("itemId is 0"), std::string::npos) << problems;
}

// Keys, chests, cages and what pays the exit: a world the player could not finish with what it
// gives is refused, naming the world.
TEST(WorldValidator, KeysCagesAndTheExitsDiamondsAreChecked) {
    // Puts an object with a single behaviour into the top-level group named Objects, at a place on
    // land. Without such a group nothing would be added.
    auto add = [](json& w, const char* name, json fields) {
        for (auto& o : w["objects"])
            if (o["name"] == "Objects")
                o["children"].push_back({{"name", name}, {"position", {0, 1, 0}}, {"behaviours", {fields}}});
    };
    // The fields come by value, so type and id are filled in on a copy. A case names only the
    // fields it tests; the others keep the loader's defaults.
    auto addCage = [&](json& w, json fields) {
        fields["type"] = "Cage";
        fields["itemId"] = 90990;
        add(w, "Cage_90990", fields);
    };
    // The exit costs 40 diamonds, so a chest of 39 is one short, and one holding another currency
    // counts as 0. Keys are checked both ways: pointing the chest at 90555 names a key that is not
    // placed, and pointing it at 90801 leaves key 90501 without a lock.
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        const char* expected;  // part of the message; nullptr: the world is fine
    } cases[] = {
        {"a chest too poor for the exit",
         [](json& w) { BehaviourOf(At(w, "Objects/Chest_90205"), "Chest")["initialValue"] = 39; },
         "world W0 (90): its exit costs 40 diamonds but the world holds only 39 in chests and has no swarm hive"},
        {"a chest of money does not pay the exit",
         [](json& w) { BehaviourOf(At(w, "Objects/Chest_90205"), "Chest")["currency"] = 1; },
         "world W0 (90): its exit costs 40 diamonds but the world holds only 0"},
        {"a swarm hive makes the diamonds",
         [&](json& w) {
             // A single diamond is far below the exit's price, so the world can pass only because
             // of the hive added next.
             BehaviourOf(At(w, "Objects/Chest_90205"), "Chest")["initialValue"] = 1;
             add(w, "Swarm_90991", {{"type", "ObjectPlaceholder"}, {"kind", "swarm"}, {"itemId", 90991}});
         },
         nullptr},
        {"an empty chest",
         [](json& w) { BehaviourOf(At(w, "Objects/Chest_90205"), "Chest")["initialValue"] = 0; },
         "Objects/Chest_90205: initialValue 0 (a chest must hold something)"},
        {"a chest whose key is not in the world",
         [](json& w) { BehaviourOf(At(w, "Objects/Chest_90205"), "Chest")["unlockItemId"] = 90555; },
         "Objects/Chest_90205: its key item 90555 is not placed"},
        {"a key that opens nothing",
         [](json& w) { BehaviourOf(At(w, "Objects/Chest_90205"), "Chest")["unlockItemId"] = 90801; },
         "Objects/Key_90501: key item 90501 opens nothing in the world"},
        {"a cage without a reload time", [&](json& w) { addCage(w, {{"reloadTime", 0}}); },
         "Objects/Cage_90990: reloadTime 0 (a cage needs a reload time above 0 s)"},
        {"a cage for nothing", [&](json& w) { addCage(w, {{"price", 0}}); },
         "Objects/Cage_90990: price 0 (a cage needs a price above 0)"},
        {"a cage as authored", [&](json& w) { addCage(w, {{"reloadTime", 30}, {"price", 5}}); }, nullptr},
    };
    for (const Case& c : cases) {
        json w = Fixture();
        c.breakIt(w);
        const std::string problems = Problems({w});
        // A case without expected text demands an empty output, so it fails on a message from any
        // rule.
        if (c.expected)
            EXPECT_NE(problems.find(c.expected), std::string::npos) << c.what << ":\n" << problems;
        else
            EXPECT_EQ(problems, "") << c.what;
    }
}

TEST(WorldValidator, IdsAreUniqueAcrossWorlds) {
    // The same world twice makes its ids clash between files. The message is filed under W1 and
    // points back to W0, where the id was seen first.
    const std::string problems = Problems({Fixture(), Fixture()});
    EXPECT_NE(problems.find(
                  "W1.json: Objects/Key_90801: itemId 90801 is already used by W0.json: Objects/Key_90801"),
              std::string::npos)
        << problems;
}

}  // namespace
}  // namespace zumbra::game
