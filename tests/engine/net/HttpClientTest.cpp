/*
 * Checks the HTTP client against a publisher server running in the same process. The fixture
 * writes files under a temporary root, sends requests through the client and waits on a collector
 * guarded by a lock, because completions arrive on other threads. Scripted replies produce
 * failures on demand, while held paths keep a transfer open so that cancelling or destroying the
 * client happens at a known point. The server must be started before an address is built from it,
 * and the client must be gone before the server stops. A collector has to outlive the transfers
 * that report to it.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "PublisherServer.h"
#include "support/NetTesting.h"

namespace zumbra {
namespace {

using publisher::FailureStep;
using publisher::PublisherServer;
using testing::PumpUntil;
using testing::TempDir;
using testing::WriteFile;

// Collects completions from any thread.
class Results {
public:
    // The callback refers back to this object, so it must stay alive until the transfer has
    // completed or its client has been destroyed.
    HttpClient::Completion Collector() {
        return [this](const HttpResponse& r) {
            std::lock_guard lock(mutex_);
            responses_.push_back(r);
        };
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return responses_.size();
    }
    bool WaitFor(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        // Waits for at least n. A test that needs exactly n has to wait a little longer and then
        // compare the count, as the cancel and many-threads tests do.
        return PumpUntil([&] { return count() >= n; }, {}, timeout);
    }
    // Returns a copy made under the lock, because another completion may move the stored responses
    // as the vector grows. An index past the end throws.
    HttpResponse at(std::size_t i) const {
        std::lock_guard lock(mutex_);
        return responses_.at(i);
    }

private:
    // Mutable so that the const readers can take the lock too.
    mutable std::mutex mutex_;
    std::vector<HttpResponse> responses_;
};

class ThreadHttpClient : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(root_.path() / "assets" / "hello.txt", "hello");
        // Returns the method, the body and the content type it was sent, so a test can see in the
        // reply what really went over the wire.
        server_.AddRoute("POST", "/echo", [](const publisher::ServerRequest& request, publisher::ServerReply& reply) {
            reply.contentType = request.Header("Content-Type");
            reply.body = request.method + " " + request.body;
        });
        ASSERT_TRUE(server_.Start());
    }
    void TearDown() override {
        client_.reset();  // closes its connections before the server waits for them
        server_.Stop();
    }
    std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }
    // 3 MiB and 17 bytes, 3145745 in all. The odd remainder makes sure that a last, partly filled
    // block is written as well.
    void ServeBigFile() { WriteFile(root_.path() / "assets" / "big.bin", testing::Pattern(3 * 1024 * 1024 + 17)); }
    HttpResponse Fetch(HttpRequest request) {
        Results results;
        client_->Send(std::move(request), results.Collector());
        EXPECT_TRUE(results.WaitFor(1));
        // When nothing arrived the expectation above has already failed. The empty response only
        // lets the test go on without reading a missing entry.
        return results.count() ? results.at(0) : HttpResponse{};
    }
    HttpResponse Get(const std::string& path, std::int64_t timeoutMs = 5000) {
        HttpRequest request;
        request.url = Url(path);
        // The default of 5 s is below the collector's 10 s, so a request that hangs ends with its
        // own time-out before the wait gives up.
        request.timeoutMs = timeoutMs;
        return Fetch(std::move(request));
    }

    TempDir root_{"http-root"};
    TempDir out_{"http-out"};
    // Built from root_, so it must be declared after it. The client comes last and would therefore
    // also be destroyed first.
    PublisherServer server_{{.root = root_.path()}};
    std::unique_ptr<HttpClient> client_ = std::make_unique<HttpClient>();
};

TEST_F(ThreadHttpClient, GetsABodyWithItsHeaders) {
    const auto r = Get("/assets/hello.txt");
    EXPECT_EQ(r.outcome, HttpOutcome::Completed);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello");
    // Asked for in lower case on purpose, since header names are found regardless of case.
    EXPECT_EQ(r.Header("content-type"), "text/plain");
    EXPECT_EQ(r.url, Url("/assets/hello.txt"));
}

TEST_F(ThreadHttpClient, PostsItsBodyAndHeaders) {
    HttpRequest request;
    request.method = "POST";
    request.url = Url("/echo");
    request.body = R"({"a":1})";
    request.headers = {{"Content-Type", "application/json"}};
    const auto r = Fetch(request);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.body, R"(POST {"a":1})");
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
}

TEST_F(ThreadHttpClient, WritesASuccessfulBodyToTheDestinationAndKeepsErrorsInMemory) {
    ServeBigFile();
    HttpRequest request;
    request.url = Url("/assets/big.bin");
    // The directory "deep" does not exist yet, so the client has to create it.
    request.destination = out_.path() / "deep" / "big.bin";
    const auto r = Fetch(request);
    ASSERT_TRUE(r.ok()) << r.error;
    // The body went to the file and is not kept in memory as well, while bytesReceived still gives
    // its full size.
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(r.bytesReceived, 3u * 1024 * 1024 + 17);
    EXPECT_EQ(testing::ReadFile(request.destination), testing::ReadFile(root_.path() / "assets" / "big.bin"));

    request.url = Url("/assets/missing.bin");
    request.destination = out_.path() / "missing.bin";
    const auto missing = Fetch(request);
    // An error status is still a completed transfer. The outcome tells whether the exchange
    // finished, and ok() also takes the status into account.
    EXPECT_EQ(missing.outcome, HttpOutcome::Completed);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(std::filesystem::exists(request.destination)) << "an error page is never saved as the file";
}

// The destination is a symbolic link to another file. The transfer must end as a file error, and
// the file behind the link must keep its content.
TEST_F(ThreadHttpClient, NeverWritesThroughALinkAtTheDestination) {
    WriteFile(out_.path() / "victim", "keep me");
    std::filesystem::create_symlink(out_.path() / "victim", out_.path() / "link");
    HttpRequest request;
    request.url = Url("/assets/hello.txt");
    request.destination = out_.path() / "link";
    const auto r = Fetch(request);
    EXPECT_EQ(r.outcome, HttpOutcome::FileError) << ToString(r.outcome);
    EXPECT_EQ(testing::ReadFile(out_.path() / "victim"), "keep me");
}

// Pairs each way a transfer can end badly with the status left in the response. The status shows
// how far it got: 0 when no reply came, otherwise the last one received.
TEST_F(ThreadHttpClient, EndsEveryKindOfFailureWithItsOutcome) {
    server_.Script("/assets/hello.txt", {FailureStep{.status = 503}});
    server_.Script("/drop", {FailureStep{.drop = true}});
    // The reply is delayed by 3000 ms and the matching case allows 200 ms, so the time-out comes
    // first by a wide margin.
    server_.Script("/slow", {FailureStep{.delayMs = 3000}});
    struct Case {
        const char* name;
        std::string path;
        std::int64_t timeoutMs;
        HttpOutcome outcome;
        long status;
    };
    const Case cases[] = {
        {"scripted status", "/assets/hello.txt", 5000, HttpOutcome::Completed, 503},
        {"connection cut", "/drop", 5000, HttpOutcome::NetworkError, 200},
        {"time-out", "/slow", 200, HttpOutcome::Timeout, 0},
        {"redirect to a file", "/redirect?to=file:///etc/passwd", 5000, HttpOutcome::Refused, 302},
        {"redirect to ftp", "/redirect?to=ftp://127.0.0.1/x", 5000, HttpOutcome::Refused, 302},
    };
    for (const auto& c : cases) {
        const auto r = Get(c.path, c.timeoutMs);
        EXPECT_EQ(r.outcome, c.outcome) << c.name << ": " << ToString(r.outcome) << " " << r.error;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_FALSE(r.ok()) << c.name;
        // A completed reply with status 503 needs no error text, since the status says what
        // happened. The other outcomes must explain themselves.
        if (c.outcome != HttpOutcome::Completed) {
            EXPECT_FALSE(r.error.empty()) << c.name;
        }
    }
}

// Other schemes and a text that is no address at all end the same way. The refusal also comes
// through the completion, so callers have one path for every failure.
TEST_F(ThreadHttpClient, RefusesUrlsThatAreNotHttp) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "not a url"}) {
        HttpRequest request;
        request.url = url;
        const auto r = Fetch(request);
        EXPECT_EQ(r.outcome, HttpOutcome::Refused) << url << ": " << ToString(r.outcome);
        EXPECT_EQ(r.body, "") << url;
    }
}

#ifdef NDEBUG
TEST_F(ThreadHttpClient, ErrorsOfReleaseBuildsQuoteNothingTheServerSent) {
    // The scheme in the redirect is a marker word chosen by the server's reply. The error must not
    // be empty, but that word must not appear in it.
    const auto r = Get("/redirect?to=serversays-hello://127.0.0.1/x");
    EXPECT_EQ(r.outcome, HttpOutcome::Refused);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.error.find("serversays"), std::string::npos) << r.error;
}
#endif

TEST_F(ThreadHttpClient, FollowsRedirectsWithinHttpAndKeepsTheUrlAsked) {
    // The target sits in the query as it is, so the expected final address can be compared
    // directly.
    const std::string asked = Url("/redirect?to=" + Url("/assets/hello.txt"));
    HttpRequest request;
    request.url = asked;
    const auto followed = Fetch(request);
    EXPECT_TRUE(followed.ok());
    EXPECT_EQ(followed.body, "hello");
    // The response keeps both addresses: url is the one asked for, so a caller can match it to its
    // request, and effectiveUrl is where the redirect led.
    EXPECT_EQ(followed.url, asked);
    EXPECT_EQ(followed.effectiveUrl, Url("/assets/hello.txt"));

    // With following switched off, the redirect itself is the result and its Location can be read,
    // which is what a click address needs.
    request.followRedirects = false;
    const auto click = Fetch(request);
    EXPECT_EQ(click.status, 302);
    EXPECT_EQ(click.Header("Location"), Url("/assets/hello.txt"));
}

TEST_F(ThreadHttpClient, AClosedPortIsANetworkError) {
    // Started and stopped at once to learn a port that was free a moment ago and now has no
    // listener.
    PublisherServer closed({.root = root_.path()});
    ASSERT_TRUE(closed.Start());
    const std::string url = closed.BaseUrl() + "/assets/hello.txt";
    closed.Stop();
    HttpRequest request;
    request.url = url;
    request.timeoutMs = 2000;
    const auto r = Fetch(request);
    EXPECT_EQ(r.outcome, HttpOutcome::NetworkError) << ToString(r.outcome);
    EXPECT_EQ(r.status, 0);
}

TEST_F(ThreadHttpClient, ACancelledTransferCompletesOnceAsCancelled) {
    server_.Hold("/assets/hello.txt");
    Results results;
    HttpRequest request;
    request.url = Url("/assets/hello.txt");
    request.destination = out_.path() / "hello.txt";
    const auto id = client_->Send(request, results.Collector());
    // Wait until the server holds the request, otherwise the cancel could hit a transfer that has
    // not reached the server and would test something else.
    ASSERT_TRUE(server_.WaitForHeld("/assets/hello.txt", 1, std::chrono::seconds(5)));
    EXPECT_TRUE(client_->Cancel(id));
    EXPECT_FALSE(client_->Cancel(id)) << "a second cancel of the same transfer does nothing";
    ASSERT_TRUE(results.WaitFor(1));
    EXPECT_EQ(results.at(0).outcome, HttpOutcome::Cancelled);
    server_.Release("/assets/hello.txt");
    // A late second completion, set off by the release, would arrive in this pause and raise the
    // count above 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(results.count(), 1u);
    EXPECT_FALSE(client_->Cancel(id)) << "an ended transfer cannot be cancelled";
    EXPECT_EQ(client_->activeCount(), 0u);
}

TEST_F(ThreadHttpClient, CompletionsAndProgressGoThroughTheDispatcher) {
    ServeBigFile();
    // The lock and the queue are declared before the client, whose dispatcher refers to them, so
    // they are still there when the client is destroyed.
    std::mutex mutex;
    std::vector<std::function<void()>> queued;
    HttpClient client([&](std::function<void()> call) {
        std::lock_guard lock(mutex);
        queued.push_back(std::move(call));
    });
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;  // touched only by the runs below
    bool done = false;
    HttpRequest request;
    request.url = Url("/assets/big.bin");
    request.destination = out_.path() / "big.bin";
    // Neither callback takes a lock. They run only when runQueued calls them on the test's own
    // thread.
    client.Send(
        request, [&](const HttpResponse& r) { done = r.ok(); },
        [&](std::uint64_t received, std::uint64_t total) { progress.emplace_back(received, total); });
    auto runQueued = [&] {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(mutex);
            // The calls are taken out under the lock and run after it is released, so the client
            // can queue more in the meantime and no callback runs with the lock held.
            calls.swap(queued);
        }
        for (auto& call : calls) call();
    };
    ASSERT_TRUE(PumpUntil([&] { return done; }, runQueued));
    ASSERT_FALSE(progress.empty());
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].first, progress[i - 1].first);
    EXPECT_EQ(progress.back().second, 3u * 1024 * 1024 + 17);
    // Percentages from 0 to 100 make 101 reports, and the limit leaves one to spare. A report per
    // network chunk of a 3 MiB file would go well past it.
    EXPECT_LE(progress.size(), 102u) << "about one report per percent, not one per chunk";
}

// Six threads with ten requests each share one client, and exactly 60 completions must come back,
// the cancelled one included.
TEST_F(ThreadHttpClient, ManyThreadsSendAtOnceAndEachTransferCompletesOnce) {
    constexpr int kThreads = 6, kEach = 10;
    Results results;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                HttpRequest request;
                // Odd requests get the file and even ones the remote configuration, which must
                // answer successfully although this root has no file for it.
                request.url = Url(i % 2 ? "/assets/hello.txt" : "/remote-config");
                request.timeoutMs = 5000;
                const auto id = client_->Send(request, results.Collector());
                // The cancel races with the reply. It may come too late, which is why at most one
                // cancelled transfer is expected, not exactly one.
                if (t == 0 && i == 3) client_->Cancel(id);
            }
        });
    }
    for (auto& s : senders) s.join();
    ASSERT_TRUE(results.WaitFor(kThreads * kEach));
    // Time for a surplus completion to show up before the count is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(results.count(), std::size_t(kThreads * kEach));
    int cancelled = 0;
    for (std::size_t i = 0; i < results.count(); ++i) {
        const auto r = results.at(i);
        if (r.outcome == HttpOutcome::Cancelled) {
            ++cancelled;
        } else {
            EXPECT_TRUE(r.ok()) << ToString(r.outcome) << " " << r.error;
        }
    }
    EXPECT_LE(cancelled, 1);
}

// Destruction is different from Cancel: the open transfer ends without any completion, so its
// owner is not told.
TEST_F(ThreadHttpClient, DestroyingTheClientDropsHeldTransfersWithoutCallingBack) {
    server_.Hold("/assets/hello.txt");
    // Declared outside the inner block so that it outlives the client, whose callback refers to
    // it.
    Results results;
    {
        HttpClient client;
        HttpRequest request;
        request.url = Url("/assets/hello.txt");
        client.Send(request, results.Collector());
        ASSERT_TRUE(server_.WaitForHeld("/assets/hello.txt", 1, std::chrono::seconds(5)));
    }
    server_.Release("/assets/hello.txt");
    EXPECT_EQ(results.count(), 0u);
}

}  // namespace
}  // namespace zumbra
