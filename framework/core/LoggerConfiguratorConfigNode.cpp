/*
 * Turns the "logger" node of the configuration into output configs for the logger. Load fetches
 * the node, subscribes to its updates and returns a config built from the current build kind's
 * settings and the joined category lists. When the node is updated, OnNodeUpdated builds a fresh
 * config and raises the change event with the new and the old one, so the logger can swap them.
 * The build kind is one value shared by the whole process.
 */
#include "framework/core/LoggerConfiguratorConfigNode.h"

#include <atomic>

#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/JsonFields.h"

namespace vornix {

namespace {

// Read at each conversion, so setting another kind does not alter a config already handed out; it
// shows in the next ToOutputConfig.
std::atomic<BuildKind> buildKind{BuildKind::Release};

void ReadBuildSettings(const Json& j, BuildFilterSettings& s) {
    ReadField(j, "outputType", s.outputType);
    ReadField(j, "typeFilter", s.typeFilter);
    ReadField(j, "autogenerateCategories", s.autogenerateCategories);
}

void ReadCategory(const Json& j, CategoryConfig& c) {
    ReadField(j, "category", c.category);
    ReadField(j, "logTypeFilter", c.logTypeFilter);
    ReadField(j, "minimumPriority", c.minimumPriority);
    ReadField(j, "readOnlyCategory", c.readOnlyCategory);
}

void ReadGroup(const Json& j, CategoryGroup& g) {
    ReadField(j, "disableNameChanges", g.disableNameChanges);
    ReadField(j, "disableCategoriesChanges", g.disableCategoriesChanges);
    ReadField(j, "name", g.name);
    ReadList(j, "categories", g.categories, ReadCategory);
}

// Holds copies of the node's values, so an update that rewrites the node cannot change a config
// the logger is using.
class NodeOutputConfig final : public ILoggerOutputConfig {
public:
    NodeOutputConfig(std::vector<CategoryConfig> categories, const BuildFilterSettings& settings)
        : categories_(std::move(categories)),
          typeFilter_(settings.typeFilter),
          outputType_(settings.outputType) {}
    std::vector<CategoryConfig> Categories() const override { return categories_; }
    std::int32_t TypeFilter() const override { return typeFilter_; }
    std::string OutputProviderType() const override { return outputType_; }
    // Keeps the built-in output out of the logger's list for as long as this config is loaded.
    bool DisableBuiltInOutput() const override { return true; }
    std::string ConfigTypeName() const override { return "vornix.LoggerConfiguratorConfigNode"; }

private:
    std::vector<CategoryConfig> categories_;
    std::int32_t typeFilter_;
    std::string outputType_;
};

}  // namespace

LoggerConfiguratorConfigNode::LoggerConfiguratorConfigNode() {
    predefinedCategories.name = std::string(kPredefinedGroupName);
    predefinedCategories.disableNameChanges = true;
    predefinedCategories.disableCategoriesChanges = true;
}

void LoggerConfiguratorConfigNode::Deserialize(const Json& data) {
    ReadObject(data, "releaseBuildFilterSettings", releaseBuildFilterSettings, ReadBuildSettings);
    ReadObject(data, "devBuildFilterSettings", devBuildFilterSettings, ReadBuildSettings);
    ReadObject(data, "editorFilterSettings", editorFilterSettings, ReadBuildSettings);
    ReadList(data, "customCategories", customCategories, ReadCategory);
    ReadList(data, "groupedCategories", groupedCategories, ReadGroup);
}

void LoggerConfiguratorConfigNode::Validate() {
    for (auto* settings : {&releaseBuildFilterSettings, &devBuildFilterSettings, &editorFilterSettings}) {
        // Without the rewrite the registry would look up the former name and, unless something
        // registered it, the logger would warn and fall back to the console.
        if (settings->outputType == EngineConsoleOutput::kFormerTypeName) {
            settings->outputType = std::string(EngineConsoleOutput::kTypeName);
        }
    }
}

const BuildFilterSettings& LoggerConfiguratorConfigNode::CurrentBuildSettings() const {
    switch (CurrentBuildKind()) {
        case BuildKind::Development:
            return devBuildFilterSettings;
        case BuildKind::Editor:
            return editorFilterSettings;
        case BuildKind::Release:
            break;
    }
    // Also reached by a value outside the three kinds.
    return releaseBuildFilterSettings;
}

// The order matters for repeated names, because AddConfig keeps the first: "a" with minimum 2 in
// the custom list wins over "a" with minimum 5 in a group.
std::vector<CategoryConfig> LoggerConfiguratorConfigNode::AllCategories() const {
    std::vector<CategoryConfig> all = predefinedCategories.categories;
    all.insert(all.end(), customCategories.begin(), customCategories.end());
    for (const auto& group : groupedCategories)
        all.insert(all.end(), group.categories.begin(), group.categories.end());
    return all;
}

OutputConfigPtr LoggerConfiguratorConfigNode::ToOutputConfig() const {
    return std::make_shared<NodeOutputConfig>(AllCategories(), CurrentBuildSettings());
}

void LoggerConfiguratorConfigNode::SetBuildKind(BuildKind kind) {
    buildKind.store(kind);
}

BuildKind LoggerConfiguratorConfigNode::CurrentBuildKind() {
    return buildKind.load();
}

LoggerConfiguratorOutputLoader::LoggerConfiguratorOutputLoader() = default;

LoggerConfiguratorOutputLoader::~LoggerConfiguratorOutputLoader() {
    // The node is shared and may outlive the loader, while its handler captures this.
    if (node_ && token_) node_->UpdatedExternally.Unsubscribe(token_);
}

OutputConfigPtr LoggerConfiguratorOutputLoader::Load() {
    // Fetches and subscribes once; a repeated Load just builds another config object from the same
    // node.
    if (!node_) {
        node_ = Core::Config().GetDeserializedPropertyTree<LoggerConfiguratorConfigNode>(
            LoggerConfiguratorConfigNode::kKey);
        token_ = node_->UpdatedExternally.Subscribe([this] { OnNodeUpdated(); });
    }
    current_ = node_->ToOutputConfig();
    return current_;
}

bool LoggerConfiguratorOutputLoader::AutogenerateCategories() const {
    return node_ ? node_->CurrentBuildSettings().autogenerateCategories
                 : BuildFilterSettings{}.autogenerateCategories;
}

void LoggerConfiguratorOutputLoader::OnNodeUpdated() {
    // The old pointer must be the very object handed out before, since RemoveConfig finds it by
    // address.
    auto old = current_;
    current_ = node_->ToOutputConfig();
    LoggerOutputConfigChangedFrom.Raise(current_, old);
}

}  // namespace vornix
