/*
 * Fills the popup's settings from JSON, where each field has the same name as the member it fills.
 * The values are not checked here.
 */
#include "privacy/PrivacyPolicyViewConfigNode.h"

#include "framework/core/JsonFields.h"

namespace vornix {

void PrivacyPolicyViewConfigNode::Deserialize(const Json& data) {
    ReadField(data, "termsOfServiceUrl", termsOfServiceUrl);
    ReadField(data, "privacyPolicyUrl", privacyPolicyUrl);
    // Order matters, as ChooseLinks takes the first entry that matches. The code must be in lower
    // case, because ChooseLinks lowercases only the device's code before comparing.
    ReadList(data, "localizedUrls", localizedUrls, [](const Json& j, LocalizedPrivacyPolicyUrls& u) {
        ReadField(j, "isoLanguageCode", u.isoLanguageCode);
        ReadField(j, "privacyPolicyUrl", u.privacyPolicyUrl);
        ReadField(j, "termsOfServiceUrl", u.termsOfServiceUrl);
    });
    ReadField(data, "companyIndex", companyIndex);
    ReadField(data, "pauseAppWhenDisplayingPopup", pauseAppWhenDisplayingPopup);
    ReadField(data, "popupTitle", popupTitle);
    ReadField(data, "popupContent", popupContent);
    ReadField(data, "privacyPolicyButtonLabel", privacyPolicyButtonLabel);
    ReadField(data, "termsOfServiceButtonLabel", termsOfServiceButtonLabel);
    ReadField(data, "acknowledgeButtonLabel", acknowledgeButtonLabel);
    ReadField(data, "cancelMessage", cancelMessage);
}

}  // namespace vornix
