/*
 * Checks the path of a world's balance record: choosing its text, parsing it into optional fields,
 * and merging those into authored values. LoadWorldBalance takes a remote text over the built-in
 * one, and ParseWorldBalance turns a text into a record or an error. The Apply methods then change
 * values passed by reference and leave alone what the record does not set. What counts as set
 * differs by field: some take a present zero, others skip it.
 */
#include "game/core/WorldBalance.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/EngineContext.h"
#include "sdk/remote/FirebaseRemoteConfig.h"

namespace zumbra::game {
namespace {

// Has just the field names that ApplyFlowerType merges. The type is local to this test, so the
// method has to be a template that accepts a type with these fields.
struct Economy {
    float eatTimeMultiplier;
    int totalHoney;
    float reviveTimeMultiplier;
};

// For texts that are expected to parse. A failure is reported with the parser's error and an empty
// record is returned, because the fatal ASSERT macros cannot be used in a function that returns a
// value.
WorldBalance Parse(std::string_view text) {
    std::string error;
    auto record = ParseWorldBalance(text, &error);
    EXPECT_TRUE(record) << text << ": " << error;
    return record.value_or(WorldBalance{});
}

TEST(WorldBalanceDefaults, BuiltInRecordsOfWorldsTwoToFive) {
    struct Case {
        int world;
        std::size_t bridgeCount;
        int lastBridgePrice, lastBridgeLevel, exitPrice;
        float eatTime, hexInterval, reviveTime;
        float bigBigEat;
        int bigBigHoney;
        float helperMultiplier, helperDuration, blueMultiplier;
    };
    const Case cases[] = {
        {2, 3, 200, 1, 500, 1, 2, 20, 2.5f, 40, 0.2f, 300, 0.5f},
        {3, 3, 100, 1, 250, 1, 2, 20, 3, 40, 0.2f, 300, 0.5f},
        {4, 3, 500, 8, 1500, 3, 2, 230, 6, 240, 0.3f, 120, 1},
        {5, 7, 100, 10, 20000, 3, 2, 230, 20, 400, 0.5f, 120, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        WorldBalance b = Parse(DefaultBalanceText(c.world));
        // Checked with ASSERT because the lines below dereference both; a failure ends the whole
        // test, not just this world.
        ASSERT_TRUE(b.bridges && b.flowers);
        ASSERT_EQ(b.bridges->size(), c.bridgeCount);
        EXPECT_EQ(b.bridges->back().price, c.lastBridgePrice);
        EXPECT_EQ(b.bridges->back().level, c.lastBridgeLevel);
        // Comparing an optional with a plain value is false when it is empty, so these lines also
        // require the field to be present.
        EXPECT_EQ(b.exitPrice, c.exitPrice);
        EXPECT_EQ(b.priceMultiplier, 1.0f);
        EXPECT_EQ(b.flowerBaseEatTime, c.eatTime);
        EXPECT_EQ(b.flowerBaseHexInterval, c.hexInterval);
        EXPECT_EQ(b.flowerBaseReviveTime, c.reviveTime);
        ASSERT_EQ(b.flowers->size(), 3u);
        ASSERT_TRUE((*b.flowers)[2].big);
        EXPECT_EQ((*b.flowers)[2].big->eatTimeMultiplier, c.bigBigEat);
        EXPECT_EQ((*b.flowers)[2].big->totalHoney, c.bigBigHoney);
        EXPECT_EQ(b.helperBeeEatingMultiplier, c.helperMultiplier);
        EXPECT_EQ(b.helperBeeDuration, c.helperDuration);
        EXPECT_EQ(b.blueBeeEatingMultiplier, c.blueMultiplier);
    }
    // World ids around the built-in range of 2 to 5 give an empty text, not an error.
    for (int world : {-1, 0, 1, 6, 100}) EXPECT_EQ(DefaultBalanceText(world), "") << world;
}

TEST(WorldBalanceDefaults, KeysInRecordOrderAndRoundTrip) {
    const std::vector<std::string> order = {"bridges",
                                            "exitPrice",
                                            "priceMultiplier",
                                            "flowerBaseEatTime",
                                            "flowerBaseHexInterval",
                                            "flowerBaseReviveTime",
                                            "flowers",
                                            "helperBeeEatingMultiplier",
                                            "helperBeeDuration",
                                            "blueBeeEatingMultiplier"};
    for (int world = 2; world <= 5; ++world) {
        auto text = DefaultBalanceText(world);
        // Plain json sorts its keys, so the order written in the record can only be seen through
        // ordered_json.
        auto ordered = nlohmann::ordered_json::parse(text);
        std::vector<std::string> keys;
        for (auto it = ordered.begin(); it != ordered.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, order) << world;
        std::string written = WorldBalanceToJson(Parse(text));
        // Compared as parsed values, so spacing and key order do not matter but numbers do: 0.2f
        // widened to double is about 0.200000003 and would not equal a record's 0.2.
        EXPECT_EQ(nlohmann::json::parse(written), nlohmann::json::parse(text)) << written;
    }
}

TEST(WorldBalanceParse, AbsentFieldsStayAbsent) {
    WorldBalance b = Parse(R"({"exitPrice":300})");
    EXPECT_EQ(b.exitPrice, 300);
    EXPECT_FALSE(b.bridges || b.priceMultiplier || b.flowerBaseEatTime || b.flowerBaseHexInterval ||
                 b.flowerBaseReviveTime || b.flowers || b.helperBeeEatingMultiplier || b.helperBeeDuration ||
                 b.blueBeeEatingMultiplier);

    // With nothing but exitPrice in the record, the calls below have to leave these values as they
    // are.
    float eat = 3, hex = 2, revive = 230, helperMul = 1, helperAge = 60, blue = 0.7f;
    b.ApplyFlowerBaseTimes(eat, hex, revive);
    b.ApplyHelperBee(helperMul, helperAge);
    b.ApplyBlueBee(blue);
    EXPECT_EQ(eat, 3);
    EXPECT_EQ(hex, 2);
    EXPECT_EQ(revive, 230);
    EXPECT_EQ(helperMul, 1);
    EXPECT_EQ(helperAge, 60);
    EXPECT_EQ(blue, 0.7f);
    Economy normal{1.5f, 10, 1}, bigger{2, 20, 1};
    EXPECT_FALSE(b.ApplyFlowerType(0, normal, bigger));
    EXPECT_EQ(normal.totalHoney, 10);
    EXPECT_EQ(b.EffectivePriceMultiplier(), 1.0f);
    // Absent fields are left out of the text instead of being written as null.
    EXPECT_EQ(WorldBalanceToJson(b), R"({"exitPrice":300})");
}

TEST(WorldBalanceParse, NullsAndUnknownKeysAreIgnored) {
    WorldBalance b =
        Parse(R"({"exitPrice":null,"comment":"x","bridges":[{"price":7,"level":null,"note":1}]})");
    EXPECT_FALSE(b.exitPrice);
    ASSERT_TRUE(b.bridges);
    EXPECT_EQ((*b.bridges)[0].price, 7);
    EXPECT_FALSE((*b.bridges)[0].level);
    // 300.0 has no fraction and passes as an int, while 1.5 is rejected in the next test; a float
    // field takes a whole number.
    EXPECT_EQ(Parse(R"({"exitPrice":300.0})").exitPrice, 300);
    EXPECT_EQ(Parse(R"({"priceMultiplier":2})").priceMultiplier, 2.0f);
}

TEST(WorldBalanceParse, BrokenOrMistypedRecordsFail) {
    // One wrong type deep inside, such as a text for a bridge price, rejects the whole record.
    // Range counts as well: 3000000000 is above the int maximum of 2147483647, and 1e300 is beyond
    // a float.
    const char* cases[] = {
        "{",
        "[]",
        "42",
        R"({"exitPrice":"300"})",
        R"({"exitPrice":1.5})",
        R"({"exitPrice":3000000000})",
        R"({"priceMultiplier":true})",
        R"({"priceMultiplier":1e300})",
        R"({"bridges":{"price":1}})",
        R"({"bridges":[5]})",
        R"({"bridges":[{"price":"5"}]})",
        R"({"flowers":[{"small":3}]})",
        R"({"flowers":[{"big":{"totalHoney":2.5}}]})",
        R"({"helperBeeDuration":[1]})",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(ParseWorldBalance(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // An empty text gives no record but is not an error. The stale message has to be cleared,
    // since an empty error is what tells a missing record from a broken one.
    std::string error = "stale";
    EXPECT_FALSE(ParseWorldBalance("", &error));
    EXPECT_EQ(error, "");
}

TEST(WorldBalanceApply, BridgesByOneBasedId) {
    WorldBalance b = Parse(R"({"bridges":[{"price":50,"level":7},{"price":0,"level":9},{"level":0},{}]})");
    struct Case {
        int bridgeId;
        int price, level;  // after applying to authored 10 / 2
        bool found;
    };
    // Id 1 is the first entry, so 0 and 5 fall outside the four. A zero price or level keeps the
    // authored value, as id 2 shows with price 10 and level 9. An entry that sets nothing, like
    // the fourth, still counts as found.
    const Case cases[] = {
        {-1, 10, 2, false}, {0, 10, 2, false}, {1, 50, 7, true},  {2, 10, 9, true},
        {3, 10, 2, true},   {4, 10, 2, true},  {5, 10, 2, false},
    };
    for (const Case& c : cases) {
        int price = 10, level = 2;
        EXPECT_EQ(b.ApplyBridge(c.bridgeId, price, level), c.found) << c.bridgeId;
        EXPECT_EQ(price, c.price) << c.bridgeId;
        EXPECT_EQ(level, c.level) << c.bridgeId;
    }
    int price = 10, level = 2;
    EXPECT_FALSE(ApplyBridge(std::optional<WorldBalance>{}, 1, price, level));
    EXPECT_TRUE(ApplyBridge(std::optional<WorldBalance>{b}, 1, price, level));
    EXPECT_EQ(price, 50);
}

TEST(WorldBalanceApply, ExitPriceAndPriceMultiplier) {
    struct Case {
        const char* text;  // nullptr = no record
        int exitPrice;     // authored 2000
        float multiplier;
    };
    const Case cases[] = {
        {nullptr, 2000, 1.0f},
        {"{}", 2000, 1.0f},
        {R"({"exitPrice":0,"priceMultiplier":0})", 2000, 1.0f},
        {R"({"exitPrice":300,"priceMultiplier":1.5})", 300, 1.5f},
        // 0 or below keeps the authored price and multiplier (below 0 every island would be free)
        {R"({"exitPrice":-5,"priceMultiplier":-2})", 2000, 1.0f},
        {R"({"priceMultiplier":-0.5})", 2000, 1.0f},
    };
    for (const Case& c : cases) {
        std::optional<WorldBalance> record;
        // Without a text the optional stays empty, which has to act like a record with no fields.
        if (c.text) record = Parse(c.text);
        EXPECT_EQ(EffectiveExitPrice(record, 2000), c.exitPrice) << (c.text ? c.text : "none");
        EXPECT_EQ(EffectivePriceMultiplier(record), c.multiplier) << (c.text ? c.text : "none");
    }
}

TEST(WorldBalanceApply, BaseTimesAndBeesTakePresentValuesZeroIncluded) {
    // Here presence alone decides: a zero eat time replaces 3, and only the absent hex interval
    // and helper multiplier stay. Bridge and flower values of zero are skipped instead.
    WorldBalance b = Parse(
        R"({"flowerBaseEatTime":0,"flowerBaseReviveTime":12,"helperBeeDuration":0,"blueBeeEatingMultiplier":2})");
    float eat = 3, hex = 2, revive = 230, helperMul = 1, helperAge = 60, blue = 1;
    b.ApplyFlowerBaseTimes(eat, hex, revive);
    b.ApplyHelperBee(helperMul, helperAge);
    b.ApplyBlueBee(blue);
    EXPECT_EQ(eat, 0);
    EXPECT_EQ(hex, 2);
    EXPECT_EQ(revive, 12);
    EXPECT_EQ(helperMul, 1);
    EXPECT_EQ(helperAge, 0);
    EXPECT_EQ(blue, 2);
}

TEST(WorldBalanceApply, FlowersNeedExactlyThreeEntries) {
    const char* variant = R"({"small":{"totalHoney":99},"big":{"totalHoney":98}})";
    // The list is used whole or not at all: with 1, 2 or 4 entries no type is changed.
    for (int count : {0, 1, 2, 4}) {
        std::string text = R"({"flowerBaseEatTime":5,"flowers":[)";
        for (int i = 0; i < count; ++i) text += std::string(i ? "," : "") + variant;
        text += "]}";
        WorldBalance b = Parse(text);
        for (int type = 0; type < 3; ++type) {
            Economy normal{1, 10, 1}, bigger{2, 20, 1};
            EXPECT_FALSE(b.ApplyFlowerType(type, normal, bigger)) << count;
            EXPECT_EQ(normal.totalHoney, 10);
            EXPECT_EQ(bigger.totalHoney, 20);
        }
        float eat = 3, hex = 2, revive = 230;
        b.ApplyFlowerBaseTimes(eat, hex, revive);
        // A flower list of the wrong length does not spoil the rest of the record.
        EXPECT_EQ(eat, 5) << count;
    }
}

TEST(WorldBalanceApply, FlowerEntriesMergeNonZeroValues) {
    WorldBalance b = Parse(R"({"flowers":[
        {"small":{"eatTimeMultiplier":1.25,"totalHoney":0,"reviveTimeMultiplier":2},
         "big":{"totalHoney":30}},
        {"small":{"totalHoney":7}},
        {"small":{"totalHoney":-4},"big":{"eatTimeMultiplier":0,"reviveTimeMultiplier":3}}]})");
    struct Case {
        int type;
        bool used;
        Economy normal, bigger;  // after merging into authored {1, 10, 1} / {2, 20, 1}
    };
    // Type 0 takes 1.25 and 2 but keeps honey 10, since its entry says 0. Type 1 is skipped whole,
    // so even its small honey of 7 is not used. Type 2 reports true although its small variant
    // changes nothing.
    const Case cases[] = {
        {0, true, {1.25f, 10, 2}, {2, 30, 1}}, {1, false, {1, 10, 1}, {2, 20, 1}},  // no big variant: skipped
        {2, true, {1, 10, 1}, {2, 20, 3}},  // a negative honey keeps the authored one
        {3, false, {1, 10, 1}, {2, 20, 1}},
        {-1, false, {1, 10, 1}, {2, 20, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Economy normal{1, 10, 1}, bigger{2, 20, 1};
        EXPECT_EQ(b.ApplyFlowerType(c.type, normal, bigger), c.used);
        EXPECT_EQ(normal.eatTimeMultiplier, c.normal.eatTimeMultiplier);
        EXPECT_EQ(normal.totalHoney, c.normal.totalHoney);
        EXPECT_EQ(normal.reviveTimeMultiplier, c.normal.reviveTimeMultiplier);
        EXPECT_EQ(bigger.eatTimeMultiplier, c.bigger.eatTimeMultiplier);
        EXPECT_EQ(bigger.totalHoney, c.bigger.totalHoney);
        EXPECT_EQ(bigger.reviveTimeMultiplier, c.bigger.reviveTimeMultiplier);
    }
}

class LoadWorldBalanceTest : public ::testing::Test {
protected:
    EngineContext context_;  // remote values of this test's own
};

TEST_F(LoadWorldBalanceTest, RemoteRecordReplacesTheBuiltInOne) {
    EXPECT_EQ(BalanceKey(4), "WORLD_ID_4_BALANCE");
    auto builtIn = LoadWorldBalance(4);
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(builtIn->exitPrice, 1500);

    zumbra::sdk::FirebaseRemoteConfig::SetFetchedValue("WORLD_ID_4_BALANCE", R"({"exitPrice":300})");
    auto remote = LoadWorldBalance(4);
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->exitPrice, 300);
    // The remote text replaces the built-in record as a whole; fields it lacks are not filled in,
    // although the built-in record of world 4 has flowers.
    EXPECT_FALSE(remote->flowers);
}

TEST_F(LoadWorldBalanceTest, BrokenRecordIsLoggedAndLeavesNoRecord) {
    zumbra::sdk::FirebaseRemoteConfig::SetFetchedValue("WORLD_ID_3_BALANCE", R"({"exitPrice":"lots"})");
    ::testing::internal::CaptureStderr();
    auto record = LoadWorldBalance(3);
    std::string log = ::testing::internal::GetCapturedStderr();
    // World 3 has a built-in record, but a broken remote one does not fall back to it.
    EXPECT_FALSE(record);
    EXPECT_NE(log.find("World balance parse error for WORLD_ID_3_BALANCE"), std::string::npos) << log;
}

TEST_F(LoadWorldBalanceTest, WorldWithoutDefaultOrRemoteHasNoRecordAndNoLog) {
    ::testing::internal::CaptureStderr();
    auto record = LoadWorldBalance(9);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(record);
    zumbra::sdk::FirebaseRemoteConfig::SetFetchedValue("WORLD_ID_9_BALANCE", R"({"priceMultiplier":2})");
    ASSERT_TRUE(LoadWorldBalance(9));
    EXPECT_EQ(LoadWorldBalance(9)->EffectivePriceMultiplier(), 2.0f);
}

}  // namespace
}  // namespace zumbra::game
