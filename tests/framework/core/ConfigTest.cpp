/*
 * Exercises typed configuration nodes: Config finds a key in its JSON tree, lets the node read its
 * fields, and hands out a shared pointer that it also remembers in a cache. The tests cover
 * defaults, damaged values, type conflicts, the weak cache and the refresh of living nodes. The
 * fixture loads a tree first and then requests nodes; a LogCapture made after loading sees just
 * the lines of the requests that follow it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../support/LogCapture.h"
#include "framework/core/Config.h"
#include "framework/core/JsonFields.h"

namespace vornix {
namespace {

using testing::LogCapture;

// The member initialisers are the defaults that the tests expect whenever data is absent or
// unusable.
struct ShopNode : ConfigNode {
    int slots = 3;
    std::string title = "Shop";
    std::vector<std::string> items{"honey"};
    void Deserialize(const Json& data) override {
        ReadField(data, "slots", slots);
        ReadField(data, "title", title);
        ReadField(data, "items", items);
    }
    bool WantsExternalUpdates() const override { return true; }
};

// Shares only the ConfigNode base with ShopNode, so a cached ShopNode cannot be returned as this
// type.
struct OtherNode : ConfigNode {
    bool on = false;
    void Deserialize(const Json& data) override { ReadField(data, "on", on); }
};

// Inherits Deserialize unchanged, so extra is not read from the data and keeps its 1.
struct SpecialOtherNode : OtherNode {
    int extra = 1;
};

class ConfigTest : public ::testing::Test {
protected:
    // Both trees start out equal. A test that needs a change while nodes are alive calls
    // SetLiveTree afterwards.
    void Load(const char* text) {
        auto j = ParseJsonText(text);
        config.SetTrees(j, j);
    }
    Config config;
};

TEST_F(ConfigTest, AbsentKeyGivesDefaultsOneInfoLineAndTheSameCachedNode) {
    Load(R"({"other": {}})");
    LogCapture capture;
    auto first = config.GetDeserializedPropertyTree<ShopNode>("shop");
    EXPECT_EQ(first->slots, 3);
    EXPECT_EQ(first->title, "Shop");
    EXPECT_EQ(first->Key(), "shop");
    // The first pointer is still held here, so the cached node is alive. The second request
    // returns that node and logs nothing, which keeps the total at one line.
    auto second = config.GetDeserializedPropertyTree<ShopNode>("shop");
    EXPECT_EQ(first, second);
    EXPECT_EQ(capture.Count("Could not find property tree data under shop. Defaulting values!"), 1);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].severity, Severity::Info);
}

TEST_F(ConfigTest, FieldsPresentOverrideDefaults) {
    // The key with a dot is one literal top-level name, not a path into nested objects.
    Load(R"({"shop": {"slots": 5, "unknown": "ignored"}, "CrossPromo.Quenta": {"on": true}})");
    auto node = config.GetDeserializedPropertyTree<ShopNode>("shop");
    EXPECT_EQ(node->slots, 5);
    EXPECT_EQ(node->title, "Shop");
    EXPECT_EQ(node->items, std::vector<std::string>{"honey"});
    EXPECT_TRUE(config.GetDeserializedPropertyTree<OtherNode>("CrossPromo.Quenta")->on);
}

TEST_F(ConfigTest, ValuesOfTheWrongKindDefaultTheWholeNode) {
    const char* broken[] = {
        R"({"shop": {"slots": 9, "title": 12}})",
        R"({"shop": {"items": "not a list"}})",
        R"({"shop": 5})",
    };
    for (const char* text : broken) {
        Load(text);
        // Makes each round build its node from the new text instead of finding one cached earlier.
        config.ResetCache();
        LogCapture capture;
        auto node = config.GetDeserializedPropertyTree<ShopNode>("shop");
        EXPECT_EQ(node->slots, 3) << text;
        EXPECT_EQ(node->title, "Shop") << text;
        ASSERT_EQ(capture.Lines().size(), 1u) << text;
        const auto line = capture.Lines()[0];
        EXPECT_EQ(line.severity, Severity::Error);
        // A search with rfind limited to position 0 is a test for a prefix.
        EXPECT_EQ(line.message.rfind("Error while deserializing config for key shop:\n", 0), 0u)
            << line.message;
        EXPECT_NE(line.message.find("type_error"), std::string::npos) << line.message;
        EXPECT_TRUE(line.message.ends_with(". Defaulting values")) << line.message;
    }
}

TEST_F(ConfigTest, IncompatibleCachedTypeLogsAndBuildsAFreshNode) {
    Load(R"({"shop": {"slots": 4, "on": true}})");
    auto shop = config.GetDeserializedPropertyTree<ShopNode>("shop");
    LogCapture capture;
    // The first node is still held by shop, so the cache entry is alive and its type conflicts.
    // Had shop been released, there would be nothing to be incompatible with.
    auto other = config.GetDeserializedPropertyTree<OtherNode>("shop");
    EXPECT_TRUE(other->on);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(
        capture.Lines()[0].message,
        "Requested property tree as type 'vornix::(anonymous namespace)::OtherNode' is incompatible with "
        "instance cache (type 'vornix::(anonymous namespace)::ShopNode'). This error might be caused because "
        "an incorrect type or property tree key was selected for getting a deserialized property tree from "
        "Config.");
    EXPECT_EQ(config.GetDeserializedPropertyTree<OtherNode>("shop"), other) << "the fresh node is now cached";

    // The reverse of the conflict above: the cached object is a SpecialOtherNode, which is also an
    // OtherNode, so the same pointer is returned.
    auto special = config.GetDeserializedPropertyTree<SpecialOtherNode>("special");
    EXPECT_EQ(config.GetDeserializedPropertyTree<OtherNode>("special"), special)
        << "a base type is compatible";
}

TEST_F(ConfigTest, TheCacheHoldsNodesWeakly) {
    Load(R"({"shop": {"slots": 4}})");
    auto node = config.GetDeserializedPropertyTree<ShopNode>("shop");
    std::weak_ptr<ShopNode> weak = node;
    // Drops the last strong reference outside the cache. If the cache owned the node as well, weak
    // would not expire.
    node.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(config.GetDeserializedPropertyTree<ShopNode>("shop")->slots, 4);
}

TEST_F(ConfigTest, LivingNodesAreRefreshedInPlaceWhenTheTreeChanges) {
    Load(R"({"shop": {"slots": 4, "title": "Old"}})");
    auto node = config.GetDeserializedPropertyTree<ShopNode>("shop");
    int updates = 0;
    node->UpdatedExternally.Subscribe([&] { ++updates; });
    int changes = 0;
    config.ObjectChanged.Subscribe([&] { ++changes; });
    // The held pointer must show the new values without another request. Slots goes from 4 to 8,
    // and title returns to its default because the refresh does not keep old values for fields
    // that are now missing.
    config.SetLiveTree(ParseJsonText(R"({"shop": {"slots": 8}})"));
    EXPECT_EQ(node->slots, 8);
    EXPECT_EQ(node->title, "Shop") << "a field the new tree leaves out is back to its default";
    EXPECT_EQ(node->Key(), "shop");
    EXPECT_EQ(updates, 1) << "listeners survive the refresh";
    EXPECT_EQ(changes, 1);
    // With the key gone altogether the node still lives, falls back to slots 3 and notifies its
    // listener a second time.
    config.SetLiveTree(ParseJsonText(R"({})"));
    EXPECT_EQ(node->slots, 3);
    EXPECT_EQ(updates, 2);
}

TEST_F(ConfigTest, ResetCacheForgetsNodes) {
    Load(R"({"shop": {"slots": 4}})");
    auto before = config.GetDeserializedPropertyTree<ShopNode>("shop");
    const auto generation = config.cacheGeneration();
    config.ResetCache();
    EXPECT_NE(config.cacheGeneration(), generation);
    // The old node is still held by before, so a new node cannot reuse its address and the pointer
    // comparison is reliable.
    EXPECT_NE(config.GetDeserializedPropertyTree<ShopNode>("shop"), before);
}

}  // namespace
}  // namespace vornix
