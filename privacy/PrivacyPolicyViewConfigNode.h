#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/ConfigNode.h"

namespace vornix {

// Policy links for one language.
struct LocalizedPrivacyPolicyUrls {
    std::string isoLanguageCode;  // compared with the device's two-letter language code, "de"
    std::string privacyPolicyUrl;
    std::string termsOfServiceUrl;
};

// The "core.default_pp_screen" node: what the privacy popup says and links to.
class PrivacyPolicyViewConfigNode : public ConfigNode {
public:
    static constexpr std::string_view kKey = "core.default_pp_screen";
    static constexpr std::string_view kDefaultAssetName = "Privacy Policy View Config Node";

    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;
    std::vector<LocalizedPrivacyPolicyUrls> localizedUrls;
    int companyIndex = 0;
    bool pauseAppWhenDisplayingPopup = true;
    std::string popupTitle = "Important Notice";
    std::string popupContent = "I confirm I have read and accept the Privacy Policy and Terms of Service.";
    std::string privacyPolicyButtonLabel = "Privacy Policy";
    std::string termsOfServiceButtonLabel = "Terms of Service";
    std::string acknowledgeButtonLabel = "Accept & Continue";
    std::string cancelMessage = "You need to accept the privacy policy first.";

    void Deserialize(const nlohmann::ordered_json& data) override;
};

}  // namespace vornix
