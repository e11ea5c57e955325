/*
 * Runs the program's sim and balance commands in-process through Main and judges them by exit
 * code, written files and captured output. TempDir holds a run's inputs and results: Write puts a
 * file there and gives back its path for the arguments, RunZumbra runs the command, and Read
 * parses what it wrote. Where output is read, the exit code is asserted first, since a failed run
 * may leave nothing to parse.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/zumbra/Commands.h"

using nlohmann::json;

namespace {

struct TempDir {
    std::filesystem::path path;
    // Clears what an aborted earlier run may have left under the same seed and test name, so old
    // output cannot pass for new.
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("zumbra-sim-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name) << text;
        return (path / name).string();
    }
    json Read(const std::string& name) const {
        std::ifstream in(path / name);
        return json::parse(in);
    }
};

// The arguments start at the command, without a program name.
int RunZumbra(std::vector<std::string> args) { return zumbra::app::Main(args); }

TEST(SimCommand, ScriptMovesTheBeeAndTheSnapshotAndPrefsAreTyped) {
    TempDir t;
    const auto script = t.Write("script.json", R"([{"frames": 30, "joystick": [1, 0]}, {"frames": 30}])");
    const auto prefs = t.Write("prefs.json", R"({"Level": 2, "MoneyFloat": 12.0, "BuildVersion": "0.15"})");
    const auto snapshot = (t.path / "snap.json").string();
    const auto saved = (t.path / "saved.json").string();
    ASSERT_EQ(RunZumbra({"sim", "--world", "World_C", "--prefs", prefs, "--script", script, "--frames", "5", "--snapshot",
                   snapshot, "--save-prefs", saved}),
              0);
    json s = t.Read("snap.json");
    EXPECT_EQ(s["scene"], "World_C");
    EXPECT_EQ(s["worldId"], 2);
    EXPECT_EQ(s["levelId"], 0);
    // The script's 30 + 30 frames and the 5 of --frames make 65, so the count must include frames
    // beyond those asked for.
    EXPECT_GT(s["frame"].get<int>(), 65);
    EXPECT_GT(s["bee"]["x"].get<double>(), 1.0) << "the joystick pushed the bee towards +x";
    EXPECT_EQ(s["bee"]["speed"], 0.0) << "released for 30 frames: stopped";
    EXPECT_EQ(s["bee"]["money"], 12);
    EXPECT_EQ(s["player"]["level"], 2);
    EXPECT_TRUE(s["camera"]["followBee"].get<bool>());
    EXPECT_TRUE(s["islands"].is_array());
    EXPECT_TRUE(s["flowers"].is_array());
    EXPECT_TRUE(s.contains("hexes"));

    json p = t.Read("saved.json");
    EXPECT_TRUE(p["Level"].is_number_integer());
    // 12.0 is whole, yet it has to come back as a float: a writer that shortened it to 12 would
    // change the stored type.
    EXPECT_TRUE(p["MoneyFloat"].is_number_float());
    EXPECT_TRUE(p["BuildVersion"].is_string());
}

TEST(SimCommand, DataDirPersistsBetweenRuns) {
    TempDir t;
    const auto dir = (t.path / "data").string();
    const auto prefs = t.Write("prefs.json", R"({"LevelId": 1})");
    ASSERT_EQ(RunZumbra({"sim", "--data-dir", dir, "--prefs", prefs, "--frames", "2", "--snapshot", (t.path / "a.json").string()}), 0);
    EXPECT_EQ(t.Read("a.json")["scene"], "World_D") << "LevelId 1 selects the second world";
    // No --prefs this time, so a LevelId of 1 can only come from what the first run stored in the
    // data directory.
    ASSERT_EQ(RunZumbra({"sim", "--data-dir", dir, "--frames", "2", "--snapshot", (t.path / "b.json").string()}), 0);
    EXPECT_EQ(t.Read("b.json")["scene"], "World_D") << "the stored LevelId survived";
}

TEST(SimCommand, BadInputGetsExitCodeTwo) {
    TempDir t;
    const auto notJson = t.Write("bad.json", "{ nope");
    const auto badStep = t.Write("step.json", R"([{"frames": -1}])");
    const auto badPrefs = t.Write("prefs.json", R"({"Level": [1]})");
    // A bare number is refused as a remote value, where the accepted file in the balance test has
    // its 5 in quotes.
    const auto badRemote = t.Write("remote.json", R"({"BEE_SPEED": 20})");
    const std::vector<std::vector<std::string>> cases = {
        {"sim", "--script", notJson},
        {"sim", "--script", badStep},
        {"sim", "--prefs", badPrefs},
        {"sim", "--remote", badRemote},
        {"sim", "--script", (t.path / "missing.json").string()},
        {"sim", "--frames", "many"},
        {"sim", "--dt", "0"},
        {"sim", "--world", "../etc/passwd"},
        {"sim", "--world", "World_Z"},
        {"sim", "--bogus"},
        {"balance"},
        {"nonsense"},
    };
    // The last argument names the case in a failure message.
    for (const auto& c : cases) EXPECT_EQ(RunZumbra(c), 2) << c.back();
}

TEST(BalanceCommand, DefaultsAndRemoteRecord) {
    TempDir t;
    testing::internal::CaptureStdout();
    ASSERT_EQ(RunZumbra({"balance", "--world-id", "2", "--levels", "5"}), 0);
    json out = json::parse(testing::internal::GetCapturedStdout());
    EXPECT_EQ(out["expForNextLevel"], json::parse("[3,4,5,6,6]"));
    EXPECT_EQ(out["honeyCollectionUpgradePrice"], json::parse("[20,21,24,29,36]"));
    EXPECT_EQ(out["magnetUpgradePrice"], json::parse("[40,41,56,121,296]"));
    EXPECT_EQ(out["secondaryHiveUpgradePrice"][3], 49);
    EXPECT_EQ(out["record"]["exitPrice"], 500);

    // A balance record is itself JSON written as a text, hence the escaped quotes.
    const auto remote = t.Write("remote.json", R"({"WORLD_ID_2_BALANCE": "{\"exitPrice\": 300}", "START_EXP": "5"})");
    testing::internal::CaptureStdout();
    ASSERT_EQ(RunZumbra({"balance", "--world", "World_C", "--remote", remote, "--levels", "2"}), 0);
    out = json::parse(testing::internal::GetCapturedStdout());
    // The record echoes the one field served, while the top level holds the values in force:
    // exitPrice 300 from the record, and priceMultiplier 1.0 filled in because the record lacks
    // it.
    EXPECT_EQ(out["record"], json::parse(R"({"exitPrice": 300})")) << "only the fields the record contains";
    EXPECT_EQ(out["expForNextLevel"][0], 5);
    EXPECT_EQ(out["exitPrice"], 300);
    EXPECT_EQ(out["priceMultiplier"], 1.0);
    ASSERT_EQ(out["bridges"].size(), 3u);
}

}  // namespace
