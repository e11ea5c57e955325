#include "engine/native/RemoteConfigPlugin.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/core/EngineContext.h"

namespace zumbra {
namespace {

class RemoteConfigPluginTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path WriteFile(const std::string& text) {
        std::filesystem::create_directories(dir_);
        auto path = dir_ / "remote.json";
        std::ofstream(path) << text;
        return path;
    }

    EngineContext context_;  // values of this test's own
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("zumbra_remote_" + std::to_string(::getpid()));
};

TEST_F(RemoteConfigPluginTest, AbsentKeyReadsEmpty) {
    EXPECT_EQ(RemoteConfigPlugin::GetValue("START_EXP"), "");
    EXPECT_FALSE(RemoteConfigPlugin::HasValue("START_EXP"));
    RemoteConfigPlugin::SetValue("START_EXP", "4");
    EXPECT_EQ(RemoteConfigPlugin::GetValue("START_EXP"), "4");
    RemoteConfigPlugin::SetValue("START_EXP", "5");
    EXPECT_EQ(RemoteConfigPlugin::GetValue("START_EXP"), "5");
}

TEST_F(RemoteConfigPluginTest, SetValuesReplacesTheWholeSet) {
    RemoteConfigPlugin::SetValues({{"A", "1"}, {"REVIEW_MODE", "TRUE"}});
    RemoteConfigPlugin::SetValues({{"A", "2"}});
    EXPECT_EQ(RemoteConfigPlugin::GetValue("A"), "2");
    EXPECT_EQ(RemoteConfigPlugin::GetValue("REVIEW_MODE"), "");
}

TEST_F(RemoteConfigPluginTest, EveryChangeNotifiesOnce) {
    int raised = 0;
    auto token = RemoteConfigPlugin::onValuesUpdated().Subscribe([&] { ++raised; });
    RemoteConfigPlugin::SetValue("A", "1");
    RemoteConfigPlugin::SetValues({{"B", "2"}});
    ASSERT_TRUE(RemoteConfigPlugin::LoadJsonText(R"({"C":"3"})"));
    RemoteConfigPlugin::Clear();
    EXPECT_FALSE(RemoteConfigPlugin::LoadJsonText("[1]"));  // a failed load changes nothing
    EXPECT_EQ(raised, 4);
    RemoteConfigPlugin::onValuesUpdated().Unsubscribe(token);
}

TEST_F(RemoteConfigPluginTest, LoadsJsonObjectFromFile) {
    std::string error;
    ASSERT_TRUE(RemoteConfigPlugin::LoadJsonFile(
        WriteFile(R"({"START_EXP":"4","WORLD_ID_2_BALANCE":"{\"exitPrice\":3}"})"), &error))
        << error;
    EXPECT_EQ(RemoteConfigPlugin::GetValue("START_EXP"), "4");
    EXPECT_EQ(RemoteConfigPlugin::GetValue("WORLD_ID_2_BALANCE"), R"({"exitPrice":3})");
}

TEST_F(RemoteConfigPluginTest, BadFilesAreErrorsAndKeepTheValues) {
    struct Case {
        const char* text;
        const char* errorPart;
    };
    const Case cases[] = {
        {"{not json", "not valid JSON"},
        {R"(["a"])", "JSON object"},
        {R"({"A":"1","START_EXP":4})", "START_EXP"},
        {R"({"FLAG":true})", "FLAG"},
    };
    for (const Case& c : cases) {
        RemoteConfigPlugin::SetValues({{"KEEP", "yes"}});
        std::string error;
        EXPECT_FALSE(RemoteConfigPlugin::LoadJsonFile(WriteFile(c.text), &error)) << c.text;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(RemoteConfigPlugin::GetValue("KEEP"), "yes");
        EXPECT_EQ(RemoteConfigPlugin::GetValue("A"), "");
    }
    std::string error;
    EXPECT_FALSE(RemoteConfigPlugin::LoadJsonFile(dir_ / "missing.json", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace zumbra
