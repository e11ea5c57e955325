/*
 * Drives the `config` and `prefs` commands in process, through the same entry point the program
 * uses, and judges them by exit code, captured standard output and the files they leave. Each test
 * has a temporary folder with a `data` folder inside it. Patch files are written beside `data`, so
 * a listing of `data` shows what the commands stored and nothing the test put there as input.
 * Commands of one test pass state on through that folder: a patch applied by one call is read back
 * by the next `config show` or `prefs dump`.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/zumbra/Commands.h"
#include "apps/zumbra/ConfigCommands.h"
#include "apps/zumbra/Options.h"
#include "engine/core/Paths.h"
#include "engine/storage/SettingsStore.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class ConfigCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("zumbra-configcmd-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown, so leftovers under a reused process id are
        // cleared before the folder is built.
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        fs::remove_all(dir);
        // The data folder path is held for the whole process. Without this reset the next test
        // could start with a path to a folder that has just been deleted.
        zumbra::Paths::SetDataDir({});
    }

    std::string Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a command opens the file. Writing the same name again replaces the old text.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }

    // Runs a command and answers its exit code and standard output.
    std::pair<int, std::string> Run(const std::vector<std::string>& args) {
        ::testing::internal::CaptureStdout();
        int code = zumbra::app::Main(args);
        return {code, ::testing::internal::GetCapturedStdout()};
    }

    std::string DataDir() const { return (dir / "data").string(); }

    // Every file in the data folder with its content.
    std::map<std::string, std::string> Files() const {
        // Keys are paths relative to the data folder and values are raw bytes, so comparing two of
        // these maps finds added, removed and changed files alike. Empty folders do not show up.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir / "data")) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            out[fs::relative(e.path(), dir / "data").string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }

    fs::path dir;
};

TEST_F(ConfigCommands, ShowPrintsTheShippedConfiguration) {
    auto [code, out] = Run({"config", "show", "--data-dir", DataDir()});
    ASSERT_EQ(code, 0);
    json shown = json::parse(out);
    std::ifstream shipped(fs::path(ZUMBRA_CONTENT_DIR) / "Core" / "config.json");
    // Both sides are parsed before comparing, so key order and whitespace do not matter, only the
    // values.
    EXPECT_EQ(shown, json::parse(shipped));
    EXPECT_FALSE(fs::exists(dir / "data" / "settings.db")) << "showing needs no stored settings";
}

TEST_F(ConfigCommands, ApplyPatchIsStoredAndShownAndDumpedLikeARemotePatch) {
    const auto patch =
        Write("patch.json", R"({"diagnostics": {"throwExceptions": true}, "CoreAssets": {"timeout": 5}})");
    auto [code, out] = Run({"config", "apply-patch", patch, "--data-dir", DataDir()});
    ASSERT_EQ(code, 0) << out;
    EXPECT_TRUE(fs::exists(dir / "data" / "persistent" / "lastPatch.json"));
    EXPECT_TRUE(fs::exists(dir / "data" / "persistent" / "lastCounterPatch.json"));

    auto [showCode, shown] = Run({"config", "show", "--data-dir", DataDir()});
    ASSERT_EQ(showCode, 0);
    json tree = json::parse(shown);
    EXPECT_TRUE(tree["diagnostics"]["throwExceptions"].get<bool>());
    EXPECT_EQ(tree["CoreAssets"]["timeout"], 5);
    EXPECT_EQ(tree["CoreAssets"]["temporaryResourcesRetention"], 7) << "untouched fields stay";

    // Applying the same patch twice is no error: the second call exits 0 and says so in its
    // output.
    auto [again, againOut] = Run({"config", "apply-patch", patch, "--data-dir", DataDir()});
    EXPECT_EQ(again, 0);
    EXPECT_NE(againOut.find("already applied"), std::string::npos);

    auto [dumpCode, dumped] = Run({"prefs", "dump", "--data-dir", DataDir()});
    ASSERT_EQ(dumpCode, 0);
    json prefs = json::parse(dumped);
    // Only the length is checked, so the test does not have to change with the patch or the
    // shipped configuration.
    EXPECT_EQ(prefs["Core_LastPatchId"].get<std::string>().size(), 32u);
    EXPECT_EQ(prefs["Core_PatchedConfigHash"].get<std::string>().size(), 32u);
}

TEST_F(ConfigCommands, ABadPatchExitsOneAndChangesNothingOnDisk) {
    const auto good = Write("good.json", R"({"diagnostics": {"throwExceptions": true}})");
    ASSERT_EQ(Run({"config", "apply-patch", good, "--data-dir", DataDir()}).first, 0);
    // The listing is taken after a good patch, so there is stored state that a bad patch could
    // damage.
    const auto before = Files();
    // Three kinds of bad input: broken syntax, valid JSON that is not an object, and an empty
    // file.
    for (const char* text : {"{broken", "[1]", ""}) {
        const auto bad = Write("bad.json", text);
        EXPECT_EQ(Run({"config", "apply-patch", bad, "--data-dir", DataDir()}).first, 1) << text;
        EXPECT_EQ(Files(), before) << text;
    }
    EXPECT_EQ(Run({"config", "apply-patch", (dir / "missing.json").string(), "--data-dir", DataDir()}).first,
              1);
}

TEST_F(ConfigCommands, ABadPatchOnAFreshFolderCreatesNoFiles) {
    const auto bad = Write("bad.json", "{broken");
    EXPECT_EQ(Run({"config", "apply-patch", bad, "--data-dir", DataDir()}).first, 1);
    // Only regular files are listed, so an empty folder left by the command would not fail this.
    EXPECT_TRUE(Files().empty());
}

TEST_F(ConfigCommands, PrefsDumpTypesValues) {
    EXPECT_EQ(json::parse(Run({"prefs", "dump", "--data-dir", DataDir()}).second), json::object())
        << "no store yet";
    {
        // The inner scope destroys this store before the command below opens the same database.
        zumbra::SettingsStore store(dir / "data" / "settings.db");
        store.SetInt("Level", 3);
        store.SetFloat("Volume", 0.5f);
        // A whole number stored as a float has to be printed as 2.0. Printed as 2 it would parse
        // as an integer and lose its type, which the check on "Whole" catches.
        store.SetFloat("Whole", 2.0f);
        store.SetString("Name", "bee");
        ASSERT_TRUE(store.Flush());
    }
    auto [code, out] = Run({"prefs", "dump", "--data-dir", DataDir()});
    ASSERT_EQ(code, 0);
    json prefs = json::parse(out);
    EXPECT_TRUE(prefs["Level"].is_number_integer());
    EXPECT_TRUE(prefs["Volume"].is_number_float());
    EXPECT_TRUE(prefs["Whole"].is_number_float()) << out;
    EXPECT_EQ(prefs["Name"], "bee");
}

TEST_F(ConfigCommands, UsageMistakes) {
    using zumbra::app::UsageError;
    // The command functions are called directly here because they throw, while Main answers the
    // same kind of mistake with exit code 2, as the last line checks.
    EXPECT_THROW(zumbra::app::RunConfigCommand({}), UsageError);
    EXPECT_THROW(zumbra::app::RunConfigCommand({"shuffle"}), UsageError);
    EXPECT_THROW(zumbra::app::RunConfigCommand({"apply-patch"}), UsageError);
    EXPECT_THROW(zumbra::app::RunConfigCommand({"show", "--data-dir"}), UsageError);
    EXPECT_THROW(zumbra::app::RunConfigCommand({"show", "--colour"}), UsageError);
    EXPECT_THROW(zumbra::app::RunPrefsCommand({"load"}), UsageError);
    EXPECT_EQ(zumbra::app::Main({"config"}), 2);
}

}  // namespace
