/*
 * Checks the "logger" configuration node in two stages. First the JSON is read into a node of a
 * local Config, and its defaults, category order and conversion to an output configuration are
 * examined. Then the process-wide logger is observed while Core's trees are replaced and patched,
 * which shows that it reloads without being told. The second test ends with empty trees, which
 * leaves the logger with a single engine console configuration.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/EngineContext.h"
#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Log.h"
#include "framework/core/Logger.h"
#include "framework/core/LoggerConfiguratorConfigNode.h"

namespace Meadow {
// Calls from here carry the category Meadow.Bee, which the second test filters on.
struct Bee {
    static void Buzz() { vornix::Log::Info("buzz"); }
    static void Sting() { vornix::Log::Error("sting"); }
};
}  // namespace Meadow

namespace vornix {
namespace {

// Guards lines, which the sink fills and the tests read and clear.
std::mutex linesMutex;
std::vector<std::string> lines;

// What the bee wrote (other framework lines may reach the same output).
std::vector<std::string> BeeLines() {
    std::lock_guard lock(linesMutex);
    std::vector<std::string> out;
    for (const auto& l : lines) {
        if (l == "buzz" || l == "sting") out.push_back(l);
    }
    return out;
}

// Reached by its registered name in the JSON, so it writes to the global list rather than to a
// member.
class MeadowOutput final : public ILoggerOutput {
public:
    void Log(std::string_view message, std::uint32_t, Severity, const zumbra::SceneObject*) override {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(message);
    }
    using ILoggerOutput::Log;
};

TEST(LoggerConfigurator, NodeFieldsDefaultsAndFormerOutputName) {
    Config config;
    auto j = ParseJsonText(R"({"logger": {
        "releaseBuildFilterSettings": {"outputType": "EngineConsoleOutput", "typeFilter": 6},
        "devBuildFilterSettings": {"outputType": "vornix.ConsoleOutput", "autogenerateCategories": false},
        "predefinedCategories": {"name": "renamed", "categories": [{"category": "X"}]},
        "customCategories": [{"category": "A.B", "logTypeFilter": 4, "minimumPriority": 2}],
        "groupedCategories": [{"name": "G", "categories": [{"category": "C"}, {"category": "D", "readOnlyCategory": true}]},
                              {"categories": [{"category": "E"}]}]}})");
    config.SetTrees(j, j);
    auto node = config.GetDeserializedPropertyTree<LoggerConfiguratorConfigNode>("logger");
    // The JSON uses the short former name, which is translated to the qualified one on reading.
    EXPECT_EQ(node->releaseBuildFilterSettings.outputType, "vornix.EngineConsoleOutput");
    EXPECT_EQ(node->releaseBuildFilterSettings.typeFilter, 6);
    // The release settings leave this field out, so true is its default; only the development
    // settings turn it off.
    EXPECT_TRUE(node->releaseBuildFilterSettings.autogenerateCategories);
    EXPECT_EQ(node->devBuildFilterSettings.outputType, "vornix.ConsoleOutput");
    // The JSON has no editor settings at all, so the whole block takes its defaults.
    EXPECT_EQ(node->editorFilterSettings.typeFilter, kEverySeverity);
    EXPECT_EQ(node->predefinedCategories.name, "Predefined Categories") << "fixed";
    // The predefined block ignores its JSON: neither the new name nor category X is taken over.
    EXPECT_TRUE(node->predefinedCategories.categories.empty());
    // The second group has no name in the JSON and gets the default one.
    EXPECT_EQ(node->groupedCategories[1].name, "New Group");
    std::vector<std::string> names;
    for (const auto& c : node->AllCategories()) names.push_back(c.category);
    // Custom categories come first, then the groups in their order. D is included although it is
    // marked read-only, and X is absent because the predefined block stayed empty.
    EXPECT_EQ(names, (std::vector<std::string>{"A.B", "C", "D", "E"}));

    auto output = node->ToOutputConfig();
    // The node's configuration replaces the built-in output instead of adding to it.
    EXPECT_TRUE(output->DisableBuiltInOutput());
    EXPECT_EQ(output->TypeFilter(), 6);
    EXPECT_EQ(output->OutputProviderType(), "vornix.EngineConsoleOutput");
    EXPECT_EQ(output->Categories()[0].minimumPriority, 2u);

    // The build kind is static and selects which filter settings ToOutputConfig uses. It is put
    // back to Release below, because the next test configures only the release settings.
    LoggerConfiguratorConfigNode::SetBuildKind(BuildKind::Development);
    EXPECT_EQ(node->ToOutputConfig()->OutputProviderType(), "vornix.ConsoleOutput");
    LoggerConfiguratorConfigNode::SetBuildKind(BuildKind::Release);
}

// The context's logger follows the "logger" node of Core's configuration, also after a patch.
TEST(LoggerConfigurator, TheProcessLoggerFollowsTheNode) {
    zumbra::EngineContext context;
    LoggerOutputRegistry::Register("test.MeadowOutput", [] { return std::make_shared<MeadowOutput>(); });
    Logger::Instance();  // created (with its loader) before the node changes
    auto filtered = ParseJsonText(R"({"logger": {
        "releaseBuildFilterSettings": {"outputType": "test.MeadowOutput"},
        "customCategories": [{"category": "Meadow.Bee", "logTypeFilter": 4}]}})");
    // Mask 4 admits errors only, so of the two calls below just the sting is written.
    Core::Config().SetTrees(filtered, filtered);
    Meadow::Bee::Buzz();
    Meadow::Bee::Sting();
    EXPECT_EQ(BeeLines(), std::vector<std::string>{"sting"});
    {
        // The sink only appends, so the earlier sting has to go before the next exact comparison.
        // The block releases the mutex before Buzz logs, as the sink takes the same one.
        std::lock_guard lock(linesMutex);
        lines.clear();
    }
    auto open =
        ParseJsonText(R"({"logger": {"releaseBuildFilterSettings": {"outputType": "test.MeadowOutput"}}})");
    // The patch carries no customCategories, so the filter on Meadow.Bee is lifted and an info
    // passes.
    Core::Config().SetLiveTree(open);
    Meadow::Bee::Buzz();
    EXPECT_EQ(BeeLines(), std::vector<std::string>{"buzz"});
    // Empty trees take the test sink out of the process-wide logger again, so later tests do not
    // write to it.
    auto empty = ParseJsonText("{}");
    Core::Config().SetTrees(empty, empty);
    auto configs = Logger::Instance().OutputConfigurations();
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0]->config->OutputProviderType(), "vornix.EngineConsoleOutput");
}

}  // namespace
}  // namespace vornix
