/*
 * Reads config.json from the content directory and checks it in two ways: its text must match the
 * hash built into the code, and its main nodes must deserialize without a single log line. Both
 * tests load the file through ShippedText.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../support/LogCapture.h"
#include "engine/core/Paths.h"
#include "framework/core/AtomicFile.h"
#include "framework/core/Config.h"
#include "framework/core/ConfigHash.h"
#include "framework/core/CryptographyUtility.h"
#include "framework/core/Exceptions.h"
#include "framework/core/LoggerConfiguratorConfigNode.h"
#include "framework/core/PluginsRemoteConfigHandler.h"
#include "framework/core/ServicesFacadeConfigNode.h"

namespace vornix {
namespace {

using testing::LogCapture;

std::string ShippedText() {
    auto text = AtomicFile::Read(std::filesystem::path(ZUMBRA_CONTENT_DIR) / "Core" / "config.json");
    // A failed read becomes an empty string, which the first test rules out before it hashes or
    // parses.
    return text ? *text : "";
}

TEST(ShippedConfig, HasEveryNodeAndTheBuildHashesIt) {
    const std::string text = ShippedText();
    ASSERT_FALSE(text.empty());
    // The hash covers the exact text, so even a whitespace edit to config.json fails here until
    // HashValue is brought in line.
    EXPECT_EQ(CryptographyUtility::MD5(text), data::config::ConfigHash::HashValue);
    auto tree = ParseJsonText(text);
    for (const char* key :
         {"servicesFacade", "consent", "core.default_pp_screen", "CrossPromo", "CrossPromo.Quenta",
          "CoreAssets", "logger", "diagnostics", "PluginsRemoteHandlerConfig"}) {
        EXPECT_TRUE(tree.contains(key) && tree[key].is_object()) << key;
    }
}

TEST(ShippedConfig, ItsNodesReadWithoutComplaint) {
    auto tree = ParseJsonText(ShippedText());
    Config config;
    config.SetTrees(tree, tree);
    // Created after SetTrees, so only lines logged while the nodes are read count against the
    // empty check below.
    LogCapture capture;
    auto facade = config.GetDeserializedPropertyTree<ServicesFacadeConfigNode>("servicesFacade");
    auto logger = config.GetDeserializedPropertyTree<LoggerConfiguratorConfigNode>("logger");
    auto diagnostics = config.GetDeserializedPropertyTree<DiagnosticsConfigNode>("diagnostics");
    auto remote =
        config.GetDeserializedPropertyTree<PluginsRemoteHandlerConfig>("PluginsRemoteHandlerConfig");
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_TRUE(facade->initializeCoreAutomatically);
    EXPECT_EQ(facade->remoteConfigHandlerTypeName, "vornix.PluginsRemoteConfigHandler");
    EXPECT_EQ(logger->releaseBuildFilterSettings.outputType, "vornix.EngineConsoleOutput");
    EXPECT_FALSE(diagnostics->throwExceptions);
    EXPECT_EQ(remote->coreDiffKey, "CORE_CONFIG_DIFF");
}

}  // namespace
}  // namespace vornix
