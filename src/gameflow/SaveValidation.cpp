// A save checked against the game's rules before it is accepted: names the game knows,
// buildings of its catalogue standing where they can stand, values within their ranges.
#include "gameflow/SaveValidation.h"

#include <vector>

#include "campaigns/CampaignMaker.h"
#include "construction/ConstructionScript.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/SaveData.h"

namespace saves {
namespace {

// Collects the first reason.
struct Verdict {
    // Empty for as long as every check has passed; obeysRules takes its result from this, so each
    // failing check must bring a non-empty text.
    std::string why;
    // Hands the condition back so a caller can stop where later steps depend on it; unguarded
    // calls carry on, and their later failures leave the first reason in place.
    bool operator()(bool ok, const std::string& what) {
        if (!ok && why.empty()) why = what;
        return ok;
    }
};

// Length of the valid UTF-8 sequence at s[i], 0 when none starts there.
size_t utf8At(const std::string& s, size_t i) {
    const auto c = uint8_t(s[i]);
    if (c < 0x80) return 1;
    // The lead byte gives the length. C0 and C1 could only start overlong forms and F5 upward
    // would pass U+10FFFF, so they yield 0, as does a stray continuation byte.
    const size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((uint8_t(s[i + k]) & 0xC0) != 0x80) return 0;
    // At least two bytes are certain here. The second byte rules out what the lead byte alone
    // cannot: overlong forms after E0 and F0, surrogates after ED, and code points past U+10FFFF
    // after F4.
    const auto d = uint8_t(s[i + 1]);
    if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) ||
        (c == 0xF4 && d > 0x8F))
        return 0;
    return n;
}

// Valid UTF-8 without control characters; texts (not names) may break lines.
bool printable(const std::string& s, bool text = false) {
    for (size_t i = 0; i < s.size();) {
        const auto c = uint8_t(s[i]);
        if (c < 0x20 || c == 0x7F) {
            if (!text || (c != '\n' && c != '\t')) return false;
        }
        // Steps over whole sequences, so continuation bytes are never judged as characters of
        // their own. A length of 0 has to end the loop, since i would not advance.
        const size_t n = utf8At(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// A type's footprint along x and z at rotation 0, as the catalogue gives it.
void footprint(int type, int& w, int& d) {
    if (ConstructionScript::r && size_t(type) < ConstructionScript::r->bldTypes.size()) {
        const Building& b = ConstructionScript::r->bldTypes[size_t(type)];
        w = b.width;
        d = b.depth;
        return;
    }
    // Without the loaded building types the size is worked out from the template: a model 3 wide
    // with a margin takes 5 tiles. The fishery has a fixed 2 by 1 instead.
    const BldTemplate& t = ConstructionScript::bldTemplate(type);
    const int margin = ConstructionScript::hasMargin(type) ? 2 : 0;
    w = type == BldType::fishery ? 2 : t.modelWidth + margin;
    d = type == BldType::fishery ? 1 : t.modelDepth + margin;
}

// Marks each building's tiles in one grid-sized table, so an overlap shows up when the second
// building reaches a tile already taken. The loop ends at the first failure, and does not start if
// an earlier check has already failed.
void checkBuildings(const SaveData& d, int32_t grid, Verdict& ok) {
    std::vector<bool> taken(size_t(grid > 0 ? grid : 0) * size_t(grid > 0 ? grid : 0), false);
    for (size_t i = 0; i < d.placedLbs.size() && ok.why.empty(); ++i) {
        const LocalBuilding* lb = d.placedLbs[i].get();
        const std::string at = "building " + std::to_string(i);
        // Has to return at once: the lines below dereference the pointer and look up the footprint
        // by type.
        if (!ok(lb && lb->type < ConstructionScript::nrOfTemplates, at + " is of no kind in the catalogue"))
            return;
        int w = 0, dp = 0;
        footprint(lb->type, w, dp);
        // Odd rotations are quarter turns, so a fishery of 2 by 1 must be stored as 1 by 2 at
        // rotation 1.
        if (lb->rotation % 2 == 1) std::swap(w, dp);
        ok(lb->width == w && lb->depth == dp, at + " has a size its kind and rotation do not give");
        // The id is x, a space, then z: a building at x 12 and z 7 must carry "12 7".
        ok(lb->id == std::to_string(lb->xPos) + " " + std::to_string(lb->zPos),
           at + "'s id is not its position");
        ok(printable(lb->id), at + "'s id is not printable");
        ok(lb->variant <= 1, at + " has a look other than 0 or 1");
        ok(lb->constructionCompletionMonth >= -1, at + " completes before the calendar began");
        // Must come before the tiles are marked, because the table is indexed without a further
        // check. On a grid of 100 a building 3 wide may stand at x 97, covering 97 to 99, but not
        // at 98.
        if (!ok(lb->xPos + lb->width <= grid && lb->zPos + lb->depth <= grid, at + " lies outside the map"))
            return;
        for (int x = lb->xPos; x < lb->xPos + lb->width; ++x)
            for (int z = lb->zPos; z < lb->zPos + lb->depth; ++z) {
                // One row of z values for each x: on a grid of 100, tile 12 7 is entry 1207.
                const size_t k = size_t(x) * size_t(grid) + size_t(z);
                if (!ok(!taken[k],
                        at + " overlaps another building at " + std::to_string(x) + " " + std::to_string(z)))
                    return;
                taken[k] = true;
            }
    }
    // These three compare lengths only; what the entries refer to is not looked at here.
    ok(d.workerPrioList.size() <= d.placedLbs.size(), "the worker list is longer than the city");
    ok(d.currentFireSpots.size() <= d.placedLbs.size(), "more fires than buildings");
    ok(d.earthQuakeBlds.size() <= d.placedLbs.size(), "more buildings to collapse than buildings");
}

void checkLedger(const Items& i, Verdict& ok) {
    ok(i.authority >= -999 && i.authority <= 999, "authority outside -999..999");
    ok(i.workerSupply >= 0 && i.workerSupply <= 10000, "worker supply outside 0..10000");
    ok(i.workerDemand >= 0 && i.workerDemand <= 10000, "worker demand outside 0..10000");
    ok(i.stockpileCapacity >= 0 && i.stockpileCapacity <= 999, "stockpile capacity outside 0..999");
    for (const char* g : kGoods) ok(*i.stockOf(g) >= 0, std::string("a negative stock of ") + g);
    ok(i.currentArmySize >= 0 && i.maxArmySize >= 0, "a negative army");
    ok(i.treasuryLowMonths <= 100 && i.authorityLowMonths <= 100, "a month counter past 100");
}

// The campaign as the catalogue has it: its episodes' cities and its world, which play never
// adds to, removes from or renames.
void checkCampaign(const Campaign& c, const std::string& fileCity, Verdict& ok) {
    ok(printable(c.campName) && GlobalScript::isCatalogueCampaign(c.campName),
       "the campaign is none the game knows");
    ok(printable(c.campDesc) && printable(c.endText, true), "a campaign text is not printable");
    Campaign known;
    // Builds a fresh copy of the named campaign to compare with. When none can be built, the
    // comparisons below are skipped.
    if (!CampaignMaker::r || !CampaignMaker::r->build(c.campName, known)) return;
    // Equal counts let the loop use one index for both lists; the world's cities get the same test
    // further down.
    if (!ok(c.episodes.size() == known.episodes.size(), "the campaign has the wrong number of episodes"))
        return;
    for (size_t e = 0; e < c.episodes.size(); ++e) {
        const Episode& ep = c.episodes[e];
        ok(ep.cityName == known.episodes[e].cityName,
           "episode " + std::to_string(e) + " is in an unknown city");
        ok(ep.index == known.episodes[e].index, "episode " + std::to_string(e) + " has another number");
        ok(printable(ep.epName) && printable(ep.descText, true) && printable(ep.worldMap),
           "episode " + std::to_string(e) + " has a text that is not printable");
        for (auto& g : ep.goals) ok(printable(g.desc, true), "a goal's text is not printable");
    }
    // Ties the contents to the file name: a copy of Athens_0.sav renamed for Neapolis is refused
    // here, however sound its data.
    if (c.currentEpisodeIndex < c.episodes.size())
        ok(c.episodes[c.currentEpisodeIndex].cityName == fileCity,
           "the save is not of the city its name gives");
    if (!ok(c.cities.size() == known.cities.size(), "the world has the wrong number of cities")) return;
    for (size_t k = 0; k < c.cities.size(); ++k) {
        const City& ci = c.cities[k];
        const std::string at = "world city " + std::to_string(k);
        ok(ci.name == known.cities[k].name && ci.index == known.cities[k].index,
           at + " is none the game knows");
        ok(printable(ci.adjective), at + "'s adjective is not printable");
        ok(ci.opinion >= -10 && ci.opinion <= 10, at + "'s opinion is outside -10..10");
        ok(ci.militaryStr >= 0 && ci.militaryStr <= ci.maxMilitaryStr,
           at + "'s strength is outside its range");
        for (const std::string* s :
             {&ci.sellTypeA, &ci.sellTypeB, &ci.buyTypeA, &ci.buyTypeB, &ci.requestType})
            ok(printable(*s), at + " trades in a good whose name is not printable");
    }
}

}  // namespace

// Runs the checks over one shared verdict, so their order decides which reason is reported. why
// may be null, and is left untouched when the save passes.
bool obeysRules(const SaveData& d, const std::string& fileCity, int32_t gridSize, std::string* why) {
    Verdict ok;
    ok(GlobalScript::isCatalogueCity(fileCity), "the file names no city the game knows");
    checkCampaign(d.campaign, fileCity, ok);
    checkBuildings(d, gridSize, ok);
    checkLedger(d.items, ok);
    for (auto& w : d.waitingInterractions) {
        ok(printable(w.type), "an interaction's kind is not printable");
        ok(w.arrivalMonth >= -1, "an interaction arrives before the calendar began");
    }
    if (why && !ok.why.empty()) *why = ok.why;
    return ok.why.empty();
}

}  // namespace saves
