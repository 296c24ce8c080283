#include "soak/SoakBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/Invariants.h"

namespace soak {
namespace {

// What is compared across a save and a reload: every record the save carries and the grid
// that loading builds up again from it.
const char* const kKept[] = {
    "TimeScript.totalDays",
    "TimeScript.totalMonths",
    "TimeScript.currentMonth",
    "TimeScript.currentDay",
    "InventoryScript.items",
    "ConstructionScript.placedLbs",
    "ConstructionScript.nrOfBlds",
    "ConstructionScript.nrOfBldsCompl",
    "ConstructionScript.workerPrioList",
    "ConstructionScript.currentFireSpots",
    "ConstructionScript.earthQuakeBlds",
    "ConstructionScript.tileGrid",
    "ConstructionScript.palaceLevel",
    "ConstructionScript.hiredAdvisors",
    "ConstructionScript.choosenGod",
    "ConstructionScript.lastFestival",
    "ConstructionScript.lastExtraTax",
    "WorldScript.cities",
    "WorldScript.conflictData",
    "GlobalScript.currentCampaign",
    "GlobalScript.freeMode",
};

int64_t num(const eng::Json& j, const char* key) {
    const eng::Json* v = j.find(key);
    return v ? v->asInt() : 0;
}

}  // namespace

std::vector<std::string> differences(const eng::Json& a, const eng::Json& b, const std::string& path,
                                     size_t limit) {
    std::vector<std::string> out;
    auto walk = [&](auto& self, const eng::Json& x, const eng::Json& y, const std::string& p) -> void {
        if (out.size() >= limit || x == y) return;
        if (x.isObject() && y.isObject()) {
            for (auto& [k, v] : x.members()) {
                const eng::Json* w = y.find(k);
                if (!w)
                    out.push_back(p + "." + k + " is gone");
                else
                    self(self, v, *w, p + "." + k);
            }
            for (auto& [k, v] : y.members())
                if (!x.find(k)) out.push_back(p + "." + k + " is new");
            return;
        }
        if (x.isArray() && y.isArray() && x.size() == y.size()) {
            for (size_t i = 0; i < x.size(); ++i)
                self(self, x.at(i), y.at(i), p + "[" + std::to_string(i) + "]");
            return;
        }
        std::string xs = x.dump(), ys = y.dump();
        if (xs.size() > 120) xs = xs.substr(0, 120) + "...";
        if (ys.size() > 120) ys = ys.substr(0, 120) + "...";
        out.push_back(p + ": " + xs + " became " + ys);
    };
    walk(walk, a, b, path);
    return out;
}

eng::Json Bot::ask(const std::string& line, const std::string& key) { return g_.jsonWith(line + "\n", key); }

eng::Json Bot::dump(const std::string& path) {
    eng::Json j = ask("dump " + path, "dump");
    const eng::Json* v = j.find("value");
    return v ? *v : eng::Json();
}

eng::Json Bot::buildingAt(int64_t x, int64_t z) {
    const eng::Json lbs = dump("ConstructionScript.placedLbs");
    for (const eng::Json& lb : lbs.items())
        if (num(lb, "xPos") == x && num(lb, "zPos") == z) return lb;
    return eng::Json();
}

void Bot::problem(const std::string& p) {
    if (res_.problems.size() < 40)
        res_.problems.push_back(city_ + ", month " + std::to_string(num(dump("TimeScript"), "totalMonths")) +
                                ": " + p);
}

void Bot::begin() {
    g_.run("call GlobalScript.selectSandboxCity \"" + city_ +
           "\"\ncall GlobalScript.startSandboxCity true\n");
    g_.run("press episodePanel close\n");
    eng::Json t = dump("TimeScript");
    if (!t.find("play") || !t["play"].asBool()) problem("the sandbox city did not start playing");
    types_ = dump("ConstructionScript.bldTypes").items();
    readMap();
}

void Bot::readMap() {
    eng::Json grid = dump("ConstructionScript.tileGrid");
    n_ = int(grid.size());
    tiles_ = grid.items();
    taken_.assign(size_t(n_), std::vector<int>(size_t(n_), 0));
    for (const Site& s : mine_) markMine(s);
}

void Bot::markMine(const Site& s) {
    const eng::Json& t = types_[size_t(s.type)];
    for (int x = s.x; x < s.x + int(num(t, "width")); ++x)
        for (int z = s.z; z < s.z + int(num(t, "depth")); ++z)
            if (x >= 0 && z >= 0 && x < n_ && z < n_) taken_[size_t(x)][size_t(z)] = 1;
}

bool Bot::fits(int type, int x, int z) const {
    const eng::Json& t = types_[size_t(type)];
    const int w = int(num(t, "width")), d = int(num(t, "depth")), req = int(num(t, "zoneReq"));
    const bool coastal = t["coastal"].asBool();
    if (x < 1 || z < 1 || x + w >= n_ || z + d >= n_) return false;
    auto tile = [&](int i, int j) -> const eng::Json& { return tiles_[size_t(i)].at(size_t(j)); };
    // A free ring around each building leaves room for its paths.
    for (int i = x - 1; i <= x + w; ++i)
        for (int j = z - 1; j <= z + d; ++j)
            if (taken_[size_t(i)][size_t(j)]) return false;
    for (int i = x; i < x + w; ++i)
        for (int j = z; j < z + d; ++j) {
            const eng::Json& c = tile(i, j);
            if (c["alwaysBlocked"].asBool() || c["building"].asBool() || !c["clear"].asBool()) return false;
            if (req != 99 && !coastal && num(c, "resource") != req) return false;
        }
    if (coastal)
        for (int i = x; i < x + w; ++i)
            if (num(tile(i, z - 1), "resource") != req) return false;
    return true;
}

bool Bot::tryPlace(int type) {
    auto count = [&] {
        int64_t s = 0;
        const eng::Json counts = dump("ConstructionScript.nrOfBlds");
        for (const eng::Json& v : counts.items()) s += v.asInt();
        return s;
    };
    const int64_t before = count();
    std::vector<std::pair<int, int>> sites;
    for (int x = 1; x < n_ - 1; ++x)
        for (int z = 1; z < n_ - 1; ++z)
            if (fits(type, x, z)) sites.emplace_back(x, z);
    // Households and the fire station stay close to the market (its food, the station's watch);
    // the rest only needs ground.
    const auto middle = centre();
    const auto cx = middle.first, cz = middle.second;
    std::sort(sites.begin(), sites.end(), [&](auto& a, auto& b) {
        return std::hypot(a.first - cx, a.second - cz) < std::hypot(b.first - cx, b.second - cz);
    });
    int tries = 0;
    for (auto [x, z] : sites) {
        if (tries++ >= 4 || !fits(type, x, z)) break;
        std::string out = g_.run("place " + std::to_string(type) + " " + std::to_string(x) + " " +
                                 std::to_string(z) + "\n");
        if (count() > before) {
            mine_.push_back({type, x, z});
            markMine(mine_.back());
            ++res_.buildingsPlaced;
            if (type == 20) stationX_ = x, stationZ_ = z;
            return true;
        }
        g_.run("call ConstructionScript.cancelBld\n");
        if (out.find("enough") != std::string::npos || out.find("Not") != std::string::npos) return false;
        taken_[size_t(x)][size_t(z)] = 1;  // the ground there is not what the map said
    }
    return false;
}

std::pair<double, double> Bot::centre() const {
    for (const Site& s : mine_)
        if (s.type == 3) return {s.x, s.z};
    return {n_ / 2.0, n_ / 2.0};
}

void Bot::build() {
    auto have = [&](std::initializer_list<int> kinds) {
        return int(std::count_if(mine_.begin(), mine_.end(), [&](const Site& s) {
            return std::find(kinds.begin(), kinds.end(), s.type) != kinds.end();
        }));
    };
    const int homes = have({0, 1, 2});
    const int64_t food = num(items_, "foodStockpile"), lumber = num(items_, "lumberStockpile");
    const int64_t marble = num(items_, "marbleStockpile"), silver = num(items_, "treasury");
    const int64_t supply = num(items_, "workerSupply"), demand = num(items_, "workerDemand");
    // Short of lumber with a mill standing idle (the newest building loses its worker first):
    // the mill takes a worker from a building that can spare one, or nothing is built again.
    if (lumber < 4 && supply < demand) {
        const eng::Json lbs = dump("ConstructionScript.placedLbs");
        int feeding = 0;  // a second food producer can spare its worker, the last one cannot
        for (const eng::Json& lb : lbs.items())
            if ((num(lb, "type") == 6 || num(lb, "type") == 16) && lb["active"].asBool()) ++feeding;
        for (const eng::Json& lb : lbs.items()) {
            if (num(lb, "type") != 13 || lb["active"].asBool() || !lb["constCompleted"].asBool()) continue;
            const std::string at = std::to_string(num(lb, "xPos")) + " " + std::to_string(num(lb, "zPos"));
            std::vector<int> donors = {21, 20, 30, 14, 15};
            if (feeding >= 2) donors.insert(donors.end(), {16, 6});
            for (int donor : donors) {
                g_.run("tap " + at + "\ncall ConstructionScript.moveWorker " + std::to_string(donor) + "\n");
                const eng::Json mill = buildingAt(num(lb, "xPos"), num(lb, "zPos"));
                if (!mill.isNull() && mill["active"].asBool()) break;
            }
            g_.run("call ConstructionScript.closeBldPanel\n");
            break;
        }
    }
    std::vector<int> wanted;
    // Food made in a year against the households that eat it.
    const int harvest = have({6}) * 6 + have({16}) * 4;
    const bool full = num(items_, "currentStockpile") * 5 >= num(items_, "stockpileCapacity") * 4;
    if (have({3}) == 0) {
        // Without a market no household is fed or moves back in: everything waits for it.
        wanted.push_back(3);
    } else if (full && homes >= 4 && have({10}) < 4) {
        // A full stockpile leaves every harvest waiting in its building: room first.
        wanted.push_back(10);
    } else if (supply < demand || homes < 2) {
        // An unemployed household moves out and a job short stops the newest building: one
        // household for every job, and the households come first.
        if (lumber < 4 && have({13}) < 3) wanted.push_back(13);
        if (homes < 40) wanted.push_back(0);
    } else if (harvest < homes + 2 && food < 40) {
        wanted.insert(wanted.end(), {6, 16});
    } else if (have({13}) == 0 || (lumber < 20 && have({13}) < 3)) {
        wanted.push_back(13);
    } else if (have({21}) == 0) {
        // Fire only breaks out where no fire station watches.
        wanted.push_back(21);
    } else if (marble < 6 && have({14}) < 1) {
        wanted.push_back(14);
    } else if (num(items_, "authority") < 5 && silver > 40) {
        // Every shack costs authority; a palace and parks give it back.
        if (have({4}) == 0 && marble >= 10) wanted.push_back(4);
        if (have({8}) < 12) wanted.push_back(8);
    } else if (have({30}) < 8) {
        // Mints carry the treasury: twelve silver a year for one worker.
        wanted.push_back(30);
    } else if (have({20}) == 0 && silver > 40) {
        wanted.push_back(20);
    }
    int placed = 0;
    for (int type : wanted) {
        if (placed >= 2) break;
        // Keep the lumber of one more shack: without it a job short of a worker stays short.
        const int64_t cost = num(types_[size_t(type)], "constLumber");
        if (type != 0 && type != 3 && lumber - cost < 4) continue;
        if (tryPlace(type)) ++placed;
        items_ = dump("InventoryScript.items");
    }
}

// Fire and earthquakes leave ruins: clear their rubble when the treasury allows, and forget what
// is gone, so the build list rebuilds it instead of counting it as standing.
void Bot::tendRuins() {
    const eng::Json lbs = dump("ConstructionScript.placedLbs");
    std::vector<Site> standing;
    bool changed = false;
    for (const eng::Json& lb : lbs.items()) {
        const int x = int(num(lb, "xPos")), z = int(num(lb, "zPos"));
        if (!lb["ruins"].asBool()) {
            standing.push_back({int(num(lb, "type")), x, z});
            continue;
        }
        changed = true;
        g_.run("tap " + std::to_string(x) + " " + std::to_string(z) +
               "\ncall ConstructionScript.clearRubble\n");
        g_.run("call ConstructionScript.closeBldPanel\n");
        if (buildingAt(x, z).isNull()) ++res_.ruinsCleared;
    }
    if (!changed && standing.size() == mine_.size()) return;
    mine_ = std::move(standing);
    stationX_ = stationZ_ = -1;
    for (const Site& s : mine_)
        if (s.type == 20) stationX_ = s.x, stationZ_ = s.z;
    readMap();
}

void Bot::collectAll() {
    // A raid takes the whole treasury and the largest stock, never what waits in the buildings:
    // food and silver stay there until they are needed or the building is about to overflow.
    const eng::Json lbs = dump("ConstructionScript.placedLbs");
    const int64_t food = num(items_, "foodStockpile"), silver = num(items_, "treasury");
    for (const eng::Json& lb : lbs.items()) {
        const eng::Json& t = types_[size_t(num(lb, "type"))];
        const int64_t stored = num(lb, "storedProduce");
        if (stored <= 0) continue;
        const std::string good = t["outputType"].isString() ? t["outputType"].asString() : "";
        const bool nearlyFull = stored + num(t, "outputAmount") > num(t, "outputStorageLimit");
        if (good == "food" && food >= 15 && !nearlyFull) continue;
        if (good == "silver" && silver >= 60 && !nearlyFull) continue;
        std::string out = g_.run("collect " + std::to_string(num(lb, "xPos")) + " " +
                                 std::to_string(num(lb, "zPos")) + "\n");
        if (out.find("invChange") != std::string::npos) ++res_.collects;
    }
}

void Bot::trade() {
    if (stationX_ < 0) return;
    const std::string at = std::to_string(stationX_) + " " + std::to_string(stationZ_);
    g_.run("tap " + at + "\n");
    auto station = [&] { return buildingAt(stationX_, stationZ_); };
    eng::Json lb = station();
    if (lb.isNull()) {  // gone (fire, quake): build another later
        mine_.erase(std::remove_if(mine_.begin(), mine_.end(), [](const Site& s) { return s.type == 20; }),
                    mine_.end());
        stationX_ = stationZ_ = -1;
        return;
    }
    if (!lb["constCompleted"].asBool()) return;
    if (num(lb, "tradeCity") == 99) {
        g_.run("call ConstructionScript.openTradeRoutesPanel\n");
        for (int c = 0; c < 16 && num(station(), "tradeCity") == 99; ++c)
            g_.run("call ConstructionScript.selectTradeCity " + std::to_string(c) + "\n");
    }
    const int64_t before = num(dump("InventoryScript.items"), "treasury");
    const bool rich = before > 80;
    for (int k = 0; k < 3; ++k)
        g_.run(rich ? "call ConstructionScript.buySell2 0\ncall ConstructionScript.buySell2 1\n"
                    : "call ConstructionScript.buySell2 2\ncall ConstructionScript.buySell2 3\n");
    if (num(dump("InventoryScript.items"), "treasury") != before) ++res_.trades;
    g_.run("call ConstructionScript.closeBldPanel\n");
}

void Bot::fightBattle() {
    ++res_.battles;
    eng::Json ui = ask("ui battleAnnouncement", "ui")["ui"];
    std::string shown = ui.dump();
    g_.run(shown.find("\"fight\"") != std::string::npos ? "press battleAnnouncement fight\n"
                                                        : "press battleAnnouncement surrender\n");
    for (int step = 0; step < 600; ++step) {
        eng::Json b = dump("BattleScript");
        if (!b["inBattle"].asBool()) return;
        if (b["battleHasEnded"].asBool()) {
            g_.run("wait 3\ncall BattleScript.startReturnFromBattle\n");
            return;
        }
        if (!b["battleHasStarted"].asBool())
            g_.run("call BattleScript.startBattle\n");
        else if (b["timeRemaining"].asDouble() > 0)
            g_.run("call BattleScript.playerResponse \"defend\"\n");
        g_.run("wait 0.5\n");
    }
    problem("a battle did not end within 300 seconds");
}

void Bot::answerPanels() {
    for (int round = 0; round < 4; ++round) {
        eng::Json ui = ask("ui", "ui")["ui"];
        bool acted = false;
        auto shown = [&](const char* p) { return ui.find(p) != nullptr; };
        if (shown("battleAnnouncement")) fightBattle(), acted = true;
        if (shown("gameOverPanel")) {
            ++res_.gameOvers;
            g_.run("call GlobalScript.closeGameOverPanel\n");
            acted = true;
        }
        if (shown("dispatchPanel")) g_.run("call WorldScript.cancelDispatch\n"), acted = true;
        if (shown("episodePanel")) g_.run("press episodePanel close\n"), acted = true;
        if (!acted) break;
    }
    eng::Json t = dump("TimeScript");
    if (!t["play"].asBool() && !t["forced"].asBool()) g_.run("call TimeScript.pausePlay\n");
}

void Bot::playMonth() {
    // Sandbox cities are seldom attacked early: one raid in the second summer makes sure the
    // battle answers are played in every run, once the city has a mint and a mill to recover
    // with (a lost defence takes all silver and the largest stock).
    if (res_.battles == 0 && num(dump("TimeScript"), "totalMonths") == 17) {
        items_ = dump("InventoryScript.items");
        if (num(items_, "currentArmySize") > 0)
            g_.run("call WorldScript.customRaid 0 1\ncall WorldScript.beforeBattle\n");
    }
    answerPanels();
    tendRuins();
    items_ = dump("InventoryScript.items");
    // Food and marble beyond a few years' need only take the room other harvests wait for.
    for (int64_t food = num(items_, "foodStockpile"); food > 50; food -= 5)
        g_.run("call InventoryScript.throwResource \"food\"\n");
    for (int64_t marble = num(items_, "marbleStockpile"); marble > 40; marble -= 5)
        g_.run("call InventoryScript.throwResource \"marble\"\n");
    items_ = dump("InventoryScript.items");
    build();
    collectAll();
    if (num(dump("TimeScript"), "totalMonths") % 3 == 0) trade();
    const int64_t before = num(dump("TimeScript"), "totalMonths");
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int64_t now = num(dump("TimeScript"), "totalMonths");
        if (now > before) break;
        g_.run("months 1\n");
        if (num(dump("TimeScript"), "totalMonths") > before) break;
        answerPanels();
    }
    if (num(dump("TimeScript"), "totalMonths") <= before) {
        eng::Json ui = ask("ui", "ui")["ui"];
        std::string names;
        for (auto& [k, v] : ui.members()) names += " " + k;
        problem("the clock stays stopped; shown panels:" + names);
        g_.run("call TimeScript.returnPausePlay\n");
    }
}

void Bot::saveAndReload() {
    eng::Json saved = ask("call GlobalScript.save 0", "call");
    if (!saved.find("result") || !saved["result"].asBool()) {
        problem("the yearly save failed");
        return;
    }
    eng::Json before = eng::Json::object();
    for (const char* p : kKept) before.set(p, dump(p));
    // The player's way back into a saved sandbox city: its page, then Continue.
    g_.run("call GlobalScript.selectSandboxCity \"" + city_ + "\"\ncall GlobalScript.continueSandboxCity\n");
    ++res_.reloads;
    eng::Json after = eng::Json::object();
    for (const char* p : kKept) after.set(p, dump(p));
    for (const std::string& d : differences(before, after, "")) problem("after reload " + d);

    g_.run("press episodePanel close\n");
    readMap();
}

// One line a year for following a long run: how many households are lived in, the jobs, the
// stocks that keep the city going.
void Bot::yearLine(int year) {
    const eng::Json lbs = dump("ConstructionScript.placedLbs");
    int lived = 0, homes = 0, ruins = 0, others = 0;
    for (const eng::Json& lb : lbs.items()) {
        if (lb["ruins"].asBool()) {
            ++ruins;
        } else if (num(lb, "type") <= 2) {
            ++homes;
            if (lb["active"].asBool()) ++lived;
        } else {
            ++others;
        }
    }
    const eng::Json it = dump("InventoryScript.items");
    std::fprintf(stderr,
                 "[soak-year] %s, year %d: %d/%d households lived in, %d other buildings, %d ruins, workers "
                 "%lld/%lld, food %lld, lumber %lld, marble %lld, silver %lld, authority %lld\n",
                 city_.c_str(), year, lived, homes, others, ruins, (long long)num(it, "workerSupply"),
                 (long long)num(it, "workerDemand"), (long long)num(it, "foodStockpile"),
                 (long long)num(it, "lumberStockpile"), (long long)num(it, "marbleStockpile"),
                 (long long)num(it, "treasury"), (long long)num(it, "authority"));
}

Result Bot::play(int years) {
    invariants::TickWatch watch(*g_.game);
    begin();
    for (int y = 0; y < years; ++y) {
        for (int m = 0; m < 12; ++m) playMonth();
        if (std::getenv("OIKIST_SOAK_VERBOSE")) yearLine(y + 1);
        saveAndReload();
        watch.rearm();  // loading may rebuild the scheduler's callbacks
        ++res_.yearsPlayed;
    }
    res_.ticksChecked = watch.ticksChecked();
    res_.finalLedger = dump("InventoryScript.items").dump();
    const eng::Json lbs = dump("ConstructionScript.placedLbs");
    for (const eng::Json& lb : lbs.items())
        if (num(lb, "type") <= 2 && lb["active"].asBool() && !lb["ruins"].asBool()) ++res_.livedIn;
    if (std::getenv("OIKIST_SOAK_VERBOSE")) {  // the buildings as they end, to see how the city fared
        for (const eng::Json& lb : lbs.items())
            res_.finalLedger +=
                "\n  " + lb["id"].asString() + " type " + std::to_string(num(lb, "type")) + " done " +
                lb["constCompleted"].dump() + " active " + lb["active"].dump() + " employed " +
                lb["employed"].dump() + " stored " + std::to_string(num(lb, "storedProduce")) + " unhappy " +
                std::to_string(num(lb, "unhappy")) + " abandon " + std::to_string(num(lb, "abandon")) +
                " food " + std::to_string(num(lb, "foodStock"));
    }
    for (const std::string& v : watch.violations()) problem(v);
    return res_;
}

}  // namespace soak
