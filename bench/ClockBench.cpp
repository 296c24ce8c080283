#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <string>

#include "gameflow/Game.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "tutorial/TutorialScript.h"

namespace {

// A started game whose clock runs: the tutorial's opening notes no longer hold it.
void runFreely(Game& game) {
    game.start();
    TutorialScript::r->tutorialActive = false;
    TimeScript::r->forced = false;
    TimeScript::r->play = true;
}

}  // namespace

// One month of the clock through the scheduler (30 ticks: daily work, the mid-month events and
// save, the month end and its save), with every manager of the game in place.
static void BM_MonthOfTicks(benchmark::State& state) {
    GameOptions o;
    o.dataDir = bench::tempDir("clock");
    Game game(o);
    runFreely(game);
    int32_t months = TimeScript::r->totalMonths;
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) game.advance(TimeScript::r->timeSpeed);
    }
    state.counters["months"] = double(TimeScript::r->totalMonths - months);
}
BENCHMARK(BM_MonthOfTicks);

// The month-end fan-out alone (what one rolling tick calls, without the saves).
static void BM_MonthEndFanOut(benchmark::State& state) {
    GameOptions o;
    o.dataDir = bench::tempDir("fanout");
    Game game(o);
    runFreely(game);
    TimeScript& t = *TimeScript::r;
    for (auto _ : state) {
        t.monthlyEvents();
        if (t.totalMonths % 3 == 2) t.quarterlyEvents();
        ++t.totalMonths;
    }
}
BENCHMARK(BM_MonthEndFanOut);

// A month's worth of ledger traffic: taxes, purchases, goods in and out, workers and the
// month-end bookkeeping, each change refreshing its display as the game's callers ask.
static void BM_LedgerMonth(benchmark::State& state) {
    GameOptions o;
    o.dataDir = bench::tempDir("ledger");
    Game game(o);
    game.start();
    InventoryScript& inv = *InventoryScript::r;
    const std::string goods[] = {"food", "wool", "oil", "lumber", "marble", "bronze", "weapon", "sculpture"};
    for (auto _ : state) {
        for (int b = 0; b < 100; ++b) {
            const std::string& g = goods[b % 8];
            inv.changeTreasury(3, true);
            if (inv.largestPossible(2, false) > 0) inv.changeStockpile(g, 2, true);
            inv.changeStockpile(g, -inv.available(1, g), true);
            inv.changeWorkerSupply(b % 2 ? 1 : -1, true);
        }
        inv.control();
        benchmark::DoNotOptimize(inv.getUnemployment(0));
    }
}
BENCHMARK(BM_LedgerMonth);
