// Whole-game budgets: headless play at full speed with its saves, start-up to the first
// interactive frame, and the memory a playing city holds.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <algorithm>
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

std::string freshDir(const std::string& name) { return bench::tempDir(name); }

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

// A bigger sandbox city: about 500 buildings, households in rows with a market for every
// block of them, all paid for.
void growBigCity(Played& p, size_t buildings) {
    p.run(
        "call GlobalScript.selectSandboxCity \"Athens\"\ncall GlobalScript.startSandboxCity true\n"
        "press episodePanel close\ncall InventoryScript.changeStockpileCap 900 false\n");
    auto& placed = ConstructionScript::r->placedLbs;
    for (int z = 8; z < 90 && placed.size() < buildings; z += 3) {
        std::string lines =
            "call InventoryScript.changeTreasury 20000 false\n"
            "call InventoryScript.changeStockpile \"lumber\" 800 false\n"
            "call InventoryScript.changeStockpile \"marble\" 200 false\n";
        for (int x = 8; x < 90; x += 3)
            lines += std::string(x % 24 == 8 ? "place 3 " : "place 0 ") + std::to_string(x) + " " +
                     std::to_string(z) + "\n";
        p.run(lines);
    }
    p.run("call InventoryScript.changeTreasury 50000 false\nmonths 6\n");
}

// Ten game years per console command, as a tool playing a city headless would ask for them.
// The console waits for the disk once per command (so that a failed save is told within the
// command's output), not once per save. Every save the calendar makes is encoded; of several
// waiting for the disk at once only the newest of each file is written. The counters say how
// many were written and dropped a year.
void playYears(benchmark::State& state, Played& p) {
    constexpr int years = 10;
    eng::FileWriter& w = p.game->engine->writer;
    const uint64_t written0 = w.written(), dropped0 = w.dropped();
    // A city left to itself for decades is attacked and, unanswered, lost: the measured city
    // is left in peace, so that the clock plays every measured year.
    GlobalScript::r->currentEpisode().canBeAttacked = false;
    const int32_t month0 = TimeScript::r->totalMonths;
    for (auto _ : state) {
        const int32_t target = TimeScript::r->totalMonths + 12 * years;
        p.run("months " + std::to_string(12 * years) + "\n");
        // An army at the gates stops the clock until the city answers: it gives in and plays on.
        for (int tries = 0; TimeScript::r->totalMonths < target && tries < 4; ++tries)
            p.run("press battleAnnouncement surrender\nmonths " +
                  std::to_string(target - TimeScript::r->totalMonths) + "\n");
    }
    const double played = double(TimeScript::r->totalMonths - month0) / 12.0;
    if (played < double(state.iterations()) * years) state.SkipWithError("the clock stopped");
    state.counters["savesWritten/yr"] = double(w.written() - written0) / std::max(1.0, played);
    state.counters["savesDropped/yr"] = double(w.dropped() - dropped0) / std::max(1.0, played);
    state.counters["buildings"] = double(ConstructionScript::r->placedLbs.size());
    state.counters["gameYears/s"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
    state.counters["peakRssMiB"] = peakRssMiB();
}

}  // namespace

// Headless play as fast as the machine goes, through the console's `months`, with the
// calendar's own saves (twice a month) going to disk; the time is that of ten game years.
static void BM_HeadlessPlayYear(benchmark::State& state) {
    Played p(freshDir("play"));
    growCity(p);
    playYears(state, p);
}
// Sixty years a run: the sandbox city, left to itself, is lost to its neighbours after a
// century or two, and then the clock stops.
BENCHMARK(BM_HeadlessPlayYear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

// The same city with the writes not flushed to the disk: the anchor that shows what the
// flushes still cost the play.
static void BM_HeadlessPlayYearNoFlush(benchmark::State& state) {
    Played p(freshDir("play-noflush"));
    p.game->engine->files.flushWrites = false;
    growCity(p);
    playYears(state, p);
}
BENCHMARK(BM_HeadlessPlayYearNoFlush)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

// The same play in a city of about 500 buildings.
static void BM_HeadlessPlayYear500(benchmark::State& state) {
    Played p(freshDir("play500"));
    growBigCity(p, 500);
    playYears(state, p);
    if (ConstructionScript::r->placedLbs.size() < 450) state.SkipWithError("the city did not grow to 500");
}
BENCHMARK(BM_HeadlessPlayYear500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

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
