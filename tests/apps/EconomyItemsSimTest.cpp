// Cages, chests and the inventory as `zumbra sim` and `zumbra balance` report them, across runs
// on one data folder (the shipped World_C: a cage of 2 bees for 10 money reloading 60 s, two chests
// of 250 diamonds).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/zumbra/Commands.h"

using nlohmann::json;

namespace {

namespace fs = std::filesystem;

// A temporary folder for tests without a fixture class. The destructor removes it also when a
// failed ASSERT returns early from the test.
struct ItemsSimFolder {
    fs::path path;
    ItemsSimFolder() {
        path = fs::temp_directory_path() /
               ("zumbra-items-sim-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ItemsSimFolder() { fs::remove_all(path); }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name) << text;
        return (path / name).string();
    }
    json Read(const std::string& name) const {
        std::ifstream in(path / name);
        // A missing or broken file makes the parse throw, which fails the test at once.
        return json::parse(in);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

int RunItemsSim(std::vector<std::string> args) { return zumbra::app::Main(args); }

TEST(EconomyItemsSim, ACagesReloadGoesOnAcrossRunsAndEndsInAFullCage) {
    ItemsSimFolder t;
    ASSERT_EQ(RunItemsSim({"sim", "--world", "World_C", "--frames", "2", "--snapshot", t.File("first.json")}), 0);
    const json first = t.Read("first.json");
    ASSERT_EQ(first["cages"].size(), 1u);
    const json& fresh = first["cages"][0];
    EXPECT_EQ(fresh["state"], "locked");
    EXPECT_EQ(fresh["bees"], 2);
    EXPECT_EQ(fresh["paid"], 0);
    // The cage's storage key is built from the item id in the first snapshot, so the test does not
    // depend on how ids are given out. With the suffix ":v" it holds the money paid, with ":c" the
    // reload timer.
    const std::string key = "cge:2:" + std::to_string(fresh["itemId"].get<int>());

    // Paid in an earlier run: open and reloading from the start; ten seconds of it.
    const auto data = t.File("data");
    // The 10 paid here are the cage's full price, so the run starts with an open, empty cage whose
    // reload begins at 0.
    const auto prefs = t.Write("prefs.json", "{\"BuildVersion\": \"0.15\", \"" + key + ":v\": 10}");
    ASSERT_EQ(RunItemsSim({"sim", "--world", "World_C", "--data-dir", data, "--prefs", prefs, "--frames", "600",
                      "--snapshot", t.File("a.json"), "--save-prefs", t.File("a-prefs.json")}),
              0);
    const json a = t.Read("a.json")["cages"][0];
    EXPECT_EQ(a["state"], "idle");
    EXPECT_EQ(a["bees"], 0);
    // 600 frames at 60 a second are 10 s. The tolerance of 0.1 s allows for a few frames at the
    // start.
    EXPECT_NEAR(a["timer"].get<double>(), 10.0, 0.1);
    EXPECT_TRUE(t.Read("a-prefs.json")[key + ":c"].is_number_float()) << "the timer is stored as a float";

    // No `--prefs` this time: the payment and the timer have to come from the data folder. 120
    // frames add 2 s, so the timer should stand near 12.
    ASSERT_EQ(RunItemsSim({"sim", "--world", "World_C", "--data-dir", data, "--frames", "120", "--snapshot",
                      t.File("b.json")}),
              0);
    const json b = t.Read("b.json")["cages"][0];
    EXPECT_EQ(b["state"], "idle");
    EXPECT_NEAR(b["timer"].get<double>(), a["timer"].get<double>() + 2.0, 0.1) << "it went on where it was";
    // The conversion cuts off the fraction, as the display does: a timer of 12.05 leaves 47.95 s
    // and shows "00:47". The expected text needs no zero padding because about 48 s are left,
    // always two digits here.
    const int left = int(60.0 - b["timer"].get<double>());
    EXPECT_EQ(b["timerText"], "00:" + std::to_string(left)) << "whole seconds left, mm:ss";

    // 3000 frames are 50 s. Added to the 12 s already on the timer that makes 62 s, just past the
    // reload time of 60.
    ASSERT_EQ(RunItemsSim({"sim", "--world", "World_C", "--data-dir", data, "--frames", "3000", "--snapshot",
                      t.File("c.json")}),
              0);
    const json c = t.Read("c.json")["cages"][0];
    EXPECT_EQ(c["state"], "locked") << "reloaded: closed with new bees and the full price";
    EXPECT_EQ(c["bees"], 2);
    EXPECT_EQ(c["paid"], 0);
}

TEST(EconomyItemsSim, TheSnapshotShowsTheInventoryChestsAndBalanceTheRewards) {
    ItemsSimFolder t;
    // "inv" is the number of entries, and the last part of the other keys is the entry's index.
    // The count has to match the entries given, and they come back in that order.
    const auto prefs = t.Write("prefs.json", R"({"BuildVersion": "0.15", "inv": 2, "inv:i:0": 2501, "inv:s:0": 1,
                                                 "inv:i:1": 2601, "inv:s:1": 1})");
    ASSERT_EQ(RunItemsSim({"sim", "--world", "World_C", "--prefs", prefs, "--frames", "2", "--snapshot",
                      t.File("s.json")}),
              0);
    const json s = t.Read("s.json");
    ASSERT_EQ(s["inventory"]["items"].size(), 2u);
    EXPECT_EQ(s["inventory"]["items"][0], json::parse(R"({"itemId": 2501, "icon": 1})"));
    ASSERT_EQ(s["inventory"]["slots"].size(), 2u);
    EXPECT_EQ(s["inventory"]["slots"][1]["order"], 1);
    EXPECT_EQ(s["inventory"]["slots"][1]["state"], "idle");
    // The contents are summed over the chests instead of checked one by one: two chests of 250
    // make exactly the 500 asked for below.
    int diamonds = 0;
    for (const json& c : s["chests"]) {
        EXPECT_EQ(c["state"], "locked");
        EXPECT_EQ(c["currency"], "Diamonds");
        diamonds += c["contents"].get<int>();
    }
    EXPECT_GE(diamonds, 500) << "the world's chests hold what its exit costs";
    EXPECT_TRUE(s["gifts"].is_array());

    // `balance` prints to standard output, unlike the snapshot, which goes to a file. The capture
    // starts only now, so nothing the sim printed gets into the JSON.
    testing::internal::CaptureStdout();
    ASSERT_EQ(RunItemsSim({"balance", "--world", "World_C"}), 0);
    const json out = json::parse(testing::internal::GetCapturedStdout());
    ASSERT_EQ(out["cages"].size(), 1u);
    EXPECT_EQ(out["cages"][0]["price"], 10);
    EXPECT_EQ(out["cages"][0]["currency"], "Money");
    EXPECT_EQ(out["cages"][0]["bees"], 2);
    EXPECT_EQ(out["cages"][0]["reloadTime"], 60.0);
    // The size is asserted first, since indexing a const array beyond its end is undefined.
    ASSERT_EQ(out["chests"].size(), 2u);
    EXPECT_EQ(out["chests"][0]["value"], 250);
    EXPECT_TRUE(out.contains("exitPrice")) << "the fields that were there stay";
}

}  // namespace
