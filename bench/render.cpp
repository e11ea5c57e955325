// Draw time of the largest world view: 720×1280 offscreen on software OpenGL (llvmpipe), 199 loose
// honey hexes with shadows and 300 falling petals, a 7×7 island world and the HUD. Each frame is
// waited for on the GPU side. Run pinned to two cores:
//   taskset -c 0,1 env LP_NUM_THREADS=2 bench_render
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/gl/GLRenderer.h"
#include "game/visual/DemoScene.h"

namespace {

void DrawWorld(benchmark::State& state, bool instancing) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    zumbra::Engine engine;
    zumbra::PlatformOptions po;
    po.mode = zumbra::PlatformOptions::Mode::Offscreen;
    po.audio = false;
    std::string error;
    auto platform = zumbra::Platform::Create(engine, po, &error);
    if (!platform) {
        state.SkipWithError(("no offscreen GL: " + error).c_str());
        return;
    }
    platform->renderer().SetInstancing(instancing);
    zumbra::game::DemoOptions o;
    o.hexes = 199;
    o.petals = 300;
    o.islandsAcross = 7;
    zumbra::game::DemoScene::Build(engine.scene(), o, nullptr);
    for (int i = 0; i < 30; ++i) platform->Frame(1.0f / 60.0f);
    platform->renderer().Finish();
    std::vector<double> ms;
    ms.reserve(4096);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        platform->Frame(1.0f / 60.0f);
        platform->renderer().Finish();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
    state.counters["draw_calls"] = engine.lastFrameDrawCalls();
    state.counters["instances"] = platform->renderer().instancesLastFrame();
}

void BM_DrawWorldView(benchmark::State& state) {
    DrawWorld(state, true);
}
void BM_DrawWorldViewWithoutInstancing(benchmark::State& state) {
    DrawWorld(state, false);
}

BENCHMARK(BM_DrawWorldView)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_DrawWorldViewWithoutInstancing)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
