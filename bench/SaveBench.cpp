#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "BenchSupport.h"
#include "console/Console.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "gameflow/Game.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/SaveData.h"
#include "gameflow/TimeScript.h"
#include "saves/SaveSamples.h"

// The synthetic city of 2,500 buildings that the save budgets are measured on, laid out on a
// map of 96 tiles a side: the size of the sandbox city it is saved as, so the game loads it.
static const SaveData& city2500() {
    static const SaveData d = [] {
        SaveData c = samples::cityOnGrid(2500, 96);
        // Kinds that fit the sample's two-by-one plots, each at its own size, so the game's
        // check of a loaded save takes the city as it would one it built itself.
        static const uint8_t kinds[][3] = {{5, 1, 1}, {16, 2, 1}, {28, 1, 1}, {29, 1, 1}};
        for (size_t i = 0; i < c.placedLbs.size(); ++i) {
            LocalBuilding& lb = *c.placedLbs[i];
            const uint8_t* k = kinds[i % 4];
            lb.type = k[0];
            lb.rotation = 0;
            lb.width = k[1];
            lb.depth = k[2];
            lb.accessX = uint8_t(lb.xPos + lb.width < 96 ? lb.xPos + lb.width : lb.xPos);
        }
        // For the platform-serializer comparison: the same graph as a file.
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
    for (auto _ : state) benchmark::DoNotOptimize(saves::validate(d, 96));
}
BENCHMARK(BM_SaveValidate2500)->Unit(benchmark::kMicrosecond);

// A whole save of the running city to disk: gather and encode on the game thread, then the
// writer's temp file, flush, backup, rename and folder flush. The time is the whole save; the
// counters are what the game thread spends before it goes on playing.
static void BM_SaveToDisk2500(benchmark::State& state) {
    GameOptions o;
    o.dataDir = bench::tempDir("save");
    Game game(o);
    std::ostringstream sink;
    console::Console con(game, sink);
    game.start();
    std::istringstream start(
        "call GlobalScript.selectSandboxCity \"Athens\"\ncall GlobalScript.startSandboxCity true\n"
        "press episodePanel close\n");
    con.run(start);
    TimeScript::r->play = false;
    const SaveData& d = city2500();
    ConstructionScript::r->placedLbs = d.placedLbs;
    ConstructionScript::r->workerPrioList = d.workerPrioList;
    // The game thread's share as its own CPU time, and as wall time (which on a busy machine
    // also holds the moments it waited for a core).
    auto threadMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    double gameThread = 0, gameThreadCpu = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = threadMs();
        const uint64_t ticket = GlobalScript::r->queueSave(0);
        gameThreadCpu += threadMs() - c0;
        gameThread +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        eng::Engine::r->writer.wait(ticket);
        if (!GlobalScript::r->deliverSaves(ticket)) state.SkipWithError("save failed");
    }
    state.counters["gameThreadCpuMs"] =
        gameThreadCpu / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["gameThreadMs"] =
        gameThread / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    // The file is one the game takes back: it loads, every building in place.
    const std::string path = GlobalScript::r->saveFilePath("Athens sandbox", 0);
    if (!GlobalScript::r->load(path, true) || ConstructionScript::r->placedLbs.size() != 2500)
        state.SkipWithError("the game does not load the benchmark city back");
}
BENCHMARK(BM_SaveToDisk2500)->Unit(benchmark::kMillisecond)->UseRealTime();
