// Putting a saved city back: the rebuilt grid, counters and roads equal the city before.
#include "ConstructionFixture.h"
#include "engine/Engine.h"
#include "presentation/UIScript.h"

namespace {

// Checks that a city can be rebuilt from its building records alone. A test builds a city or makes
// records by hand, passes them to reload, and compares what insertBlds derives from them:
// counters, zone coverage, roads, popups, the palace bonus and trade. State is the snapshot taken
// before and after, and saved() supplies the copies that stand in for a save. The snapshot and the
// copies have to be taken before reload, which clears the city.
class ConstructionRestore : public ConstructionFixture {
  public:
    struct State {
        std::vector<int16_t> nrOfBlds, nrOfBldsCompl;
        std::vector<std::tuple<int, int, int, int, bool, bool, bool, int>> tiles;
        int roads = 0;
        bool operator==(const State&) const = default;
    };
    State state() {
        State s{c.nrOfBlds, c.nrOfBldsCompl, {}, static_cast<int>(c.roadTiles.used)};
        for (int x = 0; x < N; ++x)
            for (int z = 0; z < N; ++z) {
                const Tile& t = c.tileGrid(x, z);
                // The last value names the tile in failure messages, x * 100 + z: tile 4, 10
                // appears as 410.
                s.tiles.emplace_back(t.marketAccess, t.inspectorAccess, t.fancyAccess, t.roadVal, t.hasRoad,
                                     t.clear, t.building, x * 100 + z);
            }
        return s;
    }
    // What a save keeps: copies of the records, the sharing between lists aside.
    std::vector<std::shared_ptr<LocalBuilding>> saved() {
        std::vector<std::shared_ptr<LocalBuilding>> v;
        // Copies the record itself, not the pointer, so later changes to the old city's buildings
        // do not reach the saved ones.
        for (const auto& lb : c.placedLbs) v.push_back(std::make_shared<LocalBuilding>(*lb));
        return v;
    }
    // A new city on the same map, then the saved buildings.
    void reload(const std::vector<std::shared_ptr<LocalBuilding>>& lbs) {
        const float h = 0;
        // The order matters: the old city is cleared, the land laid out again, and then the
        // buildings mark their tiles on it. Laying the land last would erase those marks.
        c.resetValuesForNewCity();
        flatGrid(N, h);
        c.insertBlds(lbs);
    }
};

TEST_F(ConstructionRestore, RebuildsTheCountsZonesAndRoadsOfTheCity) {
    items.marbleStockpile = 60;
    place(BldType::market, 4, 4);
    complete(c.placedLbs.back());
    place(BldType::shack, 7, 4);
    place(BldType::shack, 10, 4);        // houses under construction: no workers in the city yet
    place(BldType::fireStation, 4, 10);  // finished, and left without workers
    complete(c.placedLbs.back());
    auto fire = c.placedLbs.back();
    // The comparison needs a finished but idle station, whose coverage must not appear on either
    // side of the reload.
    ASSERT_FALSE(fire->active);
    place(BldType::park, 10, 10);  // finished: its walkway opens
    complete(c.placedLbs.back());
    place(BldType::residence, 15, 4);  // collapsed
    complete(c.placedLbs.back());
    // Turns the finished residence into a ruin: its record stays in the list and is saved, but it
    // drops out of the counts.
    c.bldDestruction(c.placedLbs.back());
    place(BldType::tree, 18, 18);  // finished at once
    const State before = state();
    const auto lbs = saved();

    reload(lbs);
    // Compared field by field instead of with State's ==, so that a failure tells which part
    // differs.
    EXPECT_EQ(state().nrOfBlds, before.nrOfBlds);
    EXPECT_EQ(state().nrOfBldsCompl, before.nrOfBldsCompl);
    EXPECT_EQ(state().roads, before.roads);
    const State after = state();
    for (size_t i = 0; i < after.tiles.size(); ++i)
        EXPECT_EQ(after.tiles[i], before.tiles[i]) << "tile " << std::get<7>(after.tiles[i]);
    EXPECT_EQ(c.placedLbs.size(), lbs.size());
    EXPECT_EQ(c.bldRenderers.size(), lbs.size());
    // Pointers are compared: insertBlds takes over the records it is given and does not copy them.
    for (size_t i = 0; i < lbs.size(); ++i) EXPECT_EQ(c.placedLbs[i], lbs[i]) << "the saved record itself";
    EXPECT_EQ(c.nrOfBlds[2], 0) << "ruins are not counted";

    // Workers reach the idle fire station: it gains its coverage once.
    fire = c.lbAt(4, 10);
    ASSERT_TRUE(fire);
    EXPECT_EQ(c.tileGrid(4, 10).inspectorAccess, 0);
    c.onOffBld(fire, true);
    // Exactly 1: had the reload already applied the idle station's coverage, switching it on would
    // make it 2.
    EXPECT_EQ(c.tileGrid(4, 10).inspectorAccess, 1);
}

TEST_F(ConstructionRestore, APalaceGivesTheHouseholdBonusOnlyWhenItWorks) {
    struct Case {
        const char* name;
        int type;
        bool completed, active, ruins;
        int level, bonus;
    };
    // Level and bonus are separate. The unfinished type 27 already counts as level 2 but gives no
    // bonus, while a ruin gives neither.
    const Case cases[] = {
        {"finished level-1 palace", 26, true, true, false, 1, 1},
        {"level-1 palace in ruins", 26, true, true, true, 0, 0},
        {"palace still being expanded", 27, false, true, false, 2, 0},
        {"palace without workers", 4, true, false, false, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto lb = std::make_shared<LocalBuilding>();
        lb->type = static_cast<uint8_t>(k.type);
        lb->xPos = lb->zPos = 5;
        lb->width = lb->depth = 6;
        lb->id = "5 5";
        lb->placed = true;
        lb->constCompleted = k.completed;
        lb->active = k.active;
        lb->ruins = k.ruins;
        reload({lb});
        EXPECT_EQ(c.palaceLevel, k.level);
        // The base outputs are 1, 3 and 6, so a bonus of 1 gives 2, 4 and 7. Each reload resets
        // the catalogue first, which keeps bonuses from adding up over the cases.
        for (int h = 0; h <= 2; ++h)
            EXPECT_EQ(c.bldTypes[h].outputAmount, (h == 0 ? 1 : h == 1 ? 3 : 6) + k.bonus) << h;
    }
}

TEST_F(ConstructionRestore, ARuinWithStoredOutputShowsNoCollectPopup) {
    auto farm = std::make_shared<LocalBuilding>();
    farm->type = 6;
    farm->xPos = farm->zPos = 5;
    farm->width = farm->depth = 4;
    farm->id = "5 5";
    farm->placed = farm->constCompleted = farm->ruins = true;
    farm->storedProduce = 6;
    // Copied from the farm, so it is finished and stores 6 as well. Apart from type, place and
    // size the difference is the ruins flag, which makes the mill the counterpart that must show
    // its popup.
    auto mill = std::make_shared<LocalBuilding>(*farm);
    mill->type = 13;
    mill->xPos = 12;
    mill->width = mill->depth = 2;
    mill->id = "12 5";
    mill->ruins = false;
    reload({farm, mill});
    const BldPop* ruinPop = UIScript::r->findBldPop("5 5");
    // Either outcome is accepted for the ruin: no popup entry, or one whose collect sign is
    // hidden.
    EXPECT_TRUE(ruinPop == nullptr || !ruinPop->collectShown);
    const BldPop* millPop = UIScript::r->findBldPop("12 5");
    ASSERT_NE(millPop, nullptr);
    EXPECT_TRUE(millPop->collectShown);
}

TEST_F(ConstructionRestore, ANewCityResetsTheCatalogueAndEveryList) {
    items.marbleStockpile = 50;
    place(BldType::palace, 5, 5);
    complete(c.placedLbs.back());
    // Leaves traces that the reset has to remove: a changed price, the warehouse flag and an entry
    // in the earthquake list. The finished palace adds a level.
    c.bldTypes[BldType::market].constMoney = 1;
    c.hasBuiltWarehouse = true;
    c.earthQuakeBlds.push_back(c.placedLbs.back());
    c.resetValuesForNewCity();
    EXPECT_TRUE(c.placedLbs.empty());
    EXPECT_TRUE(c.workerPrioList.empty());
    EXPECT_TRUE(c.earthQuakeBlds.empty());
    EXPECT_TRUE(c.bldRenderers.empty());
    EXPECT_FALSE(c.hasBuiltWarehouse);
    EXPECT_EQ(c.bldTypes[BldType::market].constMoney, 16);
    // The plain output of 1, without a bonus left over from the old city's palace.
    EXPECT_EQ(c.bldTypes[BldType::shack].outputAmount, 1);
    EXPECT_EQ(c.palaceLevel, 0);
    EXPECT_EQ(c.roadTiles.used, 0u);
    for (int16_t n : c.nrOfBlds) EXPECT_EQ(n, 0);
}

TEST_F(ConstructionRestore, ReturningToACityRenewsItsTradeStations) {
    auto& cities = GlobalScript::r->currentCampaign.cities;
    // The station below trades with city 1, so the list needs at least two entries.
    if (cities.size() < 2) GTEST_SKIP() << "the campaign has no foreign city";
    auto st = std::make_shared<LocalBuilding>();
    st->type = 20;
    st->xPos = st->zPos = 5;
    st->width = 3;
    st->depth = 2;
    st->id = "5 5";
    st->placed = st->constCompleted = true;
    st->tradeCity = 1;
    // Used up before the reload, so the 12 found later must come from returnToCityValues, which
    // also sets the station's next production 12 months ahead.
    cities[1].remainingTradeVol = 0;
    reload({st});
    EXPECT_TRUE(cities[1].trading);
    c.returnToCityValues();
    EXPECT_EQ(cities[1].remainingTradeVol, 12);
    EXPECT_EQ(st->nextProduction, g.json("dump TimeScript.totalMonths")["value"].asInt() + 12);
}

}  // namespace
