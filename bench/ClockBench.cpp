#include <benchmark/benchmark.h>

#include "gameflow/Game.h"
#include "gameflow/TimeScript.h"

// One month of the clock's fan-out (30 ticks), with every manager of the game in place.
static void BM_MonthOfTicks(benchmark::State& state) {
    GameOptions o;
    o.dataDir = "/tmp/oikist-bench-clock";
    Game game(o);
    game.start();
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) game.advance(TimeScript::r->timeSpeed);
    }
}
BENCHMARK(BM_MonthOfTicks);
