// The battle's fields for dump and its operations for the console.
#include "battle/BattleScript.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleShared.h"
#include "construction/ConstructionScript.h"
#include "engine/Log.h"
#include "tutorial/TutorialScript.h"
#include "world/City.h"
#include "world/ConflictData.h"
#include "world/WorldScript.h"

using namespace bt;

// ---------------------------------------------------------------- console

eng::Json BattleScript::dumpFields() const {
    // Fields are set under their member names. Nested records are built as their own array or
    // object first and then attached, so a new member needs its own line here to show up in a
    // dump.
    eng::Json j = eng::Json::object();
    auto vec = [](eng::Vec3 v) {
        eng::Json a = eng::Json::array();
        a.push(v.x);
        a.push(v.y);
        a.push(v.z);
        return a;
    };
    j.set("gridWidth", gridWidth);
    j.set("gridDepth", gridDepth);
    // The outer array runs over x and each inner one over z, so an entry reads as tileGrid[x][z],
    // the same order the code uses.
    eng::Json grid = eng::Json::array();
    for (const auto& col : tileGrid) {
        eng::Json c = eng::Json::array();
        for (uint8_t v : col) c.push(v);
        grid.push(c);
    }
    j.set("tileGrid", grid);
    j.set("northernBattle", northernBattle);
    j.set("northSide", northSide);
    j.set("southSide", southSide);
    j.set("playerAttacks", playerAttacks);
    j.set("playerWon", playerWon);
    j.set("pArmySize", pArmySize);
    j.set("eArmySize", eArmySize);
    j.set("pOrigArmySize", pOrigArmySize);
    j.set("eOrigArmySize", eOrigArmySize);
    j.set("pMorale", pMorale);
    j.set("eMorale", eMorale);
    j.set("pOrigMorale", pOrigMorale);
    j.set("eOrigMorale", eOrigMorale);
    j.set("playerAttackMod", playerAttackMod);
    j.set("enemyAttackMod", enemyAttackMod);
    j.set("enemyCityNr", enemyCityNr);
    // enemyCity() gives null when enemyCityNr is 99, so the name is read after a test and an empty
    // Json stands in for a missing city.
    j.set("enemyCity", enemyCity() ? eng::Json(enemyCity()->name) : eng::Json());
    j.set("battleLocation", vec(battleLocation));
    eng::Json tw = eng::Json::array();
    for (auto t : towers) tw.push(vec(t));
    j.set("towers", tw);
    eng::Json ar = eng::Json::array();
    for (const Arrow& a : arrows) {
        eng::Json o = eng::Json::object();
        o.set("g", a.g);
        o.set("target", vec(a.target));
        o.set("targetId", a.targetId);
        o.set("targetIsAlive", a.targetIsAlive);
        ar.push(o);
    }
    j.set("arrows", ar);
    eng::Json so = eng::Json::array();
    // Dead soldiers stay in the list with their dead flag set, so the number of entries can exceed
    // the two army sizes added together.
    for (const Soldier& s : soldiers) {
        eng::Json o = eng::Json::object();
        o.set("g", s.g);
        o.set("hasArrived", s.hasArrived);
        o.set("id", s.id);
        o.set("locX", s.locX);
        o.set("locZ", s.locZ);
        o.set("exactLoc", vec(s.exactLoc));
        o.set("dead", s.dead);
        so.push(o);
    }
    j.set("soldiers", so);
    j.set("waitTime", waitTime);
    j.set("turnWaitTime", turnWaitTime);
    j.set("turnCount", turnCount);
    j.set("nrOfPossibleStances", nrOfPossibleStances);
    j.set("currentEnemyStance", currentEnemyStance);
    j.set("timeRemaining", timeRemaining);
    j.set("battleHasStarted", battleHasStarted);
    j.set("battleHasEnded", battleHasEnded);
    j.set("battleEndTime", battleEndTime);
    j.set("inBattle", inBattle);
    // responseOrder holds indices into responseWords. The dump writes the words themselves, in the
    // current order.
    eng::Json order = eng::Json::array();
    for (int32_t p : responseOrder) order.push(responseWords[p]);
    j.set("responseOrder", order);
    j.set("onForeignField", onForeignField);
    return j;
}

// Binds console names to the battle's methods. The lambdas capture this, so the object has to
// outlive their use by the registry.
void BattleScript::registerConsole(eng::Registry& reg) {
    using B = BattleScript;
    // The console passes no conflict of its own: setupBattle gets the world's conflictData by
    // reference, which is why a missing world is reported as an argument error first.
    reg.bind("BattleScript.setupBattle", [this] {
        if (!WorldScript::r) throw eng::ArgError("no world");
        return setupBattle(WorldScript::r->conflictData);
    });
    reg.bind("BattleScript.startBattle", &B::startBattle);
    reg.bind("BattleScript.playerResponse", &B::playerResponse);
    // Without an argument flee counts as the player's own retreat, which loses the battle; passing
    // false makes the player the winner.
    reg.bind("BattleScript.flee", &B::flee, {eng::orElse(true)});
    reg.bind("BattleScript.startReturnFromBattle", &B::startReturnFromBattle);
    reg.bind("BattleScript.returnFromBattle", &B::returnFromBattle);
    // The command name maps to battleLocationSwitch, while the dump uses the same name for the
    // position vector.
    reg.bind("BattleScript.battleLocation", &B::battleLocationSwitch);
    reg.bind("BattleScript.startFade", &B::startFade);
    reg.bind("BattleScript.endBattle", &B::endBattle);
    reg.dump("BattleScript", [this] { return dumpFields(); });
}
