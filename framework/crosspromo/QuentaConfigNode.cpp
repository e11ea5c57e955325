/*
 * Fills the server settings from JSON and replaces an outdated default address. Upgrade has to run
 * after Deserialize, since it judges the value just read.
 */
#include "framework/crosspromo/QuentaConfigNode.h"

#include "framework/core/JsonFields.h"

namespace vornix {

void QuentaConfigNode::Deserialize(const nlohmann::ordered_json& data) {
    ReadField(data, "serviceUrl", serviceUrl);
    ReadField(data, "appStoreId", appStoreId);
    ReadField(data, "useDifferentAppIdInEditor", useDifferentAppIdInEditor);
    ReadField(data, "applicationIdentifier", applicationIdentifier);
    ReadField(data, "editorIdfa", editorIdfa);
    ReadField(data, "bannerHtmlContainer", bannerHtmlContainer);
    ReadField(data, "queryForBanners", queryForBanners);
    ReadField(data, "queryForEmbeddedSquare", queryForEmbeddedSquare);
    ReadField(data, "queryForInterstitials", queryForInterstitials);
    ReadField(data, "queryForRewarded", queryForRewarded);
}

bool QuentaConfigNode::Upgrade() {
    // Only an exact match is replaced: a custom address, or the former one without its final
    // slash, stays as configured. A second call returns false.
    if (serviceUrl != kFormerDefaultServiceUrl) return false;
    serviceUrl = kDefaultServiceUrl;
    return true;
}

}  // namespace vornix
