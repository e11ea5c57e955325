// Time of one Flush of the stored settings, as the game does at its milestones.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/SettingsStore.h"

namespace fs = std::filesystem;
using zumbra::SettingsStore;

namespace {

fs::path FreshDatabase() {
    fs::path dir = fs::temp_directory_path() / ("zumbra-bench-settings-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir / "settings.db";
}

void FillTypical(SettingsStore& s, int keys) {
    // A mix like the game's: mostly ints, some floats and texts (dates, lists).
    for (int i = 0; i < keys; ++i) {
        std::string key = "World0_Island_" + std::to_string(i);
        if (i % 10 == 0)
            s.SetString(key, "638447616000000000");
        else if (i % 7 == 0)
            s.SetFloat(key, static_cast<float>(i) * 0.5f);
        else
            s.SetInt(key, i);
    }
}

// One value changed since the last flush (the common case: a purchase, then a flush).
void BM_FlushOneChange(benchmark::State& state) {
    const fs::path db = FreshDatabase();
    {
        SettingsStore s(db);
        FillTypical(s, static_cast<int>(state.range(0)));
        s.Flush();
        int n = 0;
        for (auto _ : state) {
            s.SetInt("Money", ++n);
            if (!s.Flush()) state.SkipWithError("flush failed");
        }
    }
    fs::remove_all(db.parent_path());
}
BENCHMARK(BM_FlushOneChange)->Arg(200)->Unit(benchmark::kMillisecond);

// Flush after `changed` of `stored` keys got new values; only the flush is timed.
void BM_FlushChanged(benchmark::State& state) {
    const int stored = static_cast<int>(state.range(0));
    const int changed = static_cast<int>(state.range(1));
    std::vector<std::string> keys;
    for (int i = 0; i < changed; ++i) keys.push_back("World0_Island_" + std::to_string(i * (stored / changed)));
    const fs::path db = FreshDatabase();
    {
        SettingsStore s(db);
        FillTypical(s, stored);
        s.Flush();
        int n = 0;
        for (auto _ : state) {
            state.PauseTiming();
            ++n;
            for (const auto& k : keys) s.SetInt(k, n);
            state.ResumeTiming();
            if (!s.Flush()) state.SkipWithError("flush failed");
        }
    }
    fs::remove_all(db.parent_path());
}
BENCHMARK(BM_FlushChanged)->Args({1000, 1})->Args({1000, 1000})->Unit(benchmark::kMillisecond);

// Setting a key the store already holds, as the game does whenever a value changes.
void BM_SetExistingKey(benchmark::State& state) {
    SettingsStore s;
    FillTypical(s, 1000);
    const std::string key = "World0_Island_" + std::to_string(501);
    int n = 0;
    for (auto _ : state) s.SetInt(key, ++n);
}
BENCHMARK(BM_SetExistingKey);

// Opening the store and loading what the last run flushed.
void BM_OpenAndLoad(benchmark::State& state) {
    const fs::path db = FreshDatabase();
    {
        SettingsStore s(db);
        FillTypical(s, static_cast<int>(state.range(0)));
        s.Flush();
    }
    for (auto _ : state) {
        SettingsStore s(db);
        benchmark::DoNotOptimize(s.GetInt("World0_Island_1"));
    }
    fs::remove_all(db.parent_path());
}
BENCHMARK(BM_OpenAndLoad)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
