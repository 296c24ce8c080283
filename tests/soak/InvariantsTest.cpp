// The invariant checker itself: silent on a living city, and each relation it keeps reports
// the fault when that one field is broken.
#include <gtest/gtest.h>

#include <functional>

#include "TestUtil.h"
#include "construction/ConstructionScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "support/Invariants.h"
#include "world/City.h"
#include "world/WorldScript.h"

namespace {

// Matches a substring, so a case can name just the telling part of a report, such as
// "nrOfBlds[0]", whatever text surrounds it. An empty list gives false.
bool mentions(const std::vector<std::string>& found, const std::string& text) {
    for (const std::string& f : found)
        if (f.find(text) != std::string::npos) return true;
    return false;
}

// Puts a line break before each entry, so the list starts below the failure text it is appended
// to; an empty list adds nothing.
std::string joined(const std::vector<std::string>& found) {
    std::string s;
    for (const std::string& f : found) s += "\n  " + f;
    return s;
}

// The game runs inside the test process, so the tests can reach its state directly through the
// scripts' static r pointers. Each test gets its own game, so damage done in one cannot reach
// another.
class InvariantsTest : public ::testing::Test {
  protected:
    testutil::ConsoleGame g{"invariants", 7};
    void SetUp() override {
        // A small city: a market with households around it, farms, a lumber mill.
        g.run(
            "call TutorialScript.leaveTutorial\ncall TimeScript.returnPausePlay\n"
            "call InventoryScript.changeTreasury 500 false\ncall InventoryScript.changeStockpile \"lumber\" "
            "40 false\n"
            "place 3 50 50\nplace 0 46 46\nplace 0 48 46\nplace 0 46 54\nplace 6 40 24\nplace 6 45 24\n"
            "months 4\n");
        // Guards against placements that were refused: a nearly empty city would satisfy many
        // relations trivially. A fatal failure here also skips the test body, which relies on
        // placedLbs having a front and a back.
        ASSERT_GE(ConstructionScript::r->placedLbs.size(), 5u);
    }
};

TEST_F(InvariantsTest, QuietOnAPlayedCityAndAfterEveryTick) {
    EXPECT_TRUE(invariants::check().empty()) << joined(invariants::check());
    // Created after the four months of SetUp, so only the 45 days below are counted.
    invariants::TickWatch watch(*g.game);
    g.run("days 45\n");
    // One check per day played. Without this count, a watch that never ran would also show no
    // violations and pass.
    EXPECT_EQ(watch.ticksChecked(), 45);
    EXPECT_TRUE(watch.violations().empty()) << joined(watch.violations());
}

TEST_F(InvariantsTest, EachBrokenRelationIsReported) {
    auto& c = *ConstructionScript::r;
    auto& items = InventoryScript::r->items;
    auto& t = *TimeScript::r;
    const auto market = c.lbAt(50, 50);
    ASSERT_TRUE(market && market->constCompleted);
    // A separate copy under an id that no placed building should have. It never enters placedLbs,
    // so any list holding it refers to a building that is not there.
    auto stranger = std::make_shared<LocalBuilding>(*c.placedLbs.front());
    stranger->id = "90 90";
    struct Case {
        const char* what;
        // All cases share one city, so mendIt must leave it consistent again. It need not restore
        // the old value: the opinion case simply ends at 1.
        std::function<void()> breakIt, mendIt;
        const char* report;
    };
    const Case cases[] = {
        {"a day lost from the calendar", [&] { --t.totalDays; }, [&] { ++t.totalDays; }, "totalDays"},
        {"a stock changed behind the total", [&] { ++items.foodStockpile; }, [&] { --items.foodStockpile; },
         "currentStockpile"},
        {"a worker housed by nobody", [&] { ++items.workerSupply; }, [&] { --items.workerSupply; },
         "workerSupply"},
        {"a job nobody offers", [&] { ++items.workerDemand; }, [&] { --items.workerDemand; }, "workerDemand"},
        {"a building counted twice", [&] { ++c.nrOfBlds[0]; }, [&] { --c.nrOfBlds[0]; }, "nrOfBlds[0]"},
        {"a finished farm not counted", [&] { --c.nrOfBldsCompl[6]; }, [&] { ++c.nrOfBldsCompl[6]; },
         "nrOfBldsCompl[6]"},
        {"market coverage left behind", [&] { ++c.tileGrid(49, 49).marketAccess; },
         [&] { --c.tileGrid(49, 49).marketAccess; }, "marketAccess at (49, 49)"},
        {"a road value left behind", [&] { c.tileGrid(49, 49).roadVal += 3; },
         [&] { c.tileGrid(49, 49).roadVal -= 3; }, "roadVal at (49, 49)"},
        {"a building missing from the worker list", [&] { c.workerPrioList.pop_back(); },
         [&] { c.workerPrioList.push_back(c.placedLbs.back()); }, "missing from workerPrioList"},
        {"a removed building still in the worker list", [&] { c.workerPrioList.push_back(stranger); },
         [&] { c.workerPrioList.pop_back(); }, "90 90, which is not placed"},
        {"a fire on a building that is gone", [&] { c.currentFireSpots.emplace_back(stranger); },
         [&] { c.currentFireSpots.pop_back(); }, "fire spot refers"},
        {"a quake entry for a building that is gone", [&] { c.earthQuakeBlds.push_back(stranger); },
         [&] { c.earthQuakeBlds.pop_back(); }, "earthquake entry"},
        {"a burning building without its fire", [&] { market->onFire = true; },
         [&] { market->onFire = false; }, "onFire without a fire spot"},
        {"an opinion out of range", [&] { (*WorldScript::r->cities)[1].opinion = 11; },
         [&] { (*WorldScript::r->cities)[1].opinion = 1; }, "opinion 11"},
    };
    // A fault already present could be mistaken for the one a case plants.
    ASSERT_TRUE(invariants::check().empty()) << joined(invariants::check());
    for (const Case& k : cases) {
        k.breakIt();
        const auto found = invariants::check();
        // Not fatal, so mendIt still runs and the remaining cases are tried.
        EXPECT_TRUE(mentions(found, k.report)) << k.what << ":" << joined(found);
        k.mendIt();
        EXPECT_TRUE(invariants::check().empty())
            << "after mending " << k.what << ":" << joined(invariants::check());
    }
}

TEST_F(InvariantsTest, WatchNamesTheDayAFaultAppears) {
    invariants::TickWatch watch(*g.game);
    g.run("days 3\n");
    ++InventoryScript::r->items.oilStockpile;  // as a faulty rule would, without the total
    g.run("days 1\n");
    // Read while the fault's day is still current, to compare with the day the watch recorded.
    const int day = TimeScript::r->totalDays;
    --InventoryScript::r->items.oilStockpile;
    // Must be fatal, since front() on an empty vector is undefined.
    ASSERT_FALSE(watch.violations().empty());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // On day 130 the first violation must begin "day 130: currentStockpile"; a report from the
    // three sound days would come first and fail it.
    EXPECT_EQ(watch.violations().front().rfind("day " + std::to_string(day) + ": currentStockpile", 0), 0u)
        << watch.violations().front();
}

}  // namespace
