// Time per frame of the game spine on the largest shipped world, and heap allocations per
// steady-state frame (counted by replacing the global allocator in this binary).
#include <benchmark/benchmark.h>

#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "apps/zumbra/GameSession.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"

using zumbra::bench::allocations;

static void BM_SpineFrame(benchmark::State& state) {
    zumbra::app::SessionOptions o;
    o.world = "World_B";
    zumbra::app::GameSession session(o);
    std::string error;
    if (!session.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Fly a little, then settle so the frame is in its steady state.
    session.engine().input().scriptedStick = glm::vec2(1, 0);
    session.Frames(60);
    session.engine().input().scriptedStick = glm::vec2(0, 0);
    session.Frames(120);
    long before = allocations.load();
    long frames = 0;
    for (auto _ : state) {
        session.Frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocations.load() - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_SpineFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

BENCHMARK_MAIN();
