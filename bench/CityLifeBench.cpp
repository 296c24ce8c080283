#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <memory>
#include <string>

#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "construction/LbSlabs.h"
#include "gameflow/Game.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"

namespace {

// A synthetic city of n buildings on a side x side grid: households, a market in every ten,
// farms, lumber mills, weaponsmiths and mints, all completed and counted in the ledger. The
// households are well supplied and have work, as in a city that runs: the pass supplies,
// produces, taxes and checks moods every month.
void buildCity(int n, int side) {
    ConstructionScript& cs = *ConstructionScript::r;
    TutorialScript::r->tutorialActive = false;
    cs.placedLbs.clear();
    cs.workerPrioList.clear();
    cs.bldRenderers.clear();
    cs.defineBuildingTypes();
    cs.nrOfBlds.assign(cs.nrOfBlds.size(), 0);
    cs.nrOfBldsCompl.assign(cs.nrOfBldsCompl.size(), 0);
    cs.gridSize = side;
    cs.tileGrid = TileGrid(side);
    Items& it = InventoryScript::r->items;
    it = Items();
    it.stockpileCapacity = 999;
    it.foodStockpile = 20000;
    it.woolStockpile = 20000;
    it.oilStockpile = 20000;
    it.lumberStockpile = 20000;
    it.bronzeStockpile = 20000;
    it.treasury = 1000;
    TimeScript::r->totalMonths = 100;
    // Kinds in a repeating pattern: mostly households, some staffed buildings.
    const int pattern[10] = {0, 1, 2, 6, 13, 19, 6, 3, 0, 30};
    int placed = 0;
    for (int x = 0; x + 2 <= side && placed < n; x += 2)
        for (int z = 0; z + 2 <= side && placed < n; z += 2) {
            const int type = pattern[placed % 10];
            auto lb = newLocalBuilding();
            lb->type = uint8_t(type);
            lb->xPos = uint8_t(x);
            lb->zPos = uint8_t(z);
            lb->width = 2;
            lb->depth = 2;
            lb->id = std::to_string(x) + " " + std::to_string(z);
            lb->placed = true;
            lb->constCompleted = true;
            const Building& t = cs.bldTypes[size_t(type)];
            lb->nextProduction = 100 + 1 + placed % 12;
            lb->productionQue = t.manualProd ? 5 : 0;
            lb->foodStock = uint8_t(1 + placed % 12);
            lb->woolStock = uint8_t(1 + (placed + 5) % 12);
            lb->oilStock = uint8_t(1 + (placed + 9) % 12);
            for (int i = x; i < x + 2; ++i)
                for (int k = z; k < z + 2; ++k) {
                    Tile& tile = cs.tileGrid(i, k);
                    tile.building = true;
                    tile.clear = false;
                    tile.marketAccess = 1;
                    tile.fancyAccess = 1;
                }
            cs.placedLbs.push_back(lb);
            cs.workerPrioList.push_back(lb);
            cs.bldRenderers.push_back(0);
            ++cs.nrOfBlds[size_t(type)];
            ++cs.nrOfBldsCompl[size_t(type)];
            if (t.workerSupply) it.workerSupply = int16_t(it.workerSupply + t.workerSupply);
            if (t.workerDemand) it.workerDemand = int16_t(it.workerDemand + t.workerDemand);
            ++placed;
        }
}

constexpr int kSettleMonths = 72;

void monthOfPass(benchmark::State& state, int side, bool popups) {
    GameOptions o;
    o.dataDir = bench::tempDir("citylife");
    Game game(o);
    game.start();
    buildCity(int(state.range(0)), side);
    ConstructionScript& cs = *ConstructionScript::r;
    // Without popups the city-life rules are measured alone: the popups' own upkeep belongs to
    // the presentation side.
    UIScript* ui = UIScript::r;
    if (!popups) UIScript::r = nullptr;
    Items& it = InventoryScript::r->items;
    auto month = [&] {
        // The stores are topped up so that thousands of measured months stay typical ones.
        it.foodStockpile = it.woolStockpile = it.oilStockpile = it.lumberStockpile = it.bronzeStockpile =
            20000;
        ++TimeScript::r->totalMonths;
        cs.checkBuildings();
        cs.assignWorkers();
    };
    // The city's first years are not typical months: every building's first popup is made, and
    // the amounts they show change until the stores are full. Timed, they would be shared out
    // over the measured months, and the larger city, measured in fewer months, would pay more
    // of them per month than the smaller one. After six years every month is alike.
    for (int m = 0; m < kSettleMonths; ++m) month();
    for (auto _ : state) month();
    UIScript::r = ui;
    state.SetComplexityN(state.range(0));
    state.counters["buildings"] = double(cs.placedLbs.size());
    int idle = 0, abandoned = 0;
    for (const auto& lb : cs.placedLbs) {
        idle += !lb->active;
        abandoned += lb->abandon != 0;
    }
    state.counters["inactive"] = idle;
    state.counters["abandoned"] = abandoned;
}

}  // namespace

// One month of the building pass and a worker allocation, on 2,500 and 16,000 buildings.
static void BM_CityLifeMonth(benchmark::State& state) {
    monthOfPass(state, state.range(0) > 2500 ? 256 : 100, true);
}
BENCHMARK(BM_CityLifeMonth)->Arg(2500)->Arg(16000)->Unit(benchmark::kMicrosecond)->Complexity();

// The same without building popups.
static void BM_CityLifeMonthRulesOnly(benchmark::State& state) {
    monthOfPass(state, state.range(0) > 2500 ? 256 : 100, false);
}
BENCHMARK(BM_CityLifeMonthRulesOnly)->Arg(2500)->Arg(16000)->Unit(benchmark::kMicrosecond)->Complexity();
