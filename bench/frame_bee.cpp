// One simulated frame of the bee's world at its busiest: every island usable, 199 honey hexes on
// the ground, every petal renderer full, and the bee paying into a price vault with the stream of
// coins flying. Reports the time per frame and the heap allocations per steady frame (counted by
// replacing the global allocator in this binary). Measured with sounds off (sound:0), the goal's
// case, and on (sound:1): every started sound creates its player object, an engine allocation
// that the transfer's tick sound makes a few times a second.
#include <benchmark/benchmark.h>

#include "support/AllocationCounter.h"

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
#include "game/flowers/FlowerMeshSet.h"
#include "game/flowers/FlowersManager.h"
#include "game/honey/HexManager.h"
#include "game/currency/PriceVault.h"
#include "game/main/GameManager.h"
#include "game/world/Island.h"

using zumbra::bench::allocations;

using namespace zumbra;
using namespace zumbra::game;

namespace {

// 199 hexes lying on the outer islands, out of the magnet's reach, never expiring.
void FillHexes(HexManager& m, const std::vector<Island*>& islands, const glm::vec3& bee) {
    m.killHexes = false;
    m.pointsCount = 0;
    std::size_t k = 0;
    while (m.GetHexesCount() < HexManager::MAX_HEX_COUNT - 1) {
        Island* i = islands[k++ % islands.size()];
        const glm::vec3 c = i->bounds.center;
        if (glm::length(glm::vec2(c.x - bee.x, c.z - bee.z)) < 15.0f) continue;  // the bee's island
        m.Add(1, {c.x + Random::Range(-8.0f, 8.0f), 0.9f, c.z + Random::Range(-8.0f, 8.0f)}, 1, i);
        HexData& h = m.data[std::size_t(m.pointsCount - 1)];
        h.position.y = HexManager::MIN_Y;
        h.velocity = glm::vec3(0.0f);
    }
}

// Every renderer at 150 petals that neither expire, fly off nor shrink away while measured.
void FillPetals(FlowersManager& fm) {
    for (FlowerDef* d : {&fm.smallFlower, &fm.middleFlower, &fm.bigFlower}) {
        for (PetalRenderer* r : {d->meshSet->rendererA.get(), d->meshSet->rendererB.get()}) {
            glm::mat4 at(1.0f);
            while (r->petalsCount < PetalRenderer::maxCount) {
                at[3] = glm::vec4(Random::Range(0.0f, 60.0f), 4.0f, Random::Range(0.0f, 60.0f), 1.0f);
                r->Add(at, {0, 0, 0});
            }
            for (int i = 0; i < r->petalsCount; ++i) {
                PetalData& p = r->data[std::size_t(i)];
                p.age = 1e9f;
                p.velocity = glm::vec3(0.0f);
                p.rot = glm::mat4(1.0f);
            }
        }
    }
}

}  // namespace

static void BM_BeeFrame(benchmark::State& state) {
    Paths::SetContentDir(std::filesystem::path(ZUMBRA_TEST_FIXTURES) / "content");
    app::SessionOptions o;
    o.world = "BeeBench";
    app::GameSession session(o);
    session.store().SetString("BuildVersion", "0.15");
    session.store().SetInt("Sound", int(state.range(0)));
    std::string error;
    if (!session.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Bee* bee = Bee::instance;
    bee->object().SetPosition(bee->object().position() + glm::vec3(0, 0, -2));  // clear of its flowers
    session.Frames(5);
    FillHexes(*HexManager::instance, GameManager::instance->islands, bee->object().position());
    FillPetals(*FlowersManager::instance);

    // A price far above what one payment moves, next to the bee, with its floating label.
    Scene& scene = session.engine().scene();
    SceneObject* sign = scene.CreateObject("BenchSign");
    sign->SetPosition(bee->object().position() + glm::vec3(6, 0, 0));
    auto* label = scene.CreateObject("Label", sign)->AddBehaviour<CurrencyLabel>();
    PriceVault price(Currency::Money, 2000000000, 0, sign, nullptr, nullptr, label, 0, "bench:price");
    // Each payment moves 5000 coins in 34 ticks; the next starts as soon as the wallet is free.
    auto keepPaying = [&] {
        if (bee->vault->IsBusy()) return;
        bee->vault->money.Set(5000);
        price.StartPayment();
    };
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
        streamFrames += bee->vault->IsBusy() && bee->vault->showStream && bee->vault->stream.count > 0;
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
