/*
 * Reads the "consent" node's JSON into its fields. A missing or null view list leaves the optional
 * untouched, while a present one replaces it as a whole.
 */
#include "privacy/ConsentConfigNode.h"

#include "framework/core/JsonFields.h"

namespace vornix {

void ConsentConfigNode::Deserialize(const Json& data) {
    if (auto it = data.find("consentTypeViewConfigurations"); it != data.end() && !it->is_null()) {
        std::vector<ConsentTypeViewConfiguration> list;
        ReadList(data, "consentTypeViewConfigurations", list,
                 [](const Json& j, ConsentTypeViewConfiguration& c) {
                     // The flags travel as a plain number and are cast back, starting from the
                     // entry's default.
                     int type = int(c.consentType);
                     ReadField(j, "consentType", type);
                     c.consentType = ConsentType(type);
                     ReadField(j, "consentViewTypeName", c.consentViewTypeName);
                     ReadField(j, "askForConsentAutomatically", c.askForConsentAutomatically);
                 });
        // Even an empty list sets the optional, which then means that no type is automatic, unlike
        // having no list.
        consentTypeViewConfigurations = std::move(list);
    }
    ReadField(data, "consentManagementViewTypeName", consentManagementViewTypeName);
    ReadField(data, "consentStatusDataTypeName", consentStatusDataTypeName);
    ReadField(data, "maskAdvertisingIdentifierValueWhenNotRequired",
              maskAdvertisingIdentifierValueWhenNotRequired);
}

}  // namespace vornix
