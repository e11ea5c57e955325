/*
 * Bridges callback-style HTTP transfers to coroutines and takes web addresses apart by plain
 * string search. A transfer's completion callback and the routine waiting for it share one
 * PendingTransfer: the callback fills it, and the routine goes on once done is set. The address
 * helpers answer with an empty string when the part they need is not there.
 */
#include "framework/crosspromo/HttpAwait.h"

#include "engine/device/SystemBrowser.h"
#include "framework/core/ThreadUtility.h"

namespace vornix {

std::shared_ptr<PendingTransfer> StartTransfer(zumbra::HttpClient& client, zumbra::HttpRequest request) {
    auto pending = std::make_shared<PendingTransfer>();
    // The lambda holds its own reference to the state, so a completion that arrives after the
    // waiting routine is gone still writes to a live object.
    pending->id = client.Send(std::move(request), [pending](const zumbra::HttpResponse& response) {
        // Stored before done is set, because AwaitTransfer reads the response as soon as it sees
        // the flag.
        pending->response = response;
        pending->done = true;
    });
    return pending;
}

zumbra::Task<zumbra::HttpResponse> AwaitTransfer(std::shared_ptr<PendingTransfer> pending) {
    // A named awaiter: a braced temporary holding a capture is destroyed twice by this compiler's
    // coroutines.
    zumbra::Until answered{[pending] { return pending->done; }};
    co_await answered;
    co_return pending->response;
}

std::unique_ptr<zumbra::HttpClient> MakeMainThreadClient() {
    return std::make_unique<zumbra::HttpClient>(
        [](std::function<void()> callback) { ThreadUtility::ExecuteOnMainThread(std::move(callback)); });
}

namespace {

// Where the authority of a web address ends (the first "/", "?" or "#" after the scheme), or npos
// for an address that is not http/https.
std::size_t AuthorityStart(const std::string& url) {
    if (!zumbra::SystemBrowser::IsWebUrl(url)) return std::string::npos;
    const auto scheme = url.find("://");
    return scheme == std::string::npos ? std::string::npos : scheme + 3;
}

std::size_t AuthorityEnd(const std::string& url, std::size_t start) {
    const auto end = url.find_first_of("/?#", start);
    return end == std::string::npos ? url.size() : end;
}

}  // namespace

std::string WithPath(const std::string& url, const std::string& path) {
    const auto start = AuthorityStart(url);
    if (start == std::string::npos) return {};
    const auto end = AuthorityEnd(url, start);
    if (end == start) return {};
    // Leading slashes go, so "/api/queue" and "api/queue" both end up behind exactly one slash.
    std::string relative = path;
    while (!relative.empty() && relative.front() == '/') relative.erase(relative.begin());
    return url.substr(0, end) + "/" + relative;
}

std::string HostOf(const std::string& url) {
    const auto start = AuthorityStart(url);
    if (start == std::string::npos) return {};
    std::string authority = url.substr(start, AuthorityEnd(url, start) - start);
    // User information must go before the port is cut: "user:pw@Host:80" becomes "Host:80" here,
    // while a search for ":" in the full text would stop after "user".
    if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    std::string host;
    // A bracketed IPv6 literal contains colons itself, so it is cut at "]" instead: "[::1]:80"
    // gives "[::1]". Without a closing bracket the host is empty.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        host = close == std::string::npos ? std::string() : authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    for (char& c : host)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return host;
}

std::string QueryOf(const std::string& url) {
    const auto q = url.find('?');
    if (q == std::string::npos) return {};
    const auto hash = url.find('#', q);
    return url.substr(q, hash == std::string::npos ? std::string::npos : hash - q);
}

}  // namespace vornix
