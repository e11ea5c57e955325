#pragma once
// The value records the cross-promotion service passes around.
#include <map>
#include <string>

namespace vornix {

// One ad of a server's ordered list for a unit.
struct WaterfallEntry {
    std::string internalId;  // promoted app id
    std::string targetPlacement;
    std::string hostAssetUrl;                             // HTML container page; may be empty
    std::map<std::string, std::string> contentAssetsUrl;  // asset kind -> URL; "video" is read
    std::string impressionUrl;
    std::string clickUrl;
    std::string displayName;
    std::string creationId;
    std::string mediaType;
    bool operator==(const WaterfallEntry&) const = default;
};

// What the filter is asked about an ad.
struct AdFilterArgs {
    std::string bundleId;
    std::string numericId;
    std::string advertisingIdentifier;
    std::string idfv;
    std::string name;
    bool operator==(const AdFilterArgs&) const = default;
};

// The ad on screen, copied into every impression and click call.
struct DisplayedAdInfo {
    std::string placementIdentifier;
    std::string creationId;
    std::string promotedAppId;
    std::string promotedAppName;
    std::string clickTrackingUrl;
    std::string impressionTrackingUrl;
    std::string promotedMediaType;
    bool operator==(const DisplayedAdInfo&) const = default;
};

}  // namespace vornix
