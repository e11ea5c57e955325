/*
 * Turns the wire records into request text and the server's queue answer into records. Outgoing
 * payloads are built as one JSON object and dumped on a single line. Incoming text goes through
 * QueueResponse::Parse, which reads each unit's array with Elements and each string with Field.
 * Absent or null values become empty, while values of the wrong kind throw, so a caller gets
 * either a complete response or an exception.
 */
#include "framework/crosspromo/QuentaRecords.h"

#include <stdexcept>

#include "framework/core/JsonFields.h"

namespace vornix {

namespace {

// An unset optional becomes JSON null rather than a missing key, so the key is in the body either
// way.
Json Text(const std::optional<std::string>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// A missing key and a null both give an empty string, so callers can't tell them apart. A number
// does not: "appId": 5 throws "field appId is not a text".
std::string Field(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return {};
    if (!it->is_string()) throw std::runtime_error(std::string("field ") + name + " is not a text");
    return it->get<std::string>();
}

// Keeps the server's order. One malformed element throws and so discards the whole response, not
// just that element.
std::vector<QueueResponseElement> Elements(const Json& units, const char* name) {
    std::vector<QueueResponseElement> out;
    auto it = units.find(name);
    if (it == units.end() || it->is_null()) return out;
    if (!it->is_array()) throw std::runtime_error(std::string("queueAdUnits.") + name + " is not an array");
    for (const auto& e : *it) {
        if (!e.is_object())
            throw std::runtime_error(std::string("an element of ") + name + " is not an object");
        QueueResponseElement element;
        element.appId = Field(e, "appId");
        element.appName = Field(e, "appName");
        element.clickUrl = Field(e, "clickUrl");
        element.impressionUrl = Field(e, "impressionUrl");
        element.mediaType = Field(e, "mediaType");
        if (auto assets = e.find("assets"); assets != e.end() && !assets->is_null()) {
            if (!assets->is_object()) throw std::runtime_error("assets is not an object");
            element.standardBannerUrl = Field(*assets, "standardBannerUrl");
            element.ipadBannerUrl = Field(*assets, "ipadBannerUrl");
            element.videoUrl = Field(*assets, "videoUrl");
            element.htmlUrl = Field(*assets, "htmlUrl");
        }
        out.push_back(std::move(element));
    }
    return out;
}

}  // namespace

std::string QueuePayload::ToJson() const {
    // The replace handler swaps invalid UTF-8 for the replacement character; the default handler
    // would make dump throw on it.
    return Json{{"idfa", idfa}, {"idfv", Text(idfv)}, {"appId", appId}, {"adUnits", adUnits}}.dump(
        -1, ' ', false, Json::error_handler_t::replace);
}

std::string EventPayload::ToJson() const {
    return Json{{"idfa", idfa},
                {"idfv", Text(idfv)},
                {"appId", appId},
                {"eventType", eventType},
                {"adUnitType", adUnitType},
                {"promotedAppName", promotedAppName},
                {"promotedAppId", promotedAppId},
                {"promotedAppType", promotedAppType},
                {"clickTrackingUrl", clickTrackingUrl},
                {"assetUrl", assetUrl}}
        .dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string EventAdUnitType(AdUnit unit) {
    switch (unit) {
        case AdUnit::EmbeddedSquare:
            return "default";
        case AdUnit::Banner:
            return "banner";
        case AdUnit::Interstitial:
            return "interstitial";
        case AdUnit::Rewarded:
            return "rewarded";
    }
    return "default";
}

std::optional<QueueResponse> QueueResponse::Parse(const std::string& body) {
    Json doc;
    try {
        doc = Json::parse(body);
    } catch (const Json::parse_error& e) {
        // Not e.what(): it quotes what it read, and server text stays out of the log.
        throw std::runtime_error("the queue response is not valid JSON (error at byte " +
                                 std::to_string(e.byte) + ")");
    }
    // Only the literal null gets here as none. An empty body is a parse error and has already
    // thrown.
    if (doc.is_null()) return std::nullopt;
    if (!doc.is_object()) throw std::runtime_error("the queue response is not a JSON object");
    auto units = doc.find("queueAdUnits");
    // The object itself is required, but its arrays are not: {"queueAdUnits":{}} parses to four
    // empty lists.
    if (units == doc.end() || !units->is_object())
        throw std::runtime_error("the queue response has no queueAdUnits object");
    QueueResponse response;
    response.appId = Field(doc, "appId");
    response.banners = Elements(*units, "banners");
    response.interstitials = Elements(*units, "interstitials");
    response.rewarded = Elements(*units, "rewarded");
    response.embeddedSquares = Elements(*units, "embeddedSquares");
    return response;
}

}  // namespace vornix
