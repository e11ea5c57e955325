/*
 * Reports impressions to an ad's own tracking URL, opens click destinations in the store app or
 * the browser, and filters out ads for apps already on the device. The coroutines take the ad info
 * by value, so it stays valid while they are suspended. Both click targets test an address with
 * SystemBrowser::IsWebUrl before they fetch or open it.
 */
#include "framework/crosspromo/ImpressionAndClickTargets.h"

#include "engine/device/AppStore.h"
#include "engine/device/InstalledApps.h"
#include "engine/device/SystemBrowser.h"
#include "engine/net/HttpClient.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/HttpAwait.h"

namespace vornix {

DefaultImpressionTarget::DefaultImpressionTarget() : httpClient_(MakeMainThreadClient()) {}
// Defined here because the header only forward-declares HttpClient, and unique_ptr needs the
// complete type to delete it.
DefaultImpressionTarget::~DefaultImpressionTarget() = default;

zumbra::Task<bool> DefaultImpressionTarget::ExecuteImpression(AdUnit, DisplayedAdInfo info) {
    if (info.impressionTrackingUrl.empty()) co_return false;
    // The attempts follow one another without a pause. Each pass builds a new request, since the
    // previous one was moved into its transfer.
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        zumbra::HttpRequest request;
        request.url = info.impressionTrackingUrl;
        const zumbra::HttpResponse response =
            co_await AwaitTransfer(StartTransfer(*httpClient_, std::move(request)));
        if (response.ok()) co_return true;
        // A transport failure or an error status is the usual case and stays quiet; a refused
        // address is not (the address itself is not logged: it comes from the server).
        if (response.outcome == zumbra::HttpOutcome::Refused)
            Log::WarningFormat("[cp] Unexpected exception when sending impression.\n{0}",
                               "The impression URL is not an http or https address.");
        Log::WarningFormat("[cp] Can't execute impression request on attempt {0} of 3.", attempt);
    }
    co_return false;
}

RedirectAndOpenStoreClickTarget::RedirectAndOpenStoreClickTarget() = default;
RedirectAndOpenStoreClickTarget::~RedirectAndOpenStoreClickTarget() = default;

void RedirectAndOpenStoreClickTarget::Initialize() {
    // A repeated call keeps the existing client. Until the first call there is none, and
    // ExecuteClick returns false.
    if (!httpClient_) httpClient_ = MakeMainThreadClient();
}

std::string RedirectAndOpenStoreClickTarget::UrlToOpen(const std::string& destination) {
    // HostOf has already removed user information and port and lower-cased the name. With a store
    // host and the query "?id=a.b&x=1" the result is the deep-link prefix followed by that query;
    // path and fragment are dropped.
    if (zumbra::AppStore::IsStoreHost(HostOf(destination)))
        return std::string(zumbra::AppStore::kDetailsDeepLinkPrefix) + QueryOf(destination);
    return destination;
}

zumbra::Task<bool> RedirectAndOpenStoreClickTarget::ExecuteClick(AdUnit, DisplayedAdInfo info) {
    const std::string& clickUrl = info.clickTrackingUrl;
    if (!httpClient_ || clickUrl.empty() || !zumbra::SystemBrowser::IsWebUrl(clickUrl)) co_return false;
    zumbra::HttpRequest request;
    request.url = clickUrl;
    // The redirect has to come back unfollowed, because its Location header decides between the
    // store app and the browser.
    request.followRedirects = false;
    const zumbra::HttpResponse response =
        co_await AwaitTransfer(StartTransfer(*httpClient_, std::move(request)));
    // Completed says only that an answer came, whatever its status. A 302 moves on to its
    // Location; with any other status, even an error, the click URL itself stays the destination.
    if (response.outcome != zumbra::HttpOutcome::Completed) co_return false;
    std::string destination = clickUrl;
    if (response.status == 302) destination = response.Header("Location");
    // A redirect elsewhere than the web (another scheme, a relative path) is not followed here.
    if (!zumbra::SystemBrowser::IsWebUrl(destination)) co_return false;
    const std::string url = UrlToOpen(destination);
    if (zumbra::AppStore::IsDetailsDeepLink(url)) co_return zumbra::AppStore::OpenDeepLink(url);
    co_return zumbra::SystemBrowser::OpenURL(url);
}

zumbra::Task<bool> DefaultClickTarget::ExecuteClick(AdUnit, DisplayedAdInfo info) {
    if (info.clickTrackingUrl.empty() || !zumbra::SystemBrowser::IsWebUrl(info.clickTrackingUrl))
        co_return false;
    co_return zumbra::SystemBrowser::OpenURL(info.clickTrackingUrl);
}

bool LocalAdFilter::CanShowAd(const AdFilterArgs& args) {
    const auto installed = zumbra::InstalledApps::HasLaunchIntent(args.bundleId);
    // Only a definite yes hides the ad; when the lookup yields no answer, the ad is allowed.
    return !(installed && *installed);
}

}  // namespace vornix
