// Helper bees through `zumbra sim`: saved bees and their ages across a restart, the stored bees to
// use, out-of-range stored counts, and the effective remote intervals `zumbra balance` prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/zumbra/Commands.h"

using nlohmann::json;

namespace {

// Holds the folder of one test. The suite name is part of the path because two suites use this
// type, so tests of the same name would not collide. `Sim` keeps its data folder between calls,
// which makes a second call on the same object a restart.
struct HelperBeesRun {
    std::filesystem::path dir;
    HelperBeesRun() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("zumbra-helperbees-" + std::string(info->test_suite_name()) + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~HelperBeesRun() { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    json Read(const std::string& name) const {
        std::ifstream in(dir / name);
        return json::parse(in);
    }
    // One sim run on the folder's save; the snapshot, and the store as the run left it.
    json Sim(const json& prefs, int frames, json* saved = nullptr, const std::string& world = "World_A",
             const std::string& script = "") const {
        json p = prefs;
        p["BuildVersion"] = "0.15";  // a current save: the old builds' keys are not cleared
        // The given settings are added to what the data folder already holds and do not replace
        // it: a later call with an empty object still finds the bees saved by the one before.
        const auto prefsFile = Write("prefs.json", p.dump());
        const auto snap = (dir / "snap.json").string();
        const auto out = (dir / "saved.json").string();
        std::vector<std::string> args = {"sim", "--world", world, "--data-dir", (dir / "data").string(), "--prefs",
                                         prefsFile, "--frames", std::to_string(frames), "--snapshot", snap,
                                         "--save-prefs", out};
        if (!script.empty()) {
            args.push_back("--script");
            args.push_back(Write("script.json", script));
        }
        // The exit code is checked with EXPECT because a function that returns a value cannot use
        // ASSERT.
        const int rc = zumbra::app::Main(args);
        EXPECT_EQ(rc, 0);
        if (saved) *saved = Read("saved.json");
        return Read("snap.json");
    }
};

TEST(HelperBeesSim, SavedBeesComeBackWithTheirAgesAfterARestart) {
    HelperBeesRun run;
    json saved;
    // Slot 2 holds an age of exactly 0: that bee is not restored and its key goes.
    const json first = run.Sim({{"HelperBeeCount", 3}, {"HelperBee:0:age", 100.5}, {"HelperBee:1:age", 50.0},
                                {"HelperBee:2:age", 0.0}},
                               5, &saved);
    const json& bees = first["helperBees"];
    // Three bees were stored and the one with age 0 is dropped, which leaves two. The count is
    // asserted because the lines below index into the lists.
    ASSERT_EQ(bees["count"], 2);
    // Restored bees grow in first (0.8 s): their time does not run meanwhile.
    EXPECT_NEAR(bees["ages"][0].get<double>(), 100.5, 1e-3) << "the saved age, not the balance's duration";
    EXPECT_NEAR(bees["ages"][1].get<double>(), 50.0, 1e-3);
    // Five frames are about 0.08 s, far less than the 0.8 s of growing.
    EXPECT_EQ(bees["states"][0], "Growing");
    // The stored count is written again from the live bees, so it goes from 3 to 2.
    EXPECT_EQ(saved["HelperBeeCount"], 2);
    EXPECT_FALSE(saved.contains("HelperBee:2:age")) << "read keys are deleted; only the live bees are saved again";

    // The second start reads what the first one saved at its end, after the bees had flown a while.
    const json second = run.Sim(json::object(), 120, &saved);
    // Ages count down. 120 frames are 2 s, of which about 0.8 s go to growing in, so roughly 1.2 s
    // are used up and about 99.3 remain. The bounds of 95 and 100.5 are wide on purpose: they tell
    // a resumed age from a fresh one, not the exact timing.
    const double age0 = second["helperBees"]["ages"][0].get<double>();
    ASSERT_EQ(second["helperBees"]["count"], 2);
    EXPECT_LT(age0, 100.5);
    EXPECT_GT(age0, 95.0);
    EXPECT_EQ(second["helperBees"]["states"].size(), 2u);
    // What is saved at the end must agree with the snapshot, or the next start would give the bees
    // more or less time than they had.
    EXPECT_NEAR(saved["HelperBee:0:age"].get<double>(), age0, 1e-3);
}

TEST(HelperBeesSim, StoredValuesOutOfRangeAreReadSafely) {
    struct Case {
        const char* what;
        json prefs;
        int bees;
        int tokens;
        std::string label;
    };
    json thirteen = {{"HelperBeeCount", 13}};
    // All thirteen ages are valid and above 0, so only the limit of 12 can keep the last bee out.
    for (int i = 0; i < 13; ++i) thirteen["HelperBee:" + std::to_string(i) + ":age"] = 40.0 + i;
    // The button shows the number of bees to use when there are some and "WATCH AD" when there are
    // none, so the label follows the tokens column, not the bees.
    const Case cases[] = {
        {"a count above 12 reads 12 slots", thirteen, 12, 0, "WATCH AD"},
        {"a negative count reads none", {{"HelperBeeCount", -4}, {"HelperBee:0:age", 30.0}}, 0, 0, "WATCH AD"},
        {"stored bees to use are read back", {{"MinionBeesToUse", 3}}, 0, 3, "3"},
        {"a negative number of bees to use reads 0", {{"MinionBeesToUse", -2}}, 0, 0, "WATCH AD"},
    };
    for (const Case& c : cases) {
        // A new folder for each case. With a shared one, the twelve bees of the first case would
        // still be there in the second.
        HelperBeesRun run;
        json saved;
        const json s = run.Sim(c.prefs, 3, &saved);
        EXPECT_EQ(s["helperBees"]["count"], c.bees) << c.what;
        EXPECT_EQ(s["helperBees"]["tokens"], c.tokens) << c.what;
        EXPECT_EQ(s["helperBees"]["button"]["label"], c.label) << c.what;
        // The corrected count is saved, not the one that was read: 13 becomes 12 and -4 becomes 0.
        EXPECT_EQ(saved["HelperBeeCount"], c.bees) << c.what;
    }
}

TEST(HelperBeesSim, TheAddBeeButtonIsNotShownInTheLinearWorlds) {
    // World_A is the counterexample that shows the button at all; without it the test would pass
    // if the button were never shown.
    const std::pair<const char*, bool> cases[] = {{"World_C", false}, {"World_D", false}, {"World_A", true}};
    for (const auto& [world, shown] : cases) {
        HelperBeesRun run;
        const json s = run.Sim(json::object(), 2, nullptr, world);
        EXPECT_EQ(s["helperBees"]["button"]["shown"], shown) << world;
    }
}

TEST(HelperBeesSim, TappingTheAddBeeButtonSpendsAStoredBee) {
    HelperBeesRun run;
    json saved;
    // The script waits 5 frames before it taps, and its 8 frames fit into the run of 10. The tap
    // moves one bee from the store of 2 into the world, which leaves 1 in the snapshot, on the
    // label and in the saved settings.
    const json s = run.Sim({{"MinionBeesToUse", 2}}, 10, &saved, "World_A",
                           R"([{"frames": 5}, {"frames": 3, "tap": "AddBeeButton"}])");
    EXPECT_EQ(s["helperBees"]["count"], 1);
    EXPECT_EQ(s["helperBees"]["states"][0], "Growing") << "a spent bee grows in near the player";
    EXPECT_EQ(s["helperBees"]["tokens"], 1);
    EXPECT_EQ(s["helperBees"]["button"]["label"], "1");
    EXPECT_EQ(saved["MinionBeesToUse"], 1);
}

TEST(HelperBeesBalance, PrintsTheEffectiveIntervals) {
    // Used only for a place to write the remote values; no sim runs here, so the data folder stays
    // unused.
    HelperBeesRun run;
    struct Case {
        const char* what;
        json remote;
        int min, max, time;
        bool swapped;
    };
    // Remote values are texts, as a remote configuration delivers them. The swap case turns 9 and
    // 5 into 5 and 9 and reports it, while "many" is ignored and leaves the default of 4. Values
    // that a case does not set keep their defaults, such as the time of 30.
    const Case cases[] = {
        {"defaults", json::object(), 4, 7, 30, false},
        {"remote values", {{"HELPER_BEE_FLOWER_INTERVAL_MIN", "2"}, {"HELPER_BEE_FLOWER_INTERVAL_MAX", "3"},
                           {"HELPER_BEE_TIME_INTERVAL", "90"}}, 2, 3, 90, false},
        {"a minimum above the maximum is swapped",
         {{"HELPER_BEE_FLOWER_INTERVAL_MIN", "9"}, {"HELPER_BEE_FLOWER_INTERVAL_MAX", "5"}}, 5, 9, 30, true},
        {"texts that are no numbers keep the defaults", {{"HELPER_BEE_FLOWER_INTERVAL_MIN", "many"}}, 4, 7, 30, false},
    };
    for (const Case& c : cases) {
        // The file is overwritten for each case, so no value from the case before stays in force.
        const auto remote = run.Write("remote.json", c.remote.dump());
        testing::internal::CaptureStdout();
        ASSERT_EQ(zumbra::app::Main({"balance", "--world", "World_A", "--remote", remote}), 0) << c.what;
        const json b = json::parse(testing::internal::GetCapturedStdout());
        const json& h = b["helperBees"];
        EXPECT_EQ(h["flowerIntervalMin"], c.min) << c.what;
        EXPECT_EQ(h["flowerIntervalMax"], c.max) << c.what;
        EXPECT_EQ(h["timeInterval"], c.time) << c.what;
        EXPECT_EQ(h["minMaxSwapped"], c.swapped) << c.what;
        // The first interval is the same in every case: changing the minimum and the maximum does
        // not move it.
        EXPECT_EQ(h["firstFlowerInterval"], 2) << c.what;
        EXPECT_TRUE(b.contains("worldId")) << "the existing fields stay";
    }
}

}  // namespace
