/*
 * Holds the city's silver, authority, workers, goods and soldiers, and changes them within fixed
 * ranges. A change operation adds a signed amount, cuts the result to the field's range, brings
 * dependent values such as the stockpile total into line and, if asked, rewrites the matching
 * labels. Refreshing the treasury or the stock also refreshes open construction panels whose
 * contents depend on them. The lines on citizens and buildings come from a walk over the placed
 * buildings, so they are counted anew and not stored. Callers that pass updateUI as false have to
 * refresh the display themselves.
 */
#include "ledger/InventoryScript.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "campaigns/Campaign.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/SaveJson.h"
#include "gameflow/TimeScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/Texts.h"
#include "presentation/UIScript.h"

InventoryScript* InventoryScript::r = nullptr;

InventoryScript::InventoryScript() { r = this; }
InventoryScript::~InventoryScript() {
    // A newer instance that has taken over r keeps it.
    if (r == this) r = nullptr;
}

void InventoryScript::start() {
    // Tapping the top bar opens and closes the details beneath it.
    eng::Engine::r->ui.panel(topBarPanel).button("details").onClick = [this] { openCloseDetails(); };
    // Fills the labels once at the start; after that they change when an operation or a caller
    // refreshes them.
    updateAllValueUIs();
}

void InventoryScript::openCloseDetails() {
    if (UIScript::r) UIScript::r->openClose(detailsPanelName);
}

namespace {

// Sums are taken wide and then cut to the field's range, so a large change can never wrap.
template <typename T>
T clampTo(int64_t v, int64_t lo, int64_t hi) {
    // The bounds must fit into T, since the cast comes after the clamp. With the 16-bit limits,
    // 32760 + 100 gives 32767 instead of wrapping to a negative number.
    return static_cast<T>(std::clamp(v, lo, hi));
}

constexpr int64_t kInt16Lo = std::numeric_limits<int16_t>::min();
constexpr int64_t kInt16Hi = std::numeric_limits<int16_t>::max();
constexpr int64_t kInt32Lo = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Hi = std::numeric_limits<int32_t>::max();

eng::UiPanel& panel(const char* name) { return eng::Engine::r->ui.panel(name); }

const std::string& badRed() { return StandardColors::r->badRedTxt; }
const std::string& mediumGrey() { return StandardColors::r->mediumGreyTxt; }

// Puts the red prefix before numbers below zero; 0 itself stays plain.
std::string signedText(int64_t v) { return (v < 0 ? badRed() : std::string()) + std::to_string(v); }

}  // namespace

// ---- Change operations ----

void InventoryScript::changeTreasury(int32_t amount, bool updateUI) {
    if (amount == 0) return;
    // Debt is allowed: 5 in the treasury and an amount of -20 leave -15, which the top bar shows
    // in red.
    items.treasury = clampTo<int32_t>(int64_t(items.treasury) + amount, kInt32Lo, kInt32Hi);
    if (updateUI) updateTreasuryUI();
}

void InventoryScript::changeAuthority(int32_t amount, bool updateUI) {
    if (amount == 0) return;
    // Logs the amount asked for, not the one applied: at authority 990 a change of 20 is logged as
    // 20 but adds 9.
    eng::log("!  authChange: " + std::to_string(amount));
    items.authority = clampTo<int16_t>(int64_t(items.authority) + amount, -999, 999);
    if (updateUI) updateAuthorityUI();
}

void InventoryScript::changeWorkerSupply(int32_t amount, bool updateUI) {
    if (amount == 0) return;
    // What is cut off at a limit is not remembered. With a supply of 3, a change of -5 gives 0,
    // and a later +5 gives 5, not 3.
    items.workerSupply = clampTo<int16_t>(int64_t(items.workerSupply) + amount, 0, 10000);
    if (updateUI) updateCitizenUI();
}

void InventoryScript::changeWorkerDemand(int32_t amount, bool updateUI) {
    (void)updateUI;  // no display shows the demand
    if (amount == 0) return;
    items.workerDemand = clampTo<int16_t>(int64_t(items.workerDemand) + amount, 0, 10000);
}

void InventoryScript::changeStockpileCap(int32_t amount, bool updateUI) {
    if (amount == 0) return;
    // Lowering the capacity takes no goods away; the stock may then stand above it, and the
    // display turns red.
    items.stockpileCapacity = clampTo<int16_t>(int64_t(items.stockpileCapacity) + amount, 0, 999);
    if (updateUI) updateStockpileUI();
}

void InventoryScript::changeStockpile(const std::string& type, int32_t amountInt, bool updateUI) {
    if (amountInt == 0) return;
    // An unknown name is logged and changes no stock, though the total and the display are still
    // refreshed.
    if (items.stockOf(type) == nullptr) {
        eng::log("ERROR: no match on type '" + type + "'");
    } else {
        // Households without the good get a unit each before the rest goes into the store.
        bool household = type == "food" || type == "wool" || type == "oil";
        // Runs before the delivery is booked. The full amount is added afterwards, so units taken
        // from the stock during this call may push it below zero for a moment: two taken from 0
        // leave -2, and a delivery of 5 then makes 3.
        if (household && amountInt > 0 && *items.stockOf(type) == 0 && ConstructionScript::r)
            ConstructionScript::r->quickGive(type, amountInt);
        // Neither zero nor the capacity is a limit here. Callers that must respect the store's
        // room ask largestPossible first, and those that must not overdraw ask available or
        // checkItem.
        int16_t* stock = items.stockOf(type);
        *stock = clampTo<int16_t>(int64_t(*stock) + amountInt, kInt16Lo, kInt16Hi);
    }
    // Summed again from all the stocks and not moved by amountInt, because a clamped stock or
    // units handed to households would make the two drift apart.
    items.currentStockpile = clampTo<int16_t>(items.sumOfStocks(), kInt16Lo, kInt16Hi);
    if (updateUI) updateStockpileUI();
}

// Refreshes no display, so that many units can be taken in a row; the caller does that once at the
// end.
void InventoryScript::takeHouseholdGood(int k) {
    int16_t& stock = items.householdStock(k);
    stock = clampTo<int16_t>(int64_t(stock) - 1, kInt16Lo, kInt16Hi);
    items.currentStockpile = clampTo<int16_t>(items.sumOfStocks(), kInt16Lo, kInt16Hi);
}

void InventoryScript::changeMaxArmySize(int32_t amount, bool updateUI) {
    if (amount == 0) return;
    items.maxArmySize = clampTo<int32_t>(int64_t(items.maxArmySize) + amount, 0, kInt32Hi);
    // Soldiers above a lowered maximum are lost. With 8 soldiers and a maximum of 10, a change of
    // -5 leaves 5, and raising the maximum again does not bring the others back.
    if (items.currentArmySize > items.maxArmySize) items.currentArmySize = items.maxArmySize;
    if (updateUI) updateArmyUI();
}

void InventoryScript::changeCurrentArmySize(int32_t amount, bool updateUI, bool limit) {
    if (amount == 0) return;
    int64_t v = int64_t(items.currentArmySize) + amount;
    // Without the limit, survivors of an expedition may come home above the maximum.
    if (limit && v > items.maxArmySize) v = items.maxArmySize;
    // Losses greater than the army leave 0 soldiers, not a negative number.
    items.currentArmySize = clampTo<int32_t>(v, 0, kInt32Hi);
    if (updateUI) updateArmyUI();
}

// ---- Queries ----

int32_t InventoryScript::checkItem(const std::string& r) const {
    // The parameter r hides the static instance pointer in this method. Goods are looked up first,
    // then silver, so a cost in either can be checked through one call.
    if (const int16_t* s = items.stockOf(r)) return *s;
    if (r == "silver") return items.treasury;
    // An empty name counts as no good at all and gives 0 without a log entry.
    if (r.empty()) return 0;
    eng::log("No match on type ' " + r + " ' will return 0");
    return 0;
}

// Tells how much of amount still fits: with 98 of 100 in store, 5 is cut to 2, and a full or
// overfull store gives 0. The army flag asks the same of soldiers and their maximum.
uint8_t InventoryScript::largestPossible(uint8_t amount, bool army) const {
    int64_t have = army ? items.currentArmySize : items.currentStockpile;
    int64_t room = army ? items.maxArmySize : items.stockpileCapacity;
    if (have + amount <= room) return amount;
    // The cast loses nothing: this line is reached when the room left is smaller than amount,
    // which is itself a byte.
    if (have < room) return static_cast<uint8_t>(room - have);
    return 0;
}

// Follows a stock or treasury below zero, so the result can be negative; callers have to allow for
// that.
int32_t InventoryScript::available(int32_t amount, const std::string& type) const {
    return std::min(amount, checkItem(type));
}

// Gives the share of workers without a job in whole percent, counting hypothetical as jobs added
// to the demand. With 200 workers, a demand of 150 and 10 hypothetical jobs, 40 of 200 are idle,
// which gives 20.
int32_t InventoryScript::getUnemployment(int32_t hypothetical) const {
    // A city without citizens has nobody out of work.
    if (items.workerSupply == 0) return 0;
    double u = (double(items.workerSupply) - hypothetical - items.workerDemand) / double(items.workerSupply);
    // More jobs than workers counts as no unemployment, not as a negative rate.
    if (u <= 0) return 0;
    return eng::roundHalfEven(100.0 * u);
}

// ---- Month end and the start of a city ----

void InventoryScript::control() {
    // Counts months in a row: one month above the threshold sets the count back to 0. It stops at
    // 100 so that the byte cannot wrap and make a long shortage look new. This is meant to run
    // once per month end; monthlyEvents forwards here, so calling both counts the month twice.
    if (items.treasury <= 9)
        items.treasuryLowMonths = static_cast<uint8_t>(std::min(items.treasuryLowMonths + 1, 100));
    else
        items.treasuryLowMonths = 0;
    // Kept apart from the treasury count, so either can run on while the other is reset.
    if (items.authority <= 1)
        items.authorityLowMonths = static_cast<uint8_t>(std::min(items.authorityLowMonths + 1, 100));
    else
        items.authorityLowMonths = 0;
}

// A new city starts from fresh Items; otherwise the present ones are kept and the episode's goods
// are added on top.
void InventoryScript::setStartingInventory(const Episode& e) {
    if (e.newCity) {
        items = Items();
        items.stockpileCapacity = 100;
        items.currentArmySize = startingSoldiers;
        items.maxArmySize = 10;
        if (e.cityName == "Neapolis") {
            // The tutorial city.
            items.stockpileCapacity = 200;
            items.sculptureStockpile = 3;
            // The sculptures are written straight into their field, past changeStockpile, so the
            // total has to be made up here. The calls below would not do it if their amounts were
            // all 0.
            items.currentStockpile = clampTo<int16_t>(items.sumOfStocks(), kInt16Lo, kInt16Hi);
        }
    }
    // Starting goods ignore the store's capacity.
    changeTreasury(e.startingSilver, true);
    changeStockpile("food", e.startingFood, true);
    changeStockpile("lumber", e.startingLumber, true);
    changeStockpile("marble", e.startingMarble, true);
    changeStockpile("wool", e.startingWool, true);
    changeStockpile("oil", e.startingOil, true);
}

// ---- Displays ----

void InventoryScript::updateAllValueUIs() { updateAllValueUIsFrom(countCity(true, true)); }

// Works from the counts it is given, so those must hold both the citizen and the building part; a
// half-filled set would show zeros on the other line.
void InventoryScript::updateAllValueUIsFrom(const CityCounts& n) {
    updateTreasuryUI();
    updateStockpileUI();
    updateAuthorityUI();
    showCitizensAndBuildings(n);
    updateArmyUI();
}

void InventoryScript::afterStockOrTreasuryShown() {
    // Costs shown in an open building category depend on what the city has.
    ConstructionScript* c = ConstructionScript::r;
    if (!c) return;
    // The tests against 99 come first, so that value reaches neither catPanelName nor
    // updateBuildReqs.
    bool catOpen =
        c->currentCat != 99 && eng::Engine::r->ui.shown(ConstructionScript::catPanelName(c->currentCat));
    if (catOpen && c->selectedBld != 99) c->updateBuildReqs(c->selectedBld);
}

void InventoryScript::updateTreasuryUI() {
    panel(topBarPanel).label("treasury").text = signedText(items.treasury);
    afterStockOrTreasuryShown();
}

void InventoryScript::updateStockpileUI() {
    // Red begins when the store is exactly full: 99 of 100 is plain, 100 of 100 is red.
    std::string c = items.currentStockpile < items.stockpileCapacity ? std::string() : badRed();
    std::string cur = std::to_string(items.currentStockpile), cap = std::to_string(items.stockpileCapacity);
    panel(topBarPanel).label("stockpile").text = c + cur + " <size=26>/ " + cap;
    auto& d = panel(detailsPanelName);
    d.label("line0").text = txt::fmt<txt::cityStockpile>(c, cur, cap);
    // These two labels hold four numbers each, one per row and without names, so the order alone
    // tells which good a number belongs to.
    d.label("line1").text = std::to_string(items.foodStockpile) + "\n" + std::to_string(items.oilStockpile) +
                            "\n" + std::to_string(items.marbleStockpile) + "\n" +
                            std::to_string(items.weaponStockpile);
    d.label("line2").text =
        std::to_string(items.woolStockpile) + "\n" + std::to_string(items.lumberStockpile) + "\n" +
        std::to_string(items.bronzeStockpile) + "\n" + std::to_string(items.sculptureStockpile);
    afterStockOrTreasuryShown();
    // A building that produces on command shows whether the store has its materials.
    if (ConstructionScript* cs = ConstructionScript::r) {
        auto lb = cs->currentLb;
        if (lb && cs->panelOpenOn(lb)) {
            const Building* t = cs->typeOf(*lb);
            if (t && t->manualProd) cs->displayBldPanel(lb);
        }
    }
    // Returns at once while the throw panel is hidden, so it can be called on each stock refresh.
    updateThrowPanel();
}

void InventoryScript::updateAuthorityUI() {
    panel(topBarPanel).label("authority").text = signedText(items.authority);
}

// One pass over the buildings counts what both detail lines show.
InventoryScript::CityCounts InventoryScript::countCity(bool citizens, bool buildings) const {
    CityCounts n;
    const ConstructionScript* c = ConstructionScript::r;
    // Without construction there are no buildings to walk, and the counts stay at zero.
    if (!c) return n;
    // During a festival the unhappy are not counted, so the line shows 0 of them.
    citizens = citizens && c->festivalHappiness == 0;
    // A household counts as unhappy from the month after its completion: one finished in month 4
    // is first looked at in month 5.
    const int32_t month = TimeScript::r ? TimeScript::r->totalMonths : 0;
    for (const auto& p : c->placedLbs)
        if (p) n.add(*p, citizens, buildings, month);
    return n;
}

// The two numbers differ in kind: the first is the worker supply, the second counts household
// buildings, one for each that is unhappy.
void InventoryScript::showCitizens(const CityCounts& n) {
    panel(detailsPanelName).label("line3").text = txt::fmt<txt::cityCitizensUnhappy>(
        std::to_string(items.workerSupply), mediumGrey(), std::to_string(n.unhappy));
}

void InventoryScript::showBuildings(const CityCounts& n) {
    panel(detailsPanelName).label("line4").text = txt::fmt<txt::cityBuildingsAbandonedUnstaffed>(
        std::to_string(n.buildings), mediumGrey(), std::to_string(n.abandoned), std::to_string(n.unstaffed));
}

// Leaves the building counts at zero, so the result goes to showCitizens alone; updateBuildingUI
// does the reverse.
void InventoryScript::updateCitizenUI() { showCitizens(countCity(true, false)); }

void InventoryScript::updateBuildingUI() { showBuildings(countCity(false, true)); }

void InventoryScript::updateCitizenAndBuildingUI() { showCitizensAndBuildings(countCity(true, true)); }

void InventoryScript::showCitizensAndBuildings(const CityCounts& n) {
    showCitizens(n);
    showBuildings(n);
}

void InventoryScript::updateArmyUI() {
    panel(detailsPanelName).label("line5").text =
        txt::fmt<txt::citySoldiers>(std::to_string(items.currentArmySize), std::to_string(items.maxArmySize));
}

void InventoryScript::updateThrowPanel() {
    if (!eng::Engine::r->ui.shown(throwPanelName)) return;
    auto& p = panel(throwPanelName);
    // Turns negative when the store holds more than its capacity.
    p.label("title").text = txt::fmt<txt::cityThrowResourcesAvailable>(
        mediumGrey(), std::to_string(int32_t(items.stockpileCapacity) - items.currentStockpile));
    // One row per good, in the order of the goods table; each row's button is named by its good.
    for (int k = 0; k < 8; ++k) {
        // Each name in kGoods must be one that Items::stockOf knows, because the pointer is used
        // below without a test.
        std::string good = kGoods[k], row = "row" + std::to_string(k);
        p.label(row).text = std::to_string(*items.stockOf(good));
        p.image(row).sprite = "icon:" + good;
        auto& b = p.button(good);
        b.label = txt::cityThrow;
        // Copies good into the handler, since the loop's string is gone by the time the button is
        // pressed.
        b.onClick = [this, good] { throwResource(good); };
    }
}

// ---- Throwing goods away ----

void InventoryScript::openCloseThrowPanel() {
    auto& ui = eng::Engine::r->ui;
    if (ui.shown(throwPanelName)) {
        ui.hide(throwPanelName);
        if (SoundScript::r) SoundScript::r->playClosePanel();
        return;
    }
    // Comes before the panel is shown, so that whatever gets closed here, the throw panel ends up
    // open.
    if (ConstructionScript::r) ConstructionScript::r->closeSpecialPanels();
    ui.show(throwPanelName);
    // Has to follow the show call: on a hidden panel it would return without filling the rows.
    updateThrowPanel();
    if (SoundScript::r) SoundScript::r->playButtonPress();
}

void InventoryScript::throwResource(const std::string& type) {
    // Throws five units at a time, or what is left: a stock of 12 drops to 7, a stock of 3 to 0.
    int32_t n = std::min(5, checkItem(type));
    // A stock of nothing (or below nothing) has nothing to give up.
    if (n <= 0) {
        if (UIScript::r) UIScript::r->infoBox(txt::cityNothingThrow, 0, 0);
        return;
    }
    changeStockpile(type, -n, true);
    updateThrowPanel();
    if (SoundScript::r) SoundScript::r->playClosePanel();
}

#ifdef OIKIST_DEV
void InventoryScript::cheat() {
    changeTreasury(10, true);
    changeStockpileCap(20, true);
    changeStockpile("food", 5, true);
    changeStockpile("wool", 5, true);
    changeStockpile("oil", 5, true);
    changeStockpile("lumber", 10, true);
    changeStockpile("marble", 10, true);
    changeStockpile("sculpture", 5, true);
    // The maximum goes up first because the next call is limited by it: 5 soldiers of 10 become 15
    // of 20, while the other order would stop at 10.
    changeMaxArmySize(10, true);
    changeCurrentArmySize(10, true, true);
    // The changes above leave the citizen and building lines alone, so everything is redrawn once
    // at the end.
    updateAllValueUIs();
}
#endif

// ---- Console ----

void InventoryScript::registerConsole(eng::Registry& reg) {
    using eng::Json;
    using I = InventoryScript;
    // Shared by the bindings below; their place in each list has to match the place of the
    // argument in the method.
    const eng::Param amount = eng::named("amount"), yes = eng::orElse(true);
    reg.bind("InventoryScript.changeTreasury", &I::changeTreasury, {amount, yes});
    reg.bind("InventoryScript.changeAuthority", &I::changeAuthority, {amount, yes});
    reg.bind("InventoryScript.changeWorkerSupply", &I::changeWorkerSupply, {amount, yes});
    reg.bind("InventoryScript.changeWorkerDemand", &I::changeWorkerDemand, {amount, yes});
    reg.bind("InventoryScript.changeStockpileCap", &I::changeStockpileCap, {amount, yes});
    reg.bind("InventoryScript.changeStockpile", &I::changeStockpile, {{}, amount, yes});
    reg.bind("InventoryScript.changeMaxArmySize", &I::changeMaxArmySize, {amount, yes});
    reg.bind("InventoryScript.changeCurrentArmySize", &I::changeCurrentArmySize, {amount, yes, yes});
    reg.bind("InventoryScript.checkItem", &I::checkItem);
    reg.bind("InventoryScript.largestPossible", &I::largestPossible, {amount, eng::orElse(false)});
    reg.bind("InventoryScript.available", &I::available, {amount});
    reg.bind("InventoryScript.getUnemployment", &I::getUnemployment, {amount});
    // Bound through a lambda because the method belongs to Items and not to this class.
    reg.bind("InventoryScript.getResourceVal",
             [this](const std::string& type) { return items.getResourceVal(type); });
    reg.bind("InventoryScript.control", &I::control);
    reg.bind("InventoryScript.monthlyEvents", &I::monthlyEvents);
    // The console passes the episode being played.
    reg.bind("InventoryScript.setStartingInventory",
             [this] { setStartingInventory(GlobalScript::r->currentEpisode()); });
    reg.bind("InventoryScript.updateAllValueUIs", &I::updateAllValueUIs);
    reg.bind("InventoryScript.updateTreasuryUI", &I::updateTreasuryUI);
    reg.bind("InventoryScript.updateStockpileUI", &I::updateStockpileUI);
    reg.bind("InventoryScript.updateAuthorityUI", &I::updateAuthorityUI);
    reg.bind("InventoryScript.updateCitizenUI", &I::updateCitizenUI);
    reg.bind("InventoryScript.updateBuildingUI", &I::updateBuildingUI);
    reg.bind("InventoryScript.updateArmyUI", &I::updateArmyUI);
    reg.bind("InventoryScript.updateThrowPanel", &I::updateThrowPanel);
    reg.bind("InventoryScript.openCloseThrowPanel", &I::openCloseThrowPanel);
    reg.bind("InventoryScript.openCloseDetails", &I::openCloseDetails);
    reg.bind("InventoryScript.throwResource", &I::throwResource);
#ifdef OIKIST_DEV
    reg.bind("InventoryScript.cheat", &I::cheat);
    // The same action under a short name, next to the full one bound above.
    reg.command("cheat", [this](eng::Args&) { cheat(); });
#endif
    reg.dump("InventoryScript", [this] {
        Json j = Json::object();
        j.set("items", saves::toJson(items));
        j.set("startingSoldiers", startingSoldiers);
        return j;
    });
}
