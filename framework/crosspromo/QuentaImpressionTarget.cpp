/*
 * Posts a JSON event to the configured server for each impression of an ad that has no tracking
 * URL of its own, unless analytics consent is denied. Initialize requests the advertising
 * identifier if consent is granted or no consent service exists, and a later grant requests it
 * too. ExecuteImpression checks consent afresh, builds the payload and lets SendEvent post it
 * without waiting for the answer. Deinitialize ends the subscription and voids identifier answers
 * still on their way.
 */
#include "framework/crosspromo/QuentaImpressionTarget.h"

#include "engine/device/AppIdentity.h"
#include "engine/native/AdvertisingIdentifierQuery.h"
#include "engine/net/HttpClient.h"
#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/HttpAwait.h"
#include "framework/crosspromo/QuentaConfigNode.h"
#include "framework/crosspromo/QuentaRecords.h"
#include "framework/crosspromo/SensitiveText.h"

namespace vornix {

namespace {
using Status = ICrossPromoConsent::Status;
using ConsentKind = ICrossPromoConsent::Type;
}  // namespace

// Until a query answers, idfa_ holds the zero identifier, so earlier events still carry a value.
QuentaImpressionTarget::QuentaImpressionTarget()
    : idfa_(kZeroAdvertisingId), httpClient_(MakeMainThreadClient()) {}

QuentaImpressionTarget::~QuentaImpressionTarget() {
    // The consent subscription captures this, so it must end before the object does.
    Deinitialize();
}

void QuentaImpressionTarget::Initialize() {
    appId_ = zumbra::AppIdentity::ApplicationIdentifier();
    idfv_.clear();
    consent_ = Core::GetService<ICrossPromoConsent>();
    if (!consent_) {
        Log::Warning(
            "[quenta] Consent Service implementation is not available in project. App might be liable for "
            "using "
            "IDFA w/o consent.");
        RequestIdfa();
        return;
    }
    // The event below reports changes only, so consent granted earlier has to be picked up here.
    if (consent_->GetConsentStatus(ConsentKind::AdvertisingIdentifier) == Status::Granted) RequestIdfa();
    consentToken_ = consent_->ConsentStatusChanged.Subscribe([this](int type, Status status) {
        if (type == int(ConsentKind::AdvertisingIdentifier) && status == Status::Granted) RequestIdfa();
    });
}

void QuentaImpressionTarget::Deinitialize() {
    // Token 0 means not subscribed. A second call, such as the destructor's after an explicit one,
    // therefore skips this step.
    if (consent_ && consentToken_ != 0) consent_->ConsentStatusChanged.Unsubscribe(consentToken_);
    consentToken_ = 0;
    consent_.reset();
    // Starts a new generation: a query begun at 3 finds 4 when it answers, and its result is
    // dropped.
    ++*alive_;
}

void QuentaImpressionTarget::RequestIdfa() {
    // The answer may come after this object is gone. The callback therefore checks the weak
    // pointer and the generation before it touches idfa_.
    std::weak_ptr<int> alive = alive_;
    const int generation = *alive_;
    zumbra::AdvertisingIdentifierQuery::RequestAdvertisingIdentifierAsync(
        [this, alive, generation](const std::string& id, bool, const std::string&) {
            auto current = alive.lock();
            if (current && *current == generation) idfa_ = id;
        });
}

zumbra::Task<bool> QuentaImpressionTarget::ExecuteImpression(AdUnit adUnit, DisplayedAdInfo info) {
    // The default target reports ads that have their own impression URL.
    if (!info.impressionTrackingUrl.empty()) co_return false;
    // Only Denied stops the event, while Unknown lets it through; the identifier below is stricter
    // and needs Granted.
    if (consent_ && consent_->GetConsentStatus(ConsentKind::Analytics) == Status::Denied) co_return false;
    std::string idfa = idfa_;
    // Consent may have been withdrawn since the identifier arrived, so this event gets the zero
    // value. idfa_ itself is kept and is used again after a new grant.
    if (consent_ && consent_->GetConsentStatus(ConsentKind::AdvertisingIdentifier) != Status::Granted)
        idfa = kZeroAdvertisingId;
    EventPayload payload;
    payload.idfa = idfa;
    payload.appId = appId_;
    payload.adUnitType = EventAdUnitType(adUnit);
    payload.promotedAppName = info.promotedAppName;
    payload.promotedAppId = info.promotedAppId;
    payload.promotedAppType = info.promotedMediaType;
    payload.clickTrackingUrl = info.clickTrackingUrl;
    payload.assetUrl = info.creationId;
    SendEvent(payload.ToJson());
    // True means handed over, not delivered: SendEvent reports failures only in the log.
    co_return true;
}

void QuentaImpressionTarget::SendEvent(const std::string& body) {
    try {
        auto node = Core::Config().GetDeserializedPropertyTree<QuentaConfigNode>(QuentaConfigNode::kKey);
        const std::string url = WithPath(node->serviceUrl, "api/event");
        // Thrown so that an unusable address ends in the handler below, which logs it; nothing is
        // sent or counted.
        if (url.empty()) throw std::invalid_argument("the service URL is not an http or https address");
        zumbra::HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = {{"Content-Type", "application/json"}};
        request.body = body;
        ++eventsSent_;
        // The callback captures nothing, so it does not depend on this target still existing. A
        // transfer without an HTTP answer logs a warning, an answer with a failing status logs an
        // error.
        httpClient_->Send(std::move(request), [](const zumbra::HttpResponse& response) {
            if (response.outcome != zumbra::HttpOutcome::Completed) {
                Log::WarningFormat("[quenta] Failed to send impression event.\nException:{0}\nMessage:\n{1}",
                                   zumbra::ToString(response.outcome), response.error);
            } else if (!response.ok()) {
                Log::ErrorFormat(
                    "[quenta] Impression event failed server-side.\nHttp code:{0}\nMessage:\n{1}",
                    response.status, SensitiveText(response.body));
            }
        });
    } catch (const std::exception& e) {
        Log::ErrorFormat("[quenta] Impression event failed client-side.\nException:{0}\nMessage:\n{1}",
                         "std::exception", e.what());
    }
}

}  // namespace vornix
