// Taking buildings out of the city (demolition, collapse, clearing rubble) and putting a
// saved city back onto a fresh grid.
#include <algorithm>

#include "citylife/WalkerScript.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/WorldScript.h"

namespace {

// The smaller of gridSize and the grid's real side, never below 0, so footprint loops stay inside
// the array even if the two disagree. After a refused map both are 0 and no tile is visited.
int sideOf(const ConstructionScript& c) { return std::max(0, std::min<int>(c.gridSize, c.tileGrid.size())); }

// Runs fn(tile) over the footprint of a record, clipped to the grid.
template <class Fn>
void forFootprint(ConstructionScript& c, const LocalBuilding& lb, Fn fn) {
    // Clips the far edges: on a 32-tile grid a building at xPos 30 with width 4 touches only
    // columns 30 and 31.
    const int n = sideOf(c);
    for (int x = lb.xPos; x < std::min(n, lb.xPos + lb.width); ++x)
        for (int z = lb.zPos; z < std::min(n, lb.zPos + lb.depth); ++z) fn(c.tileGrid(x, z));
}

template <class T>
void eraseRecord(std::vector<T>& v, const std::shared_ptr<LocalBuilding>& lb) {
    // Compares shared pointers, so it drops entries for this very record, not for one with equal
    // contents. A record that is absent leaves the list as it was.
    v.erase(std::remove(v.begin(), v.end(), lb), v.end());
}

// A ruin shows only its rubble: the building's own parts go, its node stays as their holder.
void hideForRuin(eng::SceneNode& node) {
    node.model = "container";
    node.anim = "ruin";
    node.effects.clear();
}

}  // namespace

std::string ConstructionScript::modelName(const LocalBuilding& lb) {
    // The key is "bld:" plus the type, and the variant follows only for templates with two looks
    // and no margin: type 5, variant 1 gives "bld:5:1", otherwise just "bld:5".
    std::string m = "bld:" + std::to_string(lb.type);
    if (bldTemplate(lb.type).twoLooks && !hasMargin(lb.type))
        m.append(":").append(std::to_string(lb.variant));
    return m;
}

// Only builds the node and returns its id. The caller has to enter that id in modelNodes, or
// rendererOf will not find it for later removal.
int ConstructionScript::makeBldModel(const LocalBuilding& lb) {
    auto& scene = eng::Engine::r->scene;
    int id = scene.create(lb.id, modelName(lb));
    eng::SceneNode* node = scene.get(id);
    node->pos = {static_cast<float>(lb.xPos), lb.yPos, static_cast<float>(lb.zPos)};
    // Rotation counts quarter turns and wraps at four: 3 gives 270 degrees, 4 gives 0 again.
    node->rot.y = 90.0f * (lb.rotation % 4);
    node->scale = {static_cast<float>(lb.width), 1, static_cast<float>(lb.depth)};
    node->material = "normal";
    node->layer = "city";
    return id;
}

// Returns 0 when the record has no node. The map is keyed by the record's address, so callers look
// the node up before they erase the entry.
int ConstructionScript::rendererOf(const std::shared_ptr<LocalBuilding>& lb) const {
    auto it = modelNodes.find(lb.get());
    return it == modelNodes.end() ? 0 : it->second;
}

// Fills the price fields that demolishBld and clearRubble spend later without working them out
// again, so the quote has to be for the building those will act on. A null record or unknown type
// leaves the previous quote standing.
void ConstructionScript::demolitionQuote(const std::shared_ptr<LocalBuilding>& lb) {
    const Building* t = lb ? typeOf(*lb) : nullptr;
    if (!t) return;
    if (lb->ruins) {
        // Integer division, and the added 1 keeps clearing from being free: a 3x3 ruin costs 9 / 3
        // + 1 = 4, a 2x2 one 4 / 3 + 1 = 2. Ruins give no materials back.
        removeBldCost = t->width * t->depth / 3 + 1;
        demolishLumber = demolishMarble = demolishSculpture = 0;
        return;
    }
    // Tested after the ruin case, so clearing rubble is still quoted a price in free mode.
    if (GlobalScript::r->freeMode) {
        removeBldCost = demolishLumber = demolishMarble = demolishSculpture = 0;
        return;
    }
    // A quarter of the price plus 1, and a third of each material, all rounded down: 100 silver
    // and 10 lumber quote a cost of 26 and 3 lumber back. Two marble give back none.
    removeBldCost = t->constMoney / 4 + 1;
    demolishLumber = t->constLumber / 3;
    demolishMarble = t->constMarble / 3;
    demolishSculpture = t->constSculptures / 3;
}

void ConstructionScript::demolishBld() {
    // The local copy is needed: removeBuilding leads to forgetBuilding, which clears currentLb,
    // and the reference handed down must still name the record when its node is looked up
    // afterwards.
    std::shared_ptr<LocalBuilding> lb = currentLb;
    if (!lb || lb->ruins) return;  // a ruin is cleared, not demolished
    // Nothing has changed before this test, so a refusal leaves the city as it was. A treasury
    // equal to the cost is enough.
    if (InventoryScript::r->items.treasury < removeBldCost) {
        UIScript::r->infoBox("Not enough silver");
        return;
    }
    InventoryScript::r->changeTreasury(-removeBldCost, true);
    // What the stores still take of the materials won back.
    auto salvage = [](int32_t amount) {
        // The clamp comes before the cast because a uint8_t would wrap: 300 would turn into 44
        // instead of 255.
        return InventoryScript::r->largestPossible(static_cast<uint8_t>(std::clamp(amount, 0, 255)), false);
    };
    if (demolishLumber > 0) InventoryScript::r->changeStockpile("lumber", salvage(demolishLumber), true);
    if (demolishMarble > 0) InventoryScript::r->changeStockpile("marble", salvage(demolishMarble), true);
    if (demolishSculpture > 0)
        InventoryScript::r->changeStockpile("sculpture", salvage(demolishSculpture), true);
    // Has to run before the record leaves placedLbs, since its position there tells which renderer
    // entry to drop.
    removeABldRenderer(lb);
    eraseRecord(placedLbs, lb);
    eraseRecord(workerPrioList, lb);
    removeBuilding(lb, false);
    // The number of buildings of this type has just fallen, so if the same type is selected for
    // building, its requirements are worked out anew.
    if (selectedBld == lb->type) {
        updateBuildReqs(selectedBld);
        selectBld(selectedBld);
    }
    SoundScript::r->playDemolish();
}

// Drops the references held outside the main lists. placedLbs, workerPrioList and modelNodes are
// left to the callers.
void ConstructionScript::forgetBuilding(const std::shared_ptr<LocalBuilding>& lb) {
    if (!lb) return;
    eraseRecord(earthQuakeBlds, lb);
    currentFireSpots.erase(std::remove_if(currentFireSpots.begin(), currentFireSpots.end(),
                                          [&](const FireSpot& f) { return f.lb == lb; }),
                           currentFireSpots.end());
    WorldScript::r->forgetTradeStation(lb);
    // These are shared pointers: left set, currentLb would keep the record alive and demolishBld
    // could act on it a second time.
    if (currentLb == lb) currentLb = nullptr;
    if (pressedLb == lb) pressedLb = nullptr;
}

// Undoes what a standing building contributes, for demolition and collapse alike. On collapse the
// record, its node and its place in placedLbs stay for the ruin. On demolition the caller has
// already taken it out of the lists, and the node is destroyed here.
void ConstructionScript::removeBuilding(const std::shared_ptr<LocalBuilding>& lb, bool collapse) {
    const Building* tp = lb ? typeOf(*lb) : nullptr;
    if (!tp) return;
    const Building& t = *tp;
    auto& ui = eng::Engine::r->ui;
    forFootprint(*this, *lb, [&](Tile& tile) {
        // After a collapse the tiles stay not clear, so the rubble keeps the ground occupied until
        // clearRubble frees it.
        tile.clear = !collapse;
        tile.building = false;
        tile.hasRoad = false;
    });
    WalkerScript::r->removeWalker(lb);
    // While upDownGrading is set, the palace level and the hired advisors survive the removal.
    if (isPalace(lb->type) && !upDownGrading) {
        palaceLevel = 0;
        for (uint8_t& slot : hiredAdvisors) {
            // 99 marks an empty advisor slot. The effect is reversed while the slot still holds
            // its advisor, and only then is it emptied, so no effect is reversed twice.
            if (slot == 99) continue;
            reverseAdvisorEffect(slot);
            slot = 99;
        }
        updatePalacePanel();
        ui.hide("palacePanel");
    }
    if (lb->type == BldType::modestTemple || lb->type == BldType::grandTemple) ui.hide("templePanel");
    if (lb->type == BldType::tradeStation && lb->tradeCity != 99) {
        WorldScript::r->releaseTradeCity(lb->tradeCity);
        // A collapsed station keeps its record, so the city is reset to 99. returnToCityValues
        // then passes the ruin over.
        lb->tradeCity = 99;
    }
    // Lowered on collapse too, which is why clearRubble leaves the counts alone.
    --nrOfBlds[lb->type];
    if (lb->constCompleted) {
        --nrOfBldsCompl[lb->type];
        if (UIScript::r) UIScript::r->removeBldPops(lb);
        if (lb->active) {
            // With true it also withdraws the army limit and worker demand, so the idle branch
            // below must do those two itself.
            reverseImmidiateBldEffects(lb, true);
        } else {
            // An idle building still withdraws what it added when it was finished.
            InventoryScript::r->changeMaxArmySize(-t.maxArmySizeIncr, true);
            if (t.workerDemand > 0) {
                InventoryScript::r->changeWorkerDemand(-t.workerDemand, true);
                assignWorkers();
            }
            if (lb->type <= 2) InventoryScript::r->changeAuthority(abandonAuthorityEffect, true);
        }
    }
    if (lb->productionQue > 0) clearQue(lb);
    // Counterpart of the true call in insertBlds. makeRoads follows once the tile flags and road
    // values have both changed.
    changeRoadVals(lb, false);
    makeRoads();
    if (collapse) {
        eraseRecord(earthQuakeBlds, lb);
        updateBldPanels();
    } else {
        // Gone for good: nothing may refer to it any more.
        forgetBuilding(lb);
        closeBldPanel();
        // Read the node id before erasing the entry, because afterwards rendererOf would return 0.
        const int node = rendererOf(lb);
        modelNodes.erase(lb.get());
        eng::Engine::r->scene.destroy(node);
    }
    InventoryScript::r->updateBuildingUI();
    InventoryScript::r->updateCitizenUI();
    if (UIScript::r) UIScript::r->removeBldPops(lb);
    GlobalScript::r->checkgoals();
    GlobalScript::r->queueSave(0);
}

// Takes back the effects of a working building and marks it idle. With bldRemoval false, the army
// limit and worker demand stay in force.
void ConstructionScript::reverseImmidiateBldEffects(const std::shared_ptr<LocalBuilding>& lb,
                                                    bool bldRemoval) {
    const Building* t = lb ? typeOf(*lb) : nullptr;
    if (!t) return;
    lb->active = false;
    InventoryScript::r->changeAuthority(-t->authorityIncr, true);
    InventoryScript::r->changeCurrentArmySize(-t->soldierSupply, true, true);
    InventoryScript::r->changeStockpileCap(-t->storageIncr, true);
    if (t->workerSupply > 0) {
        InventoryScript::r->changeWorkerSupply(-t->workerSupply, true);
        assignWorkers();
    }
    if (bldRemoval) {
        InventoryScript::r->changeMaxArmySize(-t->maxArmySizeIncr, true);
        if (t->workerDemand > 0) {
            InventoryScript::r->changeWorkerDemand(-t->workerDemand, true);
            assignWorkers();
        }
    }
    // Pairs with the +1 in createBld, which is given only to a completed, active building that is
    // no ruin.
    changeAccess(lb, -1);
    if (lb->type <= 2) updateExtraTaxAmount();
    // The palace bonus sits in the shared type table, one unit of output on each of types 0 to 2,
    // so it has to be taken off exactly once for each time it was added.
    if (isPalace(lb->type))
        for (int h = 0; h <= 2; ++h) --bldTypes[static_cast<size_t>(h)].outputAmount;
}

void ConstructionScript::removeABldRenderer(const std::shared_ptr<LocalBuilding>& lb) {
    // bldRenderers runs parallel to placedLbs: with A, B, C placed, removing B drops entry 1 here,
    // and the caller then erases B from placedLbs. The scene node itself is not destroyed.
    auto it = std::find(placedLbs.begin(), placedLbs.end(), lb);
    if (it == placedLbs.end()) {
        eng::log("removeABldRenderer: building " + (lb ? lb->id : std::string("(none)")) + " is not placed");
        return;
    }
    const size_t i = static_cast<size_t>(it - placedLbs.begin());
    if (i < bldRenderers.size()) bldRenderers.erase(bldRenderers.begin() + static_cast<std::ptrdiff_t>(i));
}

void ConstructionScript::placeRubble(const std::shared_ptr<LocalBuilding>& lb, int model) {
    auto& scene = eng::Engine::r->scene;
    // A margin leaves the outer ring of tiles bare: a 4x4 building with one gets 2x2 pieces,
    // without one 4x4.
    const int m = hasMargin(lb->type) ? 1 : 0;
    // The start is random, then k steps up along even columns and down along odd ones, where + 3
    // modulo 4 means one back. On a 3x3 ruin starting at 1 the columns read 1 2 3, then 3 2 1
    // turned by 180 degrees, then 0 1 2.
    int k = eng::Engine::r->random.range(0, 3);
    for (int i = m; i <= lb->width - m - 1; ++i) {
        const bool even = (i - m) % 2 == 0;
        for (int j = m; j <= lb->depth - m - 1; ++j) {
            int id = scene.create(lb->id + " rubble", "rubble:" + std::to_string(k), model);
            eng::SceneNode* piece = scene.get(id);
            piece->pos = {lb->xPos + i + 0.5f, lb->yPos, lb->zPos + j + 0.5f};
            piece->layer = "city";
            if (even) {
                k = (k + 1) % 4;
            } else {
                piece->rot.y = 180;
                k = (k + 3) % 4;
            }
        }
        k = even ? 3 : 0;
    }
}

void ConstructionScript::bldDestruction(const std::shared_ptr<LocalBuilding>& lb) {
    // A ruin, an unconfirmed preview or a record already gone cannot collapse (again).
    if (!lb || !lb->placed || lb->ruins) return;
    if (std::find(placedLbs.begin(), placedLbs.end(), lb) == placedLbs.end()) return;
    // Set before removeBuilding so that code reached from there already sees a ruin, and a second
    // call stops at the check above.
    lb->ruins = true;
    lb->abandon = 0;
    removeBuilding(lb, true);
    // clearRubble gives this same amount back, so a ruin costs authority only while it lies there.
    InventoryScript::r->changeAuthority(-ruinsAuthorityEffect, true);
    const int node = rendererOf(lb);
    if (eng::SceneNode* n = eng::Engine::r->scene.get(node)) {
        hideForRuin(*n);
        placeRubble(lb, node);
        eng::Engine::r->scene.setEffect(node, "smoke", true);
    }
}

// Finishes what bldDestruction began. Counts, effects and road values went at the collapse, so
// removeBuilding must not run again. What remains is to free the tiles, charge the quoted cost and
// drop the record with its node.
void ConstructionScript::clearRubble() {
    std::shared_ptr<LocalBuilding> lb = currentLb;
    if (!lb || !lb->ruins) return;
    if (InventoryScript::r->items.treasury < removeBldCost) {
        UIScript::r->infoBox("Not enough silver");
        return;
    }
    forFootprint(*this, *lb, [](Tile& tile) { tile.clear = true; });
    makeRoads();
    InventoryScript::r->changeTreasury(-removeBldCost, true);
    removeABldRenderer(lb);
    eraseRecord(placedLbs, lb);
    eraseRecord(workerPrioList, lb);
    forgetBuilding(lb);
    const int node = rendererOf(lb);
    modelNodes.erase(lb.get());
    eng::Engine::r->scene.destroy(node);
    InventoryScript::r->changeAuthority(ruinsAuthorityEffect, true);
    closeBldPanel();
    SoundScript::r->playClearRubble();
    GlobalScript::r->queueSave(0);
}

// Destroys nodes through modelNodes, then empties both containers, since they hold ids of the same
// nodes. The records in placedLbs are left to the caller.
void ConstructionScript::removeAllBldModels() {
    auto& scene = eng::Engine::r->scene;
    for (auto& [lb, node] : modelNodes) scene.destroy(node);
    modelNodes.clear();
    bldRenderers.clear();
}

void ConstructionScript::insertBlds(const std::vector<std::shared_ptr<LocalBuilding>>& lbs) {
    removeAllBldModels();
    placedLbs.clear();
    // createBld counts each building up again, so the counts have to start from zero.
    nrOfBlds.assign(nrOfTemplates, 0);
    nrOfBldsCompl.assign(nrOfTemplates, 0);
    placedLbs.reserve(lbs.size());
    bldRenderers.reserve(lbs.size());
    for (const auto& lb : lbs) {
        // Skipped before either list grows, which keeps placedLbs and bldRenderers aligned.
        if (!lb || !typeOf(*lb)) {
            eng::log("insertBlds: skipped a record of unknown kind");
            continue;
        }
        const int node = createBld(lb);
        placedLbs.push_back(lb);
        bldRenderers.push_back(node);
        if (!lb->ruins) changeRoadVals(lb, true);
    }
    makeRoads();
    // A second pass, so walkers, pops and trade marks are set up only after every building stands
    // and the roads are made.
    for (const auto& lb : placedLbs) {
        if (lb->ruins) continue;
        if (lb->type <= 2 && lb->constCompleted) {
            if (lb->active)
                WalkerScript::r->newWalker(lb);
            else
                onOffBldVisuals(lb, false);
        }
        if (lb->storedProduce > 0) UIScript::r->newCollectPop(lb);
        if (lb->type == BldType::tradeStation && lb->tradeCity != 99)
            WorldScript::r->markTrading(lb->tradeCity);
    }
    updateBldPops();
    assignWorkers();
    normalizeBldMaterials();
    updateExtraTaxAmount();
}

int ConstructionScript::createBld(const std::shared_ptr<LocalBuilding>& lb) {
    const Building& t = bldTypes[lb->type];
    const int model = makeBldModel(*lb);
    // Keyed by the raw address, which keeps nothing alive: the entry has to go when the record
    // does.
    modelNodes[lb.get()] = model;
    eng::SceneNode* node = eng::Engine::r->scene.get(model);
    if (lb->constCompleted && lb->active && !lb->ruins) changeAccess(lb, 1);
    if (!lb->constCompleted) {
        node->material = "construction";
    }
    // Runs before the path markers, because it clears hasRoad on the whole footprint and the
    // markers then open single tiles again.
    forFootprint(*this, *lb, [](Tile& tile) {
        tile.clear = false;
        tile.building = true;
        tile.hasRoad = false;
    });
    // A Market or Park under construction keeps its walkways closed until it is finished, as
    // when it was placed.
    const bool pathsHeld = (lb->type == BldType::market || lb->type == BldType::park) && !lb->constCompleted;
    if (!pathsHeld)
        for (const TemplatePoint& p : bldTemplate(lb->type).pathMarkers) {
            const TemplatePoint q = placePoint(*lb, t, p);
            if (Tile* tile = tileGrid.at(static_cast<int>(q.x), static_cast<int>(q.z))) tile->hasRoad = true;
        }
    if (isPalace(lb->type) && !lb->ruins) {
        palaceLevel = lb->type == BldType::palace ? 0 : (lb->type == BldType::palaceLv1 ? 1 : 2);
        // The households' bonus comes with a working palace only, as at its completion.
        if (lb->constCompleted && lb->active)
            for (int h = 0; h <= 2; ++h) ++bldTypes[static_cast<size_t>(h)].outputAmount;
    }
    // Ruins are counted here as well, and loadRuin takes them off again, so it has to come last: 4
    // goes to 5 and back to 4.
    ++nrOfBlds[lb->type];
    if (lb->constCompleted) ++nrOfBldsCompl[lb->type];
    if (lb->ruins) loadRuin(model, lb);
    return model;
}

// Leaves tiles and counts as a collapse would, but without smoke or a loss of authority, since
// nothing collapses at loading.
void ConstructionScript::loadRuin(int model, const std::shared_ptr<LocalBuilding>& lb) {
    if (eng::SceneNode* node = eng::Engine::r->scene.get(model)) {
        hideForRuin(*node);
        placeRubble(lb, model);
    }
    forFootprint(*this, *lb, [](Tile& tile) {
        tile.clear = false;
        tile.building = false;
        tile.hasRoad = false;
    });
    --nrOfBlds[lb->type];
    if (lb->constCompleted) --nrOfBldsCompl[lb->type];
}

void ConstructionScript::resetValuesForNewCity() {
    if (constructing) cancelBld();
    nrOfBlds.assign(nrOfTemplates, 0);
    nrOfBldsCompl.assign(nrOfTemplates, 0);
    currentFireSpots.clear();
    fireStrength = -1;
    earthQuakeBlds.clear();
    festivalHappiness = 0;
    lastFestival = -100;
    lastExtraTax = -100;
    currentLb = nullptr;
    palaceLevel = 0;
    selectedAdvisor = -1;
    hiredAdvisors = {99, 99, 99};
    choosenGod = 99;
    hasBuiltWarehouse = false;
    lastDisasterTime = TimeScript::r->totalMonths;
    // Has to precede the clearing of placedLbs, which supplies the stations to forget.
    for (const auto& lb : placedLbs) WorldScript::r->forgetTradeStation(lb);
    placedLbs.clear();
    workerPrioList.clear();
    removeAllBldModels();
    clearZone();
    auto& scene = eng::Engine::r->scene;
    // Road nodes are hidden, not destroyed, and used drops to 0 only after the loop that depends
    // on it.
    for (size_t i = 0; i < roadTiles.used; ++i)
        if (eng::SceneNode* node = scene.get(roadTiles.nodes[i])) node->visible = false;
    roadTiles.used = 0;
    resetBldIconPop();
    closeBldPanel();
    closeBldCatPanel(true);
    closeSpecialPanels();
    bldInfoOnOff(false);
    defineBuildingTypes();
}

void ConstructionScript::returnToCityValues() {
    for (const auto& lb : placedLbs) {
        if (lb->type != BldType::tradeStation || lb->tradeCity == 99) continue;
        WorldScript::r->renewTradeVolume(lb->tradeCity);
        // Starts a full cooldown from the current month: in month 40 with a cooldown of 12, the
        // next production falls in month 52.
        lb->nextProduction = TimeScript::r->totalMonths + bldTypes[BldType::tradeStation].outputCooldown;
    }
}
