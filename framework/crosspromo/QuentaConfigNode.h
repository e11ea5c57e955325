#pragma once
#include <string>
#include <string_view>

#include "framework/core/ConfigNode.h"

namespace vornix {

// The "CrossPromo.Quenta" configuration node: the cross-promotion server and what to ask it for.
class QuentaConfigNode : public ConfigNode {
public:
    static constexpr std::string_view kKey = "CrossPromo.Quenta";
    static constexpr const char* kDefaultServiceUrl = "https://quenta.tarnwick.example/";
    static constexpr const char* kFormerDefaultServiceUrl = "http://quenta.tarnwick.example/";

    std::string serviceUrl = kDefaultServiceUrl;
    // Read only by the authoring tool.
    std::string appStoreId;
    bool useDifferentAppIdInEditor = false;
    std::string applicationIdentifier;
    std::string editorIdfa;
    std::string bannerHtmlContainer = "https://cdn.tarnwick.example/test/banner.html";
    bool queryForBanners = true;
    bool queryForEmbeddedSquare = true;
    bool queryForInterstitials = true;
    bool queryForRewarded = true;

    void Deserialize(const nlohmann::ordered_json& data) override;
    bool WantsExternalUpdates() const override { return true; }
    // A node still naming the former plain-http default moves to the https one; true when it changed
    // (the node is then no longer up to date with the configuration text).
    bool Upgrade();
    void OnDeserialization() override {
        if (Upgrade()) isUpToDateWithConfig = false;
    }
};

}  // namespace vornix
