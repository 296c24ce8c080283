/*
 * Recounts the game's derived numbers from its primary records and reports each mismatch as a line
 * of text. check() runs seven independent checks that append to one shared list through Report;
 * they read the scripts' singletons and change nothing in the game. Worker totals, building counts
 * and tile values are summed again from placedLbs, so that list is the reference the stored values
 * are held against. TickWatch runs check() from a frame callback when the day has changed, and
 * keeps the lines with their day.
 */
#include "support/Invariants.h"

#include <algorithm>
#include <map>
#include <set>

#include "battle/BattleScript.h"
#include "construction/ConstructionScript.h"
#include "gameflow/Game.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "world/City.h"
#include "world/WorldScript.h"

namespace invariants {
namespace {

using Lb = std::shared_ptr<LocalBuilding>;

// Collects failures without stopping, so one broken relation does not hide the others. It holds a
// reference to the caller's list, which must outlive it.
struct Report {
    std::vector<std::string>& out;
    template <class A, class B>
    void equal(const std::string& what, const A& got, const B& want) {
        if (!(got == want))
            out.push_back(what + ": is " + std::to_string(got) + ", recount gives " + std::to_string(want));
    }
    void that(bool ok, const std::string& what) {
        if (!ok) out.push_back(what);
    }
};

// Months have 30 days and totalMonths counts from zero: with totalMonths 14 and currentDay 7,
// totalDays must be 30 * 14 + 7 = 427 and currentMonth 14 % 12 + 1 = 3.
void calendar(Report& r) {
    const TimeScript& t = *TimeScript::r;
    r.equal("totalDays", t.totalDays, 30 * t.totalMonths + t.currentDay);
    r.equal("currentMonth", int(t.currentMonth), t.totalMonths % 12 + 1);
    r.that(t.currentDay <= 30, "currentDay " + std::to_string(t.currentDay) + " is past the month's 30 days");
}

void ledger(Report& r) {
    const Items& i = InventoryScript::r->items;
    // The stored total must match a fresh sum of the single stocks, so code that changes a stock
    // has to keep currentStockpile in step.
    r.equal("currentStockpile", int(i.currentStockpile), i.sumOfStocks());
    for (const char* g : kGoods)
        r.that(*i.stockOf(g) >= 0,
               std::string("stock of ") + g + " is negative: " + std::to_string(*i.stockOf(g)));
    r.that(i.currentArmySize >= 0, "currentArmySize is negative");
}

// Standing buildings only: a ruin keeps its record but none of its effects.
bool standing(const LocalBuilding& lb) { return lb.placed && !lb.ruins; }

void workers(Report& r) {
    const ConstructionScript& c = *ConstructionScript::r;
    int supply = 0, demand = 0;
    for (const Lb& lb : c.placedLbs) {
        const Building* t = c.typeOf(*lb);
        if (!t || !standing(*lb) || !lb->constCompleted) continue;
        // A finished building asks for its workers even while idle; only a working one houses them.
        demand += t->workerDemand;
        if (lb->active) supply += t->workerSupply;
    }
    const Items& i = InventoryScript::r->items;
    // The cap applies to the finished sum, not to single buildings: a recount of 10400 is compared
    // as 10000.
    r.equal("workerSupply", int(i.workerSupply), std::min(supply, 10000));
    r.equal("workerDemand", int(i.workerDemand), std::min(demand, 10000));
}

void counts(Report& r) {
    const ConstructionScript& c = *ConstructionScript::r;
    std::vector<int> all(c.bldTypes.size(), 0), done(c.bldTypes.size(), 0);
    for (const Lb& lb : c.placedLbs) {
        // The kind is used as an index below, so a record whose type lies outside bldTypes is left
        // out of the recount.
        if (!standing(*lb) || lb->type >= all.size()) continue;
        ++all[lb->type];
        if (lb->constCompleted) ++done[lb->type];
    }
    r.that(c.nrOfBlds.size() == all.size() && c.nrOfBldsCompl.size() == all.size(),
           "nrOfBlds / nrOfBldsCompl do not have one entry per kind");
    // Stops at the shorter list, so a wrong length is reported once above instead of being read
    // past its end.
    for (size_t k = 0; k < std::min(all.size(), c.nrOfBlds.size()); ++k)
        r.equal("nrOfBlds[" + std::to_string(k) + "]", int(c.nrOfBlds[k]), all[k]);
    for (size_t k = 0; k < std::min(all.size(), c.nrOfBldsCompl.size()); ++k)
        r.equal("nrOfBldsCompl[" + std::to_string(k) + "]", int(c.nrOfBldsCompl[k]), done[k]);
}

// The zone and road counts every tile would have if the grid were built up again from the
// buildings alone, by the same areas placement and removal use.
void grid(Report& r) {
    const ConstructionScript& c = *ConstructionScript::r;
    // The recount covers the part both sizes agree on. Tile (x, z) is kept at x * n + z in the
    // flat lists.
    const int n = std::max(0, std::min<int>(c.gridSize, c.tileGrid.size()));
    std::vector<int> market(size_t(n) * n), inspector(size_t(n) * n), fancy(size_t(n) * n),
        road(size_t(n) * n);
    for (const Lb& lb : c.placedLbs) {
        const Building* t = c.typeOf(*lb);
        if (!t || !standing(*lb)) continue;
        // The footprint plus one tile on each side, cut at the map edge: xPos 5 and width 2 cover
        // 5 and 6, so the range is 4 to 7.
        const int rx0 = std::max(0, lb->xPos - 1), rx1 = std::min(n - 1, lb->xPos + lb->width);
        const int rz0 = std::max(0, lb->zPos - 1), rz1 = std::min(n - 1, lb->zPos + lb->depth);
        for (int x = rx0; x <= rx1; ++x)
            for (int z = rz0; z <= rz1; ++z) {
                const Tile& tile = c.tileGrid(x, z);
                // A road value reaches just the tiles level with the building, within 0.02, so
                // neighbours on a higher or lower terrace get nothing.
                if (tile.height - 0.02f <= lb->yPos && lb->yPos <= tile.height + 0.02f)
                    road[size_t(x) * n + z] += t->roadVal;
            }
        // Zones need a finished, active building. Road values were added before this line, so they
        // count for unfinished and idle buildings too.
        if (!lb->constCompleted || !lb->active || t->zoneSize == 0) continue;
        std::vector<int>* count = t->zoneType == "market"      ? &market
                                  : t->zoneType == "inspector" ? &inspector
                                  : t->zoneType == "fancy"     ? &fancy
                                                               : nullptr;
        if (!count) continue;
        const int s = t->zoneSize;
        // zoneSize tiles beyond the footprint on each side: xPos 5, width 2 and size 3 give 2 to
        // 9. The lower bound is 1, not 0 as for roads, so row and column 0 get no zone count.
        const int x0 = std::max(1, lb->xPos - s), x1 = std::min(n - 1, lb->xPos + lb->width + s - 1);
        const int z0 = std::max(1, lb->zPos - s), z1 = std::min(n - 1, lb->zPos + lb->depth + s - 1);
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z)
                if (!c.tileGrid(x, z).alwaysBlocked) ++(*count)[size_t(x) * n + z];
    }
    // One misplaced area can upset many tiles, so the scan ends after three wrong ones; each can
    // add up to four lines.
    int wrong = 0;
    for (int x = 0; x < n && wrong < 3; ++x)
        for (int z = 0; z < n && wrong < 3; ++z) {
            const Tile& t = c.tileGrid(x, z);
            const size_t k = size_t(x) * n + z;
            const std::string at = " at (" + std::to_string(x) + ", " + std::to_string(z) + ")";
            const size_t before = r.out.size();
            r.equal("marketAccess" + at, int(t.marketAccess), market[k]);
            r.equal("inspectorAccess" + at, int(t.inspectorAccess), inspector[k]);
            r.equal("fancyAccess" + at, int(t.fancyAccess), fancy[k]);
            r.equal("roadVal" + at, int(t.roadVal), road[k] % 256);  // a byte, as the tile keeps it
            if (r.out.size() != before) ++wrong;
        }
}

void references(Report& r) {
    const ConstructionScript& c = *ConstructionScript::r;
    std::set<const LocalBuilding*> placed;
    for (const Lb& lb : c.placedLbs) {
        r.that(lb != nullptr, "placedLbs holds a null record");
        if (lb) r.that(placed.insert(lb.get()).second, "placedLbs holds " + lb->id + " twice");
    }
    // A null pointer counts as not placed, so the checks below can pass one without testing it
    // first.
    auto in = [&](const Lb& lb) { return lb && placed.count(lb.get()) > 0; };
    std::set<const LocalBuilding*> prio;
    for (const Lb& lb : c.workerPrioList) {
        r.that(in(lb),
               "workerPrioList holds " + (lb ? lb->id : std::string("null")) + ", which is not placed");
        if (lb) r.that(prio.insert(lb.get()).second, "workerPrioList holds " + lb->id + " twice");
    }
    // Ruins may be missing from the priority list, but a ruin still listed there is no violation
    // as long as it is placed.
    for (const Lb& lb : c.placedLbs)
        if (lb && !lb->ruins)
            r.that(prio.count(lb.get()) > 0, "placed building " + lb->id + " is missing from workerPrioList");
    for (const FireSpot& f : c.currentFireSpots) {
        r.that(in(f.lb), "a fire spot refers to a building that is not placed");
        if (in(f.lb)) r.that(f.lb->onFire, "fire spot on " + f.lb->id + ", which is not marked onFire");
    }
    // The reverse of the check above: fire spots and onFire flags must agree in both directions.
    for (const Lb& lb : c.placedLbs)
        if (lb && lb->onFire)
            r.that(std::any_of(c.currentFireSpots.begin(), c.currentFireSpots.end(),
                               [&](const FireSpot& f) { return f.lb == lb; }),
                   lb->id + " is onFire without a fire spot");
    for (const Lb& lb : c.earthQuakeBlds)
        r.that(in(lb), "an earthquake entry refers to a building that is not placed");
    if (WorldScript::r && WorldScript::r->cities) {
        const auto& cities = *WorldScript::r->cities;
        for (size_t k = 0; k < cities.size(); ++k) {
            const City& city = cities[k];
            if (!city.lb) continue;
            r.that(in(city.lb), city.name + " trades with a station that is not placed");
            // The link runs both ways: the station stores the index of its city. Two cities
            // sharing one station would therefore fail for at least one of them.
            if (in(city.lb)) r.equal(city.name + "'s station's tradeCity", int(city.lb->tradeCity), int(k));
        }
    }
}

void ranges(Report& r) {
    if (WorldScript::r && WorldScript::r->cities)
        for (const City& city : *WorldScript::r->cities) {
            r.that(city.opinion >= -10 && city.opinion <= 10,
                   city.name + "'s opinion " + std::to_string(city.opinion) + " is outside -10..10");
            r.that(city.militaryStr >= 0 && city.militaryStr <= city.maxMilitaryStr,
                   city.name + "'s militaryStr " + std::to_string(city.militaryStr) + " is outside 0.." +
                       std::to_string(city.maxMilitaryStr));
        }
    const Items& i = InventoryScript::r->items;
    r.that(i.authority >= -999 && i.authority <= 999, "authority outside -999..999");
    r.that(i.stockpileCapacity >= 0 && i.stockpileCapacity <= 999, "stockpileCapacity outside 0..999");
    // Morale may end a turn below zero (several soldiers fall before the battle is decided);
    // an army cannot, each loss being a soldier who stood.
    if (BattleScript::r)
        r.that(BattleScript::r->pArmySize >= 0 && BattleScript::r->eArmySize >= 0,
               "a battle army is negative");
}

}  // namespace

// TimeScript, InventoryScript and ConstructionScript must exist, as their singletons are used
// without a test; WorldScript and BattleScript may be absent.
std::vector<std::string> check() {
    std::vector<std::string> out;
    Report r{out};
    calendar(r);
    ledger(r);
    workers(r);
    counts(r);
    grid(r);
    references(r);
    ranges(r);
    return out;
}

TickWatch::TickWatch(Game& game) : game_(game) {
    if (TimeScript::r) lastDays_ = TimeScript::r->totalDays;  // the day it starts on was not a tick it saw
    rearm();
}

// The callback captures this, so it has to be gone before the object is. The engine may already
// have been released.
TickWatch::~TickWatch() {
    if (game_.engine) game_.engine->scheduler.removeCallback(cb_);
}

void TickWatch::rearm() {
    // Dropping the former registration first keeps a repeated call from leaving two callbacks that
    // look at the same day.
    if (cb_) game_.engine->scheduler.removeCallback(cb_);
    cb_ = game_.engine->scheduler.onFrame([this](double) { onFrame(); });
}

void TickWatch::onFrame() {
    // Compares for difference, not for growth, so a load that sets the clock back is checked as
    // well. Several days passing within one frame count as one check.
    if (!TimeScript::r || TimeScript::r->totalDays == lastDays_) return;
    lastDays_ = TimeScript::r->totalDays;
    ++ticks_;
    for (const std::string& v : check()) {
        // The limit of 50 is shared by all kinds over the whole run. Days are still counted in
        // ticks_ after it is reached.
        if (found_.size() >= 50) return;  // the first ones tell the story
        found_.push_back("day " + std::to_string(lastDays_) + ": " + v);
    }
}

}  // namespace invariants
