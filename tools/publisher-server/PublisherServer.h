#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zumbra::publisher {

// One scripted answer for a path; the steps of a path are used one per request, in order, and
// requests after the last step are served normally.
struct FailureStep {
    int status = 0;     // answer with this status and an empty body instead (0: serve normally)
    int delayMs = 0;    // wait this long before answering
    bool drop = false;  // send the headers, then close the connection before the body
    bool hold = false;  // wait until released (ReleaseOne / Release)
};

struct ServerRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // as received, without "?"
    std::string body;
    std::map<std::string, std::string> params;  // query parameters, decoded
    std::vector<std::string> captures;          // the route pattern's groups
    std::vector<std::pair<std::string, std::string>> headers;
    std::string Header(const std::string& name) const;  // case-insensitive; empty when absent
};

struct ServerReply {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    std::shared_ptr<const std::string> sharedBody;  // sent instead of body when set (no copy)
    std::vector<std::pair<std::string, std::string>> headers;
};

// What the request log keeps of one request (also written as one JSON line).
struct RequestRecord {
    std::int64_t sequence = 0;
    std::string method, path, query;
    int status = 0;
    std::string outcome;  // "served", "scripted", "dropped", "not found", ...
    std::size_t bytes = 0;
    double durationMs = 0;
};

// The publisher's services on the loopback address, for tests and for a person pointing the game
// at it: cross-promotion queue and event endpoints, impression and click URLs, asset files with
// their content types and remote-configuration values, all read from files under the root:
//   assets/<path>             GET /assets/<path>         (content type from content-types.json, else
//                                                         from the extension)
//   content-types.json        { "/assets/page.html": "text/html; charset=utf-8" }
//   api/<name>.json           POST /api/<name>           (queue, event, ...; event answers {} without it)
//   clicks.json               { "<id>": "<store address>" } for GET /click/<id> (302; default
//                                                         market://details?id=<id>)
//                             GET /impression/<id>       (200, empty)
//   remote-config.json        GET /remote-config         (JSON object of key -> text; {} without it)
//   failures.json             { "<path>": [ {"status": 500}, {"delayMs": 200}, {"drop": true},
//                                            {"hold": true} ] }   read at start
// Failures can also be scripted while running, through the methods below or the control endpoints
// under /_control/ (script, hold, release, held, requests, reset; see the README).
class PublisherServer {
public:
    struct Options {
        std::filesystem::path root;
        int port = 0;                 // 0: any free port
        std::ostream* log = nullptr;  // request log as JSON lines (none when null)
        int threads = 32;             // concurrent connections served (held requests keep theirs)
    };

    explicit PublisherServer(Options options);
    ~PublisherServer();  // Stop()
    PublisherServer(const PublisherServer&) = delete;
    PublisherServer& operator=(const PublisherServer&) = delete;

    // Binds 127.0.0.1 and serves on a thread of its own. False and *error when the port is taken.
    bool Start(std::string* error = nullptr);
    // Releases held requests, stops serving and waits for the serving thread.
    void Stop();
    int port() const { return port_; }
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT"

    // Routes: a method and a regular expression matched against the whole path. Routes added later
    // are tried first, so a route can replace a built-in one.
    using Handler = std::function<void(const ServerRequest&, ServerReply&)>;
    void AddRoute(std::string method, std::string pattern, Handler handler);

    // Failure scripting by exact path (without query).
    void Script(const std::string& path, std::vector<FailureStep> steps);  // replaces the path's script
    void Hold(const std::string& path);        // every later request to path waits
    bool ReleaseOne(const std::string& path);  // the oldest waiting request goes on; false: none waits
    void Release(const std::string& path);     // every waiting request goes on, holding ends
    int HeldCount(const std::string& path) const;
    // Waits (bounded) until at least count requests wait on path.
    bool WaitForHeld(const std::string& path, int count, std::chrono::milliseconds timeout) const;
    void Reset();  // scripts, holds (waiting requests go on) and the request log

    std::vector<RequestRecord> Requests() const;
    int CountRequests(const std::string& method, const std::string& path) const;

    // The content type served for a file name by extension.
    static std::string ContentTypeFor(const std::filesystem::path& file);

private:
    struct State;
    std::unique_ptr<State> state_;
    int port_ = 0;
};

// Parses "--root DIR --port N [--log FILE]"; used by the program and its test.
struct CommandLine {
    std::filesystem::path root;
    int port = 0;
    std::string logPath;  // "-" or empty: standard output
    std::string error;    // non-empty when the arguments are wrong
};
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace zumbra::publisher
