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

// A city of the world map, by its number.
template <>
struct eng::ArgParser<City> {
    static City& parse(const Args& a, size_t& k) {
        City* c =
            WorldScript::r ? WorldScript::r->cityAt(static_cast<int>(a.i(k++, 0, 255, "city"))) : nullptr;
        if (!c) throw ArgError("no such city");
        return *c;
    }
};

void WorldScript::registerConsole(eng::Registry& reg) {
    using W = WorldScript;
    const std::string w = "WorldScript.";
    const eng::Param city = eng::named("city"), amount = eng::named("amount"), no = eng::orElse(false), any;
    reg.bind(w + "setWorldMap", &W::setWorldMap);
    reg.bind(w + "monthlyEvents", &W::monthlyEvents);
    reg.bind(w + "midMonthlyEvents", &W::midMonthlyEvents);
    reg.bind(w + "quarterlyEvents", &W::quarterlyEvents);
    reg.bind(w + "yearlyEvents", &W::yearlyEvents);
    reg.bind(w + "recurringCityStuff", &W::recurringCityStuff);
    reg.bind(w + "checkRequests", &W::checkRequests);
    reg.bind(w + "openCloseTrade", &W::openCloseTrade);
    reg.bind(w + "milStrIncr", &W::milStrIncr);
    reg.bind(w + "checkRebellion", &W::checkRebellion);
    reg.bind(w + "meetRequest", &W::meetRequest);
    reg.bind(w + "checkTribute", &W::checkTribute);
    reg.bind(w + "aiAggression", &W::aiAggression);
    reg.bind(w + "changeOpinion", &W::changeOpinion, {city, amount});
    reg.bind(w + "changeMilStr", &W::changeMilStr, {city, amount});
    reg.bind(w + "getPlayerCity", [this] {
        City* c = getPlayerCity();
        return c ? eng::Json(nrOf(*c)) : eng::Json();
    });
    reg.bind(w + "getPlayerMilStr", &W::getPlayerMilStr);
    reg.bind(w + "cityOnOff", &W::cityOnOff, {any, city, no});

    reg.bind(w + "openInterraction", &W::openInterraction);
    reg.bind(w + "sendGiftInterraction", &W::sendGiftInterraction);
    reg.bind(w + "demandInterraction", &W::demandInterraction);
    reg.bind(w + "addDipInter", &W::addDipInter);
    reg.bind(w + "checkWaitingInterractions", &W::checkWaitingInterractions);
    reg.bind(w + "aiAttackWarning", &W::aiAttackWarning);
    reg.bind(w + "getDemandChance", [this] { return static_cast<double>(getDemandChance()); });
    reg.bind(w + "sendGift", &W::sendGift, {city});
    reg.bind(w + "demand", &W::demand, {city});
    reg.bind(w + "requestMetResponse", &W::requestMetResponse, {city});

    reg.bind(w + "displayDispatchPanel", &W::displayDispatchPanel, {eng::orElse(1)});
    reg.bind(w + "getNrSoldiers", &W::getNrSoldiers);
    // The slider, moved from the console.
    reg.bind(w + "setSoldiersToDispatch", [this](float soldiers) {
        eng::Engine::r->ui.panel("dispatchPanel").slider("soldiers").value = soldiers;
        getNrSoldiers();
    });
    reg.bind(w + "dispatch", &W::dispatch);
    reg.bind(w + "cancelDispatch", &W::cancelDispatch);
    reg.bind(w + "beforeBattle", &W::beforeBattle, {no});
    reg.bind(w + "goToBattle", &W::goToBattle);
    reg.bind(w + "surrender", &W::surrender);
    reg.bind(w + "bribe", &W::bribe);
    reg.bind(w + "handleBattleOutcome", &W::handleBattleOutcome);
    // Writes a battle result as the battle does when the player leaves the field, then applies it.
    reg.bind(w + "setBattleResult",
             [this](bool won, int32_t playerLosses, int32_t enemyLosses) {
                 ConflictData& cd = conflictData;
                 cd.playerWon = won;
                 cd.playerLosses = playerLosses;
                 cd.enemyLosses = enemyLosses;
                 cd.battleMonth = -1;
                 bool defending = cd.battleType >= 4 && cd.battleType <= 6;
                 cd.returnMonth = defending ? -1 : TimeScript::r->totalMonths + 2;
                 if (defending) InventoryScript::r->changeCurrentArmySize(-cd.playerLosses, true, false);
                 changeMilStr(cd.enemyCity, cd.playerWon ? -3 : -2);
                 eng::Engine::r->ui.hide("battleAnnouncement");
                 handleBattleOutcome();
                 TimeScript::r->returnPausePlay();
             },
             {any, eng::orElse(0), eng::orElse(0)});
    reg.bind(w + "armyReturns", &W::armyReturns);
    reg.bind(w + "customRaid", &W::customRaid);
    reg.bind(w + "getEnemySoldiers", &W::getEnemySoldiers, {city, no, no});
    reg.bind(w + "resetConflict", &W::resetConflict);

    reg.bind(w + "openWorld", &W::openWorld);
    reg.bind(w + "openCity", &W::openCity);
    reg.bind(w + "openCityPanel", &W::openCityPanel);
    reg.bind(w + "pressCityIcon", &W::pressCityIcon);
    reg.bind(w + "updateCityPanel", &W::updateCityPanel);
    reg.bind(w + "open", &W::open);
    reg.bind(w + "close", &W::close);

    reg.dump("WorldScript", [this] {
        eng::Json j = eng::Json::object();
        eng::Json arr = eng::Json::array();
        for (int i = 0; i < cityCount(); ++i) arr.push(saves::toJson(*cityAt(i)));
        j.set("cities", arr);
        City* cc = panelCity();
        j.set("currentCity", cc ? eng::Json(cc->name) : eng::Json());
        j.set("currentCityIndex", currentCityIndex);
        j.set("minNrAiSoldiers", minNrAiSoldiers);
        j.set("maxNrAiSoldiers", maxNrAiSoldiers);
        j.set("lastAiAttack", lastAiAttack);
        j.set("conflictData", saves::toJson(conflictData));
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
