/*
 * Times complete battles by driving the battle script by hand. One Game serves the whole run with
 * its clock stopped, and each pass of the loop sets up, starts and ticks a new battle until
 * battleEndTime reaches 20. Tick and turn totals build up across the passes and are averaged at
 * the end.
 */
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "battle/BattleScript.h"
#include "gameflow/Game.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "world/WorldScript.h"

// A whole battle of 105 against 105 (the fullest field), from setup to the end of the flight,
// ticked directly as the battle routine would, stances answered as they come.
static void BM_WholeBattle105v105(benchmark::State& state) {
    GameOptions o;
    o.dataDir = bench::tempDir("battle");
    Game game(o);
    game.start();
    TimeScript::r->play = false;
    auto& cities = GlobalScript::r->currentCampaign.cities;
    // The battle below names city 1 as the enemy, so index 1 must exist.
    if (cities.size() < 2) cities.resize(2);
    cities[1].towers = 2;
    BattleScript& b = *BattleScript::r;
    int64_t ticks = 0, turns = 0;
    for (auto _ : state) {
        ConflictData& cd = WorldScript::r->conflictData;
        // Clears whatever the previous battle left in the shared record.
        cd = ConflictData{};
        cd.enemyCity = 1;
        cd.playerSoldiers = 105;
        cd.enemySoldiers = 105;
        cd.battleType = 1;
        cd.northernBattle = true;
        b.setupBattle(cd);
        b.startBattle();
        while (b.battleEndTime < 20) {
            b.tick();
            ++ticks;
            // An enemy "attack" is met with "defend", any other stance with "attack".
            if (b.timeRemaining > 0) b.playerResponse(b.currentEnemyStance == "attack" ? "defend" : "attack");
        }
        turns += b.turnCount;
        benchmark::DoNotOptimize(b.pArmySize);
    }
    state.counters["ticks/battle"] = benchmark::Counter(double(ticks) / double(state.iterations()));
    state.counters["turns/battle"] = benchmark::Counter(double(turns) / double(state.iterations()));
}
BENCHMARK(BM_WholeBattle105v105)->Unit(benchmark::kMillisecond);
