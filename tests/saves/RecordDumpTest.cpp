// The console's dumps against the save: every field a save holds is shown by the dump of the
// manager that keeps it, with the value the save would write, and a saved record's dump has
// exactly the members of its class in the file, in order.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TestUtil.h"
#include "citylife/FireSpot.h"
#include "construction/ConstructionScript.h"
#include "engine/Nrbf.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/SaveData.h"
#include "world/WorldScript.h"

namespace {

// Where the console shows each field of a save's root record.
const std::map<std::string, std::string> dumpOfSaveField = {
    {"totalDays", "TimeScript.totalDays"},
    {"placedLbs", "ConstructionScript.placedLbs"},
    {"workerPrioList", "ConstructionScript.workerPrioList"},
    {"hiredAdvisors", "ConstructionScript.hiredAdvisors"},
    {"choosenGod", "ConstructionScript.choosenGod"},
    {"lastDisasterTime", "ConstructionScript.lastDisasterTime"},
    {"fireStrength", "ConstructionScript.fireStrength"},
    {"lastFestival", "ConstructionScript.lastFestival"},
    {"lastExtraTax", "ConstructionScript.lastExtraTax"},
    {"festivalHappiness", "ConstructionScript.festivalHappiness"},
    {"currentFireSpots", "ConstructionScript.currentFireSpots"},
    {"earthQuakeBlds", "ConstructionScript.earthQuakeBlds"},
    {"hasBuiltWarehouse", "ConstructionScript.hasBuiltWarehouse"},
    {"conflictData", "WorldScript.conflictData"},
    {"waitingInterractions", "WorldScript.waitingInterractions"},
    {"lastAiAttack", "WorldScript.lastAiAttack"},
    {"items", "InventoryScript.items"},
    {"campaign", "GlobalScript.currentCampaign"},
    {"freeMode", "GlobalScript.freeMode"},
};

// A city with something in every list a save holds, and values away from their defaults.
struct FullCity : testutil::ConsoleGame {
    FullCity() : ConsoleGame("record-dumps") {
        // The commands run first: the lines below index placedLbs up to 2, so all three buildings
        // must be standing by then, or at() throws.
        run("place 0 36 44\nplace 0 39 44\nplace 3 30 50\ncall TimeScript.returnPausePlay\nmonths 2\n");
        ConstructionScript& cs = *ConstructionScript::r;
        // The fire spot, the quake list and the city below take the placed records themselves, not
        // copies, since a save refers to buildings by identity.
        cs.currentFireSpots.emplace_back(cs.placedLbs.at(1));
        cs.currentFireSpots.back().duration = 7;
        cs.earthQuakeBlds.push_back(cs.placedLbs.at(0));
        cs.hiredAdvisors[1] = 4;
        cs.placedLbs.at(2)->tradeCity = 1;
        WorldScript& ws = *WorldScript::r;
        // A quarter is exact in binary, so no rounding can make the two printed values differ.
        ws.conflictData.avoidChance = 0.25f;
        ws.conflictData.enemyCity = 1;
        ws.conflictData.battleMonth = 30;
        ws.waitingInterractions.push_back({"gift", 12, 1});
        // Taken by reference: the modifier and the goal have to land in the running campaign,
        // which both the save and the dumps read.
        Episode& ep = GlobalScript::r->currentEpisode();
        ep.modifiers.emplace_back(EpModType::cityAppears, 3, 1);
        // Goals the episode already has are kept; one is added only so that the list is not empty.
        if (ep.goals.empty()) ep.goals.emplace_back(GoalType::treasury, 500, "Have 500 silver");
        // City 1 trades through building 2, the counterpart of the tradeCity set on that building
        // above.
        GlobalScript::r->currentCampaign.cities.at(1).lb = cs.placedLbs.at(2);
    }
    // Reads through the global engine pointer, so the tests build their FullCity before calling
    // it.
    static eng::Json dump(const std::string& path) { return eng::Engine::r->registry.dumpPath(path); }
};

}  // namespace

TEST(RecordDumps, EverySavedFieldIsShownWithItsSavedValue) {
    FullCity g;
    const eng::Json saved = saves::toJson(GlobalScript::r->makeSaveData());
    ASSERT_TRUE(saved.isObject());
    // The loop runs over the save and not over the table, so a field newly added to the save fails
    // here until dumpOfSaveField names its dump.
    for (const auto& [field, value] : saved.members()) {
        auto at = dumpOfSaveField.find(field);
        if (at == dumpOfSaveField.end()) {
            ADD_FAILURE() << "no dump shows the saved field " << field;
            continue;
        }
        // Compared as printed text, so the order of members and the form of numbers count as well
        // as the values.
        EXPECT_EQ(FullCity::dump(at->second).dump(), value.dump())
            << at->second << " against the save's " << field;
        // Two empty lists would agree without showing that their records do, so FullCity must put
        // something in each list.
        if (value.isArray()) {
            EXPECT_GT(value.size(), 0u) << field << " is empty: its records go unchecked";
        }
    }
}

TEST(RecordDumps, EachSavedRecordShowsTheMembersOfItsClassInOrder) {
    FullCity g;
    struct Case {
        const char* path;  // a record, or a list of them (its first element is checked)
        const char* cls;
    } cases[] = {
        {"InventoryScript.items", "InventoryScript+Items"},
        {"ConstructionScript.placedLbs", "ConstructionScript+LocalBuilding"},
        {"ConstructionScript.instLb", "ConstructionScript+LocalBuilding"},
        {"ConstructionScript.currentFireSpots", "ConstructionScript+FireSpot"},
        {"WorldScript.conflictData", "WorldScript+ConflictData"},
        {"WorldScript.waitingInterractions", "WorldScript+Interraction"},
        {"WorldScript.cities", "WorldScript+City"},
        {"GlobalScript.currentCampaign", "GlobalScript+Campaign"},
        {"GlobalScript.currentCampaign.cities", "WorldScript+City"},
        {"GlobalScript.currentEpisode", "GlobalScript+Episode"},
        {"GlobalScript.currentEpisode.goals", "GlobalScript+Goal"},
        {"GlobalScript.currentEpisode.modifiers", "GlobalScript+EpisodeModifier"},
    };
    g.run("call ConstructionScript.selectBld 0\ncall ConstructionScript.build\n");  // a preview for instLb
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        eng::Json rec = FullCity::dump(c.path);
        if (rec.isArray()) {
            ASSERT_GT(rec.size(), 0u);
            // The temporary holds its own element before rec is overwritten, so the copy does not
            // depend on the array being replaced.
            rec = eng::Json(rec.at(0));
        }
        ASSERT_TRUE(rec.isObject());
        const eng::nrbf::ClassDef* def = saves::schema().find(c.cls);
        // def is followed right after, so a null has to end the test here; the cases behind it
        // then go unchecked.
        ASSERT_NE(def, nullptr);
        std::vector<std::string> members, keys;
        for (const auto& m : def->members) members.push_back(m.name);
        for (const auto& kv : rec.members()) keys.push_back(kv.first);
        // Whole vectors are compared, so a missing, extra or swapped member fails, and the trace
        // tells under which path.
        EXPECT_EQ(keys, members);
    }
}
