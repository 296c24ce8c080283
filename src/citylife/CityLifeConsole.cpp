// Console reach of city life: every operation by name, the fields for `dump`, `collect X Z`.
#include "campaigns/Campaign.h"
#include "citylife/WalkerScript.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "construction/LbArg.h"
#include "engine/Engine.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/SaveJson.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/City.h"
#include "world/WorldScript.h"

namespace {
using Lb = std::shared_ptr<LocalBuilding>;

eng::Json refs(const std::vector<Lb>& v) {
    eng::Json a = eng::Json::array();
    for (const Lb& lb : v) a.push(ConstructionScript::lbRef(lb));
    return a;
}

template <class T, size_t N>
eng::Json arr(const std::array<T, N>& v) {
    eng::Json a = eng::Json::array();
    for (const T& x : v) a.push(eng::Json(x));
    return a;
}
}  // namespace

std::shared_ptr<LocalBuilding> ConstructionScript::lbById(const std::string& id) const {
    for (const Lb& lb : placedLbs)
        if (lb->id == id) return lb;
    return nullptr;
}

void ConstructionScript::startCityLife() {
    setAdvisorTexts();
    setGodTexts();
}

eng::Json ConstructionScript::cityLifeFields() const {
    eng::Json j = eng::Json::object();
    j.set("festivalHappiness", int(festivalHappiness));
    j.set("enoughMaterialsA", enoughMaterialsA);
    j.set("enoughMaterialsB", enoughMaterialsB);
    j.set("workerPrioList", refs(workerPrioList));
    j.set("palaceLevel", palaceLevel);
    j.set("palaceId", palaceId);
    j.set("palaceUpgradeCostsMoney", palaceUpgradeCostsMoney);
    j.set("palaceUpgradeCostsMarble", palaceUpgradeCostsMarble);
    eng::Json adv = eng::Json::array();
    for (uint8_t a : hiredAdvisors) adv.push(eng::Json(int(a)));
    j.set("hiredAdvisors", adv);
    j.set("currentAdvisorSlot", currentAdvisorSlot);
    j.set("selectedAdvisor", selectedAdvisor);
    j.set("choosenGod", int(choosenGod));
    j.set("selectedGodTemp", selectedGodTemp);
    j.set("lastExtraTax", lastExtraTax);
    j.set("extraTaxCost", extraTaxCost);
    j.set("extraTaxAmount", extraTaxAmount);
    j.set("lastFestival", lastFestival);
    j.set("festivalCost", festivalCost);
    j.set("festivalHappEffect", festivalHappEffect);
    j.set("advisorNames", arr(advisorNames));
    j.set("GodNames", arr(GodNames));
    eng::Json fires = eng::Json::array();
    for (const FireSpot& f : currentFireSpots) fires.push(saves::toJson(f));
    j.set("currentFireSpots", fires);
    j.set("fireStrength", fireStrength);
    j.set("lastDisasterTime", lastDisasterTime);
    j.set("earthQuakeBlds", refs(earthQuakeBlds));
    j.set("currentBldType", currentBldType);
    j.set("currentBldObj", currentBldObj);
    j.set("currentBldId", currentBldId);
    return j;
}

void ConstructionScript::registerCityLifeConsole(eng::Registry& reg) {
    // Our fields are printed by the construction side's dump (cityLifeFields).
    using C = ConstructionScript;
    const std::string m = "ConstructionScript.";
    reg.bind(m + "dailyEvents", &C::dailyEvents);
    reg.bind(m + "midMonthlyUpdates", &C::midMonthlyUpdates);
    reg.bind(m + "monthlyUpdates", &C::monthlyUpdates);
    reg.bind(m + "checkBuildings", &C::checkBuildings);
    reg.bind(m + "updateBldPops", &C::updateBldPops);
    reg.bind(m + "addProdMaterials", &C::addProdMaterials);
    reg.bind(m + "clearQueButton", &C::clearQueButton);
    reg.bind(m + "updateExtraTaxAmount", &C::updateExtraTaxAmount);
    reg.bind(m + "visualEffects", &C::visualEffects);
    reg.bind(m + "updateBldPanels", &C::updateBldPanels);
    reg.bind(m + "assignWorkers", &C::assignWorkers);
    reg.bind(m + "openTakeWorkerPanel", &C::openTakeWorkerPanel);
    reg.bind(m + "updateTakeWorkerPanel", &C::updateTakeWorkerPanel);
    reg.bind(m + "openPalacePanel", &C::openPalacePanel);
    reg.bind(m + "updatePalacePanel", &C::updatePalacePanel);
    reg.bind(m + "upgradePalace", &C::upgradePalace);
    reg.bind(m + "extraTax", &C::extraTax);
    reg.bind(m + "confirmAdvisor", &C::confirmAdvisor);
    reg.bind(m + "setAdvisorTexts", &C::setAdvisorTexts);
    reg.bind(m + "openTemplePanel", &C::openTemplePanel);
    reg.bind(m + "updateTemplePanel", &C::updateTemplePanel);
    reg.bind(m + "openGodPanel", &C::openGodPanel);
    reg.bind(m + "setGodTexts", &C::setGodTexts);
    reg.bind(m + "holdFestival", &C::holdFestival);
    reg.bind(m + "closeSpecialPanels", &C::closeSpecialPanels);
    reg.bind(m + "loadGodAndAdvisorEffects", &C::loadGodAndAdvisorEffects);
    reg.bind(m + "attemptFire", &C::attemptFire);
    reg.bind(m + "continueFire", &C::continueFire);
    reg.bind(m + "loadFire", &C::loadFire);
    reg.bind(m + "attemptEarthQuake", &C::attemptEarthQuake);
    reg.bind(m + "openTradeRoutesPanel", &C::openTradeRoutesPanel);
    reg.bind(m + "updateTradeRoutesPanel", &C::updateTradeRoutesPanel);
    reg.bind(m + "openSmallTradePanel", &C::openSmallTradePanel);
    reg.bind(m + "updateSmallTradePanel", &C::updateSmallTradePanel);
    reg.bind(m + "updateTradeVolSlider", &C::updateTradeVolSlider);
    reg.bind(m + "callTrader", &C::callTrader);
    reg.bind(m + "updateTradeRoutes", &C::updateTradeRoutes);
    reg.bind(m + "upDownGradeBld", &C::upDownGradeBld);
    reg.bind(m + "moveWorker", &C::moveWorker);
    reg.bind(m + "openAdvisorPanel", &C::openAdvisorPanel);
    reg.bind(m + "updateAdvisorPanel", &C::updateAdvisorPanel);
    reg.bind(m + "selectAdvisor", &C::selectAdvisor);
    reg.bind(m + "reverseAdvisorEffect", &C::reverseAdvisorEffect);
    reg.bind(m + "selectGod", &C::selectGod);
    reg.bind(m + "reverseGodEffect", &C::reverseGodEffect);
    reg.bind(m + "modifyCooldowns", &C::modifyCooldowns);
    reg.bind(m + "selectTradeCity", &C::selectTradeCity);
    reg.bind(m + "buySell2", &C::buySell2);
    reg.bind(m + "collect", &C::collect);
    reg.bind(m + "clearQue", &C::clearQue);
    reg.bind(m + "startLocalFire", &C::startLocalFire);
    reg.bind(m + "displayBldPanel", &C::displayBldPanel);
    reg.bind(m + "checkHappiness", &C::checkHappiness);
    reg.bind(m + "onOffBld", &C::onOffBld);
    reg.bind(m + "onOffBldVisuals", &C::onOffBldVisuals);
    reg.bind(m + "quickGive", &C::quickGive);
    reg.bind(m + "rePrioritize", &C::rePrioritize);
    reg.bind(m + "insertWorkerPrio", &C::insertWorkerPrio);
    reg.bind(m + "applyAdvisorEffect", &C::applyAdvisorEffect);
    reg.bind(m + "applyGodEffect", &C::applyGodEffect);
    reg.bind(m + "confirmGod", &C::confirmGod, {eng::orElse(true)});
    reg.bind(m + "displayResourcePanel", &C::displayResourcePanel);
    reg.bind(m + "advisorHired", &C::advisorHired);
    reg.bind(m + "festivalPrice", &C::festivalPrice);
    reg.bind(m + "festivalCooldownMonths", &C::festivalCooldownMonths);
    reg.bind(m + "getAvailTradeCities", &C::getAvailTradeCities);
    reg.bind(m + "tradeStationTxt", &C::tradeStationTxt);
    reg.bind(m + "residentialTxt", &C::residentialTxt);
    reg.bind(m + "prodTxt", &C::prodTxt);
    reg.bind(m + "palaceTxt", &C::palaceTxt);
    reg.bind(m + "templeTxt", &C::templeTxt);
    reg.bind(m + "abandonedTxt", &C::abandonedTxt);

    // A tap on the collect popup of the building covering tile (X, Z).
    reg.command("collect", [this](eng::Args& a) {
        Lb lb = lbAt(int(a.i(0)), int(a.i(1)));
        if (!lb)
            throw eng::ArgError("no building at " + std::to_string(a.i(0)) + " " + std::to_string(a.i(1)));
        collect(lb);
    });
}
