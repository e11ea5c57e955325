// The swarm hive of the first world through `zumbra sim`: its blue bees bring diamonds while the
// player's bee is far away, the bee takes them all at once when it comes close, the older "swarm:"
// records become the site's records, and a hive bought in play wakes after the exit is shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/zumbra/Commands.h"

using nlohmann::json;

namespace {

struct SwarmRun {
    std::filesystem::path dir;
    SwarmRun() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("zumbra-swarm-" + std::string(info->test_suite_name()) + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~SwarmRun() { std::filesystem::remove_all(dir); }
    json Read(const std::string& name) const {
        std::ifstream in(dir / name);
        return json::parse(in);
    }
    // One run of World_C on the folder's save: the snapshot, and the store as the run left it.
    json Sim(const json& prefs, int frames, json* saved = nullptr, const std::string& script = "") const {
        json p = prefs;
        p["BuildVersion"] = "0.15";
        std::ofstream(dir / "prefs.json") << p.dump();
        std::vector<std::string> args = {"sim", "--world", "World_C", "--data-dir", (dir / "data").string(),
                                         "--prefs", (dir / "prefs.json").string(), "--frames", std::to_string(frames),
                                         "--snapshot", (dir / "snap.json").string(), "--save-prefs",
                                         (dir / "saved.json").string(),
                                         // No ad fills: an interstitial asked for at the build holds no frames.
                                         "--ads", "fill=0"};
        if (!script.empty()) {
            std::ofstream(dir / "script.json") << script;
            args.push_back("--script");
            args.push_back((dir / "script.json").string());
        }
        EXPECT_EQ(zumbra::app::Main(args), 0);
        if (saved) *saved = Read("saved.json");
        return Read("snap.json");
    }
    // The world's swarm site as a fresh start shows it.
    json Site() const {
        const json s = Sim(json::object(), 1);
        EXPECT_EQ(s["swarmHives"].size(), 1u) << "World_C has one swarm hive";
        return s["swarmHives"].empty() ? json::object() : s["swarmHives"][0];
    }
    static std::string Key(const json& site, const std::string& suffix = "") {
        return "sw2:" + std::to_string(site["itemId"].get<int>()) + suffix;
    }
};

int DiamondsOf(const json& snapshot) { return snapshot["bee"]["diamonds"].get<int>(); }

TEST(SwarmSim, BeesDeliverWhileThePlayerIsAwayAndTheBeeTakesEverythingInOneTransfer) {
    SwarmRun run;
    const json site = run.Site();
    ASSERT_TRUE(site.contains("itemId"));
    const json built = {{SwarmRun::Key(site), site["price"]}, {SwarmRun::Key(site, ":l"), 3}};
    json saved;
    const json away = run.Sim(built, 60 * 60, &saved);  // a minute with the bee on its start island
    const json& hive = away["swarmHives"][0];
    EXPECT_EQ(hive["site"], "unlocked");
    EXPECT_EQ(hive["level"], 3);
    EXPECT_EQ(hive["bees"], 3) << "one bee per level";
    EXPECT_TRUE(hive["working"].get<bool>());
    const int waiting = hive["waitingDiamonds"].get<int>();
    EXPECT_GT(waiting, 0) << "the swarm ate and delivered with nobody near";
    EXPECT_EQ(DiamondsOf(away), 0);
    EXPECT_EQ(saved[SwarmRun::Key(site, ":d")], waiting) << "waiting diamonds are stored";

    // Next start, the bee begins beside the hive: one transfer takes every diamond.
    const json near = run.Sim({{"w:2:checkpoint:x", 5.0}, {"w:2:checkpoint:z", -3.0}}, 240);
    EXPECT_EQ(near["swarmHives"][0]["waitingDiamonds"], 0);
    EXPECT_EQ(near["swarmHives"][0]["level"], 3);
    EXPECT_EQ(DiamondsOf(near), waiting);
}

TEST(SwarmSim, OlderSwarmRecordsAreConvertedOnce) {
    const json site = SwarmRun().Site();
    ASSERT_TRUE(site.contains("itemId"));
    const std::string old = "swarm:2:" + std::to_string(site["itemId"].get<int>()) + ":";
    const int price = site["price"].get<int>();
    struct Case {
        const char* what;
        json prefs;
        const char* state;
        int paid, level, bees, diamonds;
    };
    const Case cases[] = {
        {"an unlocked hive is built with its level and diamonds",
         {{old + "unlocked", 1}, {old + "level", 3}, {old + "moneyCollected", 0}, {old + "diamonds", 42}},
         "unlocked", price, 3, 3, 42},
        {"a site still being paid keeps what was paid",
         {{old + "unlocked", 0}, {old + "level", 0}, {old + "moneyCollected", 12}, {old + "diamonds", 0}},
         "locked", 12, 0, 0, 0},
        {"a built hive of level 0 still gets its bee", {{SwarmRun::Key(site), price}, {SwarmRun::Key(site, ":l"), 0}},
         "unlocked", price, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SwarmRun run;
        json saved;
        const json s = run.Sim(c.prefs, 2, &saved);
        const json& hive = s["swarmHives"][0];
        EXPECT_EQ(hive["site"], c.state) << c.what;
        EXPECT_EQ(hive["paid"], c.paid) << c.what;
        EXPECT_EQ(hive["level"], c.level) << c.what;
        EXPECT_EQ(hive["bees"], c.bees) << c.what;
        EXPECT_EQ(hive["waitingDiamonds"], c.diamonds) << c.what;
        for (const char* field : {"unlocked", "level", "moneyCollected", "diamonds"})
            EXPECT_FALSE(saved.contains(old + field)) << c.what << ": " << field;
        EXPECT_EQ(saved[SwarmRun::Key(site)], c.paid) << c.what;
    }
}

TEST(SwarmSim, AHiveBoughtInPlayWakesOnceTheCameraHasShownTheExit) {
    // The bee starts beside the site's sign with more honey than its price.
    const json prefs = {{"Honey", 60}, {"StackSize", 60}, {"w:2:checkpoint:x", 3.0}, {"w:2:checkpoint:z", -1.0}};
    struct Case {
        int frames;
        const char* site;
        bool working, followBee;
        int level;
    };
    const Case cases[] = {{200, "change", false, true, 0},     // paid: the sign shrinks, the hive grows in
                          {400, "unlocked", false, false, 0},  // built: the camera is over the exit
                          {900, "unlocked", true, true, 1}};   // back: the first bee is out
    for (const Case& c : cases) {
        SwarmRun run;
        const json s = run.Sim(prefs, c.frames);
        const json& hive = s["swarmHives"][0];
        EXPECT_EQ(hive["site"], c.site) << c.frames;
        EXPECT_EQ(hive["working"], c.working) << c.frames;
        EXPECT_EQ(hive["level"], c.level) << c.frames;
        EXPECT_EQ(s["camera"]["followBee"], c.followBee) << c.frames;
        EXPECT_EQ(hive["paid"], hive["price"]) << c.frames;
    }
}

}  // namespace
