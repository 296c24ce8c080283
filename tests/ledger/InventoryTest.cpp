// The city ledger: change operations and their limits, queries, the month end, the start of a
// city, the displays and the throw panel.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../TestUtil.h"
#include "campaigns/Campaign.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "engine/Log.h"
#include "ledger/InventoryScript.h"
#include "presentation/StandardColors.h"
#include "tutorial/TutorialScript.h"

namespace {

// These tests drive the city ledger of a running console game, mostly through direct calls and
// sometimes through console commands or button presses. They then compare the resulting record,
// the exact label texts and the log. SetUp gives each test a fresh Items record and collects every
// log line; TearDown takes the log sink away again. Many cases write fields of the record directly
// to build a starting state, which bypasses the change operations and leaves the stored total as
// it was until one of them recomputes it. A last test without this fixture adds placed households
// to show who receives arriving food.
struct Ledger : ::testing::Test {
    // Members are initialised in declaration order, so the game has to come before the references
    // that read the script singleton.
    testutil::ConsoleGame g{"ledger"};
    InventoryScript& inv = *InventoryScript::r;
    // An alias of the ledger's own record. Assigning a new Items() to inv.items overwrites the
    // same object, so this reference stays valid after a reset.
    Items& it = inv.items;
    std::vector<std::string> logLines;

    void SetUp() override {
        TutorialScript::r->tutorialActive = false;
        inv.items = Items();
        eng::setLogSink([this](const std::string& l) { logLines.push_back(l); });
    }
    // The sink's lambda holds a pointer to this fixture, so it must be gone before the fixture is
    // destroyed; otherwise a later log line would write into a dead vector.
    void TearDown() override { eng::setLogSink(nullptr); }
    std::string label(const char* panel, const char* name) {
        return eng::Engine::r->ui.panel(panel).label(name).text;
    }
};

// Runs one table of cases: each row prepares a field, applies one change operation and reads the
// field back, so a new limit needs only a new row.
TEST_F(Ledger, ChangeOperationsCutSumsToEachFieldsRange) {
    struct Case {
        const char* what;
        std::function<void(Items&)> before;
        std::function<void(InventoryScript&)> change;
        // Widened to 64 bits so that fields of different integer types can share one comparison.
        std::function<int64_t(const Items&)> field;
        int64_t expected;
    };
    // The unary plus matters: i.*member alone is an lvalue, so decltype would yield a reference
    // type and the cast would reinterpret v instead of converting it. With the plus the type is
    // the promoted value type, and the assignment then converts to the field's type.
    auto set = [](auto member, int64_t v) {
        return [member, v](Items& i) { i.*member = decltype(+(i.*member))(v); };
    };
    // Most sums here leave their field's range on purpose. For example, 100 + 40000 = 40100 no
    // longer fits a signed 16-bit number, yet the result must be the cap 999 and not a wrapped
    // value. For soldiers the last argument decides about the army's maximum: with a maximum of
    // 10, adding 15 gives 10 when it is true and 15 when it is false.
    std::vector<Case> cases = {
        {"storage 100 + 2000", set(&Items::stockpileCapacity, 100),
         [](auto& l) { l.changeStockpileCap(2000, true); }, [](auto& i) { return i.stockpileCapacity; }, 999},
        {"storage 100 - 2000", set(&Items::stockpileCapacity, 100),
         [](auto& l) { l.changeStockpileCap(-2000, true); }, [](auto& i) { return i.stockpileCapacity; }, 0},
        {"storage + 40000 does not wrap", set(&Items::stockpileCapacity, 100),
         [](auto& l) { l.changeStockpileCap(40000, true); }, [](auto& i) { return i.stockpileCapacity; },
         999},
        {"authority -997 - 5", set(&Items::authority, -997), [](auto& l) { l.changeAuthority(-5, true); },
         [](auto& i) { return i.authority; }, -999},
        {"authority 998 + 5", set(&Items::authority, 998), [](auto& l) { l.changeAuthority(5, true); },
         [](auto& i) { return i.authority; }, 999},
        {"authority 15 + 200 stays positive", set(&Items::authority, 15),
         [](auto& l) { l.changeAuthority(200, true); }, [](auto& i) { return i.authority; }, 215},
        {"authority 0 - 100", set(&Items::authority, 0), [](auto& l) { l.changeAuthority(-100, false); },
         [](auto& i) { return i.authority; }, -100},
        {"workers 9990 + 50", set(&Items::workerSupply, 9990),
         [](auto& l) { l.changeWorkerSupply(50, true); }, [](auto& i) { return i.workerSupply; }, 10000},
        {"workers 30000 + 5000 does not wrap to 0", set(&Items::workerSupply, 30000),
         [](auto& l) { l.changeWorkerSupply(5000, true); }, [](auto& i) { return i.workerSupply; }, 10000},
        {"workers 3 - 10", set(&Items::workerSupply, 3), [](auto& l) { l.changeWorkerSupply(-10, true); },
         [](auto& i) { return i.workerSupply; }, 0},
        {"demand 100 + 70000", set(&Items::workerDemand, 100),
         [](auto& l) { l.changeWorkerDemand(70000, true); }, [](auto& i) { return i.workerDemand; }, 10000},
        {"demand 100 - 60", set(&Items::workerDemand, 100), [](auto& l) { l.changeWorkerDemand(-60, false); },
         [](auto& i) { return i.workerDemand; }, 40},
        {"treasury may go negative", set(&Items::treasury, 5), [](auto& l) { l.changeTreasury(-30, true); },
         [](auto& i) { return i.treasury; }, -25},
        {"treasury has no wrap at the top", set(&Items::treasury, 2147483600),
         [](auto& l) { l.changeTreasury(1000, true); }, [](auto& i) { return i.treasury; }, 2147483647},
        {"stock has no capacity limit", set(&Items::stockpileCapacity, 10),
         [](auto& l) { l.changeStockpile("marble", 40, true); }, [](auto& i) { return i.marbleStockpile; },
         40},
        {"stock does not wrap", set(&Items::lumberStockpile, 32000),
         [](auto& l) { l.changeStockpile("lumber", 1000, true); }, [](auto& i) { return i.lumberStockpile; },
         32767},
        {"soldiers 20 - 50", set(&Items::currentArmySize, 20),
         [](auto& l) { l.changeCurrentArmySize(-50, true, true); }, [](auto& i) { return i.currentArmySize; },
         0},
        {"soldiers over the limit are cut", set(&Items::maxArmySize, 10),
         [](auto& l) { l.changeCurrentArmySize(15, true, true); }, [](auto& i) { return i.currentArmySize; },
         10},
        {"survivors may exceed the maximum", set(&Items::maxArmySize, 10),
         [](auto& l) { l.changeCurrentArmySize(15, true, false); }, [](auto& i) { return i.currentArmySize; },
         15},
        {"max army never below 0", set(&Items::maxArmySize, 4),
         [](auto& l) { l.changeMaxArmySize(-9, true); }, [](auto& i) { return i.maxArmySize; }, 0},
    };
    for (const Case& c : cases) {
        // Starts each row from default values, so no row depends on what an earlier one left
        // behind.
        inv.items = Items();
        c.before(inv.items);
        c.change(inv);
        EXPECT_EQ(c.field(inv.items), c.expected) << c.what;
    }
}

TEST_F(Ledger, LoweringTheArmysMaximumCutsTheArmyRaisingItDoesNot) {
    it.maxArmySize = 20;
    it.currentArmySize = 18;
    inv.changeMaxArmySize(-5, true);
    EXPECT_EQ(it.maxArmySize, 15);
    // The maximum falls from 20 to 15, and the 18 soldiers are cut along with it.
    EXPECT_EQ(it.currentArmySize, 15);
    inv.changeMaxArmySize(10, true);
    // The maximum is now 25, but the three soldiers lost before do not return.
    EXPECT_EQ(it.currentArmySize, 15);
    EXPECT_EQ(label(InventoryScript::detailsPanelName, "line5"), "Soldiers 15<size=26><space=em5>/25");
}

// Two traces would betray any work done for a zero change: a stale total that a recomputation
// would correct to 7, and a marker text that a display refresh would overwrite.
TEST_F(Ledger, AChangeByZeroTouchesNothing) {
    it.foodStockpile = 7;  // currentStockpile deliberately out of date
    eng::Engine::r->ui.panel(InventoryScript::topBarPanel).label("stockpile").text = "untouched";
    inv.changeStockpile("food", 0, true);
    inv.changeAuthority(0, true);
    EXPECT_EQ(it.currentStockpile, 0);
    EXPECT_EQ(label(InventoryScript::topBarPanel, "stockpile"), "untouched");
    EXPECT_TRUE(logLines.empty());
}

TEST_F(Ledger, StockChangesKeepTheTotalAndUnknownGoodsOnlyLog) {
    inv.changeStockpile("marble", 4, false);
    inv.changeStockpile("weapon", 3, false);
    inv.changeStockpile("sculpture", -1, false);
    // 4 + 3 - 1: the sculptures stand at -1 and count as such, so a stock is not held at zero and
    // the total follows it down.
    EXPECT_EQ(it.currentStockpile, 6);
    it.woolStockpile = 5;  // behind the ledger's back: an unknown name still recomputes the total
    inv.changeStockpile("Marble", 3, false);
    EXPECT_EQ(it.marbleStockpile, 4);
    // The earlier 6 plus the 5 wool written directly. The 3 of the unknown name are not added
    // anywhere, and marble stays at 4.
    EXPECT_EQ(it.currentStockpile, 11);
    ASSERT_FALSE(logLines.empty());
    // Names are matched with their case, so the capital letter alone makes this one unknown.
    EXPECT_EQ(logLines.back(), "ERROR: no match on type 'Marble'");
}

TEST_F(Ledger, AuthorityChangesAreLogged) {
    inv.changeAuthority(-3, false);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], "!  authChange: -3");
}

// Covers the read-only questions put to the ledger. Unknown names answer 0 and leave a log line,
// while the empty name answers 0 silently.
TEST_F(Ledger, Queries) {
    it.treasury = -12;
    it.oilStockpile = 9;
    // Silver is answered from the treasury, which may be negative, and the sign is passed on.
    EXPECT_EQ(inv.checkItem("silver"), -12);
    EXPECT_EQ(inv.checkItem("oil"), 9);
    EXPECT_EQ(inv.checkItem(""), 0);
    EXPECT_TRUE(logLines.empty()) << "the empty name is no error";
    EXPECT_EQ(inv.checkItem("gold"), 0);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], "No match on type ' gold ' will return 0");

    // The smaller of the wanted amount and the stock: 20 wanted with 9 in store gives 9, 4 wanted
    // gives 4.
    EXPECT_EQ(inv.available(20, "oil"), 9);
    EXPECT_EQ(inv.available(4, "oil"), 4);

    it.stockpileCapacity = 100;
    // The answer is the free space, at most the amount and at least 0. At 95 of 100 only 5 of 10
    // fit; at 120 of 100 the space would be -20, and the answer is 0.
    for (auto [current, amount, expected] :
         {std::tuple{95, 10, 5}, {100, 10, 0}, {90, 10, 10}, {120, 10, 0}}) {
        it.currentStockpile = int16_t(current);
        EXPECT_EQ(inv.largestPossible(uint8_t(amount), false), expected) << current;
    }
    it.maxArmySize = 10;
    it.currentArmySize = 7;
    // With true the same question is asked of the army: 10 - 7 leaves room for 3. An army of 12
    // over a maximum of 10 leaves none.
    EXPECT_EQ(inv.largestPossible(5, true), 3);
    it.currentArmySize = 12;
    EXPECT_EQ(inv.largestPossible(5, true), 0);

    EXPECT_EQ(it.getResourceVal("weapon"), 18);
    EXPECT_EQ(it.getResourceVal("bronze"), 6);
    EXPECT_EQ(it.getResourceVal("marble"), 5);
    // Silver is a valid name for checkItem but has no resource value, so this lookup gives 0 and
    // logs an error.
    EXPECT_EQ(it.getResourceVal("silver"), 0);
    EXPECT_EQ(logLines.back(), "ERROR: silver");
}

// The hypothetical workers count as additional demand, and the result is the share of the supply
// left without work.
TEST_F(Ledger, UnemploymentInWholePercentHalvesToEven) {
    struct Case {
        int supply, demand, hypothetical, expected;
    };
    // Exact halves go to the even neighbour: 1 of 8 idle is 12.5 and gives 12, 5 of 200 is 2.5 and
    // gives 2, 7 of 200 is 3.5 and gives 4. A supply of 0 must give 0 instead of dividing by it,
    // and demand above the supply gives 0, not a negative share.
    for (Case c : {Case{0, 0, 0, 0}, Case{0, 5, 3, 0}, Case{200, 100, 0, 50}, Case{200, 300, 0, 0},
                   Case{200, 100, 99, 0}, Case{200, 100, 101, 0}, Case{8, 7, 0, 12}, Case{40, 39, 0, 2},
                   Case{200, 195, 0, 2}, Case{200, 193, 0, 4}}) {
        it.workerSupply = int16_t(c.supply);
        it.workerDemand = int16_t(c.demand);
        EXPECT_EQ(inv.getUnemployment(c.hypothetical), c.expected) << c.supply << " " << c.demand;
    }
}

// Each call of control() stands for one month end. The limits are tested on both sides: a treasury
// of 9 counts as low and 10 does not, an authority of 1 counts and 2 does not.
TEST_F(Ledger, MonthEndCountsLowMonthsUpToAHundred) {
    it.treasury = 9;
    it.authority = 1;
    inv.control();
    EXPECT_EQ(it.treasuryLowMonths, 1);
    EXPECT_EQ(it.authorityLowMonths, 1);
    it.treasury = 10;
    it.authority = 2;
    inv.control();
    // A single good month clears the count completely; it does not merely step it down.
    EXPECT_EQ(it.treasuryLowMonths, 0);
    EXPECT_EQ(it.authorityLowMonths, 0);
    it.treasury = -50;
    it.authority = -5;
    // 130 low months are more than the counter may hold, so both must stop at 100.
    for (int i = 0; i < 130; ++i) inv.control();
    EXPECT_EQ(it.treasuryLowMonths, 100);
    EXPECT_EQ(it.authorityLowMonths, 100);
}

// The record is filled with leftovers first, so that each checked value must come from the new
// start and not from the city before.
TEST_F(Ledger, ANewCityStartsFromAFreshRecord) {
    Episode e;
    e.newCity = true;
    e.cityName = "Corinth";
    e.startingSilver = 40;
    e.startingFood = 120;  // more than the store holds: starting goods ignore capacity
    e.startingLumber = 5;
    e.startingMarble = 0;
    e.startingWool = 4;
    e.startingOil = 2;
    it.treasury = 999;
    it.authority = 300;
    it.treasuryLowMonths = 4;
    // The soldiers come from the ledger script itself, not from the episode, so they must be set
    // before the start.
    inv.startingSoldiers = 6;
    inv.setStartingInventory(e);
    EXPECT_EQ(it.treasury, 40);
    EXPECT_EQ(it.authority, 15);
    EXPECT_EQ(it.treasuryLowMonths, 0);
    EXPECT_EQ(it.stockpileCapacity, 100);
    EXPECT_EQ(it.maxArmySize, 10);
    EXPECT_EQ(it.currentArmySize, 6);
    EXPECT_EQ(it.foodStockpile, 120);
    // 120 + 5 + 0 + 4 + 2: the total is recomputed from the starting goods, even where it exceeds
    // the capacity of 100.
    EXPECT_EQ(it.currentStockpile, 131);
    EXPECT_EQ(it.sculptureStockpile, 0);

    e.cityName = "Neapolis";
    // The second start replaces the first: the total becomes 131 + 3 sculptures = 134 instead of
    // growing by a whole second set. This city also begins with twice the storage.
    inv.setStartingInventory(e);
    EXPECT_EQ(it.stockpileCapacity, 200);
    EXPECT_EQ(it.sculptureStockpile, 3);
    EXPECT_EQ(it.currentStockpile, 134);
}

TEST_F(Ledger, DisplaysWriteTheirExactTexts) {
    const std::string red = StandardColors::r->badRedTxt, grey = StandardColors::r->mediumGreyTxt;
    inv.changeTreasury(-7, true);
    // Amounts below zero get the red prefix; the next change brings the sum to 13 and the prefix
    // goes away.
    EXPECT_EQ(label(InventoryScript::topBarPanel, "treasury"), red + "-7");
    inv.changeTreasury(20, true);
    EXPECT_EQ(label(InventoryScript::topBarPanel, "treasury"), "13");
    inv.changeAuthority(-20, true);
    // A default record starts with an authority of 15, so -20 leads to -5.
    EXPECT_EQ(label(InventoryScript::topBarPanel, "authority"), red + "-5");

    it.stockpileCapacity = 10;
    inv.changeStockpile("food", 4, true);
    EXPECT_EQ(label(InventoryScript::topBarPanel, "stockpile"), "4 <size=26>/ 10");
    EXPECT_EQ(label(InventoryScript::detailsPanelName, "line0"), "Stockpile 4<size=24><space=em5>/10");
    inv.changeStockpile("bronze", 6, true);
    // Red already at exactly 10 of 10: a full store warns, not just an overfull one.
    EXPECT_EQ(label(InventoryScript::topBarPanel, "stockpile"), red + "10 <size=26>/ 10");
    // The goods are split over two labels of four rows each; food is the first row here and bronze
    // the third row of the next label.
    EXPECT_EQ(label(InventoryScript::detailsPanelName, "line1"), "4\n0\n0\n0");
    EXPECT_EQ(label(InventoryScript::detailsPanelName, "line2"), "0\n0\n6\n0");

    inv.changeWorkerSupply(12, true);
    EXPECT_EQ(label(InventoryScript::detailsPanelName, "line3"),
              "<b>Citizens 12" + grey + "</b>\n<size=30>Unhappy 0");
    inv.updateBuildingUI();
    // rfind from position 0 can match only at the very start, so this checks the prefix and leaves
    // the rest of the text open.
    EXPECT_EQ(label(InventoryScript::detailsPanelName, "line4").rfind("<b>Buildings ", 0), 0u);
}

// Follows the throw panel from opening to closing. The title must show the free space again after
// each throw: 50 - 15 = 35 before, 50 - 7 = 43 after.
TEST_F(Ledger, ThrowingGoodsAway) {
    auto& ui = eng::Engine::r->ui;
    it.stockpileCapacity = 50;
    inv.changeStockpile("lumber", 3, false);
    inv.changeStockpile("marble", 12, false);
    inv.openCloseThrowPanel();
    ASSERT_TRUE(ui.shown(InventoryScript::throwPanelName));
    EXPECT_EQ(
        label(InventoryScript::throwPanelName, "title"),
        "Throw resources\n<size=32>" + StandardColors::r->mediumGreyTxt + "35  available storage spaces");

    // Goes through the panel's button, while the next throw calls the method directly; both must
    // reach the same stock.
    g.run("press throwPanel marble\n");
    EXPECT_EQ(it.marbleStockpile, 7) << "at most five at a time";
    inv.throwResource("lumber");
    EXPECT_EQ(it.lumberStockpile, 0) << "three in store: three go";
    EXPECT_EQ(label(InventoryScript::throwPanelName, "row3"), "0") << "lumber is the fourth row";
    EXPECT_EQ(label(InventoryScript::throwPanelName, "row4"), "7");
    EXPECT_EQ(
        label(InventoryScript::throwPanelName, "title"),
        "Throw resources\n<size=32>" + StandardColors::r->mediumGreyTxt + "43  available storage spaces");

    // Run through the console so that the notice shows up in its output; an empty stock must
    // answer with a message and stay at 0.
    std::string out = g.run("call InventoryScript.throwResource \"lumber\"\n");
    EXPECT_NE(out.find(R"({"notice":"infoBox","text":"Nothing to throw!"})"), std::string::npos) << out;
    EXPECT_EQ(it.lumberStockpile, 0);
    it.oilStockpile = -2;  // a stock below nothing has nothing to give either
    inv.throwResource("oil");
    EXPECT_EQ(it.oilStockpile, -2);

    inv.openCloseThrowPanel();
    EXPECT_FALSE(ui.shown(InventoryScript::throwPanelName));
    EXPECT_EQ(eng::Engine::r->audio.history.back(), "closePanelClip");
}

#ifdef OIKIST_DEV
// Starting values are fixed first because the sums depend on them: storage 100 + 20, army maximum
// 5 + 10.
TEST_F(Ledger, CheatAddsALittleOfEverythingThroughTheChangeOperations) {
    it.stockpileCapacity = 100;
    it.maxArmySize = 5;
    it.currentArmySize = 0;
    g.run("cheat\n");
    EXPECT_EQ(it.treasury, 10);
    EXPECT_EQ(it.stockpileCapacity, 120);
    EXPECT_EQ(it.currentStockpile, 5 + 5 + 5 + 10 + 10 + 5);
    EXPECT_EQ(it.maxArmySize, 15);
    // Ten soldiers are more than the old maximum of 5, so adding them under the limit before
    // raising it would leave only 5.
    EXPECT_EQ(it.currentArmySize, 10);
    EXPECT_EQ(label(InventoryScript::topBarPanel, "treasury"), "10");
}
#endif

TEST_F(Ledger, ConsoleReachesTheLedger) {
    it.stockpileCapacity = 100;
    eng::Json j =
        g.jsonWith("call InventoryScript.changeStockpileCap 2000 true\ndump InventoryScript.items\n", "dump");
    // Stops here if no dump came back, since the next line reads into the object.
    ASSERT_TRUE(j.isObject()) << g.out.str();
    // The console call passes through the same limit as a direct one: 100 + 2000 is cut to 999.
    EXPECT_EQ(j["value"]["stockpileCapacity"].asInt(), 999);
    j = g.jsonWith("call InventoryScript.checkItem \"silver\"\n", "call");
    EXPECT_EQ(j["result"].asInt(), it.treasury);
    // A word where a number is expected must give an error reply.
    std::string out = g.run("call InventoryScript.changeTreasury \"lots\"\n");
    EXPECT_NE(out.find("\"error\""), std::string::npos) << out;
#ifndef OIKIST_DEV
    out = g.run("cheat\n");
    EXPECT_NE(out.find("unknown command cheat"), std::string::npos) << "a player build has no cheat";
#endif
}

}  // namespace

namespace {

// With real households: food arriving at an empty store goes to those without any first.
TEST(LedgerWithHouseholds, FoodArrivingAtAnEmptyStoreFeedsHouseholdsFirst) {
    testutil::ConsoleGame g("ledger-households", 11);
    g.run(
        "call TutorialScript.leaveTutorial\ncall TimeScript.returnPausePlay\n"
        "place 3 50 50\nplace 0 46 46\nplace 0 48 46\nplace 0 46 54\nmonths 2\n");
    auto& c = *ConstructionScript::r;
    std::vector<std::shared_ptr<LocalBuilding>> homes;
    for (const auto& lb : c.placedLbs)
        if (lb->type == BldType::shack) homes.push_back(lb);
    // One home for each of the three buildings of kind 0 placed above; the sums below rely on
    // exactly three.
    ASSERT_EQ(homes.size(), 3u) << g.out.str();
    InventoryScript& inv = *InventoryScript::r;
    // Homes and store are emptied by direct writes, which hand nothing out and do not touch the
    // stored total.
    for (const auto& h : homes) h->foodStock = 0;
    inv.items.foodStockpile = 0;
    inv.changeStockpile("food", 0, false);
    inv.changeStockpile("food", 5, true);
    // Of the 5 that arrive, 3 go to the homes and 2 remain.
    EXPECT_EQ(inv.items.foodStockpile, 2);
    // The total must count only what stayed in the store, not what was handed out.
    EXPECT_EQ(inv.items.currentStockpile, inv.items.sumOfStocks());
    for (const auto& h : homes) EXPECT_GT(h->foodStock, 0) << h->id;

    // A store that is not empty hands nothing out.
    for (const auto& h : homes) h->foodStock = 0;
    inv.changeStockpile("food", 5, true);
    // The store still held 2, so all 5 stay: 2 + 5 = 7.
    EXPECT_EQ(inv.items.foodStockpile, 7);
    for (const auto& h : homes) EXPECT_EQ(h->foodStock, 0) << h->id;
}

}  // namespace
