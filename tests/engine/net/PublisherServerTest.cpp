// The publisher test server, spawned as the program a person runs, and in process.
#include "PublisherServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/net/HttpClient.h"
#include "support/NetTesting.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the server
// inherits the environment of the test.
extern char** environ;

namespace zumbra {
namespace {

using publisher::PublisherServer;
using testing::PumpUntil;
using testing::TempDir;
using testing::WriteFile;

// Turns the asynchronous client into a plain call. The completion comes on another thread, so the
// result is written and read under a lock, and if none comes in time an empty response with no
// success status is returned.
HttpResponse Fetch(HttpClient& client, HttpRequest request) {
    std::mutex mutex;
    std::optional<HttpResponse> result;
    client.Send(std::move(request), [&](const HttpResponse& r) {
        std::lock_guard lock(mutex);
        result = r;
    });
    PumpUntil([&] {
        std::lock_guard lock(mutex);
        return result.has_value();
    });
    std::lock_guard lock(mutex);
    return result.value_or(HttpResponse{});
}

HttpResponse Get(HttpClient& client, const std::string& url, bool follow = true) {
    HttpRequest request;
    request.url = url;
    request.timeoutMs = 5000;
    // The click tests pass false here, since they check the redirect and its Location and must not
    // leave for the address it names.
    request.followRedirects = follow;
    return Fetch(client, request);
}

HttpResponse Post(HttpClient& client, const std::string& url, const std::string& body) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = body;
    request.timeoutMs = 5000;
    request.headers = {{"Content-Type", "application/json"}};
    return Fetch(client, request);
}

// zumbra-publisher-server started as its own process; stopped with SIGTERM.
class SpawnedServer {
public:
    // Starts the program with its standard output on a pipe. If the pipe or the start fails, pid_
    // stays or becomes -1, so a test has to check started() before reading from it.
    SpawnedServer(const std::vector<std::string>& arguments) {
        int out[2];
        // Close-on-exec keeps both pipe ends out of the child. The copy made by the dup2 action
        // below does not carry the flag, so standard output is the one end that stays open there.
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<std::string> all = {std::string(ZUMBRA_BINARY_DIR) +
                                        "/tools/publisher-server/zumbra-publisher-server"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // argv points into the strings of all, so that vector must be complete before this loop
        // and must stay alive until the program is started.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number and not -1, so anything other than 0 means there is
        // no process.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        // The parent then closes its write end too. While it stayed open, reading would not see
        // the end of the output when the program exits.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
    }
    ~SpawnedServer() {
        // Stopping comes before closing the pipe, so the program does not lose its output while it
        // is still running.
        Stop();
        if (out_ >= 0) ::close(out_);
    }
    // The first line the program prints, waiting at most timeout.
    std::string FirstLine(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::string line;
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{out_, POLLIN, 0};
            // Waits at most 50 ms at a time so that the deadline is looked at again even when the
            // program prints nothing.
            if (::poll(&p, 1, 50) <= 0) continue;
            char c;
            // One byte at a time, so nothing after the first line is taken from the pipe. At the
            // end of the output the part read so far is returned.
            if (::read(out_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }
    // The exit status after SIGTERM, or -1 when it did not end within a few seconds.
    int Stop() {
        // Makes a second call harmless, as when the destructor follows a test that already stopped
        // the server. It also keeps -1 away from kill, where it would address every process the
        // test may signal.
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int status = 0;
        // 500 rounds of 10 ms give the program about 5 s to end by itself before it is killed.
        for (int i = 0; i < 500; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                // Keeps the two ways of ending apart, as a shell does: a normal exit gives its own
                // status, while death by SIGTERM, signal 15, gives 143.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        // The killed process has been collected by the wait above, so its number may be used again
        // by the system and must not be signalled later.
        pid_ = -1;
        return -1;
    }
    // True once the process was created, which does not mean that it is listening yet. The first
    // line of its output tells that.
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

class PublisherServerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(root_.path() / "assets" / "clip.mp4", "not really a video");
        WriteFile(root_.path() / "assets" / "page.html", "<html></html>");
        WriteFile(root_.path() / "assets" / "logo.png", "png");
        WriteFile(root_.path() / "api" / "queue.json", R"({"units":[]})");
        // Maps an identifier in a click address to the place it redirects to. One that is not
        // listed gets a market address instead.
        WriteFile(root_.path() / "clicks.json", R"({"game-2": "https://store.example/app/game-2"})");
        WriteFile(root_.path() / "remote-config.json", R"({"CORE_CONFIG_DIFF": "{}", "INT_INTERVAL": "45"})");
        // Overrides the content type for a single path, here adding the charset that the test
        // expects back.
        WriteFile(root_.path() / "content-types.json", R"({"/assets/page.html": "text/html; charset=utf-8"})");
        // Replies to give in turn for this path before the file is served: first 500, then 404.
        WriteFile(root_.path() / "failures.json", R"({"/assets/logo.png": [{"status": 500}, {"status": 404}]})");
        // Placed beside the root and not inside it, under a name built from the root's own, so
        // that a path leading out of the root would find a real file there.
        WriteFile(root_.path().parent_path() / (root_.path().filename().string() + "-secret.txt"), "secret");
    }
    void TearDown() override {
        // This file lies outside the temporary directory, so it has to be removed by hand.
        std::filesystem::remove(root_.path().parent_path() / (root_.path().filename().string() + "-secret.txt"));
    }
    TempDir root_{"publisher-root"};
    TempDir logs_{"publisher-log"};
};

TEST_F(PublisherServerProgram, ServesTheEndpointsFromItsRootAndLogsEveryRequest) {
    const auto log = logs_.path() / "requests.jsonl";
    // Port 0 lets the system choose a free one, so runs side by side do not collide. The program
    // prints the number it got.
    SpawnedServer server({"--root", root_.path().string(), "--port", "0", "--log", log.string()});
    ASSERT_TRUE(server.started());
    const std::string line = server.FirstLine();
    ASSERT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
    const int port = std::stoi(line.substr(line.find_last_of(':') + 1));
    ASSERT_GT(port, 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    {
        HttpClient client;
        struct Case {
            std::string path;
            long status;
            std::string contentType;
            std::string body;
        };
        // Order matters: the three requests for the logo use up its two scripted failures and then
        // get the file. The last two try to leave the root with encoded dots and slashes and must
        // look like any missing file.
        const Case cases[] = {
            {"/assets/clip.mp4", 200, "video/mp4", "not really a video"},
            {"/assets/page.html", 200, "text/html; charset=utf-8", "<html></html>"},
            {"/assets/logo.png", 500, "", ""},  // failures.json: 500, then 404, then served
            {"/assets/logo.png", 404, "", ""},
            {"/assets/logo.png", 200, "image/png", "png"},
            {"/assets/nothing.mp4", 404, "", ""},
            {"/assets/..%2F" + root_.path().filename().string() + "-secret.txt", 404, "", ""},
            {"/assets/%2e%2e/%2e%2e/etc/passwd", 404, "", ""},
        };
        for (const auto& c : cases) {
            const auto r = Get(client, base + c.path);
            EXPECT_EQ(r.status, c.status) << c.path;
            // An empty type in the table means it is not checked, which is so for the error
            // replies.
            if (!c.contentType.empty()) {
                EXPECT_EQ(r.Header("Content-Type"), c.contentType) << c.path;
            }
            if (c.status == 200) {
                EXPECT_EQ(r.body, c.body) << c.path;
            }
            EXPECT_EQ(r.body.find("secret"), std::string::npos) << c.path;
        }
        EXPECT_EQ(Post(client, base + "/api/queue", "{}").body, R"({"units":[]})");
        // Answers with an empty object although the root has no file for it, while the unknown
        // endpoint after it is a 404.
        EXPECT_EQ(Post(client, base + "/api/event", R"({"e":1})").body, "{}");
        EXPECT_EQ(Post(client, base + "/api/unknown", "{}").status, 404);
        EXPECT_EQ(Get(client, base + "/impression/ad-1?c=2").status, 200);
        const auto click = Get(client, base + "/click/game-2", false);
        EXPECT_EQ(click.status, 302);
        EXPECT_EQ(click.Header("Location"), "https://store.example/app/game-2");
        EXPECT_EQ(Get(client, base + "/click/other", false).Header("Location"), "market://details?id=other");
        const auto values = nlohmann::json::parse(Get(client, base + "/remote-config").body);
        EXPECT_EQ(values.at("INT_INTERVAL"), "45");

        // Scripted while running, through the control endpoints.
        Post(client, base + "/_control/script", R"({"path": "/assets/clip.mp4", "steps": [{"status": 503}]})");
        EXPECT_EQ(Get(client, base + "/assets/clip.mp4").status, 503);
        EXPECT_EQ(Get(client, base + "/assets/clip.mp4").status, 200);
    }
    // Status 0 shows that the program handles the signal and ends in order. Without a handler it
    // would be 143. The log is read after this, when nothing more can be written to it.
    EXPECT_EQ(server.Stop(), 0);

    std::istringstream lines(testing::ReadFile(log));
    std::string text;
    int requests = 0, impressions = 0;
    while (std::getline(lines, text)) {
        const auto record = nlohmann::json::parse(text);  // every line is one JSON object
        ++requests;
        if (record.at("path") == "/impression/ad-1") {
            ++impressions;
            EXPECT_EQ(record.at("query"), "c=2");
            EXPECT_EQ(record.at("method"), "GET");
        }
    }
    // Eight from the table, three posts to the API, one impression, two clicks, one remote
    // configuration, one script command and two more for the clip make 18. A request added above
    // changes this number.
    EXPECT_EQ(requests, 18);
    EXPECT_EQ(impressions, 1);
}

// Checks the parser directly, without starting a process. The list has no arguments, an option
// without its value, a missing directory, a port above 65535, a port in words and an unknown
// option.
TEST_F(PublisherServerProgram, RefusesBadArguments) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--root"},
        {"--root", (root_.path() / "missing").string()},
        {"--root", root_.path().string(), "--port", "70000"},
        {"--root", root_.path().string(), "--port", "eighty"},
        {"--root", root_.path().string(), "--verbose"},
    };
    for (const auto& arguments : bad) {
        EXPECT_FALSE(publisher::ParseCommandLine(arguments).error.empty()) << ::testing::PrintToString(arguments);
    }
    const auto good = publisher::ParseCommandLine({"--root", root_.path().string(), "--port", "8123"});
    EXPECT_EQ(good.error, "");
    EXPECT_EQ(good.port, 8123);
}

// Three requests wait at the server and are let go first one, then the other two. The counts of
// answered and held requests must agree at every step.
TEST(ThreadPublisherServer, HoldsRequestsUntilReleasedOneByOne) {
    TempDir root("publisher-hold");
    WriteFile(root.path() / "assets" / "a.bin", "a");
    PublisherServer server({.root = root.path()});
    ASSERT_TRUE(server.Start());
    server.Hold("/assets/a.bin");
    std::atomic<int> answered{0};
    {
        // Runs each completion at once on the thread that delivers it and counts it afterwards,
        // hence the atomic. No progress callback is given, so the number is that of the
        // completions.
        HttpClient client([&](std::function<void()> call) {
            call();
            ++answered;
        });
        for (int i = 0; i < 3; ++i) {
            HttpRequest request;
            request.url = server.BaseUrl() + "/assets/a.bin";
            client.Send(request, [](const HttpResponse&) {});
        }
        ASSERT_TRUE(server.WaitForHeld("/assets/a.bin", 3, std::chrono::seconds(5)));
        // Means something only because all three are known to be waiting at the server by now.
        EXPECT_EQ(answered.load(), 0);
        EXPECT_TRUE(server.ReleaseOne("/assets/a.bin"));
        EXPECT_TRUE(PumpUntil([&] { return answered.load() == 1; }));
        EXPECT_EQ(server.HeldCount("/assets/a.bin"), 2);
        server.Release("/assets/a.bin");
        EXPECT_TRUE(PumpUntil([&] { return answered.load() == 3; }));
        // Nothing is held any more, so there is nothing to release and the call says so.
        EXPECT_FALSE(server.ReleaseOne("/assets/a.bin"));
    }
    EXPECT_EQ(server.CountRequests("GET", "/assets/a.bin"), 3);
    server.Stop();
}

TEST(ThreadPublisherServer, TheControlEndpointsHoldReleaseAndReset) {
    TempDir root("publisher-control");
    WriteFile(root.path() / "assets" / "a.bin", "a");
    PublisherServer server({.root = root.path()});
    ASSERT_TRUE(server.Start());
    const std::string base = server.BaseUrl();
    // Commands go through a client of their own, apart from the one whose requests are held.
    HttpClient control;
    std::atomic<int> answered{0};
    {
        HttpClient client;
        Post(control, base + "/_control/hold", R"({"path": "/assets/a.bin"})");
        for (int i = 0; i < 2; ++i) {
            HttpRequest request;
            request.url = base + "/assets/a.bin";
            // Adds 1 for a successful reply and 0 for any other, so the waits below also require
            // that the released requests are served.
            client.Send(request, [&](const HttpResponse& r) { answered += r.ok(); });
        }
        ASSERT_TRUE(server.WaitForHeld("/assets/a.bin", 2, std::chrono::seconds(5)));
        EXPECT_EQ(nlohmann::json::parse(Get(control, base + "/_control/held?path=/assets/a.bin").body).at("held"), 2);
        // The count limits the release to one of the two, and the other stays held for the reset
        // to let go.
        Post(control, base + "/_control/release", R"({"path": "/assets/a.bin", "count": 1})");
        EXPECT_TRUE(PumpUntil([&] { return answered.load() == 1; }));
        // Does three things that the rest of the test checks: it releases what is still held,
        // takes the hold away and empties the request log.
        Post(control, base + "/_control/reset", "{}");
        EXPECT_TRUE(PumpUntil([&] { return answered.load() == 2; }));
    }
    const auto log = nlohmann::json::parse(Get(control, base + "/_control/requests").body);
    ASSERT_TRUE(log.is_array());
    // The request that reads the log is not in its own answer.
    EXPECT_EQ(log.size(), 2u) << "after the reset: the reset itself, and the held request it let go";
    EXPECT_EQ(Get(control, base + "/assets/a.bin").body, "a") << "no hold after a reset";
    server.Stop();
}

TEST(ThreadPublisherServer, StoppingReleasesHeldRequests) {
    TempDir root("publisher-stop");
    // The file asked for below does not exist, which does not matter: the test wants the client to
    // get an answer of some kind, not a particular one.
    PublisherServer server({.root = root.path()});
    ASSERT_TRUE(server.Start());
    server.Hold("/assets/a.bin");
    HttpClient client;
    std::atomic<bool> answered{false};
    HttpRequest request;
    request.url = server.BaseUrl() + "/assets/a.bin";
    client.Send(request, [&](const HttpResponse&) { answered = true; });
    ASSERT_TRUE(server.WaitForHeld("/assets/a.bin", 1, std::chrono::seconds(5)));
    const auto started = std::chrono::steady_clock::now();
    // Called with a request still waiting. If stopping did not let it go, the server would wait
    // for a release that does not come, and the limit of 3 s below would catch it.
    server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_TRUE(PumpUntil([&] { return answered.load(); }));
}

}  // namespace
}  // namespace zumbra
