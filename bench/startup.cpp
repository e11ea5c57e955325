// Start-up: from the start of a process to the first picture of the started world, measured across
// the process boundary (the program's loading and static set-up count). Each iteration starts this
// binary again as a child that plays one part and reports the monotonic clock:
//   BM_StartWindow    the game as the window plays it, drawn offscreen (SDL's offscreen driver over
//                     EGL): the look and sounds installed, the GL surface and renderer, the world
//                     started (its music playing), its first frame waited for on the GPU side
//   BM_StartHeadless  the headless sim: the world started, nothing drawn
// Counters, in ms: median_ms (of the iterations), and the means of to_main (loading the program), platform
// (window, GL, sound device), world_start (to the first picture), loading_frames (the frames drawn before
// it), next_frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/zumbra/GameSession.h"
#include "apps/zumbra/Presentation.h"
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/gl/GLRenderer.h"
#include "game/visual/GameLook.h"
#include "game/visual/GameShaders.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The child: plays its part and prints the monotonic ms at main(), with the platform up, at the
// first picture of the started world (its frame done on the GPU side) and after one more frame,
// then the ms spent in the frames before the world's.
int Child(const std::string& part, const fs::path& dataDir) {
    const double atMain = NowMs();
    const bool window = part == "window";
    if (window) zumbra::app::InstallPresentation();
    zumbra::app::SessionOptions so;
    so.dataDir = dataDir;
    if (window) {
        so.realClock = true;
        so.realTime = true;
        so.worldWhileServicesStart = true;  // as the window plays
    }
    zumbra::app::GameSession session(so);
    std::string error;
    std::unique_ptr<zumbra::Platform> platform;
    double loadingFrames = 0, lastFrameStart = 0;
    if (window) {  // as the window does it, on the offscreen surface
        zumbra::PlatformOptions po;
        po.mode = zumbra::PlatformOptions::Mode::Offscreen;
        po.vsync = false;
        zumbra::game::RegisterGameShaders(session.engine().renderer().shaders());
        platform = zumbra::Platform::Create(session.engine(), po, &error);
        if (!platform) {
            std::fprintf(stderr, "no offscreen GL: %s\n", error.c_str());
            return 2;
        }
        zumbra::Platform& p = *platform;
        session.SetFrameDriver([&](float dt) {
            const double t = NowMs();
            if (lastFrameStart > 0) loadingFrames += t - lastFrameStart;
            lastFrameStart = t;
            return p.Frame(dt);
        });
        zumbra::Engine& engine = session.engine();
        engine.onSceneLoaded.Subscribe(
            [&engine](const std::string&) { zumbra::game::GameLook::AttachTo(engine.scene()); });
    }
    const double atPlatform = NowMs();
    if (!session.Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    auto finish = [&] {
        if (auto* gl = dynamic_cast<zumbra::GLRenderer*>(&session.engine().renderer())) gl->Finish();
        return NowMs();
    };
    const double atFirst = finish();
    session.Frame();
    const double atNext = finish();
    std::printf("%.4f %.4f %.4f %.4f %.4f\n", atMain, atPlatform, atFirst, atNext, loadingFrames);
    std::fflush(stdout);
    _exit(0);  // what the program does after that is not measured
}

void MeasureStart(benchmark::State& state, const char* part) {
    const fs::path dataDir = fs::temp_directory_path() / ("zumbra-bench-startup-" + std::to_string(getpid()));
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string partArg = std::string("--child=") + part;
    const std::string dirArg = "--data-dir=" + dataDir.string();
    double toMain = 0, platform = 0, started = 0, loading = 0, next = 0;
    long runs = 0;
    auto run = [&](double& total) -> bool {
        int out[2];
        if (pipe(out) != 0) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>(partArg.c_str()),
                                   const_cast<char*>(dirArg.c_str()), nullptr};
        pid_t pid = 0;
        const double t0 = NowMs();
        const int rc = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            return false;
        }
        std::string text;
        std::array<char, 256> buf{};
        for (ssize_t n; (n = read(out[0], buf.data(), buf.size())) > 0;)
            text.append(buf.data(), std::size_t(n));
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        double m = 0, p = 0, f = 0, x = 0, l = 0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf", &m, &p, &f, &x, &l) != 5)
            return false;
        total = f - t0;
        toMain += m - t0;
        platform += p - m;
        started += f - p;
        loading += l;
        next += x - f;
        ++runs;
        return true;
    };
    double warm = 0;
    if (!run(warm)) {  // the first start makes the save; the rest start as a returning player would
        state.SkipWithError("the child run failed");
        return;
    }
    toMain = platform = started = loading = next = 0;
    runs = 0;
    std::vector<double> all;
    for (auto _ : state) {
        double ms = 0;
        if (!run(ms)) {
            state.SkipWithError("the child run failed");
            break;
        }
        state.SetIterationTime(ms / 1e3);
        all.push_back(ms);
    }
    std::sort(all.begin(), all.end());
    state.counters["median_ms"] = all.empty() ? 0.0 : all[all.size() / 2];
    const double n = double(runs ? runs : 1);
    state.counters["to_main_ms"] = toMain / n;
    state.counters["platform_ms"] = platform / n;
    state.counters["world_start_ms"] = started / n;
    state.counters["loading_frames_ms"] = loading / n;
    state.counters["next_frame_ms"] = next / n;
    fs::remove_all(dataDir);
}

void BM_StartWindow(benchmark::State& state) {
    MeasureStart(state, "window");
}
void BM_StartHeadless(benchmark::State& state) {
    MeasureStart(state, "headless");
}

BENCHMARK(BM_StartHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strncmp(argv[1], "--child=", 8) == 0 &&
        std::strncmp(argv[2], "--data-dir=", 11) == 0)
        return Child(argv[1] + 8, argv[2] + 11);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
