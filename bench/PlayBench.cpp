// Whole-game budgets: headless play at full speed with its saves, start-up to the first
// interactive frame, and the memory a playing city holds.
#include <benchmark/benchmark.h>

#include "TempRoot.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "console/Console.h"
#include "construction/ConstructionScript.h"
#include "gameflow/Game.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"

namespace {

std::string freshDir(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path p = testutil::tempFolder("bench-" + name);
    return p.string();
}

// Peak resident memory of this process so far, in MiB.
double peakRssMiB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct Played {
    std::unique_ptr<Game> game;
    std::ostringstream out;
    std::unique_ptr<console::Console> con;
    explicit Played(const std::string& dir) {
        GameOptions o;
        o.dataDir = dir;
        o.seed = 5;
        game = std::make_unique<Game>(o);
        con = std::make_unique<console::Console>(*game, out);
        game->start();
    }
    void run(const std::string& lines) {
        std::istringstream in(lines);
        con->run(in);
        out.str("");
    }
};

// A sandbox city with a market, households around it, farms and a lumber mill, all paid for.
void growCity(Played& p) {
    p.run(
        "call GlobalScript.selectSandboxCity \"Athens\"\ncall GlobalScript.startSandboxCity true\n"
        "press episodePanel close\ncall InventoryScript.changeTreasury 5000 false\n"
        "call InventoryScript.changeStockpileCap 900 false\ncall InventoryScript.changeStockpile \"lumber\" "
        "400 false\n"
        "call InventoryScript.changeStockpile \"marble\" 100 false\n");
    std::string lines = "place 3 50 50\n";
    for (int x = 40; x <= 60; x += 3)
        for (int z = 40; z <= 60; z += 3)
            lines += "place 0 " + std::to_string(x) + " " + std::to_string(z) + "\n";
    p.run(lines + "months 6\n");
}

}  // namespace

// One game year of headless play as fast as the machine goes, through the console's `months`,
// with the calendar's own saves (twice a month) written to disk.
static void BM_HeadlessPlayYear(benchmark::State& state) {
    Played p(freshDir("play"));
    growCity(p);
    for (auto _ : state) p.run("months 12\n");
    state.counters["buildings"] = double(ConstructionScript::r->placedLbs.size());
    state.counters["gameYears/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peakRssMiB"] = peakRssMiB();
}
BENCHMARK(BM_HeadlessPlayYear)->Unit(benchmark::kMillisecond)->UseRealTime();

// From nothing to a started game that takes input: the Game and its managers, the start-up
// sequence resuming the last save, and the first frame.
static void BM_StartupToFirstFrame(benchmark::State& state) {
    const std::string dir = freshDir("startup");
    {
        Played p(dir);
        growCity(p);
        p.run("call GlobalScript.save 0\n");
    }
    for (auto _ : state) {
        GameOptions o;
        o.dataDir = dir;
        Game g(o);
        g.start();
        g.frame(1.0 / 60);
        benchmark::DoNotOptimize(TimeScript::r->totalDays);
    }
    state.counters["peakRssMiB"] = peakRssMiB();
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
