/*
 * Takes sample cities through the save codec and checks what comes back: equal values, one shared
 * record per building, and records that stay usable across threads. Two table-driven tests then
 * damage a good city and expect a refusal with a fitting reason. One edits the object graph
 * between nrbf::read and nrbf::write, to reach faults of structure that decode must catch. The
 * other edits the SaveData itself, to reach values that validate must catch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

#include "engine/Nrbf.h"
#include "gameflow/SaveData.h"
#include "saves/SaveSamples.h"

using eng::nrbf::Graph;
using eng::nrbf::Val;

TEST(SaveFormat, RoundTripKeepsEveryValueAndOneObjectPerBuilding) {
    SaveData d = samples::city(40);
    std::string bytes = saves::encode(d);
    SaveData back;
    std::string why;
    ASSERT_TRUE(saves::decode(bytes, back, &why)) << why;
    EXPECT_EQ(saves::canonicalDump(back), saves::canonicalDump(d));
    EXPECT_EQ(saves::toJson(back), saves::toJson(d));

    // Every list refers to the very records of placedLbs.
    ASSERT_EQ(back.placedLbs.size(), 40u);
    // The sample's worker list runs backwards: entry 39 is building 0. Comparing get() asks for
    // the same object, where equal fields would not be enough.
    for (size_t i = 0; i < 40; ++i) EXPECT_EQ(back.workerPrioList[39 - i].get(), back.placedLbs[i].get());
    EXPECT_EQ(back.currentFireSpots.at(0).lb.get(), back.placedLbs[3].get());
    EXPECT_EQ(back.earthQuakeBlds.at(1).get(), back.placedLbs[2].get());
    EXPECT_EQ(back.campaign.cities.at(1).lb.get(), back.placedLbs[1].get());
    EXPECT_EQ(back.campaign.cities.at(0).lb, nullptr);
    EXPECT_TRUE(saves::encode(back) == bytes) << "writing what was read gives the same file";
    // A write through one list has to show in the other. It comes after the byte comparison, which
    // it would upset.
    back.workerPrioList[0]->employed = false;
    EXPECT_FALSE(back.placedLbs[39]->employed);
}

// Buildings read on one thread are kept and dropped on others, one at a time or all together,
// long after the reading thread is gone (the sanitizer build checks the memory).
TEST(SaveFormat, BuildingsOutliveTheThreadThatReadThem) {
    const SaveData d = samples::city(700);
    const std::string bytes = saves::encode(d);
    SaveData back;
    bool ok = false;
    std::thread reader([&] { ok = saves::decode(bytes, back); });
    reader.join();
    ASSERT_TRUE(ok);
    std::shared_ptr<LocalBuilding> last = back.placedLbs.back();
    std::shared_ptr<LocalBuilding> first = back.placedLbs.front();
    // The capture moves the list into the thread's function, so these references are dropped there
    // and not on this thread.
    std::thread dropper([list = std::move(back.placedLbs)]() mutable { list.clear(); });
    dropper.join();
    // Lets go of the worker, fire and other lists too, which still held buildings. After this only
    // first and last keep a record of this city alive.
    back = SaveData();
    EXPECT_EQ(first->id, d.placedLbs.front()->id);
    EXPECT_EQ(last->id, d.placedLbs.back()->id);
    first->id = "changed after the others were freed";
    first.reset();
    EXPECT_EQ(last->yPos, d.placedLbs.back()->yPos);

    // Read again and again on this thread: every city is whole while the next is read.
    SaveData a, b;
    ASSERT_TRUE(saves::decode(bytes, a));
    ASSERT_TRUE(saves::decode(bytes, b));
    // Frees one city while b is still held, then reads another; b is dumped at the end to show
    // that neither step touched it.
    a = SaveData();
    ASSERT_TRUE(saves::decode(bytes, a));
    EXPECT_EQ(saves::canonicalDump(a), saves::canonicalDump(d));
    EXPECT_EQ(saves::canonicalDump(b), saves::canonicalDump(d));
}

TEST(SaveFormat, ListsAreWrittenToCapacityAndReadByTheirSize) {
    SaveData d = samples::city(4);
    d.campaign.episodes[1].goals.resize(5, Goal(GoalType::treasury, 10, "x"));
    Graph g;
    std::string err;
    ASSERT_TRUE(eng::nrbf::read(saves::encode(d), saves::schema(), g, &err)) << err;
    // Find the goals list of the second episode: a list of Goal with size 5.
    bool found = false;
    for (uint32_t o = 0; o < g.objs.size(); ++o) {
        if (g.objs[o].kind != eng::nrbf::Kind::Instance) continue;
        // The comma ends the element's class name, so a class whose name merely starts with
        // GlobalScript+Goal is not taken.
        if (g.classOf(o).name.find("GlobalScript+Goal,") == std::string::npos) continue;
        const Val* v = g.values(o);
        // A list instance holds its items array at 0 and its size at 1. The size of 5 picks out
        // the list resized above.
        if (v[1].i != 5) continue;
        found = true;
        ASSERT_EQ(g.objs[v[0].ref].count, 8u) << "capacity 8 for five elements";
        const Val* items = g.values(v[0].ref);
        // Slots 0 to 4 refer to goals and 5 to 7 are null padding, which a reader must not take
        // for elements.
        for (int k = 0; k < 8; ++k) EXPECT_EQ(items[k].tag, k < 5 ? Val::Ref : Val::Null);
    }
    EXPECT_TRUE(found);
}

TEST(SaveFormat, DecodeRefusesGraphsTheGameCannotHold) {
    const SaveData d = samples::city(6);
    // Each case damages the graph of a good file, then writes it back out.
    struct Case {
        const char* what;
        std::function<void(Graph&)> damage;
        const char* expect;
    };
    // Finds the first list whose class name contains elem and whose size matches, and returns its
    // values for editing in place. It gives null when there is none, and the cases index the
    // result unchecked, so the sample city must keep a list of five interactions.
    auto listOfSize = [](Graph& g, const char* elem, int size) -> Val* {
        for (uint32_t o = 0; o < g.objs.size(); ++o)
            if (g.objs[o].kind == eng::nrbf::Kind::Instance &&
                g.classOf(o).name.find(elem) != std::string::npos && g.values(o)[1].i == size)
                return g.values(o);
        return nullptr;
    };
    // Root members are reached by position: 1 is placedLbs, 2 the worker list, 10 the fires and 16
    // the ledger, so a change in member order shifts these numbers. The first two are plain
    // arrays, where one step reaches an element. Interactions and fires are lists, where value 0
    // refers to the items array and a second step is needed.
    std::vector<Case> cases = {
        {"list size beyond its items",
         [&](Graph& g) { listOfSize(g, "WorldScript+Interraction,", 5)[1].i = 9; }, "larger than its items"},
        {"negative list size", [&](Graph& g) { listOfSize(g, "WorldScript+Interraction,", 5)[1].i = -1; },
         "negative"},
        {"null element inside the size",
         [&](Graph& g) { g.values(listOfSize(g, "WorldScript+Interraction,", 5)[0].ref)[2] = Val::null(); },
         "element 2 is null"},
        {"missing ledger", [&](Graph& g) { g.values(g.root)[16] = Val::null(); }, "items: missing"},
        {"null building in placedLbs", [&](Graph& g) { g.values(g.values(g.root)[1].ref)[4] = Val::null(); },
         "null"},
        // A building's place holding another object: owned by another member, or a string.
        {"ledger in placedLbs",
         [&](Graph& g) { g.values(g.values(g.root)[1].ref)[4] = Val::to(g.values(g.root)[16].ref); },
         "twice"},
        {"string in placedLbs",
         [&](Graph& g) { g.values(g.values(g.root)[1].ref)[4] = Val::to(g.newString("x")); }, "wrong kind"},
        {"string in the worker list",
         [&](Graph& g) { g.values(g.values(g.root)[2].ref)[0] = Val::to(g.newString("x")); }, "wrong kind"},
        {"ledger in the worker list",
         [&](Graph& g) { g.values(g.values(g.root)[2].ref)[0] = Val::to(g.values(g.root)[16].ref); },
         "twice"},
        {"a fire burning the ledger",
         [&](Graph& g) {
             const uint32_t spots = g.values(g.values(g.root)[10].ref)[0].ref;
             g.values(g.values(spots)[0].ref)[0] = Val::to(g.values(g.root)[16].ref);
         },
         "wrong kind"},
        {"a fire burning a string",
         [&](Graph& g) {
             const uint32_t spots = g.values(g.values(g.root)[10].ref)[0].ref;
             // spots is an index, not a pointer, so it stays good while newString adds an object.
             // The right side of an assignment is evaluated first since C++17, so the pointers
             // from values are taken only after the graph has grown.
             g.values(g.values(spots)[0].ref)[0] = Val::to(g.newString("x"));
         },
         "wrong kind"},
    };
    for (auto& c : cases) {
        Graph g;
        ASSERT_TRUE(eng::nrbf::read(saves::encode(d), saves::schema(), g));
        c.damage(g);
        SaveData out;
        std::string why;
        EXPECT_FALSE(saves::decode(eng::nrbf::write(g, saves::libraryName), out, &why)) << c.what;
        // The reason is checked too, or a case refused for some other fault would pass.
        EXPECT_NE(why.find(c.expect), std::string::npos) << c.what << ": " << why;
    }
}

TEST(SaveFormat, ValidateRefusesValuesOutsideTheGame) {
    struct Case {
        const char* what;
        std::function<void(SaveData&)> damage;
        const char* expect;
    };
    // The checks run with a map side of 100: xPos 99 with width 2 covers cells 99 and 100, one
    // past the last. A stranger is a building with a record of its own that is not in placedLbs;
    // what counts is the object, not its fields.
    std::vector<Case> cases = {
        {"kind 31", [](SaveData& d) { d.placedLbs[0]->type = 31; }, "unknown kind"},
        {"rotation 4", [](SaveData& d) { d.placedLbs[1]->rotation = 4; }, "rotation"},
        {"footprint past the edge", [](SaveData& d) { d.placedLbs[1]->xPos = 99, d.placedLbs[1]->width = 2; },
         "outside"},
        {"empty footprint", [](SaveData& d) { d.placedLbs[1]->depth = 0; }, "outside"},
        {"trade city beyond the world", [](SaveData& d) { d.placedLbs[1]->tradeCity = 3; }, "unknown city"},
        {"building twice", [](SaveData& d) { d.placedLbs.push_back(d.placedLbs[0]); }, "twice"},
        {"worker list names a stranger",
         [](SaveData& d) { d.workerPrioList.push_back(samples::building(5, 5, 1, 0, 1, 1)); }, "not placed"},
        {"fire on a stranger",
         [](SaveData& d) { d.currentFireSpots[0].lb = samples::building(5, 5, 1, 0, 1, 1); }, "not placed"},
        {"fire without building", [](SaveData& d) { d.currentFireSpots[0].lb = nullptr; }, "not placed"},
        {"quake on a stranger",
         [](SaveData& d) { d.earthQuakeBlds.push_back(samples::building(5, 5, 1, 0, 1, 1)); }, "not placed"},
        {"city trades through a stranger",
         [](SaveData& d) { d.campaign.cities[0].lb = samples::building(5, 5, 20, 0, 1, 1); }, "not placed"},
        {"advisor 9", [](SaveData& d) { d.hiredAdvisors[1] = 9; }, "advisor"},
        {"two advisor slots", [](SaveData& d) { d.hiredAdvisors.pop_back(); }, "advisor slots"},
        {"god 9", [](SaveData& d) { d.choosenGod = 9; }, "god"},
        {"episode index", [](SaveData& d) { d.campaign.currentEpisodeIndex = 2; }, "current episode"},
        {"no episodes", [](SaveData& d) { d.campaign.episodes.clear(), d.campaign.currentEpisodeIndex = 0; },
         "no episodes"},
        {"enemy city", [](SaveData& d) { d.conflictData.enemyCity = 3; }, "conflict"},
        {"battle type", [](SaveData& d) { d.conflictData.battleType = 7; }, "battle type"},
        {"interaction city", [](SaveData& d) { d.waitingInterractions[0].city = 3; }, "interaction"},
        {"goal kind", [](SaveData& d) { d.campaign.episodes[0].goals[0].type = GoalType(31); }, "goal kind"},
        {"goal city", [](SaveData& d) { d.campaign.episodes[0].goals[1].target = 3; }, "goal names"},
        {"modifier kind", [](SaveData& d) { d.campaign.episodes[0].modifiers[0].type = EpModType(-1); },
         "modifier kind"},
        {"modifier city", [](SaveData& d) { d.campaign.episodes[1].modifiers[0].id = 7; }, "modifier names"},
        {"negative request", [](SaveData& d) { d.campaign.cities[2].requestAmount = -5; }, "negative amount"},
        {"colour", [](SaveData& d) { d.campaign.campaignColor.push_back(1); }, "colour"},
        {"height not a number", [](SaveData& d) { d.placedLbs[2]->yPos = std::nanf(""); }, "real height"},
        {"city position infinite", [](SaveData& d) { d.campaign.cities[1].yPos = INFINITY; },
         "real position"},
    };
    std::string why;
    // The undamaged city must pass, or the refusals below would prove nothing about the damage.
    ASSERT_TRUE(saves::validate(samples::city(6), 100, &why)) << why;
    for (auto& c : cases) {
        // Built anew for each case: a copied SaveData would share its buildings through the
        // pointers, and damage to one would carry over into the next case.
        SaveData d = samples::city(6);
        c.damage(d);
        why.clear();
        EXPECT_FALSE(saves::validate(d, 100, &why)) << c.what;
        EXPECT_NE(why.find(c.expect), std::string::npos) << c.what << ": " << why;
    }
    // 99 means none for every byte-sized reference.
    SaveData none = samples::city(6);
    // Still three slots, since a list of two is refused. The value 99 lies beyond the 9 refused
    // above for advisors and gods, so it has to be let through ahead of the range checks.
    none.hiredAdvisors = {99, 99, 99};
    none.choosenGod = 99;
    none.conflictData.enemyCity = 99;
    none.conflictData.battleType = 99;
    EXPECT_TRUE(saves::validate(none, 100, &why)) << why;
}
