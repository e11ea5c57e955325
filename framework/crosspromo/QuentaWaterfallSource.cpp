/*
 * Fetches the ordered promotional ads and passes them to the ad unit controllers. Initialize reads
 * the config and the consent status; that leads to the server query directly, after an advertising
 * identifier reply, or after a consent change. The query runs as one scheduler routine that posts,
 * retries and finally parses the answer into waterfall entries per unit. The generation counter,
 * the consent token, the routine handle and the transfer id record what is still pending, so that
 * a stop or a new start can end it or ignore it.
 */
#include "framework/crosspromo/QuentaWaterfallSource.h"

#include <stdexcept>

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

// The supported banner is 320 wide: wider than 700 would take the tablet image.
constexpr float kSupportedBannerWidth = 320.0f;

// Fills the fields that all units share. The asset URLs and creationId differ by unit and are
// added by the builders in ProcessAnswer.
WaterfallEntry Entry(const QueueResponseElement& e) {
    WaterfallEntry entry;
    entry.internalId = e.appId;
    entry.targetPlacement = "default";
    entry.impressionUrl = e.impressionUrl;
    entry.clickUrl = e.clickUrl;
    entry.displayName = e.appName;
    entry.mediaType = e.mediaType;
    return entry;
}

}  // namespace

QuentaWaterfallSource::QuentaWaterfallSource() : idfa_(kZeroAdvertisingId), client_(MakeMainThreadClient()) {}

QuentaWaterfallSource::~QuentaWaterfallSource() {
    Unsubscribe();
    // The routine works on this object's members, so it has to stop before they are destroyed. A
    // pending identifier callback needs no such step: its weak pointer expires together with
    // generation_.
    if (auto* scheduler = zumbra::Scheduler::Current(); scheduler && query_) scheduler->Stop(query_);
}

void QuentaWaterfallSource::Initialize(ControllerLookup getAdController) {
    // Makes an identifier request from an earlier start stale before any new state is set.
    ++*generation_;
    getAdController_ = std::move(getAdController);
    configNode_ = Core::Config().GetDeserializedPropertyTree<QuentaConfigNode>(QuentaConfigNode::kKey);
    appId_ = zumbra::AppIdentity::ApplicationIdentifier();
    idfv_.clear();
    Log::Info("Initializing quenta waterfall source");
    consent_ = Core::GetService<ICrossPromoConsent>();
    if (!consent_) {
        Log::Warning(
            "[quenta] Consent Service implementation is not available in project. App might be liable for "
            "using "
            "IDFA w/o consent.");
        RequestIdfaAndQuery();
        return;
    }
    ActOnStatus(consent_->GetConsentStatus(ConsentKind::AdvertisingIdentifier));
}

// Unknown only waits; the other two states lead to a query. The change handler comes back through
// here, so a late answer takes the same path as one known at the start.
void QuentaWaterfallSource::ActOnStatus(Status status) {
    switch (status) {
        case Status::Unknown:
            // A token of 0 means not subscribed, so this check keeps it to one subscription at a
            // time.
            if (consentToken_ == 0 && consent_) {
                consentToken_ = consent_->ConsentStatusChanged.Subscribe([this](int type, Status changed) {
                    if (type != int(ConsentKind::AdvertisingIdentifier)) return;
                    // Unsubscribing first sets the token back to 0. If the new status is Unknown
                    // again, ActOnStatus can then subscribe anew; with the old token in place it
                    // would skip that and nothing would be listening.
                    Unsubscribe();
                    ActOnStatus(changed);
                });
            }
            break;
        case Status::Granted:
            RequestIdfaAndQuery();
            break;
        case Status::Denied:
            // idfa_ survives Deinitialize, so an identifier obtained in an earlier start must be
            // overwritten here before the payload is built.
            idfa_ = kZeroAdvertisingId;
            QueryServiceForAds();
            break;
    }
}

void QuentaWaterfallSource::Unsubscribe() {
    // Needs consent_ to be still set, which is why Deinitialize calls this before it resets the
    // pointer.
    if (consentToken_ != 0 && consent_) consent_->ConsentStatusChanged.Unsubscribe(consentToken_);
    consentToken_ = 0;
}

void QuentaWaterfallSource::RequestIdfaAndQuery() {
    Log::Info("[quenta] Get ifda and request ads");
    // The callback may arrive after a stop or after destruction. The weak pointer covers
    // destruction, the number covers restarts: a first Initialize raises the counter from 0 to 1
    // and the callback carries 1; Deinitialize makes it 2, so the reply is dropped before a member
    // is touched.
    std::weak_ptr<int> alive = generation_;
    const int generation = *generation_;
    const bool asked = zumbra::AdvertisingIdentifierQuery::RequestAdvertisingIdentifierAsync(
        [this, alive, generation](const std::string& id, bool trackingEnabled, const std::string& error) {
            auto current = alive.lock();
            if (!current || *current != generation) return;
            Log::InfoFormat("{0} {1} {2}", SensitiveText(id), trackingEnabled, error);
            // A failed lookup with an empty id falls back to the zero identifier, and the query
            // still goes out.
            idfa_ = id.empty() ? kZeroAdvertisingId : id;
            QueryServiceForAds();
        });
    // When the request is not accepted, the query starts from here with whatever idfa_ holds at
    // that moment.
    if (!asked) QueryServiceForAds();
}

// The names sent here are not those of EventAdUnitType: the embedded square is "video" here and
// "default" there. With banners and rewarded switched on, adUnits is ["banner","rewarded"].
std::string QuentaWaterfallSource::BuildQueuePayload() const {
    QueuePayload payload;
    payload.idfa = idfa_;
    payload.appId = appId_;
    if (configNode_) {
        if (configNode_->queryForBanners) payload.adUnits.push_back("banner");
        if (configNode_->queryForEmbeddedSquare) payload.adUnits.push_back("video");
        if (configNode_->queryForInterstitials) payload.adUnits.push_back("interstitial");
        if (configNode_->queryForRewarded) payload.adUnits.push_back("rewarded");
    }
    return payload.ToJson();
}

// Checks everything that can fail without the network first. Each failed check leaves query_ as it
// was and starts nothing.
void QuentaWaterfallSource::QueryServiceForAds() {
    if (!configNode_) return;
    if (appId_.empty()) {
        Log::Warning("[quenta] App Id is not set in Quenta Config Node. Won't query service for ads.");
        return;
    }
    const QuentaConfigNode& node = *configNode_;
    if (!node.queryForBanners && !node.queryForEmbeddedSquare && !node.queryForInterstitials &&
        !node.queryForRewarded) {
        Log::Warning(
            "[quenta] There's no ad unit for which 'Use' is marked as 'true' in the Quenta Config Node. "
            "Won't query "
            "service for ads.");
        return;
    }
    const std::string url = WithPath(node.serviceUrl, "api/queue");
    if (url.empty()) {
        Log::ErrorFormat("[quenta] Exception during communication with server.\n{0}",
                         "The service URL is not an http or https address.");
        return;
    }
    auto* scheduler = zumbra::Scheduler::Current();
    if (!scheduler) {
        Log::ErrorFormat("[quenta] Exception during communication with server.\n{0}",
                         "No engine is running.");
        return;
    }
    // query_ holds a single handle, so a running series is stopped before its handle is
    // overwritten; afterwards it could no longer be reached.
    if (query_ && scheduler->IsRunning(query_)) scheduler->Stop(query_);
    // The body is fixed here, so all attempts of a series send the same identifier and units even
    // if idfa_ changes meanwhile.
    query_ = scheduler->Start(QueueRequest(url, BuildQueuePayload()));
}

bool QuentaWaterfallSource::querying() const {
    auto* scheduler = zumbra::Scheduler::Current();
    return scheduler && query_ && scheduler->IsRunning(query_);
}

// Takes its strings by value because the routine outlives the caller's locals across each
// co_await. Exceptions, including those from parsing the answer, end in the catch below, so a
// malformed 2xx body is logged and not retried.
zumbra::Task<void> QuentaWaterfallSource::QueueRequest(std::string url, std::string body) {
    const std::string sentAppId = appId_;
    try {
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            Log::InfoFormat("Querying {0} on attempt {1} of {2}", url, attempt, kAttempts);
            zumbra::HttpRequest request;
            request.method = "POST";
            request.url = url;
            request.headers = {{"Content-Type", "application/json"}};
            request.body = body;
            auto pending = StartTransfer(*client_, std::move(request));
            // Non-zero only while a request is out, so that Deinitialize knows what to cancel.
            transfer_ = pending->id;
            const zumbra::HttpResponse response = co_await AwaitTransfer(pending);
            transfer_ = 0;
            // A transport failure counts as an attempt without an answer.
            const long status = response.outcome == zumbra::HttpOutcome::Completed ? response.status : 0;
            if (status == 400) {
                Log::Error("[quenta] Bad Request. No retry attempts will be made.\nRequest sent:" +
                           SensitiveText(body) + "\nResponse received:" + SensitiveText(response.body));
                co_return;
            }
            // Must come before the 2xx check, which would also match 204 and then try to parse a
            // body that has no content.
            if (status == 204) {
                Log::Info("[quenta] queue request was successful, but no content is available for this app.");
                co_return;
            }
            if (status >= 200 && status < 300) {
                ProcessAnswer(response.body, sentAppId);
                co_return;
            }
            Log::WarningFormat(
                "[quenta] Could not fetch data from server on attempt {0} of {1}. Http return code: {2}. "
                "Waiting {3} "
                "seconds to retry.",
                attempt, kAttempts, status, int(kRetrySeconds));
            // The last failure returns before the wait: three failed attempts have two waits
            // between them, 6 s in total besides the transfers.
            if (attempt == kAttempts) {
                Log::ErrorFormat("[quenta] Could not fetch queue data after {0} failed attempts.", kAttempts);
                co_return;
            }
            co_await zumbra::RealSeconds{kRetrySeconds};
        }
    } catch (const std::exception& e) {
        Log::ErrorFormat("[quenta] Exception during communication with server.\n{0}", e.what());
    }
}

void QuentaWaterfallSource::ProcessAnswer(const std::string& body, const std::string& sentAppId) {
    auto response = QueueResponse::Parse(body);
    if (!response) {
        Log::Warning("[quenta] Queue response was successful, but the response body is null!");
        return;
    }
    // A mismatch is only reported; the entries below are still used.
    if (response->appId != sentAppId) {
        Log::WarningFormat(
            "[quenta] Queue response has a different app id than queried!. Queried: `{0}` Got: `{1}`",
            sentAppId, SensitiveText(response->appId));
    }
    // Not null here: QueryServiceForAds starts no series without a config, and Deinitialize stops
    // the series before it resets the node.
    const QuentaConfigNode& node = *configNode_;
    // Handles one unit. A unit that is switched off is skipped silently; an empty list is logged,
    // and its controller is not called, so no empty list is handed over. Otherwise the entries
    // keep the server's order.
    auto unit = [&](bool use, const std::vector<QueueResponseElement>& elements, const char* name,
                    AdUnit adUnit, auto build) {
        if (!use) return;
        if (elements.empty()) {
            Log::WarningFormat("[quenta] Response for {0} was successful, but the queue is empty!", name);
            return;
        }
        std::vector<WaterfallEntry> entries;
        for (const auto& element : elements) entries.push_back(build(element));
        HandOver(adUnit, std::move(entries));
    };
    unit(node.queryForBanners, response->banners, "banners", AdUnit::Banner,
         [&](const QueueResponseElement& e) {
             WaterfallEntry entry = Entry(e);
             const std::string image = kSupportedBannerWidth > 700 ? e.ipadBannerUrl : e.standardBannerUrl;
             // The banner's image goes under the same "video" key the other units use for their
             // video, and its URL also serves as creationId.
             entry.contentAssetsUrl["video"] = image;
             entry.hostAssetUrl = node.bannerHtmlContainer;
             entry.creationId = image;
             return entry;
         });
    unit(node.queryForEmbeddedSquare, response->embeddedSquares, "embedded squares", AdUnit::EmbeddedSquare,
         [&](const QueueResponseElement& e) {
             WaterfallEntry entry = Entry(e);
             entry.contentAssetsUrl["video"] = e.videoUrl;
             entry.creationId = e.videoUrl;
             return entry;
         });
    // Interstitials and rewarded ads share this builder: the element's HTML page is the host asset
    // and the video is the content shown in it.
    auto fullScreen = [&](const QueueResponseElement& e) {
        WaterfallEntry entry = Entry(e);
        entry.contentAssetsUrl["video"] = e.videoUrl;
        entry.hostAssetUrl = e.htmlUrl;
        entry.creationId = e.videoUrl;
        return entry;
    };
    unit(node.queryForInterstitials, response->interstitials, "interstitials", AdUnit::Interstitial,
         fullScreen);
    unit(node.queryForRewarded, response->rewarded, "rewarded", AdUnit::Rewarded, fullScreen);
}

void QuentaWaterfallSource::HandOver(AdUnit unit, std::vector<WaterfallEntry> entries) {
    // A missing controller loses only this unit's list; ProcessAnswer goes on with the next unit.
    IAdUnitController* controller = getAdController_ ? getAdController_(unit) : nullptr;
    if (!controller) {
        Log::Error("[quenta] Could not communicate with Ad Controller to set waterfalls data");
        return;
    }
    controller->SetWaterfallsData(entries);
}

// The order matters. Unsubscribe needs consent_, and the routine must be stopped before
// configNode_ is reset, because ProcessAnswer dereferences it.
void QuentaWaterfallSource::Deinitialize() {
    Unsubscribe();
    ++*generation_;  // a late advertising identifier starts nothing
    if (auto* scheduler = zumbra::Scheduler::Current(); scheduler && query_) scheduler->Stop(query_);
    query_ = {};
    if (transfer_ != 0) client_->Cancel(transfer_);
    // A stopped routine no longer gets to its own reset of the id, so it is cleared here, after
    // the cancel has used it.
    transfer_ = 0;
    getAdController_ = nullptr;
    configNode_.reset();
    consent_.reset();
}

zumbra::Task<std::shared_ptr<IAdSignature>> QuentaWaterfallSource::GetSkAdNetworkSignatureAsync(
    std::string, AdUnit, std::uint16_t) {
    co_return std::make_shared<SignResponse>();
}

}  // namespace vornix
