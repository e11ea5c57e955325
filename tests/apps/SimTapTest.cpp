// `zumbra sim` scripts tap named on-screen buttons ({"frames": N, "tap": "SettingsButton"}), and the
// snapshot's "ui" object reports the screens shown, the popups' states, the heads-up display and
// the haptic pulses. A name that is not on screen is an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/zumbra/Commands.h"

using nlohmann::json;

namespace {

// The folder carries the running test's name, so different tests do not share files. Create the
// object inside a test body: outside one, current_test_info() is null. A second object in the same
// test would wipe the first one's files, so each test makes one and calls Run on it repeatedly.
struct TapRun {
    std::filesystem::path dir;
    TapRun() {
        dir = std::filesystem::temp_directory_path() /
              ("zumbra-tap-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~TapRun() { std::filesystem::remove_all(dir); }
    // The snapshot after the script, or null when the run failed.
    json Run(const std::string& script, int* exitCode = nullptr, std::vector<std::string> extra = {}) {
        // The temporary stream closes at the end of this statement, so the whole script is on disk
        // before Main reads it.
        std::ofstream(dir / "script.json") << script;
        const auto snap = dir / "snap.json";
        // One object runs several scripts. Without this, a run that returned 0 but wrote no
        // snapshot would pass off the previous run's as its own; now the parse below throws
        // instead.
        std::filesystem::remove(snap);
        std::vector<std::string> args{"sim", "--world", "World_C", "--script", (dir / "script.json").string(),
                                      "--snapshot", snap.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const int rc = zumbra::app::Main(args);
        if (exitCode) *exitCode = rc;
        if (rc != 0) return nullptr;
        return json::parse(std::ifstream(snap));
    }
    static bool Shown(const json& snap, const std::string& cls) {
        // On a const json, operator[] does not add a missing key, so the key has to exist. Callers
        // therefore assert that the snapshot is not null before they come here.
        for (const auto& s : snap["ui"]["shown"])
            if (s == cls) return true;
        return false;
    }
};

TEST(SimTap, TappingTheGearOpensTheSettingsAndItsSwitchesAndLinksWork) {
    TapRun run;
    const json start = run.Run(R"([{"frames": 5}])");
    ASSERT_FALSE(start.is_null());
    EXPECT_TRUE(TapRun::Shown(start, "GameOverlay"));
    EXPECT_FALSE(TapRun::Shown(start, "SettingsOverlay"));
    EXPECT_EQ(start["ui"]["popups"]["SettingsOverlay"]["state"], "Idle");
    EXPECT_EQ(start["ui"]["hapticPulses"], 0);
    // A reference into start, which has to outlive it. The counters on display are compared with
    // the bee's own values from the same snapshot, so no amounts are written down here.
    const json& hud = start["ui"]["hud"];
    EXPECT_EQ(hud["coins"]["count"], start["bee"]["money"]);
    EXPECT_EQ(hud["honey"]["count"], start["bee"]["honey"]);
    EXPECT_GE(hud["levelBarRatio"].get<double>(), 0.0);
    EXPECT_LE(hud["levelBarRatio"].get<double>(), 1.0);
    bool gear = false;
    for (const auto& b : start["ui"]["buttons"]) gear = gear || b == "SettingsButton";
    EXPECT_TRUE(gear) << start["ui"]["buttons"].dump();

    // Each Run hands Main a whole script, so the steps that lead up to a tap are repeated. Three
    // frames after the tap the popup is expected to be still in its Show state.
    const json opening = run.Run(R"([{"frames": 5}, {"frames": 3, "tap": "SettingsButton"}])");
    ASSERT_FALSE(opening.is_null());
    EXPECT_TRUE(TapRun::Shown(opening, "SettingsOverlay"));
    EXPECT_EQ(opening["ui"]["popups"]["SettingsOverlay"]["state"], "Show");

    // The gear's tap gets 30 frames here instead of 3 before the first switch is tapped, and the
    // close button another 30, after which the overlay must be gone from the shown screens.
    const json toggled = run.Run(R"([{"frames": 5}, {"frames": 30, "tap": "SettingsButton"},
        {"frames": 2, "tap": "SoundButton"}, {"frames": 2, "tap": "HapticsButton"},
        {"frames": 2, "tap": "PrivacyButton"}, {"frames": 2, "tap": "TermsButton"}, {"frames": 30, "tap": "CloseButton"}])",
                                 nullptr, {"--save-prefs", (run.dir / "prefs.json").string()});
    ASSERT_FALSE(toggled.is_null());
    EXPECT_FALSE(TapRun::Shown(toggled, "SettingsOverlay"));
    // Array equality also checks the order: privacy is tapped before terms, and each link is
    // recorded once.
    EXPECT_EQ(toggled["ui"]["openedLinks"], json::array({"https://zumbra.example/privacy", "https://zumbra.example/terms"}));
    const json prefs = json::parse(std::ifstream(run.dir / "prefs.json"));
    EXPECT_EQ(prefs["Sound"], 0);
    EXPECT_EQ(prefs["Haptics"], 0);
}

TEST(SimTap, AScriptFliesIntoTheUpgradeBuildingAndBuysALevelWithATap) {
    TapRun run;
    // World_C with its upgrade building built; the first visit gives the first level's price.
    std::ofstream(run.dir / "prefs.json") << R"({"upb2:2204": 10, "BuildVersion": "0.15"})";
    // No video fills, as on a desktop without an ad network.
    const std::vector<std::string> prefs{"--prefs", (run.dir / "prefs.json").string(), "--ads", "fill=0"};
    // The stick is held for 40 frames and then left alone for 60. By the last frame the upgrade
    // screen must be up, since the next run taps its buttons after this same flight.
    const json in = run.Run(R"([{"frames": 5}, {"frames": 40, "joystick": [0.39, -0.92]}, {"frames": 60}])", nullptr, prefs);
    ASSERT_FALSE(in.is_null());
    EXPECT_TRUE(TapRun::Shown(in, "BeeUpgradeScreen"));
    EXPECT_EQ(in["ui"]["upgrades"]["bee"]["face"], "cash");
    EXPECT_EQ(in["ui"]["upgrades"]["magnet"]["face"], "video");
    // The same flight with two taps added. The first purchase uses up the money, leaving 0, and
    // the second tap raises the popup instead of the magnet's level.
    const json bought = run.Run(R"([{"frames": 5}, {"frames": 40, "joystick": [0.39, -0.92]}, {"frames": 60},
        {"frames": 30, "tap": "BuyBeeButton"}, {"frames": 30, "tap": "BuyMagnetButton"}])", nullptr, prefs);
    ASSERT_FALSE(bought.is_null());
    EXPECT_EQ(bought["player"]["honeyCollectionLevel"], 1);
    EXPECT_EQ(bought["player"]["magnetLevel"], 0) << "the magnet needs a video, which the desktop lacks";
    EXPECT_EQ(bought["bee"]["money"], 0);
    EXPECT_EQ(bought["ui"]["upgrades"]["bee"]["level"], 1);
    EXPECT_TRUE(TapRun::Shown(bought, "NoVideoPopup"));
}

TEST(SimTap, SoundTurnedOffStaysOffAfterARestart) {
    TapRun run;
    const auto data = run.dir / "data";
    std::filesystem::create_directories(data);
    // Both runs get this folder, and it is what carries the setting from one to the other.
    const std::vector<std::string> keep{"--data-dir", data.string()};
    ASSERT_FALSE(run.Run(R"([{"frames": 5}, {"frames": 30, "tap": "SettingsButton"}, {"frames": 2, "tap": "SoundButton"}])",
                         nullptr, keep)
                     .is_null());
    // This script never taps the sound switch, and only this run writes prefs.json, so the 0 read
    // below must come from what the first run stored. Opening the settings again must not flip it
    // either.
    const json again = run.Run(R"([{"frames": 5}, {"frames": 30, "tap": "SettingsButton"}])", nullptr,
                               {"--data-dir", data.string(), "--save-prefs", (run.dir / "prefs.json").string()});
    ASSERT_FALSE(again.is_null());
    EXPECT_EQ(json::parse(std::ifstream(run.dir / "prefs.json"))["Sound"], 0);
}

TEST(SimTap, ANameNotOnScreenOrABadTapStepGetsExitCodeTwo) {
    TapRun run;
    // The first test taps SettingsButton with success, so in the last two scripts it is the zero
    // frames and the joystick beside the tap that are refused, not the name.
    for (const char* script : {R"([{"frames": 5, "tap": "NoSuchButton"}])",
                               R"([{"frames": 5, "tap": "CloseButton"}])",  // the settings are not open
                               R"([{"frames": 5, "tap": 3}])", R"([{"frames": 5, "tap": ""}])",
                               R"([{"frames": 0, "tap": "SettingsButton"}])",
                               R"([{"frames": 5, "tap": "SettingsButton", "joystick": [1, 0]}])"}) {
        int rc = 0;
        EXPECT_TRUE(run.Run(script, &rc).is_null()) << script;
        EXPECT_EQ(rc, 2) << script;
    }
}

}  // namespace
