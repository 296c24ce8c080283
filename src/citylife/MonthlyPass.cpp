// What every building does as the calendar turns: completion, supply, production, moods,
// abandonment, and the player's collecting, ordering and upgrading.
#include <algorithm>

#include "citylife/Links.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"

namespace {
using Lb = std::shared_ptr<LocalBuilding>;

const char* const kNeeds[3] = {"food", "wool", "oil"};

uint8_t& stockOf(LocalBuilding& lb, int k) {
    return k == 0 ? lb.foodStock : (k == 1 ? lb.woolStock : lb.oilStock);
}

float rnd() { return eng::Engine::r->random.value(); }

bool working(const LocalBuilding& lb) { return lb.constCompleted && !lb.ruins; }
}  // namespace

bool ConstructionScript::householdNeeds(int type, const std::string& good) {
    if (good == "food") return isHousehold(type);
    if (good == "wool") return type == BldType::abode || type == BldType::residence;
    if (good == "oil") return type == BldType::residence;
    return false;
}

void ConstructionScript::dailyEvents() {
    if (!currentFireSpots.empty() && rnd() <= 0.5f) continueFire();
    // Earthquakes have no schedule of their own: one attempt a day keeps them rare but real.
    attemptEarthQuake();
}

void ConstructionScript::midMonthlyUpdates() {
    if (rnd() < 0.5f) attemptFire();
    visualEffects();
}

void ConstructionScript::monthlyUpdates() {
    if (festivalHappiness != 0) --festivalHappiness;
    checkBuildings();
    updateBldPanels();
}

void ConstructionScript::checkBuildings() {
    const int32_t tm = cl::totalMonths();
    // Index loops with a held copy of each record: switching buildings on or off may run the
    // worker allocation, which must not find a list changing under it.
    for (size_t i = 0; i < placedLbs.size(); ++i) {
        Lb lb = placedLbs[i];
        if (lb->ruins || lb->type >= bldTypes.size()) continue;
        const Building& t = bldTypes[lb->type];
        if (tm == lb->constructionCompletionMonth && !lb->constCompleted) {
            completeConstruction(lb, i);
            continue;
        }
        if (!lb->constCompleted) continue;
        if (isHousehold(lb->type) && lb->active) {
            for (int k = 0; k < 3; ++k)
                if (stockOf(*lb, k) > 0) --stockOf(*lb, k);
            if (checkAccess(lb, "market"))
                for (int k = 0; k < 3; ++k)
                    if (householdNeeds(lb->type, kNeeds[k]) && stockOf(*lb, k) == 0 &&
                        cl::checkItem(kNeeds[k]) >= 1) {
                        stockOf(*lb, k) = 12;
                        cl::changeStockpile(kNeeds[k], -1, false);
                    }
        }
        const bool produces = t.outputAmount > 0 || lb->type == BldType::tradeStation;
        // An idle workshop (nothing ordered) keeps its idle marker and produces nothing.
        if (!produces || (t.manualProd && lb->productionQue == 0)) continue;
        if (!lb->active || (lb->productionQue > 0 && lb->storedProduce >= t.outputStorageLimit))
            ++lb->nextProduction;
        if (tm != lb->nextProduction) continue;
        int stored = lb->storedProduce + t.outputAmount;
        if (lb->type == BldType::tradeStation && lb->tradeCity != 99)
            if (auto* cs = cl::cities(); cs && lb->tradeCity < cs->size())
                (*cs)[lb->tradeCity].remainingTradeVol = 12;
        if (isHousehold(lb->type) && advisorHired(4) && rnd() < 0.25f) ++stored;
        lb->storedProduce = uint8_t(std::min<int>(stored, t.outputStorageLimit));
        if (t.manualProd) {
            --lb->productionQue;
            lb->nextProduction = lb->productionQue == 0 ? -1 : lb->nextProduction + t.outputCooldown;
        } else {
            lb->nextProduction += t.outputCooldown;
        }
        if (lb->type != BldType::tradeStation) cl::newCollectPop(lb);
    }

    for (size_t i = 0; i < placedLbs.size(); ++i) {
        Lb lb = placedLbs[i];
        if (!isHousehold(lb->type) || !working(*lb)) continue;
        if (lb->active) {
            checkHappiness(lb, true, false);
            if (tm - cl::epStartMonth() >= 12 && festivalHappiness == 0 && lb->unhappyTime >= 6 &&
                !cl::tutorialActive())
                abandonHousehold(lb);
        } else {
            if (lb->abandon < 255) ++lb->abandon;
            if (lb->abandon >= 2 && householdDesirable(lb)) reoccupyHousehold(lb);
        }
    }
    updateBldPops();
    cl::updateAllValueUIs();
}

void ConstructionScript::completeConstruction(const std::shared_ptr<LocalBuilding>& lb, size_t index) {
    const int32_t tm = cl::totalMonths();
    const Building& t = bldTypes[lb->type];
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
    if ((t.outputAmount > 0 && !t.manualProd) || lb->type == BldType::tradeStation)
        lb->nextProduction = tm + t.outputCooldown;
    else
        lb->nextProduction = t.manualProd ? -1 : 0;
    lb->constCompleted = true;
    if (lb->type < nrOfBldsCompl.size()) ++nrOfBldsCompl[lb->type];
    applyImmidiateBldEffects(lb, true);
    if (isPalace(lb->type)) palaceId = lb->id;
    if (isHousehold(lb->type)) cl::newWalker(lb);
    if (lb->type == BldType::market) marketGrant(index);
}

void ConstructionScript::marketGrant(size_t marketIndex) {
    for (size_t j = 0; j < placedLbs.size(); ++j) {
        const Lb& hh = placedLbs[j];
        if (!isHousehold(hh->type) || !working(*hh) || !hh->active || !checkAccess(hh, "market")) continue;
        for (int k = 0; k < 3; ++k) {
            if (!householdNeeds(hh->type, kNeeds[k]) || stockOf(*hh, k) != 0 || cl::checkItem(kNeeds[k]) < 1)
                continue;
            // Households after the Market are still counted down in this same pass.
            stockOf(*hh, k) = j > marketIndex ? 13 : 12;
            cl::changeStockpile(kNeeds[k], -1, false);
        }
    }
}

bool ConstructionScript::householdDesirable(const std::shared_ptr<LocalBuilding>& lb) {
    if (cl::workerSupply() >= cl::workerDemand()) return false;
    if (!checkAccess(lb, "market")) return false;
    if (cl::checkItem("food") == 0) return false;
    if (lb->type != BldType::shack && cl::checkItem("wool") == 0) return false;
    if (lb->type == BldType::residence && (cl::checkItem("oil") == 0 || !checkAccess(lb, "fancy")))
        return false;
    return true;
}

void ConstructionScript::abandonHousehold(const std::shared_ptr<LocalBuilding>& lb) {
    lb->unhappy = 0;
    lb->unhappyTime = 0;
    lb->abandon = 1;
    lb->storedProduce = 0;  // uncollected taxes leave with the family
    cl::removeCollectPop(lb);
    cl::removeWalker(lb);
    onOffBld(lb, false);
    cl::changeAuthority(-abandonAuthorityEffect, true);
}

void ConstructionScript::reoccupyHousehold(const std::shared_ptr<LocalBuilding>& lb) {
    lb->abandon = 0;
    cl::newWalker(lb);
    onOffBld(lb, true);
    cl::changeAuthority(abandonAuthorityEffect, true);
    for (int k = 0; k < 3; ++k) {
        if (!householdNeeds(lb->type, kNeeds[k])) continue;
        stockOf(*lb, k) = 12;
        cl::changeStockpile(kNeeds[k], -1, true);
    }
}

void ConstructionScript::checkHappiness(const std::shared_ptr<LocalBuilding>& lb, bool addTime,
                                        bool updateDetailsPanel) {
    const uint8_t old = lb->unhappy;
    int u = lb->foodStock == 0 ? 2 : 0;
    if (lb->woolStock == 0 && lb->type != BldType::shack) u |= 1;
    if (lb->type == BldType::residence) {
        if (lb->oilStock == 0) ++u;
        if (!checkAccess(lb, "fancy")) ++u;
    }
    if (lb->financeUnhappy) ++u;
    lb->unhappy = uint8_t(u);
    if (addTime) {
        if ((lb->unhappy == 0 && lb->employed) || festivalHappiness != 0)
            lb->unhappyTime = 0;
        else if (lb->unhappyTime < 10)
            ++lb->unhappyTime;
    }
    if (updateDetailsPanel && lb->unhappy != old) cl::updateCitizenUI();
}

void ConstructionScript::updateBldPops() {
    const int32_t tm = cl::totalMonths();
    for (const Lb& lb : placedLbs) {
        if (!isHousehold(lb->type) || !working(*lb)) continue;
        const bool hide = (lb->unhappy == 0 && lb->employed) || !lb->active || festivalHappiness != 0 ||
                          lb->constructionCompletionMonth == tm;
        if (hide)
            cl::removeAlertPop(lb);
        else
            cl::newAlertPop(lb);
    }
}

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
    cl::updateBuildingUI();
    cl::updateCitizenUI();
}

void ConstructionScript::onOffBldVisuals(const std::shared_ptr<LocalBuilding>& lb, bool turnOn) {
    // The model is found through the record itself, not by a search over every building.
    if (eng::SceneNode* node = eng::Engine::r->scene.get(rendererOf(lb))) {
        node->material = turnOn ? "normal" : "inactive";
        eng::Engine::r->scene.touch();
    }
}

void ConstructionScript::quickGive(const std::string& type, int32_t amount) {
    int k = type == "food" ? 0 : (type == "wool" ? 1 : (type == "oil" ? 2 : -1));
    if (k < 0 || amount <= 0) return;
    int32_t served = 0;
    for (size_t i = 0; i < placedLbs.size() && served < amount; ++i) {
        Lb lb = placedLbs[i];
        if (!isHousehold(lb->type) || !working(*lb) || !lb->active || !householdNeeds(lb->type, type))
            continue;
        if (stockOf(*lb, k) != 0 || !checkAccess(lb, "market")) continue;
        stockOf(*lb, k) = 12;
        cl::changeStockpile(type, -1, true);
        checkHappiness(lb, false, true);
        ++served;
    }
    updateBldPops();
    if (panelOpenOn(nullptr) && isHousehold(currentLb->type)) displayBldPanel(currentLb);
}

bool ConstructionScript::currentPlaced() const {
    return currentLb && std::find(placedLbs.begin(), placedLbs.end(), currentLb) != placedLbs.end();
}

bool ConstructionScript::panelOpenOn(const std::shared_ptr<LocalBuilding>& lb) const {
    if (!currentLb || !eng::Engine::r->ui.shown("bldPanel") || !currentPlaced()) return false;
    return !lb || currentLb == lb;
}

void ConstructionScript::collect(const std::shared_ptr<LocalBuilding>& lb) {
    if (!lb || lb->type >= bldTypes.size()) return;
    const std::string t = bldTypes[lb->type].outputType;
    int a = lb->storedProduce;
    if (a == 0 || t.empty()) {
        // Nothing to take: the popup only goes away.
        cl::removeCollectPop(lb);
        return;
    }
    if (t == "silver") {
        cl::changeTreasury(a, true);
        cl::playCollectTax();
        cl::invChange("silver", a, true, "", 0, false);
    } else {
        const bool army = t == "soldier";
        a = cl::largestPossible(lb->storedProduce, army);
        if (army)
            cl::changeCurrentArmySize(a, true, true);
        else
            cl::changeStockpile(t, a, true);
        if (a > 0) {
            cl::invChange(t, a, true, "", 0, false);
            cl::playCollectResource();
        } else {
            cl::infoBox("Not enough space!");
        }
    }
    lb->storedProduce = uint8_t(lb->storedProduce - a);
    if (a > 0) {
        cl::checkgoals();
        cl::save();
        if (panelOpenOn(lb)) displayBldPanel(lb);
    }
    if (lb->storedProduce == 0)
        cl::removeCollectPop(lb);
    else
        cl::newCollectPop(lb);
}

void ConstructionScript::addProdMaterials() {
    const Lb lb = currentLb;
    if (!currentPlaced() || lb->type >= bldTypes.size() || !working(*lb) || !bldTypes[lb->type].manualProd)
        return;
    const Building& t = bldTypes[lb->type];
    // The stock may have changed since the panel was drawn: look again now.
    enoughMaterialsA = t.inputTypeA.empty() || cl::checkItem(t.inputTypeA) >= t.inputAmountA;
    enoughMaterialsB = t.inputTypeB.empty() || cl::checkItem(t.inputTypeB) >= t.inputAmountB;
    if (!lb->active) return cl::infoBox("Building not staffed!");
    if (!enoughMaterialsA)
        return cl::infoBox("Not enough " + t.inputTypeA + (t.inputTypeA == "weapon" ? "s" : "") + "!");
    if (!enoughMaterialsB) return cl::infoBox("Not enough " + t.inputTypeB + "!");
    if (lb->productionQue >= 10) return cl::infoBox("Queue full!");
    if (!t.inputTypeA.empty()) cl::changeStockpile(t.inputTypeA, -t.inputAmountA, true);
    if (!t.inputTypeB.empty()) cl::changeStockpile(t.inputTypeB, -t.inputAmountB, true);
    if (lb->productionQue == 0) lb->nextProduction = cl::totalMonths() + t.outputCooldown;
    ++lb->productionQue;
    displayBldPanel(lb);
    cl::playBldProd();
    cl::save();
}

void ConstructionScript::clearQue(const std::shared_ptr<LocalBuilding>& lb) {
    if (!lb || lb->type >= bldTypes.size()) return;
    const Building& t = bldTypes[lb->type];
    const int q = lb->productionQue;
    if (q > 0) {
        if (!t.inputTypeA.empty()) cl::changeStockpile(t.inputTypeA, t.inputAmountA * q, true);
        if (!t.inputTypeB.empty()) cl::changeStockpile(t.inputTypeB, t.inputAmountB * q, true);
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

std::shared_ptr<LocalBuilding> ConstructionScript::replaceBuilding(const std::shared_ptr<LocalBuilding>& old,
                                                                   int newType) {
    upDownGrading = true;  // the removal keeps the palace level and the advisors
    removeABldRenderer(old);
    std::erase(placedLbs, old);
    std::erase(workerPrioList, old);
    removeBuilding(old, false);
    instantiateBld(newType);
    Lb made;
    if (instLb) {
        const Building& nt = bldTypes[size_t(newType)];
        const bool swapped = old->rotation % 2 == 1;
        instLb->rotation = old->rotation;
        instLb->width = swapped ? nt.depth : nt.width;
        instLb->depth = swapped ? nt.width : nt.depth;
        instLb->xPos = old->xPos;
        instLb->zPos = old->zPos;
        instLb->yPos = old->yPos;
        placement.nPos = {float(old->xPos), old->yPos, float(old->zPos)};
        placement.groundOK = true;
        placement.resourceOK = true;
        canConfirm = true;
        confirmBld();
        if (!placedLbs.empty() && placedLbs.back()->xPos == old->xPos && placedLbs.back()->zPos == old->zPos)
            made = placedLbs.back();
    }
    upDownGrading = false;
    return made;
}

void ConstructionScript::upDownGradeBld(int32_t upDown) {
    if (cl::tutorialActive()) return cl::infoBox("Not allowed in tutorial", -120, -60);
    const Lb lb = currentLb;
    if (constructing || !currentPlaced() || !isHousehold(lb->type) || !lb->constCompleted || lb->ruins ||
        (upDown != 1 && upDown != -1))
        return;
    const int target = lb->type + upDown;
    if (!isHousehold(target)) return;
    if (inDanger(lb)) return cl::infoBox("Not possible right now!", -120, -60);
    int lumber = 0, marble = 0;
    if (upDown > 0) {
        lumber = bldTypes[target].constLumber - bldTypes[lb->type].constLumber;
        marble = bldTypes[target].constMarble - bldTypes[lb->type].constMarble;
    }
    if (cl::checkItem("lumber") < lumber || cl::checkItem("marble") < marble)
        return cl::infoBox("Not enough resources!", -120, -60);
    if (lumber != 0) cl::changeStockpile("lumber", -lumber, true);
    if (marble != 0) cl::changeStockpile("marble", -marble, true);
    Lb made = replaceBuilding(lb, target);
    if (made) displayBldPanel(made);
    cl::playBldConstr();
    cl::save();
}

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
        const bool on = lb->abandon == 0 && lb->active && rnd() < 0.25f;
        scene.setEffect(bldRenderers[i], "smoke", on);
    }
}

void ConstructionScript::updateBldPanels() {
    auto& ui = eng::Engine::r->ui;
    if (panelOpenOn(nullptr)) displayBldPanel(currentLb);
    if (ui.shown("templePanel")) updateTemplePanel();
    if (ui.shown("palacePanel")) updatePalacePanel();
    updateTakeWorkerPanel();
}
