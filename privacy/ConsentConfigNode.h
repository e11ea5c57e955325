#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/ConfigNode.h"
#include "privacy/ConsentType.h"

namespace vornix {

// Which view asks for which types, and whether it asks on its own at start.
struct ConsentTypeViewConfiguration {
    ConsentType consentType = ConsentType::None;  // flags
    std::string consentViewTypeName;              // the view class to create
    bool askForConsentAutomatically = false;
};

// The "consent" node.
class ConsentConfigNode : public ConfigNode {
public:
    static constexpr std::string_view kKey = "consent";
    static constexpr std::string_view kDefaultAssetName = "Consent Config Node";

    // None when the configuration has no list at all (every type then counts as automatic).
    std::optional<std::vector<ConsentTypeViewConfiguration>> consentTypeViewConfigurations;
    std::string consentManagementViewTypeName;  // empty: no management view
    std::string consentStatusDataTypeName;      // the status store class to create
    bool maskAdvertisingIdentifierValueWhenNotRequired = true;

    void Deserialize(const nlohmann::ordered_json& data) override;
};

}  // namespace vornix
