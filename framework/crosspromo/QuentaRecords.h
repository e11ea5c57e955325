#pragma once
// The cross-promotion server's wire records. Bodies are compact JSON with exactly these keys.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/crosspromo/AdUnit.h"
#include "framework/crosspromo/CrossPromoTypes.h"
#include "framework/crosspromo/Interfaces.h"

namespace vornix {

inline constexpr const char* kZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

struct QueuePayload {
    std::string idfa;
    std::optional<std::string> idfv;  // never set: written as null
    std::string appId;
    std::vector<std::string> adUnits;
    std::string ToJson() const;
};

struct EventPayload {
    std::string idfa;
    std::optional<std::string> idfv;
    std::string appId;
    std::string eventType = "display";
    std::string adUnitType;
    std::string promotedAppName;
    std::string promotedAppId;
    std::string promotedAppType;
    std::string clickTrackingUrl;
    std::string assetUrl;
    std::string ToJson() const;
};

// "default" for the embedded square, else "banner", "interstitial", "rewarded".
std::string EventAdUnitType(AdUnit unit);

struct QueueResponseElement {
    std::string appId, appName, clickUrl, impressionUrl, mediaType;
    // Banner: standardBannerUrl, ipadBannerUrl; the others: videoUrl, and htmlUrl for
    // interstitials and rewarded ads.
    std::string standardBannerUrl, ipadBannerUrl, videoUrl, htmlUrl;
};

struct QueueResponse {
    std::string appId;
    // Missing arrays stay empty.
    std::vector<QueueResponseElement> banners, interstitials, rewarded, embeddedSquares;
    // Throws std::runtime_error for text that is not a JSON object with "queueAdUnits" (or fields
    // of the wrong kind); none for a JSON null.
    static std::optional<QueueResponse> Parse(const std::string& body);
};

struct SignResponse : IAdSignature {
    std::string promotedAppId, promotingAppId, nonce, signature;
    std::uint16_t campaignId = 0;
    std::int64_t timestamp = 0;
};

}  // namespace vornix
