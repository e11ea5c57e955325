#include "PublisherServer.h"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#if defined(__SANITIZE_THREAD__)
// Debian's cpp-httplib is not built with ThreadSanitizer, so the locking inside it is invisible to
// the sanitizer; what races between its own threads is its business, not ours.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\n";
}
#endif

namespace zumbra::publisher {

namespace {

using Json = nlohmann::json;

// Past this count requests are still answered, numbered and logged, but no longer kept in memory
// for Requests().
constexpr std::size_t kMaxRecords = 100000;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char holding a byte above 127 can be.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Opens at the end so that tellg gives the size, then reads everything in one call. An empty file
// yields an empty string, while a file that cannot be opened or fully read yields nullopt.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const auto size = std::streamoff(in.tellg());
    if (size < 0) return std::nullopt;
    std::string data(std::size_t(size), '\0');
    in.seekg(0);
    if (size > 0 && !in.read(data.data(), size)) return std::nullopt;
    return data;
}

std::optional<Json> ReadJsonFile(const std::filesystem::path& path) {
    auto text = ReadFile(path);
    if (!text) return std::nullopt;
    // With exceptions turned off, malformed text comes back as a discarded value, so callers see a
    // broken file the same way as an absent one.
    auto json = Json::parse(*text, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

// The file under base named by relative, or none when it would leave base.
std::optional<std::filesystem::path> Inside(const std::filesystem::path& base, const std::string& relative) {
    if (relative.empty() || relative.find('\\') != std::string::npos || relative.find('\0') != std::string::npos)
        return std::nullopt;
    const std::filesystem::path rel(relative);
    if (rel.is_absolute()) return std::nullopt;
    // Refuses ".." as a whole path component, so a name such as "a..b" still passes.
    for (const auto& part : rel) {
        if (part == "..") return std::nullopt;
    }
    std::error_code ec;
    // Resolves symbolic links as well, so a link under base that points elsewhere fails the
    // comparison below. The weak form accepts a path that does not exist yet, so callers still
    // have to check for the file.
    const auto canonicalBase = std::filesystem::weakly_canonical(base, ec);
    if (ec) return std::nullopt;
    const auto full = std::filesystem::weakly_canonical(base / rel, ec);
    if (ec) return std::nullopt;
    // Compares component by component rather than as text: with base /srv/assets, the path
    // /srv/assets-old/x shares the text prefix but differs at "assets-old" and is refused.
    const auto [end, _] = std::mismatch(canonicalBase.begin(), canonicalBase.end(), full.begin(), full.end());
    if (end != canonicalBase.end()) return std::nullopt;
    return full;
}

// Anything but an object gives a default step. The delay is clamped to one minute, so 90000
// becomes 60000 and -5 becomes 0.
FailureStep StepFromJson(const Json& j) {
    FailureStep step;
    if (!j.is_object()) return step;
    step.status = j.value("status", 0);
    step.delayMs = std::clamp(j.value("delayMs", 0), 0, 60000);
    step.drop = j.value("drop", false);
    step.hold = j.value("hold", false);
    return step;
}

}  // namespace

// Header names compare without regard to case, and the first match wins. An absent header and an
// empty one both return an empty string.
std::string ServerRequest::Header(const std::string& name) const {
    const auto wanted = Lower(name);
    for (const auto& [key, value] : headers) {
        if (Lower(key) == wanted) return value;
    }
    return {};
}

// Lives behind a pointer, so its address stays fixed for the handlers and the server thread that
// keep it. The three mutexes guard separate things and are not held together: logging and file
// reading happen after the main one is released.
struct PublisherServer::State {
    Options options;
    httplib::Server server;
    std::thread thread;
    bool started = false;

    struct Route {
        std::string method;
        std::regex pattern;
        Handler handler;
    };

    mutable std::mutex mutex;  // everything below
    // One condition variable serves held requests, delayed requests and WaitForHeld callers. It is
    // therefore signalled with notify_all: notify_one could wake a waiter whose condition has not
    // changed.
    mutable std::condition_variable changed;
    std::vector<Route> routes;  // tried last to first
    std::map<std::string, std::deque<FailureStep>> scripts;
    // Paths under a standing hold, which catches each new request until it is lifted. A scripted
    // step with hold set stops just the one request that takes it.
    std::set<std::string> holding;
    std::map<std::string, std::deque<std::shared_ptr<bool>>> waiting;  // released flags, oldest first
    bool stopping = false;
    std::vector<RequestRecord> records;
    std::int64_t sequence = 0;

    // Keeps log lines whole when several workers finish together, without making other requests
    // wait for the output.
    std::mutex logMutex;

    // Large files stay in memory while their size and time are unchanged, so serving them costs
    // only the sending (small ones are read every time, so a file rewritten at once is never stale).
    struct CachedFile {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        std::shared_ptr<const std::string> content;
    };
    std::mutex filesMutex;
    std::map<std::filesystem::path, CachedFile> files;
    // Returns null when the file cannot be read. The content is shared, so replacing a cache entry
    // leaves replies that are still being sent with the old bytes intact.
    std::shared_ptr<const std::string> FileContent(const std::filesystem::path& file) {
        constexpr std::uintmax_t kCachedFrom = 256 * 1024;
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        const auto time = std::filesystem::last_write_time(file, ec);
        if (!ec && size >= kCachedFrom) {
            std::lock_guard lock(filesMutex);
            if (auto it = files.find(file); it != files.end() && it->second.size == size && it->second.time == time)
                return it->second.content;
        }
        auto content = ReadFile(file);
        if (!content) return nullptr;
        auto shared = std::make_shared<const std::string>(std::move(*content));
        // The size was taken before the read, so a file that grew in between is served but not
        // cached. If 300000 bytes were measured and 310000 read, storing them would pair the
        // content with the wrong size.
        if (!ec && size >= kCachedFrom && shared->size() == size) {
            std::lock_guard lock(filesMutex);
            files[file] = {time, size, shared};
        }
        return shared;
    }

    // Waits until released or stopping; false when the server stops.
    bool WaitHeld(std::unique_lock<std::mutex>& lock, const std::string& path) {
        // The caller must hold the mutex through lock; waiting gives it up and takes it back
        // before returning. Each request waits on its own flag, so a single one can be released
        // while others on the same path stay.
        auto released = std::make_shared<bool>(false);
        waiting[path].push_back(released);
        // Tells WaitForHeld that one more request has arrived at the hold.
        changed.notify_all();
        changed.wait(lock, [&] { return *released || stopping; });
        auto& queue = waiting[path];
        // Removes this request's own flag by pointer, since threads can wake in another order than
        // they queued.
        queue.erase(std::remove(queue.begin(), queue.end(), released), queue.end());
        changed.notify_all();
        return !stopping;
    }

    // Takes the record by value, so it can be numbered under the mutex and written to the log
    // after the mutex is free.
    void Record(RequestRecord record) {
        {
            std::lock_guard lock(mutex);
            record.sequence = ++sequence;
            if (records.size() < kMaxRecords) records.push_back(record);
        }
        if (!options.log) return;
        Json line = {{"seq", record.sequence},        {"method", record.method},
                     {"path", record.path},           {"query", record.query},
                     {"status", record.status},       {"outcome", record.outcome},
                     {"bytes", record.bytes},         {"ms", record.durationMs}};
        // The replace handler matters because paths and queries come from clients and may hold
        // invalid UTF-8, on which dump would otherwise throw. The flush makes the line visible to
        // a reader at once.
        std::lock_guard lock(logMutex);
        *options.log << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        options.log->flush();
    }

    void Control(const ServerRequest& request, ServerReply& reply);
    void Handle(const httplib::Request& req, httplib::Response& res);
};

PublisherServer::PublisherServer(Options options) : state_(std::make_unique<State>()) {
    state_->options = std::move(options);
    auto& s = *state_;
    const auto root = s.options.root;

    // The raw state pointer stays valid because the State owns the routes, and with them this
    // handler.
    AddRoute("GET", "/assets/(.+)", [root, state = state_.get()](const ServerRequest& request, ServerReply& reply) {
        const auto file = Inside(root / "assets", request.captures.at(0));
        std::error_code ec;
        if (!file || !std::filesystem::is_regular_file(*file, ec)) {
            reply.status = 404;
            reply.body = "not found";
            return;
        }
        reply.sharedBody = state->FileContent(*file);
        if (!reply.sharedBody) {
            reply.status = 500;
            return;
        }
        reply.contentType = ContentTypeFor(*file);
        // Read on each request, so edits take effect at once. Keys are full request paths such as
        // "/assets/a.mp4", and an entry overrides the type derived from the extension.
        if (auto types = ReadJsonFile(root / "content-types.json"); types && types->is_object()) {
            if (auto it = types->find(request.path); it != types->end() && it->is_string())
                reply.contentType = it->get<std::string>();
        }
    });
    // POST /api/config answers with the content of api/config.json under the root. The pattern has
    // no slash, so names cannot reach into subfolders.
    AddRoute("POST", "/api/([A-Za-z0-9_.-]+)", [root](const ServerRequest& request, ServerReply& reply) {
        const auto& name = request.captures.at(0);
        if (auto file = Inside(root / "api", name + ".json")) {
            if (auto text = ReadFile(*file)) {
                reply.contentType = "application/json";
                reply.body = std::move(*text);
                return;
            }
        }
        // Events are accepted without a prepared file, but an api/event.json takes precedence
        // because it is tried first.
        if (name == "event") {
            reply.contentType = "application/json";
            reply.body = "{}";
            return;
        }
        reply.status = 404;
        reply.body = "not found";
    });
    AddRoute("GET", "/impression/(.*)", [](const ServerRequest&, ServerReply& reply) { reply.status = 200; });
    AddRoute("GET", "/click/([^/]+)", [root](const ServerRequest& request, ServerReply& reply) {
        const auto& id = request.captures.at(0);
        std::string store = "market://details?id=" + id;
        // An entry for the id in clicks.json replaces the market link, for example to send the
        // click to an ordinary web page.
        if (auto clicks = ReadJsonFile(root / "clicks.json"); clicks && clicks->is_object()) {
            if (auto it = clicks->find(id); it != clicks->end() && it->is_string()) store = it->get<std::string>();
        }
        reply.status = 302;
        reply.headers.emplace_back("Location", store);
    });
    // A redirect to anywhere, for clients that must refuse some targets.
    AddRoute("GET", "/redirect", [](const ServerRequest& request, ServerReply& reply) {
        auto it = request.params.find("to");
        if (it == request.params.end()) {
            reply.status = 400;
            return;
        }
        reply.status = 302;
        reply.headers.emplace_back("Location", it->second);
    });
    AddRoute("GET", "/remote-config", [root](const ServerRequest&, ServerReply& reply) {
        reply.contentType = "application/json";
        auto values = ReadJsonFile(root / "remote-config.json");
        reply.body = values && values->is_object() ? values->dump() : "{}";
    });

    // Read once, at construction. With {"/api/x": [{"status": 500}, {"delayMs": 200}]} the first
    // request to /api/x gets a 500, the second is answered normally after 200 ms, and the third is
    // untouched.
    if (auto failures = ReadJsonFile(root / "failures.json"); failures && failures->is_object()) {
        for (const auto& [path, steps] : failures->items()) {
            std::vector<FailureStep> list;
            if (steps.is_array()) {
                for (const auto& step : steps) list.push_back(StepFromJson(step));
            }
            Script(path, std::move(list));
        }
    }

    // A held or delayed request occupies its worker thread for the whole wait. With a single
    // worker, one hold would also block the control request meant to release it, hence at least
    // four.
    s.server.new_task_queue = [threads = std::max(4, s.options.threads)] {
        return new httplib::ThreadPool(std::size_t(threads));
    };
    // Headers and body go out in separate writes: without this, Nagle and delayed ACKs stall each answer.
    s.server.set_tcp_nodelay(true);
    s.server.set_keep_alive_max_count(1000);
    // An idle keep-alive connection also occupies a worker, so it is given up after one second.
    s.server.set_keep_alive_timeout(1);
    s.server.set_payload_max_length(16 * 1024 * 1024);
    auto handler = [state = state_.get()](const httplib::Request& req, httplib::Response& res) {
        state->Handle(req, res);
    };
    // httplib is given catch-all patterns and the real routing happens in Handle, so routes can be
    // added while the server runs. HEAD requests arrive through the Get handler.
    s.server.Get(".*", handler);
    s.server.Post(".*", handler);
    s.server.Put(".*", handler);
    s.server.Delete(".*", handler);
}

PublisherServer::~PublisherServer() {
    Stop();
}

// Binds on the calling thread, so a port in use is reported here and BaseUrl is right once this
// returns true. Port 0 takes any free port. Calling it again while started does nothing and
// succeeds.
bool PublisherServer::Start(std::string* error) {
    auto& s = *state_;
    if (s.started) return true;
    const int port = s.options.port == 0 ? s.server.bind_to_any_port("127.0.0.1")
                                         : (s.server.bind_to_port("127.0.0.1", s.options.port) ? s.options.port : -1);
    if (port <= 0) {
        if (error) *error = "could not bind 127.0.0.1:" + std::to_string(s.options.port);
        return false;
    }
    port_ = port;
    s.started = true;
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    // A stop before the loop runs would be lost, so Start returns only once it serves.
    for (int i = 0; i < 5000 && !s.server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void PublisherServer::Stop() {
    auto& s = *state_;
    if (!s.started) return;
    {
        // Setting the flag under the mutex keeps a waiter from checking it just before the change
        // and then sleeping through the notification.
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.changed.notify_all();
    // Must follow the wake-up above: the listening thread ends after its workers do, so a request
    // still held would make the join wait forever.
    s.server.stop();
    if (s.thread.joinable()) s.thread.join();
    s.started = false;
}

std::string PublisherServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

// The pattern has to match the whole path, and its groups become the request's captures. Since
// later routes are tried first, adding one with a built-in pattern overrides the built-in. An
// invalid pattern throws std::regex_error.
void PublisherServer::AddRoute(std::string method, std::string pattern, Handler handler) {
    std::lock_guard lock(state_->mutex);
    state_->routes.push_back({std::move(method), std::regex(pattern), std::move(handler)});
}

// Replaces whatever steps were left for the path; an empty list returns it to normal answers.
void PublisherServer::Script(const std::string& path, std::vector<FailureStep> steps) {
    std::lock_guard lock(state_->mutex);
    state_->scripts[path] = std::deque<FailureStep>(steps.begin(), steps.end());
}

// Affects requests that reach the hold check from now on; those already past it finish as usual.
void PublisherServer::Hold(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    state_->holding.insert(path);
}

bool PublisherServer::ReleaseOne(const std::string& path) {
    {
        std::lock_guard lock(state_->mutex);
        auto it = state_->waiting.find(path);
        if (it == state_->waiting.end()) return false;
        // A released flag stays queued until its thread wakes, so released ones are skipped. Two
        // quick calls thus let two requests go rather than releasing the oldest twice.
        auto flag = std::find_if(it->second.begin(), it->second.end(), [](const auto& f) { return !*f; });
        if (flag == it->second.end()) return false;
        **flag = true;
    }
    state_->changed.notify_all();
    return true;
}

// Lifts the hold and frees the requests waiting on it, whereas ReleaseOne leaves the hold in place
// for later arrivals.
void PublisherServer::Release(const std::string& path) {
    {
        std::lock_guard lock(state_->mutex);
        state_->holding.erase(path);
        if (auto it = state_->waiting.find(path); it != state_->waiting.end()) {
            for (auto& flag : it->second) *flag = true;
        }
    }
    state_->changed.notify_all();
}

int PublisherServer::HeldCount(const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->waiting.find(path);
    if (it == state_->waiting.end()) return 0;
    return int(std::count_if(it->second.begin(), it->second.end(), [](const auto& f) { return !*f; }));
}

// Returns at once if enough requests are already waiting, and false if the time runs out first.
// Released requests that have not woken yet are not counted.
bool PublisherServer::WaitForHeld(const std::string& path, int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] {
        auto it = state_->waiting.find(path);
        if (it == state_->waiting.end()) return count <= 0;
        return std::count_if(it->second.begin(), it->second.end(), [](const auto& f) { return !*f; }) >= count;
    });
}

// Routes, cached files and the sequence counter are kept. Held requests are let go and answered
// normally, so their records can still appear after the list was cleared.
void PublisherServer::Reset() {
    {
        std::lock_guard lock(state_->mutex);
        state_->scripts.clear();
        state_->holding.clear();
        for (auto& [path, flags] : state_->waiting) {
            for (auto& flag : flags) *flag = true;
        }
        state_->records.clear();
    }
    state_->changed.notify_all();
}

std::vector<RequestRecord> PublisherServer::Requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->records;
}

// The path is compared exactly and without the query, which is recorded separately.
int PublisherServer::CountRequests(const std::string& method, const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    return int(std::count_if(state_->records.begin(), state_->records.end(),
                             [&](const RequestRecord& r) { return r.method == method && r.path == path; }));
}

std::string PublisherServer::ContentTypeFor(const std::filesystem::path& file) {
    static const std::map<std::string, std::string> types = {
        {".mp4", "video/mp4"},  {".html", "text/html"},        {".htm", "text/html"},
        {".png", "image/png"},  {".gif", "image/gif"},         {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"}, {".json", "application/json"}, {".txt", "text/plain"},
    };
    auto it = types.find(Lower(file.extension().string()));
    return it == types.end() ? "application/octet-stream" : it->second;
}

// Runs for paths that begin with /_control/, which Handle has checked before the prefix is cut off
// here.
void PublisherServer::State::Control(const ServerRequest& request, ServerReply& reply) {
    reply.contentType = "application/json";
    const std::string command = request.path.substr(std::string("/_control/").size());
    // An empty, malformed or non-object body counts as an empty object, so a command can be given
    // by query parameters alone.
    auto body = Json::parse(request.body.empty() ? "{}" : request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) body = Json::object();
    // The query wins over the body. Integers in the body become text, so {"count": 2} and ?count=2
    // mean the same; values of other types read as absent.
    auto param = [&](const std::string& name) -> std::string {
        if (auto it = request.params.find(name); it != request.params.end()) return it->second;
        if (auto it = body.find(name); it != body.end()) {
            if (it->is_string()) return it->get<std::string>();
            if (it->is_number_integer()) return std::to_string(it->get<long long>());
        }
        return {};
    };
    const std::string path = param("path");
    // Held through all the commands. The public Script, Hold, Release and Reset lock this same
    // non-recursive mutex, so calling them from here would deadlock, and their work is done inline
    // instead.
    std::unique_lock lock(mutex);
    if (command == "script" && request.method == "POST" && !path.empty()) {
        std::deque<FailureStep> steps;
        if (auto it = body.find("steps"); it != body.end() && it->is_array()) {
            for (const auto& step : *it) steps.push_back(StepFromJson(step));
        }
        scripts[path] = std::move(steps);
        reply.body = R"({"ok":true})";
    } else if (command == "hold" && request.method == "POST" && !path.empty()) {
        holding.insert(path);
        reply.body = R"({"ok":true})";
    } else if (command == "release" && request.method == "POST" && !path.empty()) {
        const std::string count = param("count");
        auto& flags = waiting[path];
        if (count.empty()) {
            holding.erase(path);
            for (auto& flag : flags) *flag = true;
        } else {
            // With three requests waiting and a count of 2, the two oldest go on, the third stays
            // and the path remains held. Text that is not a number reads as 0 and releases
            // nothing.
            int n = std::atoi(count.c_str());
            for (auto& flag : flags) {
                if (n <= 0) break;
                if (!*flag) {
                    *flag = true;
                    --n;
                }
            }
        }
        changed.notify_all();
        reply.body = R"({"ok":true})";
    } else if (command == "held" && request.method == "GET") {
        const auto& flags = waiting[path];
        const auto n = std::count_if(flags.begin(), flags.end(), [](const auto& f) { return !*f; });
        reply.body = Json{{"held", n}}.dump();
    } else if (command == "requests" && request.method == "GET") {
        Json list = Json::array();
        for (const auto& r : records) {
            list.push_back({{"seq", r.sequence}, {"method", r.method}, {"path", r.path}, {"query", r.query},
                            {"status", r.status}, {"outcome", r.outcome}, {"bytes", r.bytes}});
        }
        reply.body = list.dump(-1, ' ', false, Json::error_handler_t::replace);
    } else if (command == "reset" && request.method == "POST") {
        scripts.clear();
        holding.clear();
        for (auto& [p, flags] : waiting) {
            for (auto& flag : flags) *flag = true;
        }
        // This reset request is itself recorded once it is answered, so the list restarts with its
        // own entry.
        records.clear();
        changed.notify_all();
        reply.body = R"({"ok":true})";
    } else {
        reply.status = 404;
        reply.body = R"({"error":"unknown control command"})";
    }
}

void PublisherServer::State::Handle(const httplib::Request& req, httplib::Response& res) {
    const auto started = std::chrono::steady_clock::now();
    ServerRequest request;
    request.method = req.method;
    request.path = req.path;
    // The raw query is taken from the target because the parsed parameters are already decoded.
    if (auto q = req.target.find('?'); q != std::string::npos) request.query = req.target.substr(q + 1);
    request.body = req.body;
    for (const auto& [key, value] : req.params) request.params.emplace(key, value);
    for (const auto& [key, value] : req.headers) request.headers.emplace_back(key, value);

    RequestRecord record;
    record.method = request.method;
    record.path = request.path;
    record.query = request.query;

    // Moves the record away, so it may run once per request, and each path through Handle calls it
    // just before leaving. It runs before httplib sends the answer, so the time covers holds and
    // delays but not the sending.
    auto finish = [&](int status, std::string outcome, std::size_t bytes) {
        record.status = status;
        record.outcome = std::move(outcome);
        record.bytes = bytes;
        record.durationMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        Record(std::move(record));
    };
    auto apply = [&](const ServerReply& reply) {
        res.status = reply.status;
        for (const auto& [key, value] : reply.headers) res.set_header(key, value);
        if (reply.sharedBody) {
            // The provider keeps its own share of the content, which httplib reads after Handle
            // has returned.
            res.set_content_provider(reply.sharedBody->size(), reply.contentType,
                                     [body = reply.sharedBody](std::size_t offset, std::size_t length,
                                                               httplib::DataSink& sink) {
                                         return sink.write(body->data() + offset, length);
                                     });
        } else if (!reply.body.empty() || reply.status == 200) {
            // An empty 200 still gets its content type, while other empty replies, such as a
            // redirect, carry no content.
            res.set_content(reply.body, reply.contentType);
        }
    };

    // Comes before scripts and holds, so a command cannot be caught by the failures it is there to
    // control.
    if (request.path.rfind("/_control/", 0) == 0) {
        ServerReply reply;
        Control(request, reply);
        apply(reply);
        finish(reply.status, "control", reply.body.size());
        return;
    }

    FailureStep step;
    Handler handler;
    {
        std::unique_lock lock(mutex);
        // Taken and removed under the lock, so two simultaneous requests to a path get two
        // different steps. The step is used up even if the request then waits in a hold.
        if (auto it = scripts.find(request.path); it != scripts.end() && !it->second.empty()) {
            step = it->second.front();
            it->second.pop_front();
        }
        if (step.hold || holding.count(request.path)) {
            if (!WaitHeld(lock, request.path)) {
                res.status = 503;
                // finish ends in Record, which locks the same mutex, so it has to be free by then.
                lock.unlock();
                finish(503, "stopped while held", 0);
                return;
            }
        }
        if (step.delayMs > 0) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.delayMs);
            // Waiting on the condition variable frees the mutex for other requests and lets Stop
            // cut the delay short. Other notifications find stopping still false and the wait goes
            // on.
            changed.wait_until(lock, until, [&] { return stopping; });
        }
        for (auto it = routes.rbegin(); it != routes.rend() && !step.drop && step.status == 0; ++it) {
            std::smatch match;
            const bool methodMatches = it->method == request.method || (it->method == "GET" && request.method == "HEAD");
            if (methodMatches && std::regex_match(request.path, match, it->pattern)) {
                // Starts at 1 because match 0 is the whole path: for /assets/img/a.png the first
                // capture is "img/a.png".
                for (std::size_t i = 1; i < match.size(); ++i) request.captures.push_back(match[i].str());
                // Copied so it can run after the mutex is released. A slow handler then holds up
                // nobody, and a route added meanwhile may move the vector's elements without harm.
                handler = it->handler;
                break;
            }
        }
    }

    if (step.drop) {
        // The headers promise a body that never comes: the client sees the connection cut.
        res.status = 200;
        res.set_content_provider(1024, "application/octet-stream",
                                 [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        finish(200, "dropped", 0);
        return;
    }
    // A scripted status is sent with an empty body and the route's handler does not run.
    if (step.status != 0) {
        res.status = step.status;
        finish(step.status, "scripted", 0);
        return;
    }
    if (!handler) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        finish(404, "not found", 0);
        return;
    }
    ServerReply reply;
    try {
        handler(request, reply);
    } catch (const std::exception&) {
        // Starts over with a fresh reply, so headers or a body set before the exception do not go
        // out with the 500.
        reply = ServerReply{};
        reply.status = 500;
    }
    apply(reply);
    finish(reply.status, "served", reply.sharedBody ? reply.sharedBody->size() : reply.body.size());
}

// Stops at the first problem and describes it in error, so the other fields count only when error
// is empty. A repeated option takes its last value.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool haveRoot = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& a = arguments[i];
        // Steps i onto the value, so the loop does not read it as an option next; call it once per
        // option. The next argument is taken as it is, even if it begins with dashes.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= arguments.size()) {
                line.error = a + " needs a value";
                return nullptr;
            }
            return &arguments[++i];
        };
        if (a == "--root") {
            const auto* v = value();
            if (!v) return line;
            line.root = *v;
            haveRoot = true;
        } else if (a == "--port") {
            const auto* v = value();
            if (!v) return line;
            char* end = nullptr;
            const long port = std::strtol(v->c_str(), &end, 10);
            // For "80x" strtol stops at the x, which the end check catches. A number too large for
            // long comes back as the largest long and fails the range check. Zero is allowed, as
            // Start reads it as any free port.
            if (v->empty() || *end != '\0' || port < 0 || port > 65535) {
                line.error = "--port takes a number from 0 to 65535";
                return line;
            }
            line.port = int(port);
        } else if (a == "--log") {
            const auto* v = value();
            if (!v) return line;
            line.logPath = *v;
        } else {
            line.error = "unknown argument " + a;
            return line;
        }
    }
    if (!haveRoot) {
        line.error = "--root DIR is required";
    } else {
        // With an error code, a missing or unreadable folder becomes a message for the user
        // instead of an exception.
        std::error_code ec;
        if (!std::filesystem::is_directory(line.root, ec)) line.error = "--root is not a folder: " + line.root.string();
    }
    return line;
}

}  // namespace zumbra::publisher
