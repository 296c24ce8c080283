// Demolition, collapse into ruins, clearing rubble and the earthquake queue.
#include "ConstructionFixture.h"
#include "engine/Engine.h"
#include "presentation/CameraScript.h"

namespace {

// Puts finished buildings on the fixture's grid, then removes them by demolition, collapse or the
// earthquake queue, and checks that ledger, tiles, counters and lists agree afterwards. Demolition
// and rubble clearing work on the selected building and its quote, so select comes before either;
// bldDestruction takes its building directly.
class ConstructionDemolition : public ConstructionFixture {
  public:
    // Places through the console and finishes construction if it is still pending. A refused
    // placement gives null, which is why several tests assert the result before using it.
    std::shared_ptr<LocalBuilding> placeDone(int type, int x, int z, int rot = 0) {
        place(type, x, z, rot);
        auto lb = at(x, z);
        if (lb && !lb->constCompleted) complete(lb);
        return lb;
    }
    // demolishBld and clearRubble take no argument: they need currentLb, and the quote fills in
    // the cost and refunds that go with it.
    void select(const std::shared_ptr<LocalBuilding>& lb) {
        c.currentLb = lb;
        c.demolitionQuote(lb);
    }
};

// All divisions drop the remainder and the silver cost adds 1. The grand temple gives 60 / 4 + 1 =
// 16 silver, with refunds of 22 / 3 = 7 lumber, 40 / 3 = 13 marble and 5 / 3 = 1 sculpture. A ruin
// is priced by its area instead and refunds nothing.
TEST_F(ConstructionDemolition, QuoteIsAQuarterOfTheSilverAndAThirdOfTheMaterials) {
    struct Case {
        int type;
        bool ruin, freeMode;
        int cost, lumber, marble, sculpture;
    };
    const Case cases[] = {
        {12, false, false, 16, 7, 13, 1},  // Grand temple: 60, 22, 40, 5
        {5, false, false, 1, 0, 0, 0},     // Tree: 3 silver
        {12, false, true, 0, 0, 0, 0},
        {0, true, true, 2, 0, 0, 0},     // a 2 x 2 ruin: 4 / 3 + 1, free mode or not
        {12, true, false, 15, 0, 0, 0},  // a 6 x 7 ruin: 42 / 3 + 1
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        // A bare record that is never placed is enough, since the quote depends on the kind and
        // the ruin flag.
        auto lb = std::make_shared<LocalBuilding>();
        lb->type = static_cast<uint8_t>(k.type);
        lb->ruins = k.ruin;
        GlobalScript::r->freeMode = k.freeMode;
        c.demolitionQuote(lb);
        // Free mode lives in the global script, so it is switched off before the next case.
        GlobalScript::r->freeMode = false;
        EXPECT_EQ(c.removeBldCost, k.cost);
        EXPECT_EQ(c.demolishLumber, k.lumber);
        EXPECT_EQ(c.demolishMarble, k.marble);
        EXPECT_EQ(c.demolishSculpture, k.sculpture);
    }
}

TEST_F(ConstructionDemolition, DemolishingTakesTheBuildingOutOfEveryList) {
    auto market = placeDone(BldType::market, 5, 5);
    auto shack = placeDone(BldType::shack, 8, 5);
    ASSERT_TRUE(market && shack);
    // The shack is entered by hand in the earthquake queue, the fire spots and a city's link, so
    // that demolition has a reference to drop in each of them.
    c.earthQuakeBlds.push_back(shack);
    c.currentFireSpots.emplace_back(shack);
    auto& cities = GlobalScript::r->currentCampaign.cities;
    if (!cities.empty()) cities[0].lb = shack;
    const int treasury = items.treasury, lumber = items.lumberStockpile, authority = items.authority;
    select(shack);
    c.demolishBld();
    EXPECT_EQ(items.treasury, treasury - 2);       // 5 / 4 + 1
    EXPECT_EQ(items.lumberStockpile, lumber + 1);  // 4 / 3
    EXPECT_EQ(items.authority, authority + 2);     // its own -2 reversed
    EXPECT_EQ(items.workerSupply, 0);
    // What remains in this list and the next two is the market's entry; the three must shrink
    // together.
    EXPECT_EQ(c.placedLbs.size(), 1u);
    EXPECT_EQ(c.bldRenderers.size(), 1u);
    EXPECT_EQ(c.workerPrioList.size(), 1u);
    EXPECT_TRUE(c.earthQuakeBlds.empty());
    EXPECT_TRUE(c.currentFireSpots.empty());
    if (!cities.empty()) {
        EXPECT_EQ(cities[0].lb, nullptr);
    }
    EXPECT_EQ(c.currentLb, nullptr);
    EXPECT_EQ(c.nrOfBlds[0], 0);
    EXPECT_EQ(c.nrOfBldsCompl[0], 0);
    EXPECT_TRUE(c.tileGrid(8, 5).clear);
    EXPECT_FALSE(c.tileGrid(8, 5).building);
    // The shack covers x 8 and 9, so this is the road tile next to it, which must go with the
    // building.
    EXPECT_EQ(c.tileGrid(10, 6).roadVal, 0);
    EXPECT_EQ(c.lbAt(8, 5), nullptr);
    // The market's own zone is untouched.
    EXPECT_EQ(c.tileGrid(8, 5).marketAccess, 1);
}

TEST_F(ConstructionDemolition, TooLittleSilverChangesNothing) {
    auto shack = placeDone(BldType::shack, 8, 5);
    select(shack);
    // One less than the quote of 5 / 4 + 1 = 2, so the payment must be refused before anything is
    // removed.
    items.treasury = 1;
    const std::string out = g.run("call ConstructionScript.demolishBld\n");
    EXPECT_NE(out.find(infoBox("Not enough silver")), std::string::npos);
    EXPECT_EQ(c.placedLbs.size(), 1u);
    EXPECT_EQ(items.treasury, 1);
    EXPECT_FALSE(c.tileGrid(8, 5).clear);
}

TEST_F(ConstructionDemolition, RefundsAreCutToTheStockpileCapacity) {
    items.marbleStockpile = 50;
    items.stockpileCapacity = items.currentStockpile = 70 + 50 + 50 + 10 + 3;
    auto market = placeDone(BldType::market, 5, 5);  // refunds 10 / 3 lumber, 4 / 3 marble
    // Set after the market has been paid for, leaving room for exactly two units. The full refund
    // would be 3 lumber and 1 marble, so two of the four are lost; only the sum is checked, not
    // which material is cut.
    items.stockpileCapacity = static_cast<int16_t>(items.currentStockpile + 2);
    select(market);
    const int lumber = items.lumberStockpile, marble = items.marbleStockpile;
    c.demolishBld();
    EXPECT_EQ(items.lumberStockpile + items.marbleStockpile, lumber + marble + 2);
}

TEST_F(ConstructionDemolition, CollapsingAResidenceCostsItsAuthorityAndTheRuinsThree) {
    auto res = placeDone(BldType::residence, 5, 5);
    ASSERT_TRUE(res);
    EXPECT_EQ(items.authority, 15 + 5);
    c.bldDestruction(res);
    EXPECT_TRUE(res->ruins);
    EXPECT_FALSE(res->active);
    // From 20, the collapse takes back the residence's 5 and charges 3 for the ruin, leaving 12.
    // Clearing the rubble later returns those 3.
    EXPECT_EQ(items.authority, 15 - 3);
    EXPECT_EQ(c.nrOfBlds[2], 0);
    EXPECT_EQ(c.nrOfBldsCompl[2], 0);
    ASSERT_EQ(c.placedLbs.size(), 1u);  // the ruin stays until cleared
    // A ruin is a state of its own: its tiles no longer count as building, yet they are not clear
    // either.
    EXPECT_FALSE(c.tileGrid(5, 5).clear);
    EXPECT_FALSE(c.tileGrid(5, 5).building);
    EXPECT_FALSE(c.tileGrid(4, 5).hasRoad);
    // Nothing can be built on a ruin.
    EXPECT_NE(place(0, 5, 5).find(infoBox("Needs clear land")), std::string::npos);
    c.cancelBld();
    // Four pieces of rubble under the ruin's model.
    int rubble = 0;
    // rfind with position 0 matches only at the start of the name, so this counts models whose
    // names begin with "rubble:".
    for (const auto& [id, n] : eng::Engine::r->scene.nodes())
        if (n.parent == c.rendererOf(res) && n.model.rfind("rubble:", 0) == 0) ++rubble;
    EXPECT_EQ(rubble, 4);
    // A second collapse does nothing.
    c.bldDestruction(res);
    // Without a check for an existing ruin, the second call would charge authority and lower the
    // counter again.
    EXPECT_EQ(items.authority, 15 - 3);
    EXPECT_EQ(c.nrOfBlds[2], 0);

    select(res);
    EXPECT_EQ(c.removeBldCost, 2);
    c.clearRubble();
    EXPECT_EQ(items.authority, 15);
    EXPECT_TRUE(c.placedLbs.empty());
    EXPECT_TRUE(c.tileGrid(5, 5).clear);
    // Zero stands for no model, so the ruin's renderer is gone along with its record.
    EXPECT_EQ(c.rendererOf(res), 0);
}

TEST_F(ConstructionDemolition, AbandonedHouseholdsGiveBackTheirAbandonmentAuthority) {
    for (bool collapse : {false, true}) {
        SCOPED_TRACE(collapse);
        // Run again by hand because both passes share one test: the collapse must start from a
        // fresh grid and ledger.
        SetUp();
        auto shack = placeDone(BldType::shack, 5, 5);
        // Abandonment as the month end does it: effects off, authority -2.
        c.reverseImmidiateBldEffects(shack, false);
        items.authority = static_cast<int16_t>(items.authority - c.abandonAuthorityEffect);
        const int before = items.authority;
        if (collapse) {
            c.bldDestruction(shack);
            // The abandonment penalty of 2 is returned first, then the ruin costs 3: a balance of
            // 13 ends at 12, where plain demolition ends at 15.
            EXPECT_EQ(items.authority, before + 2 - 3);
        } else {
            select(shack);
            c.demolishBld();
            EXPECT_EQ(items.authority, before + 2);
        }
    }
}

TEST_F(ConstructionDemolition, BldDestructionIgnoresRecordsThatAreNotStanding) {
    auto shack = placeDone(BldType::shack, 5, 5);
    // Equal in every field but a different object, so a lookup by id or content would wrongly
    // accept it.
    auto stranger = std::make_shared<LocalBuilding>(*shack);  // a copy, not the city's record
    c.bldDestruction(stranger);
    EXPECT_FALSE(stranger->ruins);
    auto unplaced = std::make_shared<LocalBuilding>();
    c.placedLbs.push_back(unplaced);
    // bldRenderers runs parallel to placedLbs, so the extra record needs an entry here as well,
    // and both are popped again below.
    c.bldRenderers.push_back(0);
    c.bldDestruction(unplaced);
    EXPECT_FALSE(unplaced->ruins);
    c.placedLbs.pop_back();
    c.bldRenderers.pop_back();
    EXPECT_EQ(items.authority, 15 - 2);
    EXPECT_EQ(c.nrOfBlds[0], 1);
}

TEST_F(ConstructionDemolition, RemoveABldRendererFindsTheModelByIdentity) {
    auto a = placeDone(BldType::shack, 5, 5);
    auto b = placeDone(BldType::shack, 8, 5);
    // Kept by value, because b's index moves from 1 to 0 once a's entry is removed.
    const int modelB = c.bldRenderers[1];
    auto twin = std::make_shared<LocalBuilding>(*a);  // same id, other record
    c.removeABldRenderer(twin);
    EXPECT_EQ(c.bldRenderers.size(), 2u);
    c.removeABldRenderer(a);
    ASSERT_EQ(c.bldRenderers.size(), 1u);
    EXPECT_EQ(c.bldRenderers[0], modelB);
}

// The queue is worked from the front, one building per 25 fixed steps. Step 24 must leave a
// standing, step 25 brings it down and sets the delay back to 25, and b falls at step 50.
TEST_F(ConstructionDemolition, EarthquakeCollapsesOneBuildingEveryTwentyFiveSteps) {
    auto a = placeDone(BldType::shack, 5, 5);
    auto b = placeDone(BldType::shack, 8, 5);
    c.earthQuakeBlds = {a, b};
    for (int i = 0; i < 24; ++i) c.fixedStep();
    EXPECT_FALSE(a->ruins);
    c.fixedStep();
    EXPECT_TRUE(a->ruins);
    EXPECT_FALSE(b->ruins);
    EXPECT_EQ(c.earthQuakeDelay, 25);
    for (int i = 0; i < 24; ++i) c.fixedStep();
    EXPECT_FALSE(b->ruins);
    c.fixedStep();
    EXPECT_TRUE(b->ruins);
    EXPECT_TRUE(c.earthQuakeBlds.empty());
    EXPECT_EQ(CameraScript::r->cameraShake, 5);
}

TEST_F(ConstructionDemolition, AQueuedBuildingDemolishedBeforeItsTurnIsNotCollapsed) {
    auto a = placeDone(BldType::shack, 5, 5);
    c.earthQuakeBlds = {a};
    select(a);
    c.demolishBld();
    // Read after the demolition, so any later change could only come from the queue. Thirty steps
    // go past the 25 at which a collapse would have been due.
    const int authority = items.authority;
    for (int i = 0; i < 30; ++i) c.fixedStep();
    EXPECT_FALSE(a->ruins);
    EXPECT_EQ(items.authority, authority);
}

TEST_F(ConstructionDemolition, DemolishingThePalaceDismissesTheAdvisors) {
    // The fixture's 7 marble is raised before the palace is placed.
    items.marbleStockpile = 50;
    auto palace = placeDone(BldType::palace, 5, 5);
    ASSERT_TRUE(palace);
    c.palaceLevel = 1;
    // 99 marks an empty slot, so two advisors are hired and all three slots must read 99 after the
    // demolition.
    c.hiredAdvisors = {2, 99, 5};
    EXPECT_EQ(c.bldTypes[BldType::shack].outputAmount, 2);  // the working palace's bonus
    select(palace);
    c.demolishBld();
    EXPECT_EQ(c.hiredAdvisors, (std::array<uint8_t, 3>{99, 99, 99}));
    EXPECT_EQ(c.palaceLevel, 0);
    // Back to the default of 1: the bonus has to end with the palace that gave it.
    EXPECT_EQ(c.bldTypes[BldType::shack].outputAmount, 1);
    EXPECT_EQ(c.nrOfBlds[4], 0);
}

TEST_F(ConstructionDemolition, UpgradingThePalaceKeepsTheAdvisors) {
    items.marbleStockpile = 50;
    auto palace = placeDone(BldType::palace, 5, 5);
    ASSERT_TRUE(palace);
    c.hiredAdvisors = {2, 99, 5};
    // Replacing also takes the old palace away, but it must not dismiss the advisors as demolition
    // does. The counters move from kind 4 to kind 26 and a single record remains.
    auto upgraded = c.replaceBuilding(palace, 26);
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(upgraded->type, 26);
    EXPECT_EQ(c.hiredAdvisors, (std::array<uint8_t, 3>{2, 99, 5}));
    EXPECT_EQ(c.nrOfBlds[4], 0);
    EXPECT_EQ(c.nrOfBlds[26], 1);
    EXPECT_EQ(c.placedLbs.size(), 1u);
}

TEST_F(ConstructionDemolition, ATradeStationLetsItsCityGo) {
    auto& cities = GlobalScript::r->currentCampaign.cities;
    if (cities.size() < 2) GTEST_SKIP() << "the campaign has no foreign city";
    auto station = placeDone(BldType::tradeStation, 5, 5);
    // The link is set from both ends, station to city and city to station, and demolition has to
    // undo both.
    station->tradeCity = 1;
    cities[1].lb = station;
    cities[1].trading = true;
    select(station);
    c.demolishBld();
    EXPECT_EQ(cities[1].lb, nullptr);
    EXPECT_FALSE(cities[1].trading);
    // The test still holds the removed record, whose city number must read 99 for none.
    EXPECT_EQ(station->tradeCity, 99);
}

}  // namespace
