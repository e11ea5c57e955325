// Throughput of the remote-asset cache against the curl command line, in the same run: 100 files
// from 1 KB to 4 MB served by the local publisher server, downloaded as temporary resources (at most
// 3 at once, through the download queue) and then by `curl --parallel --parallel-max 3` and by a
// plain sequential `curl`. Each side runs several rounds into an empty folder; the medians are
// compared and the program fails when the cache reaches less than 0.9 of curl's (--parallel-max 3,
// the same concurrency) throughput. Runs on any cores; the project's timing runs use taskset -c 0,1.
//   bench_asset_download [--rounds N] [--pump-ms MS]
// --pump-ms is the wait between two main-thread dispatches (0: the loop waits until a download has
// something for the main thread; 16: a frame, as the game dispatches).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PublisherServer.h"
#include "engine/core/Paths.h"
#include "engine/net/HttpClient.h"
#include "framework/assets/AssetsDownloadQueue.h"
#include "framework/assets/AssetsService.h"
#include "framework/assets/FileDownloadRequest.h"
#include "framework/core/ApplicationPaths.h"
#include "framework/core/Log.h"
#include "framework/core/LoggerOutput.h"
#include "framework/core/ThreadUtility.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 100;

struct Files {
    std::vector<std::string> urls;
    std::vector<std::size_t> sizes;
    std::size_t total = 0;
};

Files MakeFiles(const fs::path& root, const std::string& base) {
    Files files;
    std::uint32_t x = 12345;
    for (int i = 0; i < kFiles; ++i) {
        // Sizes spread evenly on a log scale from 1 KB to 4 MB.
        const auto size = std::size_t(std::llround(1024.0 * std::pow(4096.0, double(i) / (kFiles - 1))));
        std::string data(size, '\0');
        for (auto& c : data) {
            x = x * 1664525u + 1013904223u;
            c = char(x >> 24);
        }
        const std::string name = "file" + std::to_string(i) + ".bin";
        std::ofstream(root / "assets" / name, std::ios::binary) << data;
        files.urls.push_back(base + "/assets/" + name);
        files.sizes.push_back(size);
        files.total += size;
    }
    return files;
}

// Seconds for the cache to download every file (a fresh version each round, so nothing is cached).
std::vector<double> mainThreadBusy;  // seconds spent in main-thread callbacks, per cache round
std::vector<double> lastHandOff;     // seconds from the start to the last event sent to the main thread
std::atomic<std::int64_t> lastPostNs{0};

std::mutex wakeMutex;
std::condition_variable wake;
bool woken = false;

void PostToMainThread(std::function<void()> call) {
    lastPostNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
    vornix::ThreadUtility::ExecuteOnMainThread(std::move(call));
    {
        std::lock_guard lock(wakeMutex);
        woken = true;
    }
    wake.notify_one();
}

double RunCache(const Files& files, std::uint32_t version, int pumpMs) {
    auto assets = std::make_shared<vornix::AssetsService>();
    assets->Initialize({});
    int done = 0, failed = 0;
    double busy = 0;
    const auto start = Clock::now();
    {
        vornix::AssetsDownloadQueue queue(assets, version);
        for (const auto& url : files.urls) {
            queue.QueueAssetDownload(url, 2, [&](const std::string&, const std::optional<fs::path>& path) {
                ++done;
                if (!path) ++failed;
            });
        }
        while (done < kFiles) {
            const auto t0 = Clock::now();
            vornix::ThreadUtility::InvokeAwaitingCallbacks();
            busy += std::chrono::duration<double>(Clock::now() - t0).count();
            if (pumpMs > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pumpMs));
            } else {
                // Wait until a download has something for the main thread (or 1 ms at most).
                std::unique_lock lock(wakeMutex);
                wake.wait_for(lock, std::chrono::milliseconds(1), [] { return woken; });
                woken = false;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    mainThreadBusy.push_back(busy);
    lastHandOff.push_back(double(lastPostNs.load() - std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                         start.time_since_epoch())
                                                         .count()) /
                          1e9);
    assets->Deinitialize();
    if (failed) std::fprintf(stderr, "cache: %d downloads failed\n", failed);
    return failed ? -1 : seconds;
}

// Seconds for one curl process to fetch every file.
double RunCurl(const Files& files, const fs::path& out, bool parallel) {
    std::vector<std::string> args = {"curl", "--silent", "--show-error", "--no-progress-meter", "--fail",
                                     "--noproxy", "*"};
    if (parallel) {
        args.insert(args.end(), {"--parallel", "--parallel-max", "3"});
    }
    for (std::size_t i = 0; i < files.urls.size(); ++i) {
        args.push_back("-o");
        args.push_back((out / ("file" + std::to_string(i))).string());
        args.push_back(files.urls[i]);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "curl could not be started (scripts/setup installs it)\n");
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "curl failed\n");
        return -1;
    }
    for (std::size_t i = 0; i < files.urls.size(); ++i) {
        if (fs::file_size(out / ("file" + std::to_string(i))) != files.sizes[i]) return -1;
    }
    return seconds;
}

bool CacheHoldsEveryFile(const Files& files, std::uint32_t version) {
    vornix::Cache cache;
    for (std::size_t i = 0; i < files.urls.size(); ++i) {
        const auto cached = cache.GetCachedFilePathForUrl(files.urls[i], version);
        if (!cached.upToDate || fs::file_size(cache.root() / *cached.path) != files.sizes[i]) return false;
    }
    return true;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Best(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 7, pumpMs = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
        if (a == "--pump-ms") pumpMs = std::max(0, std::atoi(argv[i + 1]));
    }
    const fs::path work = fs::temp_directory_path() / ("zumbra-bench-assets-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "server" / "assets");
    fs::create_directories(work / "curl");
    zumbra::Paths::SetDataDir(work / "data");
    vornix::ApplicationPaths::CacheRuntimeValues();
    vornix::ThreadUtility::SetMainThreadId();
    vornix::ThreadUtility::InvokeAwaitingCallbacks();
    vornix::FileDownloadRequest::SetMainThreadDispatcher(PostToMainThread);
    // Quiet: the per-file log lines are not what is measured.
    vornix::EngineConsoleOutput::SetWriter([](vornix::Severity, std::string_view, const zumbra::SceneObject*) {});

    zumbra::publisher::PublisherServer server({.root = work / "server"});
    if (!server.Start()) {
        std::fprintf(stderr, "the publisher server could not start\n");
        return 1;
    }
    const Files files = MakeFiles(work / "server", server.BaseUrl());

    std::vector<double> cache, curlParallel, curlSequential;
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        const auto version = std::uint32_t(round + 1);
        vornix::FileDownloadRequest::SetHttpClient(std::make_shared<zumbra::HttpClient>());
        const double c = RunCache(files, version, pumpMs);
        ok = ok && c > 0 && CacheHoldsEveryFile(files, version);
        vornix::FileDownloadRequest::SetHttpClient(nullptr);
        fs::remove_all(work / "data" / "persistent" / "Temp");
        ::sync();  // one side's writeback must not land in the other's time
        cache.push_back(c);

        const double p = RunCurl(files, work / "curl", true);
        fs::remove_all(work / "curl");
        fs::create_directories(work / "curl");
        ::sync();
        const double s = RunCurl(files, work / "curl", false);
        fs::remove_all(work / "curl");
        fs::create_directories(work / "curl");
        ::sync();
        ok = ok && p > 0 && s > 0;
        curlParallel.push_back(p);
        curlSequential.push_back(s);
    }
    server.Stop();
    fs::remove_all(work);
    if (!ok) {
        std::fprintf(stderr, "a download failed or came out wrong\n");
        return 1;
    }
    const double mb = double(files.total) / 1e6;
    const double cacheRate = mb / Median(cache);
    const double parallelRate = mb / Median(curlParallel);
    const double sequentialRate = mb / Median(curlSequential);
    std::printf("asset download: %d files, %.1f MB, median of %d rounds, main-thread pump every %d ms\n", kFiles, mb,
                rounds, pumpMs);
    std::printf("  cache (3 at once)            %8.1f MB/s  (%.3f s, of which %.3f s in main-thread callbacks; "
                "the last file was handed to the main thread after %.3f s)\n",
                cacheRate, Median(cache), Median(mainThreadBusy), Median(lastHandOff));
    std::printf("  curl --parallel-max 3        %8.1f MB/s  (%.3f s)\n", parallelRate, Median(curlParallel));
    std::printf("  curl, one file after another %8.1f MB/s  (%.3f s)\n", sequentialRate, Median(curlSequential));
    const double ratio = cacheRate / parallelRate;
    std::printf("  cache / curl --parallel-max 3 = %.2f (at least 0.90 wanted)\n", ratio);
    std::printf("  best rounds: cache %.3f s, curl --parallel-max 3 %.3f s, sequential curl %.3f s (ratio %.2f)\n",
                Best(cache), Best(curlParallel), Best(curlSequential), Best(curlParallel) / Best(cache));
    return ratio >= 0.9 ? 0 : 2;
}
