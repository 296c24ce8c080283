// Construction on a grown city: 16,000 buildings on a 256 x 256 grid.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <memory>
#include <vector>

#include "construction/ConstructionScript.h"
#include "gameflow/Game.h"
#include "ledger/InventoryScript.h"
#include "tutorial/TutorialScript.h"

namespace {

constexpr int kSide = 256;
constexpr int kBuildings = 16000;

std::shared_ptr<LocalBuilding> record(ConstructionScript& c, int type, int x, int z) {
    auto lb = std::make_shared<LocalBuilding>();
    lb->type = static_cast<uint8_t>(type);
    lb->xPos = static_cast<uint8_t>(x);
    lb->zPos = static_cast<uint8_t>(z);
    lb->width = c.bldTypes[type].width;
    lb->depth = c.bldTypes[type].depth;
    lb->id = std::to_string(x) + " " + std::to_string(z);
    lb->placed = lb->constCompleted = true;
    lb->constructionCompletionMonth = 0;
    return lb;
}

// Blocks of three by three tiles: a house, a tree and a column, with a lane between rows.
// Every tenth block holds a market and every fifteenth a fire station instead of the house.
// A square around (110, 110) stays empty for previews.
std::vector<std::shared_ptr<LocalBuilding>> syntheticCity(ConstructionScript& c) {
    std::vector<std::shared_ptr<LocalBuilding>> lbs;
    int block = 0;
    for (int cx = 1; cx + 3 < kSide && int(lbs.size()) < kBuildings; cx += 3)
        for (int cz = 1; cz + 3 < kSide && int(lbs.size()) < kBuildings; cz += 3, ++block) {
            if (cx >= 100 && cx < 121 && cz >= 100 && cz < 121) continue;
            const int main = block % 10 == 0 ? 3 : (block % 15 == 0 ? 21 : 0);
            lbs.push_back(record(c, main, cx, cz));
            if (int(lbs.size()) < kBuildings) lbs.push_back(record(c, 5, cx + 2, cz));
            if (int(lbs.size()) < kBuildings) lbs.push_back(record(c, 28, cx + 2, cz + 1));
        }
    return lbs;
}

void freshGrid(ConstructionScript& c) {
    c.gridSize = kSide;
    c.tileGrid = TileGrid(kSide);
    c.terrain = Terrain::flat(0, 1000);
}

struct GrownCity {
    std::unique_ptr<Game> game;
    ConstructionScript* c = nullptr;
    std::vector<std::shared_ptr<LocalBuilding>> lbs;

    explicit GrownCity(const std::string& dir) {
        GameOptions o;
        o.dataDir = dir;
        game = std::make_unique<Game>(o);
        game->start();
        TutorialScript::r->leaveTutorial();
        c = ConstructionScript::r;
        c->resetValuesForNewCity();
        freshGrid(*c);
        lbs = syntheticCity(*c);
    }
};

}  // namespace

// The whole road network rebuilt from the tiles of a restored city.
static void BM_MakeRoads(benchmark::State& state) {
    GrownCity city(bench::tempDir("roads"));
    city.c->insertBlds(city.lbs);
    for (auto _ : state) city.c->makeRoads();
    state.counters["roads"] = double(city.c->roadTiles.used);
    state.counters["buildings"] = double(city.c->placedLbs.size());
}
BENCHMARK(BM_MakeRoads)->Unit(benchmark::kMillisecond);

// A saved city of 16,000 buildings put back onto a fresh grid, with its models, zones and roads.
static void BM_InsertBlds(benchmark::State& state) {
    const std::string dir = bench::tempDir("insert");
    for (auto _ : state) {
        state.PauseTiming();
        auto city = std::make_unique<GrownCity>(dir);
        state.ResumeTiming();
        city->c->insertBlds(city->lbs);
        state.PauseTiming();
        benchmark::DoNotOptimize(city->c->nrOfBlds[0]);
        city.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertBlds)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of a preview that moved: the checks, the access text and the live zone.
static void BM_PlacementFrame(benchmark::State& state) {
    GrownCity city(bench::tempDir("place"));
    city.c->insertBlds(city.lbs);
    InventoryScript::r->items.treasury = 10000;
    InventoryScript::r->items.lumberStockpile = 500;
    InventoryScript::r->items.marbleStockpile = 500;
    city.c->selectedBld = static_cast<int32_t>(state.range(0));
    city.c->build();
    int i = 0;
    for (auto _ : state) {
        city.c->setViewCenter(108.5f + float(i % 2) * 3, 110.5f);
        city.c->placementUpdate();
        ++i;
    }
    state.counters["canConfirm"] = city.c->canConfirm;
    state.counters["liveTiles"] = double(city.c->zoneTilesB.used);
    city.c->cancelBld();
}
BENCHMARK(BM_PlacementFrame)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);
