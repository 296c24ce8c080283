#include <benchmark/benchmark.h>

#include "TempRoot.h"

#include <cstdlib>
#include <fstream>

#include "../tests/saves/SaveSamples.h"
#include "construction/ConstructionScript.h"
#include "gameflow/Game.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/SaveData.h"
#include "gameflow/TimeScript.h"

// The synthetic city of 2,500 buildings that the save budgets are measured on.
static const SaveData& city2500() {
    static const SaveData d = [] {
        SaveData c = samples::city(2500);
        // For the platform-serializer comparison script: the same graph as a file.
        if (const char* out = std::getenv("OIKIST_BENCH_SAVE_OUT")) {
            std::ofstream f(out, std::ios::binary);
            f << saves::encode(c);
        }
        return c;
    }();
    return d;
}

static void BM_SaveEncode2500(benchmark::State& state) {
    const SaveData& d = city2500();
    std::string out;
    for (auto _ : state) {
        saves::encodeTo(out, d);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_SaveEncode2500)->Unit(benchmark::kMicrosecond);

static void BM_SaveDecode2500(benchmark::State& state) {
    const std::string bytes = saves::encode(city2500());
    for (auto _ : state) {
        SaveData d;
        bool ok = saves::decode(bytes, d);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("decode failed");
    }
}
BENCHMARK(BM_SaveDecode2500)->Unit(benchmark::kMicrosecond);

static void BM_SaveValidate2500(benchmark::State& state) {
    const SaveData& d = city2500();
    for (auto _ : state) benchmark::DoNotOptimize(saves::validate(d, 100));
}
BENCHMARK(BM_SaveValidate2500)->Unit(benchmark::kMicrosecond);

// A whole save of the running city to disk: gather, encode, temp file, flush, rename, backup.
static void BM_SaveToDisk2500(benchmark::State& state) {
    GameOptions o;
    o.dataDir = testutil::tempFolder("bench-save");
    Game game(o);
    game.start();
    TimeScript::r->play = false;
    SaveData d = city2500();
    ConstructionScript::r->placedLbs = d.placedLbs;
    ConstructionScript::r->workerPrioList = d.workerPrioList;
    for (auto _ : state) {
        bool ok = GlobalScript::r->save(0);
        if (!ok) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveToDisk2500)->Unit(benchmark::kMillisecond);
