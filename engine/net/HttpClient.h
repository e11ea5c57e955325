#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zumbra {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;  // http:// or https:// only
    HttpHeaders headers;
    std::string body;           // sent when non-empty (or for POST)
    std::int64_t timeoutMs = 0;  // whole transfer; 0 = none
    bool followRedirects = true;  // only ever to http and https
    int maxRedirects = 10;
    // When set, a 2xx body is written to this file (parents created, an existing file replaced, a
    // link under that name refused);
    // other bodies stay in memory. A failed transfer may leave a partial file: the caller removes it.
    std::filesystem::path destination;
};

// How a transfer ended. An answer with any HTTP status is Completed; the caller judges the status.
enum class HttpOutcome {
    Completed,
    Timeout,
    Cancelled,
    Refused,       // the URL (or a redirect's target) is not http/https, or is malformed
    NoSpace,       // the destination's disk is full
    FileError,     // the destination could not be written
    NetworkError,  // connection failed, reset or cut short, too many redirects, ...
};

struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::NetworkError;
    long status = 0;  // of the last answer; 0 when none came
    HttpHeaders headers;  // of the last answer, names as received
    std::string body;     // when the body was not written to the destination (capped for errors)
    std::string error;    // empty when Completed; never text of the server's in release builds
    std::string url;      // as asked (redirects do not change it)
    std::string effectiveUrl;
    std::uint64_t bytesReceived = 0;

    bool ok() const { return outcome == HttpOutcome::Completed && status >= 200 && status < 300; }
    // The first header of that name (case-insensitive), or empty.
    std::string Header(std::string_view name) const;
};

// An HTTP client on libcurl. Transfers run concurrently on one worker thread of the client; their
// progress and completion are handed to the dispatcher (the framework passes its main-thread queue),
// or run on the worker thread without one. Send and Cancel may be called from any thread.
class HttpClient {
public:
    using RequestId = std::uint64_t;
    using Dispatcher = std::function<void(std::function<void()>)>;
    using Completion = std::function<void(const HttpResponse&)>;
    using Progress = std::function<void(std::uint64_t received, std::uint64_t total)>;  // total 0 = unknown

    explicit HttpClient(Dispatcher dispatcher = {});
    // Stops the worker; transfers still running end without their completion.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts request; done is called exactly once (unless the client is destroyed first).
    RequestId Send(HttpRequest request, Completion done, Progress progress = {});
    // The transfer ends with Cancelled (its completion still comes, once). False when it already ended.
    bool Cancel(RequestId id);
    // Transfers started and not yet ended.
    std::size_t activeCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

const char* ToString(HttpOutcome outcome);

}  // namespace zumbra
