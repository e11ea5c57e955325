// One simulated frame of the bee's world at its busiest: every island usable, 199 honey hexes on
// the ground, every petal renderer full, and the bee paying into a price vault with the stream of
// coins flying. Reports the time per frame and the heap allocations per steady frame (counted by
// replacing the global allocator in this binary). Measured with sounds off (sound:0), the goal's
// case, and on (sound:1): the transfer's tick sound starts a few times a second, on a pooled player.
#include <benchmark/benchmark.h>

#include "support/AllocationCounter.h"
#include "support/BusyWorld.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "apps/zumbra/GameSession.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/PriceVault.h"
#include "game/flowers/FlowerMeshSet.h"
#include "game/flowers/FlowersManager.h"
#include "game/honey/HexManager.h"
#include "game/main/GameManager.h"
#include "game/world/Island.h"

using zumbra::bench::allocations;

using namespace zumbra;
using namespace zumbra::game;

static void BM_BeeFrame(benchmark::State& state) {
    Paths::SetContentDir(std::filesystem::path(ZUMBRA_TEST_FIXTURES) / "content");
    app::SessionOptions o;
    o.world = "BeeBench";
    app::GameSession session(o);
    std::string error;
    if (!bench::StartBusy(session, {}, int(state.range(0)), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench::KeepPaying keepPaying(session);
    // Settle: a few payments, so every buffer has reached its size.
    for (int i = 0; i < 600; ++i) {
        keepPaying();
        session.Frame();
    }
    if (HexManager::instance->GetHexesCount() != 199) state.SkipWithError("hexes were collected");

    long frames = 0, streamFrames = 0;
    const long playsBefore = session.engine().audio().plays();
    const long before = allocations.load();
    for (auto _ : state) {
        keepPaying();
        session.Frame();
        streamFrames += keepPaying.streaming();
        ++frames;
    }
    const long allocs = allocations.load() - before;
    state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
    state.counters["hexes"] = HexManager::instance->GetHexesCount();
    state.counters["sounds_per_frame"] =
        double(session.engine().audio().plays() - playsBefore) / double(frames ? frames : 1);
    state.counters["stream_frames_pct"] = 100.0 * double(streamFrames) / double(frames ? frames : 1);
    Paths::SetContentDir({});
}
BENCHMARK(BM_BeeFrame)
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
