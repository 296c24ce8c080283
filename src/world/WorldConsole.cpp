// Console reach of the world manager: every operation and button, and the dump of its fields.
#include "battle/BattleScript.h"
#include "campaigns/Campaign.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/SaveJson.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/SoundScript.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/WorldScript.h"

namespace {
// The bounds match uint8_t, so the cast keeps the value. A number in range may still belong to no
// city, which the called methods check through cityAt.
uint8_t cityArg(eng::Args& a, size_t k) { return static_cast<uint8_t>(a.i(k, 0, 255, "city")); }
}  // namespace

// The registered lambdas capture this, so they may only run while this WorldScript is alive. They
// call the same methods as the game does, so a console command has the full side effects:
// messages, panel updates and random draws included.
void WorldScript::registerConsole(eng::Registry& reg) {
    const std::string w = "WorldScript.";
    // Wraps a call without a result into an operation that returns an empty Json. fn is copied
    // into the inner lambda because the registry runs it long after this function has returned.
    auto none = [](auto fn) {
        return [fn](eng::Args& a) {
            fn(a);
            return eng::Json();
        };
    };
    reg.op(w + "setWorldMap", none([this](eng::Args& a) { setWorldMap(a.s(0)); }));
    reg.op(w + "monthlyEvents", none([this](eng::Args&) { monthlyEvents(); }));
    reg.op(w + "midMonthlyEvents", none([this](eng::Args&) { midMonthlyEvents(); }));
    reg.op(w + "quarterlyEvents", none([this](eng::Args&) { quarterlyEvents(); }));
    reg.op(w + "yearlyEvents", none([this](eng::Args&) { yearlyEvents(); }));
    // Adapts a method that takes a City& to a city number as argument 0. The number is resolved on
    // each call, not at registration, so it follows the current city list, and a number without a
    // city raises an ArgError before a null pointer could be dereferenced.
    auto onCity = [this](void (WorldScript::*fn)(City&)) {
        return [this, fn](eng::Args& a) {
            City* c = cityAt(cityArg(a, 0));
            if (!c) throw eng::ArgError("no such city");
            (this->*fn)(*c);
            return eng::Json();
        };
    };
    // These run a single step of recurringCityStuff for one city, without the rest of the monthly
    // pass.
    reg.op(w + "recurringCityStuff", onCity(&WorldScript::recurringCityStuff));
    reg.op(w + "checkRequests", onCity(&WorldScript::checkRequests));
    reg.op(w + "openCloseTrade", onCity(&WorldScript::openCloseTrade));
    reg.op(w + "milStrIncr", onCity(&WorldScript::milStrIncr));
    reg.op(w + "checkRebellion", onCity(&WorldScript::checkRebellion));
    // Takes no city argument: meetRequest works on whatever panelCity returns.
    reg.op(w + "meetRequest", none([this](eng::Args&) { meetRequest(); }));
    reg.op(w + "checkTribute", none([this](eng::Args&) { checkTribute(); }));
    reg.op(w + "aiAggression", none([this](eng::Args&) { aiAggression(); }));
    // The amount only has to fit int8_t; changeOpinion limits the resulting opinion to -10..10, so
    // -128 simply drives it to the bottom.
    reg.op(w + "changeOpinion", none([this](eng::Args& a) {
               changeOpinion(cityArg(a, 0), static_cast<int8_t>(a.i(1, -128, 127, "amount")));
           }));
    reg.op(w + "changeMilStr", none([this](eng::Args& a) {
               changeMilStr(cityArg(a, 0), static_cast<int8_t>(a.i(1, -128, 127, "amount")));
           }));
    // Answers with the city's number, which the other operations accept as an argument, or an
    // empty Json when no city has the status own.
    reg.op(w + "getPlayerCity", [this](eng::Args&) {
        City* c = getPlayerCity();
        return c ? eng::Json(nrOf(*c)) : eng::Json();
    });
    reg.op(w + "getPlayerMilStr", [this](eng::Args&) { return eng::Json(getPlayerMilStr()); });
    // The third argument is optional and off by default, so a city can be switched without a
    // message to the player.
    reg.op(w + "cityOnOff", none([this](eng::Args& a) { cityOnOff(a.b(0), cityArg(a, 1), a.b(2, false)); }));

    reg.op(w + "openInterraction", none([this](eng::Args& a) { openInterraction(a.s(0)); }));
    reg.op(w + "sendGiftInterraction",
           none([this](eng::Args& a) { sendGiftInterraction(static_cast<int32_t>(a.i(0))); }));
    reg.op(w + "demandInterraction",
           none([this](eng::Args& a) { demandInterraction(static_cast<int32_t>(a.i(0))); }));
    reg.op(w + "addDipInter", none([this](eng::Args& a) { addDipInter(a.s(0)); }));
    reg.op(w + "checkWaitingInterractions", none([this](eng::Args&) { checkWaitingInterractions(); }));
    reg.op(w + "aiAttackWarning",
           none([this](eng::Args& a) { aiAttackWarning(static_cast<int32_t>(a.i(0)), a.b(1)); }));
    reg.op(w + "getDemandChance",
           [this](eng::Args&) { return eng::Json(static_cast<double>(getDemandChance())); });
    reg.op(w + "sendGift", none([this](eng::Args& a) { sendGift(cityArg(a, 0), a.s(1)); }));
    reg.op(w + "demand", none([this](eng::Args& a) { demand(cityArg(a, 0), a.s(1)); }));
    reg.op(w + "requestMetResponse", none([this](eng::Args& a) { requestMetResponse(cityArg(a, 0)); }));

    reg.op(w + "displayDispatchPanel",
           none([this](eng::Args& a) { displayDispatchPanel(static_cast<int32_t>(a.i(0, 1))); }));
    reg.op(w + "getNrSoldiers", none([this](eng::Args&) { getNrSoldiers(); }));
    // The slider, moved from the console.
    reg.op(w + "setSoldiersToDispatch", none([this](eng::Args& a) {
               // The value must be in place before getNrSoldiers runs, so that the call sees the
               // moved slider.
               eng::Engine::r->ui.panel("dispatchPanel").slider("soldiers").value =
                   static_cast<float>(a.f(0));
               getNrSoldiers();
           }));
    reg.op(w + "dispatch", none([this](eng::Args&) { dispatch(); }));
    reg.op(w + "cancelDispatch", none([this](eng::Args&) { cancelDispatch(); }));
    reg.op(w + "beforeBattle", none([this](eng::Args& a) { beforeBattle(a.b(0, false)); }));
    reg.op(w + "goToBattle", none([this](eng::Args&) { goToBattle(); }));
    reg.op(w + "surrender", none([this](eng::Args&) { surrender(); }));
    reg.op(w + "bribe", none([this](eng::Args&) { bribe(); }));
    reg.op(w + "handleBattleOutcome", none([this](eng::Args&) { handleBattleOutcome(); }));
    // Writes a battle result as the battle does when the player leaves the field, then applies it.
    reg.op(w + "setBattleResult", none([this](eng::Args& a) {
               ConflictData& cd = conflictData;
               cd.playerWon = a.b(0);
               cd.playerLosses = static_cast<int32_t>(a.i(1, 0));
               cd.enemyLosses = static_cast<int32_t>(a.i(2, 0));
               // -1 means no battle is scheduled; without this monthlyEvents would move the old
               // month forward and call beforeBattle again.
               cd.battleMonth = -1;
               // Types 4 to 6 count as battles at home; aiAggression starts its attacks with 5 and
               // 6.
               bool defending = cd.battleType >= 4 && cd.battleType <= 6;
               // An army that marched out needs two months to come back: a battle entered in month
               // 40 gives 42, when monthlyEvents calls armyReturns. A defending army has no way
               // home, so its month stays -1.
               cd.returnMonth = defending ? -1 : TimeScript::r->totalMonths + 2;
               // Defenders' losses leave the army at once. For an army away from home nothing is
               // deducted here.
               if (defending) InventoryScript::r->changeCurrentArmySize(-cd.playerLosses, true, false);
               // The enemy city is weakened even when it wins, by 2 instead of 3. changeMilStr
               // keeps the strength at 1 or more, so a city at 3 that loses ends at 1, not 0.
               changeMilStr(cd.enemyCity, cd.playerWon ? -3 : -2);
               eng::Engine::r->ui.hide("battleAnnouncement");
               // Runs after the result, the return month and the strength change are all stored,
               // since it takes no arguments and has to find them in the shared state.
               handleBattleOutcome();
               TimeScript::r->returnPausePlay();
           }));
    reg.op(w + "armyReturns", none([this](eng::Args&) { armyReturns(); }));
    reg.op(w + "customRaid", none([this](eng::Args& a) {
               customRaid(static_cast<int32_t>(a.i(0)), static_cast<int32_t>(a.i(1)));
           }));
    // Both flags are optional and default to false.
    reg.op(w + "getEnemySoldiers", [this](eng::Args& a) {
        return eng::Json(getEnemySoldiers(cityArg(a, 0), a.b(1, false), a.b(2, false)));
    });
    reg.op(w + "resetConflict", none([this](eng::Args&) { resetConflict(); }));

    reg.op(w + "openWorld", none([this](eng::Args&) { openWorld(); }));
    reg.op(w + "openCity", none([this](eng::Args&) { openCity(); }));
    reg.op(w + "openCityPanel", none([this](eng::Args& a) { openCityPanel(static_cast<int32_t>(a.i(0))); }));
    reg.op(w + "pressCityIcon", none([this](eng::Args& a) { pressCityIcon(static_cast<int32_t>(a.i(0))); }));
    reg.op(w + "updateCityPanel",
           none([this](eng::Args& a) { updateCityPanel(static_cast<int32_t>(a.i(0))); }));
    reg.op(w + "open", none([this](eng::Args&) { open(); }));
    reg.op(w + "close", none([this](eng::Args&) { close(); }));

    // The lambda runs on every dump request and reads the fields at that moment, so it shows live
    // state rather than a copy from registration.
    reg.dump("WorldScript", [this] {
        eng::Json j = eng::Json::object();
        eng::Json arr = eng::Json::array();
        // Cities go out in index order, so a position in this array is the number that the city
        // operations take.
        for (int i = 0; i < cityCount(); ++i) arr.push(saves::toJson(*cityAt(i)));
        j.set("cities", arr);
        // panelCity also refreshes the currentCity pointer from panelCityNr. The name can
        // therefore belong to a different city than currentCityIndex below, which is a separate
        // field and holds 100 when no city is shown.
        City* cc = panelCity();
        j.set("currentCity", cc ? eng::Json(cc->name) : eng::Json());
        j.set("currentCityIndex", currentCityIndex);
        j.set("minNrAiSoldiers", minNrAiSoldiers);
        j.set("maxNrAiSoldiers", maxNrAiSoldiers);
        j.set("lastAiAttack", lastAiAttack);
        j.set("conflictData", saves::toJson(conflictData));
        // Messages are written in the order in which they are held.
        eng::Json q = eng::Json::array();
        for (const Interraction& in : waitingInterractions) q.push(saves::toJson(in));
        j.set("waitingInterractions", q);
        j.set("savedGiftCostSilver", savedGiftCostSilver);
        j.set("savedGiftCostResourceA", savedGiftCostResourceA);
        j.set("savedGiftCostResourceB", savedGiftCostResourceB);
        j.set("soldiersToDispatch", soldiersToDispatch);
        j.set("tempType", tempType);
        j.set("bribeAmount", bribeAmount);
        j.set("worldOpen", worldOpen);
        j.set("pressTime", pressTime);
        j.set("detailsPanelWasOpen", detailsPanelWasOpen);
        j.set("worldMap", worldMap);
        return j;
    });
}
