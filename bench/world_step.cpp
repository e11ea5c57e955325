// The headless step of a shipped world at its busiest (bench/support/BusyWorld.h): fully bought,
// 199 hexes, every petal renderer full, the bee paying with the coin stream flying. Reports the
// time per frame, the heap allocations per steady frame (the global allocator of this binary is
// counted), the sounds started and the exact trigger tests per frame.
//   BM_WorldBoughtFrame/sound:N   World_B, sounds off and on (the goal's case: on)
//   BM_WorldScaling/world:N       World_A to World_D fully bought, sounds on, without the added
//                                 hexes, petals and payments (what stays is the worlds' own)
//   BM_IslandScaling/islands:K    World_B fully bought with only its first K islands kept (K from
//                                 11 to 51; the others switched off, with all on them), sounds on,
//                                 without the added load: the cost per frame against the islands,
//                                 the one thing that grows (the four worlds differ in their
//                                 buildings, cages and bees too, and in one world a locked island
//                                 costs about what a bought one does). The game switches on only
//                                 the islands in the camera's view, and those out of view cost next
//                                 to nothing, so the view is widened over the whole world: every
//                                 island kept is on (islands_in_view), and scripts/bench fits the
//                                 line against them (us_per_island, step_scaling_r2); it
//                                 interleaves the repetitions
// The busy case has twelve helper bees out (the most there can be), hovering over the flowers they
// aim at: they never tire and eat nothing, so the world stays as busy as it was set up.
#include <benchmark/benchmark.h>

#include "support/AllocationCounter.h"
#include "support/BusyWorld.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/core/VisibilityManager.h"
#include "game/world/HelperBeesManager.h"

using zumbra::bench::allocations;
using namespace zumbra;

namespace {

constexpr std::array<const char*, 4> kWorlds = {"World_A", "World_B", "World_C", "World_D"};

void MeasureFrame(benchmark::State& state, const std::string& world, int sound, bool busy, int islands = -1) {
    std::string error;
    const auto bought = bench::BoughtKeys(world, error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    app::SessionOptions o;
    o.world = world;
    app::GameSession session(o);
    if (!bench::StartBusy(session, bought, sound, error, busy)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto& all = game::GameManager::instance->islands;
    if (islands >= 0) {
        // The camera's view switched on only the islands in it: widen it over the whole world
        // first, so the islands kept are the islands on.
        if (game::VisibilityManager* v = game::VisibilityManager::instance)
            if (Collider* box = v->object().Get<Collider>()) {
                box->size = {1e4f, box->size.y, 1e4f};
                box->center = {0.0f, box->center.y, 0.0f};
                session.Frame();
            }
        for (std::size_t i = std::size_t(islands); i < all.size(); ++i) all[i]->object().SetActive(false);
    }
    std::optional<bench::KeepPaying> paying;
    if (busy) paying.emplace(session);
    if (busy) {
        game::HelperBeesManager& helpers = *game::HelperBeesManager::instance;
        while (helpers.CanAddMoreBees()) helpers.AddHelperBee();
        for (int i = 0; i < helpers.count; ++i) {
            helpers.bee(i)->SetAge(1e9f);
            helpers.bee(i)->eatingMultiplier = 0.0f;
        }
    }
    auto keepPaying = [&] {
        if (paying) (*paying)();
    };
    // Settle: a few payments, so every buffer has reached its size.
    for (int i = 0; i < 600; ++i) {
        keepPaying();
        session.Frame();
    }
    const int hexes = game::HexManager::instance->GetHexesCount();
    long frames = 0, streamFrames = 0;
    std::size_t tests = 0;
    const long playsBefore = session.engine().audio().plays();
    const long before = allocations.load();
    for (auto _ : state) {
        keepPaying();
        session.Frame();
        streamFrames += paying && paying->streaming();
        tests += session.engine().physics().testsLastStep();
        ++frames;
    }
    const long allocs = allocations.load() - before;
    const double n = double(frames ? frames : 1);
    if (game::HexManager::instance->GetHexesCount() != hexes) state.SkipWithError("hexes were collected");
    state.counters["allocs_per_frame"] = double(allocs) / n;
    state.counters["hexes"] = hexes;
    state.counters["helper_bees"] = double(game::HelperBeesManager::instance->count);
    state.counters["islands"] = double(game::GameManager::instance->islands.size());
    // Kept: not switched off here; in view: also switched on by the camera's visibility triggers.
    int inView = 0;
    for (game::Island* i : game::GameManager::instance->islands) inView += i->object().activeInHierarchy();
    state.counters["islands_kept"] =
        double(islands >= 0 ? std::min<std::size_t>(std::size_t(islands), all.size()) : all.size());
    state.counters["islands_in_view"] = inView;
    state.counters["colliders"] = double(session.engine().physics().colliderCount());
    state.counters["trigger_tests_per_frame"] = double(tests) / n;
    state.counters["sounds_per_frame"] = double(session.engine().audio().plays() - playsBefore) / n;
    state.counters["stream_frames_pct"] = 100.0 * double(streamFrames) / n;
}

// The fastest repetition: what the frame costs when nothing else on the machine gets in the way.
double Fastest(const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

void BM_WorldBoughtFrame(benchmark::State& state) {
    MeasureFrame(state, "World_B", int(state.range(0)), true);
}
BENCHMARK(BM_WorldBoughtFrame)
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);

void BM_WorldScaling(benchmark::State& state) {
    MeasureFrame(state, kWorlds[std::size_t(state.range(0))], 1, false);
}
BENCHMARK(BM_WorldScaling)
    ->ArgName("world")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5)
    ->Repetitions(7)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);

void BM_IslandScaling(benchmark::State& state) {
    MeasureFrame(state, "World_B", 1, false, int(state.range(0)));
}
BENCHMARK(BM_IslandScaling)
    ->ArgName("islands")
    ->DenseRange(11, 51, 4)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(7)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
