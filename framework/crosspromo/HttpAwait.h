#pragma once
// Awaiting an HTTP transfer inside a routine. The client hands its completion to the main-thread
// dispatcher; the routine looks for it once per frame.
#include <memory>

#include "engine/core/Routine.h"
#include "engine/net/HttpClient.h"

namespace vornix {

struct PendingTransfer {
    zumbra::HttpClient::RequestId id = 0;
    bool done = false;
    zumbra::HttpResponse response;
};

// Starts the transfer now; the returned state is filled when it ends.
std::shared_ptr<PendingTransfer> StartTransfer(zumbra::HttpClient& client, zumbra::HttpRequest request);
// Waits for a transfer started by StartTransfer.
zumbra::Task<zumbra::HttpResponse> AwaitTransfer(std::shared_ptr<PendingTransfer> pending);
// A client whose completions come through ThreadUtility::ExecuteOnMainThread.
std::unique_ptr<zumbra::HttpClient> MakeMainThreadClient();

// The URL with its path replaced by path ("api/queue"): scheme, host and port stay; the query and
// fragment go. Empty when url is not an http or https address with a host.
std::string WithPath(const std::string& url, const std::string& path);
// The host of an http or https address, lower case; empty when there is none.
std::string HostOf(const std::string& url);
// The query of an address including its "?", or empty.
std::string QueryOf(const std::string& url);

}  // namespace vornix
