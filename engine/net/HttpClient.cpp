/*
 * Runs HTTP requests on one worker thread with libcurl's multi interface, loading the library at
 * run time. Send queues a Transfer under a mutex and wakes the worker; Run attaches it, libcurl's
 * callbacks fill the response or the destination file, and Finish settles the outcome and passes
 * the completion to Deliver. Cancel just records an id, which the worker acts on in a later pass.
 * Queue, cancel set and live ids are shared under the mutex, while the running map belongs to the
 * worker. The destructor stops and joins the worker before it cleans up the multi handle.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace zumbra {

namespace {

// Bodies of answers that are not written to a file are kept only this far when they are errors.
constexpr std::size_t kErrorBodyCap = 64 * 1024;

// libcurl is opened at the first request, not by the loader at every start: it and the libraries
// it needs (TLS, Kerberos, LDAP, SSH, ...) were about a third of the libraries a start loaded.
struct CurlApi {
    // True only when the library opened and every function below was found, so no pointer needs
    // its own null check once Start has seen it.
    bool loaded = false;
    std::string error;  // why it could not be opened
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_setopt)(CURLM*, CURLMoption, ...) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*) = nullptr;
    CURLMcode (*multi_wakeup)(CURLM*) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
};

CurlApi LoadCurl() {
    CurlApi api;
    // RTLD_NOW makes unresolved dependencies fail here rather than in the middle of a transfer,
    // and RTLD_LOCAL keeps the library's symbols out of later lookups by other libraries.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        api.error = "libcurl could not be loaded: ";
        api.error += why ? why : "unknown error";
        return api;
    }
    bool all = true;
    // Takes the pointer by reference, so the cast uses the exact signature declared in CurlApi. A
    // miss doesn't stop the search; with several misses, error names the last one.
    auto find = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        if (!fn) {
            all = false;
            api.error = "libcurl has no ";
            api.error += name;
        }
    };
    find(api.global_init, "curl_global_init");
    find(api.easy_init, "curl_easy_init");
    find(api.easy_setopt, "curl_easy_setopt");
    find(api.easy_getinfo, "curl_easy_getinfo");
    find(api.easy_strerror, "curl_easy_strerror");
    find(api.easy_cleanup, "curl_easy_cleanup");
    find(api.slist_append, "curl_slist_append");
    find(api.slist_free_all, "curl_slist_free_all");
    find(api.multi_init, "curl_multi_init");
    find(api.multi_setopt, "curl_multi_setopt");
    find(api.multi_add_handle, "curl_multi_add_handle");
    find(api.multi_remove_handle, "curl_multi_remove_handle");
    find(api.multi_perform, "curl_multi_perform");
    find(api.multi_info_read, "curl_multi_info_read");
    find(api.multi_poll, "curl_multi_poll");
    find(api.multi_wakeup, "curl_multi_wakeup");
    find(api.multi_cleanup, "curl_multi_cleanup");
    api.loaded = all;  // the library stays open for the process
    return api;
}

// The function-local static makes the load happen once even if threads race here. A failed load is
// kept as well and isn't tried again.
const CurlApi& Curl() {
    static const CurlApi api = LoadCurl();
    return api;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { Curl().global_init(CURL_GLOBAL_DEFAULT); });
}

// Folds ASCII A to Z only and ignores the locale, which suits header names: "Content-Type" equals
// "content-type", while bytes above 127 must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Line ends are stripped at the back only, because libcurl hands over header lines with their
    // closing CR LF.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

// Returns the first match when a header is repeated. An empty result means either a missing header
// or one with an empty value.
std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoreCase(key, name)) return value;
    }
    return {};
}

const char* ToString(HttpOutcome outcome) {
    switch (outcome) {
        case HttpOutcome::Completed: return "completed";
        case HttpOutcome::Timeout: return "timeout";
        case HttpOutcome::Cancelled: return "cancelled";
        case HttpOutcome::Refused: return "refused";
        case HttpOutcome::NoSpace: return "no space";
        case HttpOutcome::FileError: return "file error";
        case HttpOutcome::NetworkError: return "network error";
    }
    return "unknown";
}

// Holds the state that the client's callers and the worker share. Callers touch the mutex-guarded
// fields and Wake; apart from creation and final cleanup, the libcurl handles are worked on by the
// worker.
struct HttpClient::Impl {
    // One request from Send to Finish. libcurl keeps raw pointers to this object and its error
    // buffer, so it lives on the heap and changes owner by unique_ptr without changing its
    // address.
    struct Transfer {
        RequestId id = 0;
        HttpRequest request;
        Completion done;
        Progress progress;
        Impl* owner = nullptr;
        CURL* easy = nullptr;
        curl_slist* headerList = nullptr;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        HttpResponse response;
        std::FILE* file = nullptr;
        // Zero means no file error. OnBody and OpenDestination set it because libcurl reports just
        // a general write error, and Finish needs the cause.
        int fileErrno = 0;
        bool toFile = false;  // the current answer's body goes to the destination
        int lastPercent = -1;
        std::chrono::steady_clock::time_point lastReport{};

        // An attached easy handle must have left the multi handle before this runs; Run removes it
        // ahead of every Finish and before clearing the map.
        ~Transfer() {
            if (file) std::fclose(file);
            if (headerList) Curl().slist_free_all(headerList);
            if (easy) Curl().easy_cleanup(easy);
        }
    };

    Dispatcher dispatcher;
    // Wake is the one use from other threads, and curl_multi_wakeup is the libcurl multi call made
    // for that.
    CURLM* multi = nullptr;
    std::thread worker;
    // libcurl (and the TLS library under it) and the worker start with the first request: most
    // runs never send one, and their start-up should not pay for it.
    std::once_flag startOnce;
    // Set last in Start, so a true value means that the multi handle and the worker exist. It
    // stays false if libcurl could not be loaded.
    std::atomic<bool> started{false};

    mutable std::mutex mutex;  // guards the fields below
    std::vector<std::unique_ptr<Transfer>> incoming;
    // Ids asked to stop whose transfer has not finished yet. Cancel checks live first and Finish
    // erases from both sets under one lock, so this remains a subset of live.
    std::unordered_set<RequestId> cancels;
    std::unordered_set<RequestId> live;
    bool stopping = false;
    RequestId nextId = 0;

    // Worker thread only.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;

    // Without a dispatcher the call runs at once on the current thread, normally the worker. The
    // mutex must not be held here, since a callback may call Send or Cancel, which lock it.
    void Deliver(std::function<void()> call) {
        if (dispatcher) {
            dispatcher(std::move(call));
        } else {
            call();
        }
    }

    void Wake() { Curl().multi_wakeup(multi); }

    void Start() {
        // A failed load also uses up the once flag: the message is printed once, and later Sends
        // find started still false.
        std::call_once(startOnce, [this] {
            if (!Curl().loaded) {
                std::fprintf(stderr, "HttpClient: %s; every request fails\n", Curl().error.c_str());
                return;
            }
            GlobalInit();
            multi = Curl().multi_init();
            // Caps connections to a single host at eight; transfers that need another one wait
            // inside libcurl.
            Curl().multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 8L);
            worker = std::thread([this] { Run(); });
            started = true;
        });
    }

    // libcurl calls this once per complete header line. It must return the full length, as any
    // other value aborts the transfer.
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t length = size * count;
        std::string_view line(data, length);
        if (StartsWithIgnoreCase(line, "HTTP/")) {
            // A new answer (a redirect's or an interim one): only the last one counts.
            t->response.headers.clear();
            t->response.body.clear();
            t->toFile = false;
            long status = 0;
            const auto space = line.find(' ');
            // Reads the digits after the first space, so "HTTP/1.1 404 Not Found" goes 4, 40, 404.
            // A line without a space gives status 0, which OnBody treats as not successful.
            if (space != std::string_view::npos) {
                for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
                    status = status * 10 + (line[i] - '0');
            }
            t->response.status = status;
            return length;
        }
        const auto colon = line.find(':');
        // The blank line that ends the headers has no colon and is skipped, as is a line that
        // starts with one.
        if (colon != std::string_view::npos && colon > 0) {
            t->response.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                             std::string(Trim(line.substr(colon + 1))));
        }
        return length;
    }

    // Opens the destination and empties an existing file. A failure to create the parent
    // directories is not checked here, because the open then fails and supplies the errno.
    static bool OpenDestination(Transfer& t) {
        std::error_code ec;
        const auto parent = t.request.destination.parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        // Never through a link planted under the destination's name.
        const int fd = ::open(t.request.destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        t.file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!t.file) {
            // Saved before close, which could overwrite errno.
            t.fileErrno = errno;
            if (fd >= 0) ::close(fd);
            return false;
        }
        // With a 1 MiB buffer a full disk may show up only when the file is closed, which is why
        // Finish checks fclose.
        std::setvbuf(t.file, nullptr, _IOFBF, 1 << 20);
        return true;
    }

    // Routes the body by status: 2xx goes to the destination or to memory, anything else to a
    // capped error body. The file is opened at the first successful chunk, so an error answer
    // leaves an existing file untouched.
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t length = size * count;
        const long status = t->response.status;
        const bool success = status >= 200 && status < 300;
        if (success && !t->request.destination.empty()) {
            if (!t->file && !OpenDestination(*t)) return CURL_WRITEFUNC_ERROR;
            t->toFile = true;
            if (std::fwrite(data, 1, length, t->file) != length) {
                t->fileErrno = errno ? errno : EIO;
                return CURL_WRITEFUNC_ERROR;
            }
        } else if (success) {
            t->response.body.append(data, length);
        } else if (t->response.body.size() < kErrorBodyCap) {
            // Trims the chunk that crosses the cap: with 60000 bytes kept and 10000 arriving, 5536
            // are added to reach 65536. bytesReceived still grows by the full 10000.
            t->response.body.append(data, std::min(length, kErrorBodyCap - t->response.body.size()));
        }
        t->response.bytesReceived += length;
        return length;
    }

    // Returns 0 on every path, since another value would make libcurl abort. With a known size, 50
    // of 200 bytes is 25 percent; with an unknown one, percent is -1 and the time limit applies.
    static int OnProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(user);
        if (!t->progress || received <= 0) return 0;
        const int percent = total > 0 ? int(received * 100 / total) : -1;
        const auto now = std::chrono::steady_clock::now();
        // At most one report per percent, and no more often than every 20 ms without a known size.
        if (percent >= 0 ? percent == t->lastPercent : now - t->lastReport < std::chrono::milliseconds(20))
            return 0;
        t->lastPercent = percent;
        t->lastReport = now;
        // Copied into the closure because a dispatcher may run it after the transfer has been
        // destroyed.
        auto progress = t->progress;
        t->owner->Deliver([progress, r = std::uint64_t(received), n = std::uint64_t(total > 0 ? total : 0)] {
            progress(r, n);
        });
        return 0;
    }

    // Sets up the easy handle and adds it to the multi handle. The handle is stored in the
    // transfer first, so it is freed by the destructor even when this returns false.
    bool Attach(Transfer& t) {
        CURL* e = Curl().easy_init();
        if (!e) return false;
        t.easy = e;
        t.owner = this;
        t.response.url = t.request.url;
        Curl().easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
        Curl().easy_setopt(e, CURLOPT_PRIVATE, &t);
        Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        // Keeps libcurl from using signals for timeouts, which would affect the whole process from
        // a worker thread.
        Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Another scheme, in the address or in a redirect, ends as CURLE_UNSUPPORTED_PROTOCOL,
        // which Finish reports as Refused.
        Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, t.request.followRedirects ? 1L : 0L);
        Curl().easy_setopt(e, CURLOPT_MAXREDIRS, long(t.request.maxRedirects));
        // The loopback never goes through a proxy from the environment.
        Curl().easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        // Limits the whole transfer, not just the connection. Zero or less leaves libcurl's
        // default of no limit.
        if (t.request.timeoutMs > 0) Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, long(t.request.timeoutMs));
        Curl().easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024L);
        Curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        Curl().easy_setopt(e, CURLOPT_HEADERDATA, &t);
        Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        Curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);
        if (t.progress) {
            Curl().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
            Curl().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
            Curl().easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        }
        for (const auto& [name, value] : t.request.headers) {
            const std::string line = name + ": " + value;
            // libcurl copies the text, so the temporary line may go, but not the list itself: that
            // has to last as long as the transfer and is therefore kept in it.
            t.headerList = Curl().slist_append(t.headerList, line.c_str());
        }
        if (t.headerList) Curl().easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
        if (t.request.method == "POST") {
            // The size must come before COPYPOSTFIELDS, which copies that many bytes at once.
            // Otherwise libcurl would measure the body with strlen and cut it at the first zero
            // byte.
            Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.request.body.size()));
            Curl().easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t.request.body.c_str());
        } else if (t.request.method == "HEAD") {
            // Tells libcurl not to expect a body; changing just the method name would leave it
            // waiting for one.
            Curl().easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else if (t.request.method != "GET") {
            // Replaces the method name, as for PUT or DELETE. The body is added only if there is
            // one, because setting post fields turns the request into one that sends a body.
            Curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.request.method.c_str());
            if (!t.request.body.empty()) {
                Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.request.body.size()));
                Curl().easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t.request.body.c_str());
            }
        }
        return Curl().multi_add_handle(multi, e) == CURLM_OK;
    }

    // Ends a transfer: fills in the outcome and hands the completion over.
    void Finish(std::unique_ptr<Transfer> t, CURLcode code, bool cancelled) {
        HttpResponse& r = t->response;
        // The handle is null when the request was cancelled before Attach or easy_init failed. The
        // address belongs to the handle, so it is copied before the handle is freed.
        if (t->easy) {
            char* effective = nullptr;
            if (Curl().easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
                r.effectiveUrl = effective;
        }
        bool closeFailed = false;
        if (t->file) {
            if (std::fclose(t->file) != 0) {
                t->fileErrno = errno ? errno : EIO;
                closeFailed = true;
            }
            t->file = nullptr;
        }
        // Tested first because cancelled transfers arrive with CURLE_OK. Bytes already written to
        // the destination stay there.
        if (cancelled) {
            r.outcome = HttpOutcome::Cancelled;
            r.error = "Request has been cancelled.";
        } else if (code == CURLE_OK && closeFailed) {
            r.outcome = t->fileErrno == ENOSPC ? HttpOutcome::NoSpace : HttpOutcome::FileError;
            r.error = std::string("Could not write the file: ") + std::strerror(t->fileErrno);
        } else if (code == CURLE_OK) {
            r.outcome = HttpOutcome::Completed;
            // An empty 2xx body still makes a (empty) file.
            if (r.ok() && !t->request.destination.empty() && !t->toFile) {
                if (OpenDestination(*t)) {
                    std::fclose(t->file);
                    t->file = nullptr;
                } else {
                    r.outcome = t->fileErrno == ENOSPC ? HttpOutcome::NoSpace : HttpOutcome::FileError;
                    r.error = std::string("Could not write the file: ") + std::strerror(t->fileErrno);
                }
            }
        } else {
#ifdef NDEBUG
            // libcurl's detailed text can quote the server (a redirect's scheme, say): release
            // builds keep only the fixed description of the code, which may end up in logs.
            r.error = Curl().easy_strerror(code);
#else
            r.error = t->errorBuffer[0] ? t->errorBuffer : Curl().easy_strerror(code);
#endif
            switch (code) {
                case CURLE_OPERATION_TIMEDOUT: r.outcome = HttpOutcome::Timeout; break;
                case CURLE_UNSUPPORTED_PROTOCOL:
                case CURLE_URL_MALFORMAT: r.outcome = HttpOutcome::Refused; break;
                case CURLE_WRITE_ERROR:
                    // A full disk gets its own outcome; other write errors, including those
                    // without an errno, become FileError.
                    r.outcome = t->fileErrno == ENOSPC ? HttpOutcome::NoSpace : HttpOutcome::FileError;
                    if (t->fileErrno) r.error = std::string("Could not write the file: ") + std::strerror(t->fileErrno);
                    break;
                default: r.outcome = HttpOutcome::NetworkError; break;
            }
        }
        {
            // Done before delivery, so inside its own completion a request is no longer counted by
            // activeCount and Cancel of its id returns false.
            std::lock_guard lock(mutex);
            live.erase(t->id);
            cancels.erase(t->id);
        }
        auto done = std::move(t->done);
        // Moved out before the reset below, since r refers into the transfer. The shared pointer
        // lets copies of the closure share one response.
        auto response = std::make_shared<HttpResponse>(std::move(r));
        t.reset();  // the easy handle is gone before anyone hears of the end
        if (done) Deliver([done = std::move(done), response] { done(*response); });
    }

    // Each pass takes new requests, applies cancels, drives the transfers, collects finished ones
    // and then sleeps. The lock covers just the hand-over, so callbacks run without it.
    void Run() {
        while (true) {
            std::vector<std::unique_ptr<Transfer>> added;
            std::unordered_set<RequestId> cancelled;
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                added.swap(incoming);
                // A copy: an id stays in `cancels` until its transfer has finished, so a second
                // Cancel of it meanwhile still answers false.
                if (!cancels.empty()) cancelled = cancels;
            }
            for (auto& t : added) {
                // Cancelled while still queued: it is finished without any network traffic.
                if (cancelled.count(t->id)) {
                    Finish(std::move(t), CURLE_OK, true);
                    continue;
                }
                if (!Attach(*t)) {
                    Finish(std::move(t), CURLE_FAILED_INIT, false);
                    continue;
                }
                CURL* e = t->easy;
                running.emplace(e, std::move(t));
            }
            if (!cancelled.empty()) {
                for (auto it = running.begin(); it != running.end();) {
                    if (cancelled.count(it->second->id)) {
                        // Must precede Finish, which destroys the easy handle; libcurl wants a
                        // handle out of the multi handle before it is cleaned up.
                        Curl().multi_remove_handle(multi, it->first);
                        auto t = std::move(it->second);
                        it = running.erase(it);
                        Finish(std::move(t), CURLE_OK, true);
                    } else {
                        ++it;
                    }
                }
            }
            int stillRunning = 0;
            Curl().multi_perform(multi, &stillRunning);
            int left = 0;
            while (CURLMsg* msg = Curl().multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // Handle and result are copied first, because removing the handle invalidates the
                // message.
                CURL* e = msg->easy_handle;
                const CURLcode code = msg->data.result;
                Curl().multi_remove_handle(multi, e);
                auto it = running.find(e);
                if (it == running.end()) continue;
                auto t = std::move(it->second);
                running.erase(it);
                Finish(std::move(t), code, false);
            }
            // Sleeps until there is socket activity, a Wake or the timeout: 1000 ms when idle, 100
            // ms with transfers running. A Wake sent before the poll starts makes it return at
            // once, so a request queued in between doesn't wait.
            Curl().multi_poll(multi, nullptr, 0, running.empty() ? 1000 : 100, nullptr);
        }
        // On stopping, running transfers are dropped without a completion. The handles leave the
        // multi handle before clear destroys them.
        for (auto& [e, t] : running) Curl().multi_remove_handle(multi, e);
        running.clear();
    }
};

HttpClient::HttpClient(Dispatcher dispatcher) : impl_(std::make_unique<Impl>()) {
    impl_->dispatcher = std::move(dispatcher);
}

// Requests still queued or running end without their completion being called. It joins the worker,
// so it must not be run from a callback on that thread, which is where callbacks run without a
// dispatcher.
HttpClient::~HttpClient() {
    if (!impl_->started) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->Wake();
    if (impl_->worker.joinable()) impl_->worker.join();
    // Needs no lock, as the worker has been joined; these transfers were never attached.
    impl_->incoming.clear();
    Curl().multi_cleanup(impl_->multi);
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Completion done, Progress progress) {
    impl_->Start();
    if (!impl_->started) {
        HttpResponse r;
        r.url = request.url;
        r.outcome = HttpOutcome::NetworkError;
        r.error = Curl().error;
        // Delivered before the lock is taken, so the callback may use the client. Without a
        // dispatcher it runs before Send has returned the id.
        if (done) impl_->Deliver([done = std::move(done), r = std::move(r)] { done(r); });
        std::lock_guard lock(impl_->mutex);
        // Still a fresh id, but it is not added to live, so Cancel returns false for it.
        return ++impl_->nextId;
    }
    auto t = std::make_unique<Impl::Transfer>();
    t->request = std::move(request);
    t->done = std::move(done);
    t->progress = std::move(progress);
    RequestId id;
    {
        // Id, live entry and queue entry are set under one lock, so the worker can't finish a
        // request that isn't registered yet. Ids count up from 1.
        std::lock_guard lock(impl_->mutex);
        id = ++impl_->nextId;
        t->id = id;
        impl_->live.insert(id);
        impl_->incoming.push_back(std::move(t));
    }
    impl_->Wake();
    return id;
}

// True means the cancel was recorded, not that it wins: a transfer that completes in the worker's
// current pass still reports its own outcome. False means the id is unknown, finished or already
// being cancelled.
bool HttpClient::Cancel(RequestId id) {
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->live.count(id) || !impl_->cancels.insert(id).second) return false;
    }
    impl_->Wake();
    return true;
}

// Counts queued and running requests alike, up to the moment Finish removes them.
std::size_t HttpClient::activeCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->live.size();
}

}  // namespace zumbra
