#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/ConfigNode.h"
#include "framework/core/LoggerOutput.h"
#include "framework/core/LoggerOutputConfig.h"

namespace vornix {

struct BuildFilterSettings {
    std::string outputType = std::string(EngineConsoleOutput::kTypeName);
    std::int32_t typeFilter = kEverySeverity;
    bool autogenerateCategories = true;
};

struct CategoryGroup {
    bool disableNameChanges = false;
    bool disableCategoriesChanges = false;
    std::string name = "New Group";
    std::vector<CategoryConfig> categories;
};

// Which of the node's build settings apply. A shipped app is a release build.
enum class BuildKind { Release, Development, Editor };

// The "logger" configuration node.
class LoggerConfiguratorConfigNode : public ConfigNode {
public:
    static constexpr std::string_view kKey = "logger";
    static constexpr std::string_view kPredefinedGroupName = "Predefined Categories";

    BuildFilterSettings releaseBuildFilterSettings;
    BuildFilterSettings devBuildFilterSettings;
    BuildFilterSettings editorFilterSettings;
    CategoryGroup predefinedCategories;  // name and content are fixed; the JSON cannot change them
    std::vector<CategoryConfig> customCategories;
    std::vector<CategoryGroup> groupedCategories;

    LoggerConfiguratorConfigNode();

    void Deserialize(const nlohmann::ordered_json& data) override;
    void OnDeserialization() override { Validate(); }
    // Old configurations name the engine console by its former short type name.
    void Validate() override;
    bool WantsExternalUpdates() const override { return true; }

    const BuildFilterSettings& CurrentBuildSettings() const;
    // The predefined group's categories, then the custom ones, then each group's in order.
    std::vector<CategoryConfig> AllCategories() const;
    // An immutable output configuration made from the node as it is now (built-in output disabled).
    OutputConfigPtr ToOutputConfig() const;

    static void SetBuildKind(BuildKind kind);
    static BuildKind CurrentBuildKind();
};

// The program's one output-config loader: the "logger" node of Core's configuration. Reloads when a
// patch changes the node.
class LoggerConfiguratorOutputLoader : public ILoggerOutputConfigLoader {
public:
    LoggerConfiguratorOutputLoader();
    ~LoggerConfiguratorOutputLoader() override;

    OutputConfigPtr Load() override;
    bool AutogenerateCategories() const override;

private:
    void OnNodeUpdated();

    std::shared_ptr<LoggerConfiguratorConfigNode> node_;
    OutputConfigPtr current_;
    zumbra::Event<>::Token token_ = 0;
};

}  // namespace vornix
