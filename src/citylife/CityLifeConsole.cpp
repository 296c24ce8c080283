// Console reach of city life: every operation by name, the fields for `dump`, `collect X Z`.
#include "campaigns/Campaign.h"
#include "citylife/WalkerScript.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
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

// The array keeps the order of the list, which matters for workerPrioList, where position is the
// priority. An empty list gives an empty array, not a null.
eng::Json refs(const std::vector<Lb>& v) {
    eng::Json a = eng::Json::array();
    for (const Lb& lb : v) a.push(ConstructionScript::lbRef(lb));
    return a;
}

// One template serves both advisorNames and GodNames. The result has exactly N entries, so a name
// that is still blank keeps its slot and index i in the dump matches index i in the array.
template <class T, size_t N>
eng::Json arr(const std::array<T, N>& v) {
    eng::Json a = eng::Json::array();
    for (const T& x : v) a.push(eng::Json(x));
    return a;
}
}  // namespace

// Scans placedLbs from the front and returns the first match, as the same shared record the list
// holds. An unknown id gives null, which lbArg below turns into a console error.
std::shared_ptr<LocalBuilding> ConstructionScript::lbById(const std::string& id) const {
    for (const Lb& lb : placedLbs)
        if (lb->id == id) return lb;
    return nullptr;
}

// Both text setters are also registered as operations below, so either can be run again on its
// own.
void ConstructionScript::startCityLife() {
    setAdvisorTexts();
    setGodTexts();
}

// Takes a snapshot without changing anything. Buildings are written through lbRef and fires
// through the save format's toJson, while the plain fields go in directly under their member
// names. A new field has to be added here by hand to show up in the dump.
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
    // Widened to int because uint8_t is normally a character type, and the dump should show the
    // advisor as a number.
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
    // Kept in list order, because continueFire walks this list from the back and the last entry is
    // therefore handled first.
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

// Binds operation names to methods of this one object. The handlers capture the raw this pointer,
// so the object has to outlive any use of the registry. Arguments are read by position, starting
// at zero.
void ConstructionScript::registerCityLifeConsole(eng::Registry& reg) {
    // Our fields are printed by the construction side's dump (cityLifeFields).
    auto lbArg = [this](eng::Args& a, size_t k) {
        // The id is looked up when the operation runs, not when it is registered, so buildings
        // placed later can be reached too. A failed lookup throws before the target method is
        // entered, so that method does not receive a null building from here.
        Lb lb = lbById(a.s(k));
        if (!lb) throw eng::ArgError("no building with id '" + a.s(k) + "'");
        return lb;
    };
    // Gives the empty result for methods that return nothing. The macro handlers copy it, so they
    // don't depend on this local once registration ends.
    auto none = [] { return eng::Json(); };
    const std::string m = "ConstructionScript.";
// The macro argument becomes both the operation name and the call, so the two can't drift apart:
// CL_OP0(dailyEvents) registers "ConstructionScript.dailyEvents" and calls dailyEvents(). Renaming
// a method therefore renames its console operation as well.
#define CL_OP0(name)                             \
    reg.op(m + #name, [this, none](eng::Args&) { \
        name();                                  \
        return none();                           \
    })
// Same scheme with one integer, cast to int32_t. No range is checked here, so bounds are up to the
// called method.
#define CL_OPI(name)                               \
    reg.op(m + #name, [this, none](eng::Args& a) { \
        name(int32_t(a.i(0)));                     \
        return none();                             \
    })
// Same scheme with one building, given by its id and resolved through lbArg.
#define CL_OPLB(name)                                     \
    reg.op(m + #name, [this, none, lbArg](eng::Args& a) { \
        name(lbArg(a, 0));                                \
        return none();                                    \
    })
    CL_OP0(dailyEvents);
    CL_OP0(midMonthlyUpdates);
    CL_OP0(monthlyUpdates);
    CL_OP0(checkBuildings);
    CL_OP0(updateBldPops);
    CL_OP0(addProdMaterials);
    CL_OP0(clearQueButton);
    CL_OP0(updateExtraTaxAmount);
    CL_OP0(visualEffects);
    CL_OP0(updateBldPanels);
    CL_OP0(assignWorkers);
    CL_OP0(openTakeWorkerPanel);
    CL_OP0(updateTakeWorkerPanel);
    CL_OP0(openPalacePanel);
    CL_OP0(updatePalacePanel);
    CL_OP0(upgradePalace);
    CL_OP0(extraTax);
    CL_OP0(confirmAdvisor);
    CL_OP0(setAdvisorTexts);
    CL_OP0(openTemplePanel);
    CL_OP0(updateTemplePanel);
    CL_OP0(openGodPanel);
    CL_OP0(setGodTexts);
    CL_OP0(holdFestival);
    CL_OP0(closeSpecialPanels);
    CL_OP0(loadGodAndAdvisorEffects);
    // Still subject to its own month limits and dice, so a call may well do nothing. Use
    // startLocalFire to get a fire for certain on a building that is neither burning nor in ruins.
    CL_OP0(attemptFire);
    // One call is one step of the fire. A new spot starts at 15, so it burns out on the fifteenth
    // step that reaches it.
    CL_OP0(continueFire);
    CL_OP0(loadFire);
    CL_OP0(attemptEarthQuake);
    CL_OP0(openTradeRoutesPanel);
    CL_OP0(updateTradeRoutesPanel);
    CL_OP0(openSmallTradePanel);
    CL_OP0(updateSmallTradePanel);
    CL_OP0(updateTradeVolSlider);
    CL_OP0(callTrader);
    CL_OP0(updateTradeRoutes);
    CL_OPI(upDownGradeBld);
    CL_OPI(moveWorker);
    CL_OPI(openAdvisorPanel);
    CL_OPI(updateAdvisorPanel);
    CL_OPI(selectAdvisor);
    CL_OPI(reverseAdvisorEffect);
    CL_OPI(selectGod);
    CL_OPI(reverseGodEffect);
    CL_OPI(modifyCooldowns);
    CL_OPI(selectTradeCity);
    CL_OPI(buySell2);
    CL_OPLB(collect);
    CL_OPLB(clearQue);
    // Skips the dice and month limits of attemptFire and doesn't set fireStrength first, yet still
    // takes one off it. From 0 it drops to -1, and continueFire then lets the fire burn without
    // spreading.
    CL_OPLB(startLocalFire);
    CL_OPLB(displayBldPanel);
    // Written out by hand because the macros cover no more than one argument.
    reg.op(m + "checkHappiness", [this, lbArg](eng::Args& a) {
        checkHappiness(lbArg(a, 0), a.b(1), a.b(2));
        return eng::Json();
    });
    reg.op(m + "onOffBld", [this, lbArg](eng::Args& a) {
        onOffBld(lbArg(a, 0), a.b(1));
        return eng::Json();
    });
    reg.op(m + "onOffBldVisuals", [this, lbArg](eng::Args& a) {
        onOffBldVisuals(lbArg(a, 0), a.b(1));
        return eng::Json();
    });
    reg.op(m + "quickGive", [this](eng::Args& a) {
        quickGive(a.s(0), int32_t(a.i(1)));
        return eng::Json();
    });
    // C++ doesn't fix which of the two ids is resolved first, so with two unknown ids either may
    // be named in the error. In both cases nothing is reordered.
    reg.op(m + "rePrioritize", [this, lbArg](eng::Args& a) {
        rePrioritize(lbArg(a, 0), lbArg(a, 1));
        return eng::Json();
    });
    reg.op(m + "insertWorkerPrio", [this, lbArg](eng::Args& a) {
        // Takes as many ids as are given. They are all resolved before the insert, so one unknown
        // id throws with the priority list still untouched.
        std::vector<Lb> lbs;
        for (size_t k = 0; k < a.size(); ++k) lbs.push_back(lbArg(a, k));
        insertWorkerPrio(lbs);
        return eng::Json();
    });
    reg.op(m + "applyAdvisorEffect", [this](eng::Args& a) {
        applyAdvisorEffect(int32_t(a.i(0)), a.b(1));
        return eng::Json();
    });
    reg.op(m + "applyGodEffect", [this](eng::Args& a) {
        applyGodEffect(int32_t(a.i(0)), a.b(1));
        return eng::Json();
    });
    // The flag has true as its fallback, so it can be left out.
    reg.op(m + "confirmGod", [this](eng::Args& a) {
        confirmGod(a.b(0, true));
        return eng::Json();
    });
    reg.op(m + "displayResourcePanel", [this](eng::Args& a) {
        displayResourcePanel(a.s(0));
        return eng::Json();
    });
    // From here to abandonedTxt the operations hand back the method's own result instead of an
    // empty value.
    reg.op(m + "advisorHired", [this](eng::Args& a) { return eng::Json(advisorHired(int32_t(a.i(0)))); });
    reg.op(m + "festivalPrice", [this](eng::Args&) { return eng::Json(festivalPrice()); });
    reg.op(m + "festivalCooldownMonths", [this](eng::Args&) { return eng::Json(festivalCooldownMonths()); });
    reg.op(m + "getAvailTradeCities", [this](eng::Args&) { return eng::Json(getAvailTradeCities()); });
    reg.op(m + "tradeStationTxt", [this](eng::Args&) { return eng::Json(tradeStationTxt()); });
    reg.op(m + "residentialTxt", [this](eng::Args&) { return eng::Json(residentialTxt()); });
    reg.op(m + "prodTxt", [this](eng::Args& a) { return eng::Json(prodTxt(a.b(0))); });
    reg.op(m + "palaceTxt", [this](eng::Args&) { return eng::Json(palaceTxt()); });
    reg.op(m + "templeTxt", [this](eng::Args&) { return eng::Json(templeTxt()); });
    reg.op(m + "abandonedTxt", [this](eng::Args&) { return eng::Json(abandonedTxt()); });

    // A tap on the collect popup of the building covering tile (X, Z).
    reg.command("collect", [this](eng::Args& a) {
        // Goes by tile, where the operation "ConstructionScript.collect" goes by building id. Both
        // end in the same collect call.
        Lb lb = lbAt(int(a.i(0)), int(a.i(1)));
        if (!lb)
            throw eng::ArgError("no building at " + std::to_string(a.i(0)) + " " + std::to_string(a.i(1)));
        collect(lb);
    });
#undef CL_OP0
#undef CL_OPI
#undef CL_OPLB
}
