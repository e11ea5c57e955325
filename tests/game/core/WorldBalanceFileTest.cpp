// The built-in balance records are content: content/balance/worlds.json, one record per world id.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "game/core/WorldBalance.h"

namespace zumbra::game {
namespace {

namespace fs = std::filesystem;

// Points the content folder at a temporary one for each test, so DefaultBalanceText and
// LoadWorldBalance read the worlds.json that Write puts there.
class BalanceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The content folder is a process-wide setting, so the old path is kept and put back in
        // TearDown; tests that run later need the real content.
        previous_ = Paths::ContentDir();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name in the path keeps the tests of this fixture out of each other's folders.
        dir_ = fs::temp_directory_path() / ("zumbra-balance-" + std::string(test->name()));
        fs::create_directories(dir_ / "balance");
        Paths::SetContentDir(dir_);
    }
    void TearDown() override {
        Paths::SetContentDir(previous_);
        fs::remove_all(dir_);
    }
    void Write(const char* text) {
        // Removed first so that a null text leaves no file, not the one of the case before. The
        // temporary stream closes at the end of its statement, so the text is written out before
        // it is read.
        fs::remove(dir_ / "balance" / "worlds.json");
        if (text) std::ofstream(dir_ / "balance" / "worlds.json") << text;
    }

    fs::path previous_, dir_;
};

TEST_F(BalanceFileTest, RecordsAreReadByWorldIdAsWritten) {
    Write(R"({"comment": "for designers",
              "3": {"exitPrice": 300, "priceMultiplier": 1.5},
              "4": {"exitPrice": 900}})");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DefaultBalanceText(3), R"({"exitPrice":300,"priceMultiplier":1.5})");
    // A world without a record gives an empty text and, as the captured output shows, no log line.
    EXPECT_EQ(DefaultBalanceText(9), "");
    const auto record = LoadWorldBalance(4);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->exitPrice, 900);
    EXPECT_FALSE(record->priceMultiplier);
}

TEST_F(BalanceFileTest, ABrokenFileIsLoggedAndTheWorldKeepsItsAuthoredValues) {
    struct Case {
        const char* what;
        const char* text;  // nullptr: no file
        const char* log;
    } cases[] = {
        {"no file", nullptr, "World balance: cannot open"},
        {"cut short", R"({"3": {"exitPrice": )", "is not a JSON object of records"},
        {"a list", "[1, 2]", "is not a JSON object of records"},
        {"a record that is a number", R"({"3": 7})", "the record of world 3 in"},
        {"a field of the wrong type", R"({"3": {"exitPrice": "lots"}})",
         "World balance parse error for WORLD_ID_3_BALANCE"},
    };
    for (const Case& c : cases) {
        // The file is rewritten within one process, so each load has to read it afresh; a cached
        // text would fail here.
        Write(c.text);
        ::testing::internal::CaptureStderr();
        const auto record = LoadWorldBalance(3);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(record) << c.what;
        EXPECT_NE(log.find(c.log), std::string::npos) << c.what << ": " << log;
        EXPECT_EQ(EffectiveExitPrice(record, 40), 40) << c.what;
    }
}

// Fixture.json plays world 2; its content folder carries the shipped record so it plays the same.
TEST(BalanceFile, TheFixtureContentCarriesTheShippedRecordOfWorldTwo) {
    auto read = [](const fs::path& content) {
        std::ifstream in(content / "balance" / "worlds.json");
        return nlohmann::json::parse(in, nullptr, false);
    };
    const auto shipped = read(ZUMBRA_CONTENT_DIR);
    const auto fixture = read(fs::path(ZUMBRA_TEST_FIXTURES) / "content");
    // A missing or broken file parses to a discarded value without throwing, and this check stops
    // the test before at() is called on it.
    ASSERT_TRUE(shipped.is_object() && fixture.is_object());
    EXPECT_EQ(fixture.at("2"), shipped.at("2"));
}

}  // namespace
}  // namespace zumbra::game
