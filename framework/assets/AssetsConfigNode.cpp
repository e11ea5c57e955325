/*
 * Reads the assets settings from JSON and copies them. Deserialize works from the node inwards:
 * ReadVariant serves both the default variant and the list, and ReadServer both the node's server
 * and a variant's own. The retention time span is derived from the day count, so copying leaves it
 * out.
 */
#include "framework/assets/AssetsConfigNode.h"

#include "framework/core/JsonFields.h"

namespace vornix {

namespace {

void ReadServer(const Json& j, AssetsServerConfig& server) {
    ReadField(j, "url", server.url);
}

void ReadVariant(const Json& j, AssetsResourceVariant& v) {
    ReadField(j, "identifier", v.identifier);
    ReadField(j, "resourceName", v.resourceName);
    ReadField(j, "requiredVersion", v.requiredVersion);
    ReadField(j, "serverRelativePath", v.serverRelativePath);
    ReadObject(j, "customServerConfig", v.customServerConfig, ReadServer);
    ReadField(j, "streamingAssetsPath", v.streamingAssetsPath);
    ReadField(j, "versionInStreamingAssets", v.versionInStreamingAssets);
}

}  // namespace

// Returns copies, and at least one element: a resource without variants gives a list holding just
// its default variant. Changing the result does not change the resource.
std::vector<AssetsResourceVariant> AssetsResource::GetVariants() const {
    if (HasVariants()) return variants;
    return {defaultVariant};
}

// The settings are listed by hand so that the copy starts with no cached time span. A new setting
// has to be added here and in operator=, or copies lose it.
AssetsConfigNode::AssetsConfigNode(const AssetsConfigNode& other)
    : ConfigNode(other),
      timeout(other.timeout),
      temporaryResourcesRetention(other.temporaryResourcesRetention),
      serverConfig(other.serverConfig),
      resources(other.resources) {}

AssetsConfigNode& AssetsConfigNode::operator=(const AssetsConfigNode& other) {
    ConfigNode::operator=(other);
    timeout = other.timeout;
    temporaryResourcesRetention = other.temporaryResourcesRetention;
    serverConfig = other.serverConfig;
    resources = other.resources;
    retentionTimeSpan_.reset();  // new values: worked out again on next use
    return *this;
}

std::chrono::hours AssetsConfigNode::TemporaryResourcesRetentionTimeSpan() const {
    // The default of 7 days gives 24 h * 7 = 168 h. Later calls return the kept value.
    if (!retentionTimeSpan_) retentionTimeSpan_ = std::chrono::hours(24) * temporaryResourcesRetention;
    return *retentionTimeSpan_;
}

void AssetsConfigNode::Deserialize(const Json& data) {
    ReadField(data, "timeout", timeout);
    ReadField(data, "temporaryResourcesRetention", temporaryResourcesRetention);
    ReadObject(data, "serverConfig", serverConfig, ReadServer);
    ReadList(data, "resources", resources, [](const Json& j, AssetsResource& r) {
        ReadField(j, "identifier", r.identifier);
        ReadObject(j, "defaultVariant", r.defaultVariant, ReadVariant);
        ReadList(j, "variants", r.variants, ReadVariant);
    });
}

}  // namespace vornix
