// What every building does as the calendar turns: completion, supply, production, moods,
// abandonment, and the player's collecting, ordering and upgrading.
#include <algorithm>

#include "campaigns/Campaign.h"
#include "citylife/WalkerScript.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "construction/LbWalk.h"
#include "engine/Engine.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/Texts.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/City.h"
#include "world/WorldScript.h"

namespace {
using Lb = std::shared_ptr<LocalBuilding>;

// The position in this array is the good's number throughout the supply code: 0 food, 1 wool, 2
// oil. stockOf and householdNeedsGood use the same numbers, so the order must stay in step with
// them.
const std::string kNeeds[3] = {"food", "wool", "oil"};

// Hands back a reference, so callers write the stock through it. Whatever is neither 0 nor 1 lands
// on oil, so k has to be kept within 0 to 2 by the caller.
uint8_t& stockOf(LocalBuilding& lb, int k) {
    return k == 0 ? lb.foodStock : (k == 1 ? lb.woolStock : lb.oilStock);
}

// Draws from the engine's shared generator, so the number and order of calls affect the rolls that
// follow.
float rnd() { return eng::Engine::r->random.value(); }

// Staffing is left out on purpose of this test: an abandoned house is still "working" here, and
// callers that need it lived in or staffed check active as well.
bool working(const LocalBuilding& lb) { return lb.constCompleted && !lb.ruins; }

// A household uses a month of each good it holds: true when a good it needs ran out.
bool useMonthOfGoods(LocalBuilding& lb) {
    // The guards stop the unsigned counters from wrapping below zero. Goods the type doesn't need
    // are counted down too, but only needed ones affect the result.
    if (lb.foodStock > 0) --lb.foodStock;
    if (lb.woolStock > 0) --lb.woolStock;
    if (lb.oilStock > 0) --lb.oilStock;
    // A stock that was already empty before this month also gives true, so a household the market
    // could not serve is tried again at the next pass. Food is tested without asking the type
    // because householdNeedsGood answers yes for good 0 on any household.
    return lb.foodStock == 0 || (lb.woolStock == 0 && ConstructionScript::householdNeedsGood(lb.type, 1)) ||
           (lb.oilStock == 0 && ConstructionScript::householdNeedsGood(lb.type, 2));
}
}  // namespace

// Turns a good's name into its number and leaves the decision to householdNeedsGood. A name
// outside the three gives false.
bool ConstructionScript::householdNeeds(int type, const std::string& good) {
    for (int k = 0; k < 3; ++k)
        if (good == kNeeds[k]) return householdNeedsGood(type, k);
    return false;
}

// Needs grow with the household's rank: a shack needs food, an abode food and wool, a residence
// all three. Supply, refilling and moving back in go through this table, while moodOf and
// householdDesirable spell out the same ranks themselves and must be changed with it.
bool ConstructionScript::householdNeedsGood(int type, int good) {
    switch (good) {
        case 0:
            return isHousehold(type);
        case 1:
            return type == BldType::abode || type == BldType::residence;
        case 2:
            return type == BldType::residence;
        default:
            return false;
    }
}

void ConstructionScript::dailyEvents() {
    // With no fire burning the roll is not made at all, because the empty check comes first. While
    // something burns, the fire goes on about every second day.
    if (!currentFireSpots.empty() && rnd() <= 0.5f) continueFire();
    // Earthquakes have no schedule of their own: one attempt a day keeps them rare but real.
    attemptEarthQuake();
}

void ConstructionScript::midMonthlyUpdates() {
    if (rnd() < 0.5f) attemptFire();
    visualEffects();
}

void ConstructionScript::monthlyUpdates() {
    // The festival counter drops before the buildings are judged. A value of 1 becomes 0 here, so
    // moods already count unhappy months again in this same pass.
    if (festivalHappiness != 0) --festivalHappiness;
    checkBuildings();
    updateBldPanels();
}

// Works in two walks over the list. The first completes buildings, uses up goods, refills and
// produces; the second judges moods, so a refill made in the first already counts. The figures for
// the displays are gathered during the second walk to spare a third one.
void ConstructionScript::checkBuildings() {
    const int32_t tm = TimeScript::r->totalMonths;
    // Index loops over the list itself. Completing, abandoning or reoccupying a building may
    // run the worker allocation, which must not find the list changing under it: those steps
    // get a held copy of the record. After any step that calls out, the walk reads the lists
    // again.
    LbWalk w(placedLbs);
    // The type table is read through a raw pointer for speed. It would dangle if a step below made
    // the table move, which is why afterStep fetches pointer and count again together with the
    // list.
    const Building* types = bldTypes.data();
    size_t kinds = bldTypes.size();
    auto afterStep = [&] {
        w.reread();
        types = bldTypes.data();
        kinds = bldTypes.size();
    };
    for (size_t i = 0; i < w.size(); ++i) {
        LocalBuilding& lb = w[i];
        // Besides skipping ruins, this check protects types[lb.type] further down, which is
        // indexed without another test.
        if (lb.ruins || lb.type >= kinds) continue;
        if (!lb.constCompleted) {
            // Only the exact month matches, so a building whose month has slipped by is not
            // finished by this pass. modifyCooldowns therefore moves the completion month along
            // when the calendar jumps.
            if (tm == lb.constructionCompletionMonth) {
                const Lb held = w.hold(i);
                completeConstruction(held, i);
                afterStep();
            }
            // Applies to the building just completed as well: it neither uses goods nor produces
            // until the next month's pass.
            continue;
        }
        // The order of the tests matters, since useMonthOfGoods changes the stocks. Only a
        // household that is lived in gets that far, so an abandoned one keeps what it had left.
        if (isHousehold(lb.type) && lb.active && useMonthOfGoods(lb)) {
            refillHousehold(lb);
            afterStep();
        }
        // Taken only after the refill, because afterStep may have replaced the pointer that types
        // holds.
        const Building& t = types[lb.type];
        const bool produces = t.outputAmount > 0 || lb.type == BldType::tradeStation;
        // An idle workshop (nothing ordered) keeps its idle marker and produces nothing.
        if (!produces || (t.manualProd && lb.productionQue == 0)) continue;
        // A month that cannot count pushes the due month ahead by one, which keeps the remaining
        // wait the same. Due in month 40 and unstaffed in month 38, a building moves to 41 and
        // still has two months to go in month 39. A full store halts only a workshop with orders;
        // one that produces by itself keeps its rhythm and produce() cuts the surplus.
        if (!lb.active || (lb.productionQue > 0 && lb.storedProduce >= t.outputStorageLimit))
            ++lb.nextProduction;
        // An exact match again, so nextProduction must be moved on whenever it is served;
        // produce() does that.
        if (tm != lb.nextProduction) continue;
        produce(lb, t);
        // Without an interface (the rules-only benchmark) the month runs the same, with no popups.
        if (lb.type != BldType::tradeStation && UIScript::r) UIScript::r->newCollectPop(w.ptr(i));
        afterStep();
    }

    // The moods, and on the way the refresh that follows them; leaving or coming back changes
    // other buildings (the worker allocation runs), and the refresh then takes its own walk.
    w.reread();
    // The refresh collects counts and alerts while the walk goes on. Once spoiled is set, what it
    // has gathered is dropped and finishRefresh counts the whole city anew.
    Refresh refresh = startRefresh();
    for (size_t i = 0; i < w.size(); ++i) {
        LocalBuilding& lb = w[i];
        if (isHousehold(lb.type) && working(lb)) {
            if (lb.active) {
                // The mood is brought up to date first, so the month that has just passed is
                // included in the test for leaving.
                moodOf(lb, true);
                // A family leaves after six counted months, but not during a festival, the
                // tutorial or the first year of an episode. With an episode started in month 24,
                // month 36 is the earliest.
                if (lb.unhappyTime >= 6 && festivalHappiness == 0 &&
                    tm - GlobalScript::r->currentEpisode().epStartMonth >= 12 &&
                    !TutorialScript::r->tutorialActive) {
                    // Leaving switches the building off and can shift workers elsewhere, so
                    // figures already taken from buildings earlier in the list may no longer hold.
                    refresh.spoiled = true;
                    const Lb held = w.hold(i);
                    abandonHousehold(held);
                    w.reread();
                }
            } else {
                // abandonHousehold starts this count at 1, so the following month's pass brings it
                // to 2 and gives the first chance of a return. It stops at 255, while 0 is kept
                // for a house that is not abandoned.
                if (lb.abandon < 255) ++lb.abandon;
                if (lb.abandon >= 2 && householdDesirable(w.ptr(i))) {
                    refresh.spoiled = true;
                    const Lb held = w.hold(i);
                    reoccupyHousehold(held);
                }
                w.reread();
            }
        }
        // Comes after the mood step so that the counts and alerts use this month's mood.
        if (!refresh.spoiled) refresh.visit(i, w[i]);
    }
    InventoryScript::r->updateAllValueUIsFrom(finishRefresh(refresh));
}

// A building's month of production is due: its store fills (a trade station's partner gets
// its volume back) and the next one is set.
void ConstructionScript::produce(LocalBuilding& lb, const Building& t) {
    // Added up as an int and capped below before it goes back into the one-byte store.
    int stored = lb.storedProduce + t.outputAmount;
    // A trade city of 99 means none is set, and the size check keeps the index inside the
    // campaign's list.
    if (lb.type == BldType::tradeStation && lb.tradeCity != 99)
        if (auto* cs = &GlobalScript::r->currentCampaign.cities; cs && lb.tradeCity < cs->size())
            (*cs)[lb.tradeCity].remainingTradeVol = 12;
    // Advisor 4 is the tax collector: while he is hired, a household yields one extra in about a
    // quarter of its payments. The roll is made only for a household and only while he is in
    // office.
    if (isHousehold(lb.type) && advisorHired(4) && rnd() < 0.25f) ++stored;
    // What exceeds the limit is lost. With 5 in store, an output of 3 and a limit of 6, the store
    // ends at 6.
    lb.storedProduce = uint8_t(std::min<int>(stored, t.outputStorageLimit));
    if (t.manualProd) {
        // checkBuildings skips a workshop with an empty queue, so the count is at least 1 here and
        // cannot wrap. When the last order is done, -1 marks the workshop as idle; otherwise the
        // next order follows one cooldown after this one.
        --lb.productionQue;
        lb.nextProduction = lb.productionQue == 0 ? -1 : lb.nextProduction + t.outputCooldown;
    } else {
        lb.nextProduction += t.outputCooldown;
    }
}

// The market refills what a household ran out of, while the store has it.
void ConstructionScript::refillHousehold(LocalBuilding& lb) {
    // Without a market in reach nothing is refilled, however much the store holds.
    if (!hasAccess(lb, Access::market)) return;
    Items& store = InventoryScript::r->items;
    for (int k = 0; k < 3; ++k)
        if (householdNeedsGood(lb.type, k) && stockOf(lb, k) == 0 && store.householdStock(k) >= 1) {
            // One unit from the store lasts a household twelve months, because useMonthOfGoods
            // takes one off per pass.
            stockOf(lb, k) = 12;
            InventoryScript::r->takeHouseholdGood(k);
        }
}

// The caller passes a held pointer because the effects applied below may run the worker
// allocation. The index is needed only for the market, whose grant depends on its place in the
// list.
void ConstructionScript::completeConstruction(const std::shared_ptr<LocalBuilding>& lb, size_t index) {
    const int32_t tm = TimeScript::r->totalMonths;
    const Building& t = bldTypes[lb->type];
    // Markets and parks bring their own paths: the tiles under their path markers become road. A
    // marker with no tile under it is skipped.
    if (lb->type == BldType::market || lb->type == BldType::park) {
        for (const TemplatePoint& p : bldTemplate(lb->type).pathMarkers) {
            TemplatePoint q = placePoint(*lb, t, p);
            if (Tile* tile = tileGrid.at(int(q.x), int(q.z))) tile->hasRoad = true;
        }
    }
    // The finished building rises from its scaffolding to its ground height.
    if (eng::SceneNode* node = eng::Engine::r->scene.get(rendererOf(lb))) {
        node->material = "normal";
        node->pos.y = lb->yPos;
        eng::Engine::r->scene.setEffect(rendererOf(lb), "scaffold", false);
    }
    // Buildings that produce by themselves get their first due month here: finished in month 20
    // with a cooldown of 3, the first output comes in month 23. Workshops start idle at -1, and
    // the remaining buildings get 0. A trade station is timed even if its output is zero, since
    // its due month also renews the trade volume.
    if ((t.outputAmount > 0 && !t.manualProd) || lb->type == BldType::tradeStation)
        lb->nextProduction = tm + t.outputCooldown;
    else
        lb->nextProduction = t.manualProd ? -1 : 0;
    // Set before the effects and the grant, so that code reached from them which asks working() or
    // workingPalace() already finds a finished building.
    lb->constCompleted = true;
    if (lb->type < nrOfBldsCompl.size()) ++nrOfBldsCompl[lb->type];
    applyImmidiateBldEffects(lb, true);
    if (isPalace(lb->type)) palaceId = lb->id;
    if (isHousehold(lb->type)) WalkerScript::r->newWalker(lb);
    if (lb->type == BldType::market) marketGrant(index);
}

// A new market supplies the households in its reach at once, instead of leaving them empty until
// their next monthly refill.
void ConstructionScript::marketGrant(size_t marketIndex) {
    for (size_t j = 0; j < placedLbs.size(); ++j) {
        const Lb& hh = placedLbs[j];
        if (!isHousehold(hh->type) || !working(*hh) || !hh->active || !hasAccess(*hh, Access::market))
            continue;
        // The thirteenth month makes up for the rest of the running pass. With the market at
        // position 5, a household at 8 gets 13 and is counted down to 12 moments later, while one
        // at 2 has had its turn already and gets 12.
        for (int k = 0; k < 3; ++k) {
            if (!householdNeedsGood(hh->type, k) || stockOf(*hh, k) != 0 ||
                InventoryScript::r->items.householdStock(k) < 1)
                continue;
            // Households after the Market are still counted down in this same pass.
            stockOf(*hh, k) = j > marketIndex ? 13 : 12;
            InventoryScript::r->takeHouseholdGood(k);
        }
    }
}

// Asks for a lack of workers, a market in reach and at least some of each good the type needs.
// reoccupyHousehold takes those goods without looking again, so it must be called only after this
// has said yes.
bool ConstructionScript::householdDesirable(const std::shared_ptr<LocalBuilding>& lb) {
    if (InventoryScript::r->items.workerSupply >= InventoryScript::r->items.workerDemand) return false;
    if (!hasAccess(*lb, Access::market)) return false;
    if (InventoryScript::r->checkItem("food") == 0) return false;
    if (lb->type != BldType::shack && InventoryScript::r->checkItem("wool") == 0) return false;
    if (lb->type == BldType::residence &&
        (InventoryScript::r->checkItem("oil") == 0 || !hasAccess(*lb, Access::fancy)))
        return false;
    return true;
}

// Mood and unhappy time are cleared so that a family moving in later starts fresh. The authority
// lost here is the same amount that reoccupyHousehold gives back.
void ConstructionScript::abandonHousehold(const std::shared_ptr<LocalBuilding>& lb) {
    lb->unhappy = 0;
    lb->unhappyTime = 0;
    lb->abandon = 1;
    lb->storedProduce = 0;  // uncollected taxes leave with the family
    if (UIScript::r) UIScript::r->removeCollectPop(lb);
    WalkerScript::r->removeWalker(lb);
    onOffBld(lb, false);
    InventoryScript::r->changeAuthority(-abandonAuthorityEffect, true);
}

void ConstructionScript::reoccupyHousehold(const std::shared_ptr<LocalBuilding>& lb) {
    lb->abandon = 0;
    WalkerScript::r->newWalker(lb);
    onOffBld(lb, true);
    InventoryScript::r->changeAuthority(abandonAuthorityEffect, true);
    for (int k = 0; k < 3; ++k) {
        if (!householdNeedsGood(lb->type, k)) continue;
        // Overwrites whatever the former family left behind: the newcomers start with a full year
        // of each needed good, at the price of one unit each from the stockpile.
        stockOf(*lb, k) = 12;
        InventoryScript::r->changeStockpile(kNeeds[k], -1, true);
    }
}

// Recomputes the mood between monthly passes as well. With addTime false the unhappy months stay
// as they are, so a check in mid-month does not bring a departure closer.
void ConstructionScript::checkHappiness(const std::shared_ptr<LocalBuilding>& lb, bool addTime,
                                        bool updateDetailsPanel) {
    const uint8_t old = lb->unhappy;
    moodOf(*lb, addTime);
    if (updateDetailsPanel && lb->unhappy != old) InventoryScript::r->updateCitizenUI();
}

// Adds up the grievances: 2 for no food, 1 each for missing wool, oil, fancy access and for money
// troubles, as far as the type cares. A shack can reach 3, an abode 4 and a residence 6.
void ConstructionScript::moodOf(LocalBuilding& lb, bool addTime) {
    int u = lb.foodStock == 0 ? 2 : 0;
    // At this point u is 0 or 2, so setting the lowest bit is the same as adding one.
    if (lb.woolStock == 0 && lb.type != BldType::shack) u |= 1;
    if (lb.type == BldType::residence) {
        if (lb.oilStock == 0) ++u;
        if (!hasAccess(lb, Access::fancy)) ++u;
    }
    if (lb.financeUnhappy) ++u;
    lb.unhappy = uint8_t(u);
    if (addTime) {
        // Being content is not enough to clear the time: a household without work goes on counting
        // even at mood 0. The count stops at 10, well past the 6 at which checkBuildings lets the
        // family go.
        if ((lb.unhappy == 0 && lb.employed) || festivalHappiness != 0)
            lb.unhappyTime = 0;
        else if (lb.unhappyTime < 10)
            ++lb.unhappyTime;
    }
}

void ConstructionScript::updateBldPops() {
    const int32_t tm = TimeScript::r->totalMonths;
    for (const Lb& lb : placedLbs) updateBldPop(lb, tm);
}

// Does the counting and the alerts in one walk. Alerts are looked at only where alertMayChange
// says so and an interface exists; the counts are made either way.
InventoryScript::CityCounts ConstructionScript::updateBldPopsAndCount() {
    const int32_t tm = TimeScript::r->totalMonths;
    const bool citizens = festivalHappiness == 0;
    UIScript* const ui = UIScript::r;
    InventoryScript::CityCounts n;
    for (const Lb& p : placedLbs) {
        if (!p) continue;
        const LocalBuilding& lb = *p;
        n.add(lb, citizens, true, tm);
        if (ui && alertMayChange(lb, tm, !citizens)) showAlertPop(*ui, p, tm);
    }
    return n;
}

ConstructionScript::Refresh ConstructionScript::startRefresh() const {
    Refresh r;
    r.month = TimeScript::r->totalMonths;
    r.festival = festivalHappiness != 0;
    return r;
}

// With an unspoiled refresh only the positions noted in alerts are touched, and the counts made
// during the walk are returned as they are.
InventoryScript::CityCounts ConstructionScript::finishRefresh(const Refresh& r) {
    if (r.spoiled) return updateBldPopsAndCount();
    if (UIScript* ui = UIScript::r)
        for (size_t i : r.alerts)
            if (i < placedLbs.size()) showAlertPop(*ui, placedLbs[i], r.month);
    return r.counts;
}

// A household shows its alert while it is unhappy or out of work.
void ConstructionScript::updateBldPop(const std::shared_ptr<LocalBuilding>& lb, int32_t month) {
    if (UIScript::r && isHousehold(lb->type) && working(*lb)) showAlertPop(*UIScript::r, lb, month);
}

void ConstructionScript::showAlertPop(UIScript& ui, const std::shared_ptr<LocalBuilding>& lb, int32_t month) {
    if (!alertHidden(*lb, month, festivalHappiness != 0))
        ui.newAlertPop(lb);
    else if (lb->popSlot & kPopAlertBit)  // the common case is no alert to hide
        ui.removeAlertPop(lb);
}

// The effects are applied or taken back before the active flag changes, so that code sees the
// building's former state. The model is updated even inside an allocation; only the panels and the
// citizen figures wait for its end.
void ConstructionScript::onOffBld(const std::shared_ptr<LocalBuilding>& lb, bool turnOn) {
    if (turnOn) {
        applyImmidiateBldEffects(lb, false);
        lb->active = true;
    } else {
        reverseImmidiateBldEffects(lb, false);
        lb->active = false;
    }
    onOffBldVisuals(lb, turnOn);
    // Inside an allocation the displays are refreshed once, when it ends.
    if (assignDepth > 0) return;
    updateBldPanels();
    InventoryScript::r->updateCitizenAndBuildingUI();
}

void ConstructionScript::onOffBldVisuals(const std::shared_ptr<LocalBuilding>& lb, bool turnOn) {
    // The model is found through the record itself, not by a search over every building.
    if (eng::SceneNode* node = eng::Engine::r->scene.get(rendererOf(lb))) {
        node->material = turnOn ? "normal" : "inactive";
        eng::Engine::r->scene.touch();
    }
}

// Serves up to amount households in list order, so those placed earlier come first. Each gets
// twelve months of the good for one unit. Only empty ones count, and an unknown good or an amount
// of zero or less does nothing.
void ConstructionScript::quickGive(const std::string& type, int32_t amount) {
    int k = type == "food" ? 0 : (type == "wool" ? 1 : (type == "oil" ? 2 : -1));
    if (k < 0 || amount <= 0) return;
    int32_t served = 0;
    for (size_t i = 0; i < placedLbs.size() && served < amount; ++i) {
        // Holds its own reference to the building because the stockpile and mood calls below leave
        // this method.
        Lb lb = placedLbs[i];
        if (!isHousehold(lb->type) || !working(*lb) || !lb->active || !householdNeedsGood(lb->type, k))
            continue;
        if (stockOf(*lb, k) != 0 || !hasAccess(*lb, Access::market)) continue;
        stockOf(*lb, k) = 12;
        InventoryScript::r->changeStockpile(type, -1, true);
        checkHappiness(lb, false, true);
        ++served;
    }
    updateBldPops();
    if (panelOpenOn(nullptr) && isHousehold(currentLb->type)) displayBldPanel(currentLb);
}

// currentLb can outlive its building's place in the city, so being set is not enough: the very
// same record must still be in the list.
bool ConstructionScript::currentPlaced() const {
    return currentLb && std::find(placedLbs.begin(), placedLbs.end(), currentLb) != placedLbs.end();
}

// A null lb asks whether the panel is open on any placed building. A true answer also guarantees
// that currentLb is set, which callers rely on when they use it straight afterwards.
bool ConstructionScript::panelOpenOn(const std::shared_ptr<LocalBuilding>& lb) const {
    if (!currentLb || !eng::Engine::r->ui.shown("bldPanel") || !currentPlaced()) return false;
    return !lb || currentLb == lb;
}

void ConstructionScript::collect(const std::shared_ptr<LocalBuilding>& lb) {
    if (!lb || lb->type >= bldTypes.size()) return;
    // A copy of the name, so it stays valid whatever the calls below do to the type table.
    const std::string t = bldTypes[lb->type].outputType;
    int a = lb->storedProduce;
    if (a == 0 || t.empty()) {
        // Nothing to take: the popup only goes away.
        UIScript::r->removeCollectPop(lb);
        return;
    }
    if (t == "silver") {
        InventoryScript::r->changeTreasury(a, true);
        SoundScript::r->playCollectTax();
        UIScript::r->invChange("silver", a, true, "", 0, false);
    } else {
        const bool army = t == "soldier";
        // Limits the amount to what can be taken in; the rest stays in the building.
        a = InventoryScript::r->largestPossible(lb->storedProduce, army);
        if (army)
            InventoryScript::r->changeCurrentArmySize(a, true, true);
        else
            InventoryScript::r->changeStockpile(t, a, true);
        if (a > 0) {
            UIScript::r->invChange(t, a, true, "", 0, false);
            SoundScript::r->playCollectResource();
        } else {
            UIScript::r->infoBox(txt::refuseNoSpace);
        }
    }
    // Only what was really taken leaves the store. With 8 waiting and room for 5, 3 remain and the
    // popup is put up again; silver is always taken whole.
    lb->storedProduce = uint8_t(lb->storedProduce - a);
    if (a > 0) {
        GlobalScript::r->checkgoals();
        GlobalScript::r->queueSave(0);
        if (panelOpenOn(lb)) displayBldPanel(lb);
    }
    if (lb->storedProduce == 0)
        UIScript::r->removeCollectPop(lb);
    else
        UIScript::r->newCollectPop(lb);
}

// Orders one more item in the selected workshop. The refusals come before the first payment, so a
// refused order costs nothing.
void ConstructionScript::addProdMaterials() {
    const Lb lb = currentLb;
    if (!currentPlaced() || lb->type >= bldTypes.size() || !working(*lb) || !bldTypes[lb->type].manualProd)
        return;
    const Building& t = bldTypes[lb->type];
    // The stock may have changed since the panel was drawn: look again now.
    enoughMaterialsA = t.inputTypeA.empty() || InventoryScript::r->checkItem(t.inputTypeA) >= t.inputAmountA;
    enoughMaterialsB = t.inputTypeB.empty() || InventoryScript::r->checkItem(t.inputTypeB) >= t.inputAmountB;
    if (!lb->active) return UIScript::r->infoBox(txt::refuseNotStaffed);
    if (!enoughMaterialsA)
        return UIScript::r->infoBox(t.inputTypeA == "weapon"
                                        ? txt::fmt<txt::refuseNotEnoughOfPlural>(t.inputTypeA)
                                        : txt::fmt<txt::refuseNotEnoughOf>(t.inputTypeA));
    if (!enoughMaterialsB) return UIScript::r->infoBox(txt::fmt<txt::refuseNotEnoughOf>(t.inputTypeB));
    if (lb->productionQue >= 10) return UIScript::r->infoBox(txt::cityQueueFull);
    // Materials are paid when ordering, not when the item is finished, which is why clearQue can
    // give them back.
    if (!t.inputTypeA.empty()) InventoryScript::r->changeStockpile(t.inputTypeA, -t.inputAmountA, true);
    if (!t.inputTypeB.empty()) InventoryScript::r->changeStockpile(t.inputTypeB, -t.inputAmountB, true);
    // Only the first order starts the clock. With a cooldown of 4, an order in month 10 is due in
    // 14; a second one in month 12 leaves that date alone, and produce() then sets 18.
    if (lb->productionQue == 0) lb->nextProduction = TimeScript::r->totalMonths + t.outputCooldown;
    ++lb->productionQue;
    displayBldPanel(lb);
    SoundScript::r->playBldProd();
    GlobalScript::r->queueSave(0);
}

// Gives back the inputs of the orders still waiting, then returns the workshop to its idle marker.
// The queue length is read before it is cleared because the refund is multiplied by it.
void ConstructionScript::clearQue(const std::shared_ptr<LocalBuilding>& lb) {
    if (!lb || lb->type >= bldTypes.size()) return;
    const Building& t = bldTypes[lb->type];
    const int q = lb->productionQue;
    if (q > 0) {
        if (!t.inputTypeA.empty())
            InventoryScript::r->changeStockpile(t.inputTypeA, t.inputAmountA * q, true);
        if (!t.inputTypeB.empty())
            InventoryScript::r->changeStockpile(t.inputTypeB, t.inputAmountB * q, true);
    }
    lb->productionQue = 0;
    lb->nextProduction = t.manualProd ? -1 : 0;
    if (panelOpenOn(lb)) displayBldPanel(lb);
}

void ConstructionScript::clearQueButton() {
    if (currentPlaced()) clearQue(currentLb);
}

bool ConstructionScript::inDanger(const std::shared_ptr<LocalBuilding>& lb) const {
    if (lb->onFire) return true;
    return std::find(earthQuakeBlds.begin(), earthQuakeBlds.end(), lb) != earthQuakeBlds.end();
}

// Takes the old building out and puts the new type on the same spot through the ordinary placing
// steps. Returns the new record, or null when nothing was placed, so callers must test it.
std::shared_ptr<LocalBuilding> ConstructionScript::replaceBuilding(const std::shared_ptr<LocalBuilding>& old,
                                                                   int newType) {
    upDownGrading = true;  // the removal keeps the palace level and the advisors
    // The model and the list entry have to go together, because visualEffects matches placedLbs
    // and bldRenderers by position.
    removeABldRenderer(old);
    std::erase(placedLbs, old);
    std::erase(workerPrioList, old);
    removeBuilding(old, false);
    instantiateBld(newType);
    Lb made;
    if (instLb) {
        const Building& nt = bldTypes[size_t(newType)];
        // An odd number of quarter turns swaps the sides: a type 2 wide and 3 deep takes up 3 by 2
        // at rotation 1.
        const bool swapped = old->rotation % 2 == 1;
        instLb->rotation = old->rotation;
        instLb->width = swapped ? nt.depth : nt.width;
        instLb->depth = swapped ? nt.width : nt.depth;
        instLb->xPos = old->xPos;
        instLb->zPos = old->zPos;
        instLb->yPos = old->yPos;
        // The placing state is filled in by hand and marked as passed, since the player picks no
        // spot here and the plot is the one just cleared.
        placement.nPos = {float(old->xPos), old->yPos, float(old->zPos)};
        placement.groundOK = true;
        placement.resourceOK = true;
        canConfirm = true;
        confirmBld();
        // Success is read from the list itself: the newest entry must stand where the old building
        // stood.
        if (!placedLbs.empty() && placedLbs.back()->xPos == old->xPos && placedLbs.back()->zPos == old->zPos)
            made = placedLbs.back();
    }
    upDownGrading = false;
    return made;
}

void ConstructionScript::upDownGradeBld(int32_t upDown) {
    if (TutorialScript::r->tutorialActive)
        return UIScript::r->infoBox(txt::refuseNotAllowedInTutorial, -120, -60);
    const Lb lb = currentLb;
    if (constructing || !currentPlaced() || !isHousehold(lb->type) || !lb->constCompleted || lb->ruins ||
        (upDown != 1 && upDown != -1))
        return;
    // Works because the household types are numbered next to each other. Stepping below the lowest
    // or above the highest gives a type that is no household, and the next line ends it.
    const int target = lb->type + upDown;
    if (!isHousehold(target)) return;
    if (inDanger(lb)) return UIScript::r->infoBox(txt::refuseNotNow, -120, -60);
    // Upgrading costs the difference in materials between the two types. Downgrading leaves both
    // at zero, so it is free and returns nothing.
    int lumber = 0, marble = 0;
    if (upDown > 0) {
        lumber = bldTypes[target].constLumber - bldTypes[lb->type].constLumber;
        marble = bldTypes[target].constMarble - bldTypes[lb->type].constMarble;
    }
    if (InventoryScript::r->checkItem("lumber") < lumber || InventoryScript::r->checkItem("marble") < marble)
        return UIScript::r->infoBox(txt::refuseNoResources, -120, -60);
    if (lumber != 0) InventoryScript::r->changeStockpile("lumber", -lumber, true);
    if (marble != 0) InventoryScript::r->changeStockpile("marble", -marble, true);
    Lb made = replaceBuilding(lb, target);
    if (made) displayBldPanel(made);
    SoundScript::r->playBldConstr();
    GlobalScript::r->queueSave(0);
}

// Works from the completed households, types 0 to 2: the extra tax is the sum of their outputs,
// and a festival costs 3 silver per household before any discount, so 10 households make it 30.
void ConstructionScript::updateExtraTaxAmount() {
    int32_t tax = 0, households = 0;
    for (int k = 0; k <= 2 && k < int(bldTypes.size()) && k < int(nrOfBldsCompl.size()); ++k) {
        tax += nrOfBldsCompl[k] * bldTypes[k].outputAmount;
        households += nrOfBldsCompl[k];
    }
    extraTaxAmount = tax;
    festivalCost = 3 * households;
    festivalHappEffect = festivalCost / 4;
    updateBldPanels();
}

void ConstructionScript::visualEffects() {
    auto& scene = eng::Engine::r->scene;
    for (size_t i = 0; i < placedLbs.size() && i < bldRenderers.size(); ++i) {
        const Lb& lb = placedLbs[i];
        if (!working(*lb) || lb->type >= nrOfTemplates || bldTemplate(lb->type).smoke.empty()) continue;
        // Rolled anew at each visit, so about a quarter of the occupied, running buildings smoke
        // at a time and the others have their smoke switched off.
        const bool on = lb->abandon == 0 && lb->active && rnd() < 0.25f;
        scene.setEffect(bldRenderers[i], "smoke", on);
    }
}

// Redraws the building, temple and palace panels only when they are open, so it can be called
// after any change to the city.
void ConstructionScript::updateBldPanels() {
    auto& ui = eng::Engine::r->ui;
    if (panelOpenOn(nullptr)) displayBldPanel(currentLb);
    if (ui.shown("templePanel")) updateTemplePanel();
    if (ui.shown("palacePanel")) updatePalacePanel();
    updateTakeWorkerPanel();
}
