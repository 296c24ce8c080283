// Placing a building: the pre-checks, the preview that follows the view, the ground and
// resource checks, confirmation, and the effects a finished building has on the city.
#include <algorithm>
#include <cmath>

#include "citylife/WalkerScript.h"
#include "construction/ConstructionScript.h"
#include "construction/LbSlabs.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/Texts.h"
#include "presentation/UIScript.h"
#include "tutorial/TutStep.h"
#include "tutorial/TutorialScript.h"

namespace {

// The side of the map that may be indexed: the smaller of the declared size and the grid really
// held, and at least 0. With an empty grid the result is 0 and `groundCheck` refuses every
// position.
int sideOf(const ConstructionScript& c) { return std::max(0, std::min<int>(c.gridSize, c.tileGrid.size())); }

// Wording for the "needs" message of `confirmBld`, by the type's `zoneReq`. A requirement without
// a wording gives an empty string.
const char* requirementName(int req) {
    switch (req) {
        case 0:
            return txt::placeFertileLand;
        case 1:
            return txt::placeForest;
        case 2:
            return txt::placeMarbleDeposit;
        case 3:
            return txt::placeCopperDeposit;
        case 4:
            return txt::placeFish;
        case 5:
            return txt::placeStrategicLocation;
        default:
            return "";
    }
}

// The site counter and the two refusals of a resource building, or null for other kinds.
struct SiteRule {
    // A member pointer, so the shared static rules can name a counter without holding its value;
    // `build` reads it from the script at that moment.
    int32_t ConstructionScript::*counter;
    const char* none;
    const char* noneLeft;
};

// Returns a pointer to a static rule, so the caller owns nothing and may keep it. Farm, olive
// grove and herder are not here because they share one counter, which `build` handles separately.
const SiteRule* siteRule(int type) {
    static const SiteRule lumber{&ConstructionScript::lumberAccess, txt::placeNoForests,
                                 txt::placeNoForestsLeft};
    static const SiteRule marble{&ConstructionScript::marbleAccess, txt::placeNoMarble,
                                 txt::placeNoMarbleLeft};
    static const SiteRule bronze{&ConstructionScript::bronzeAccess, txt::placeNoCopper,
                                 txt::placeNoCopperLeft};
    static const SiteRule fish{&ConstructionScript::fishAccess, txt::placeNoFishingSpots,
                               txt::placeNoFishingSpotsLeft};
    static const SiteRule tower{&ConstructionScript::towerAccess, txt::placeNoStrategicLocations,
                                txt::placeNoStrategicLocationsLeft};
    switch (type) {
        case BldType::lumberMill:
            return &lumber;
        case BldType::marbleQuarry:
            return &marble;
        case BldType::bronzeSmelter:
            return &bronze;
        case BldType::fishery:
            return &fish;
        case BldType::tower:
            return &tower;
        default:
            return nullptr;
    }
}

void setCornerButton5Tint(uint32_t tint) {
    eng::Engine::r->ui.panel("cornerButtons").image("b5").tint = tint;
}

void movePausePanel(const eng::Vec3& p) {
    auto& panel = eng::Engine::r->ui.panel("pausePanel");
    panel.x = p.x;
    panel.y = p.y;
}

}  // namespace

// Starts an empty city. The counters get one entry per template because they are indexed by type
// number, and the building and node lists are emptied together to keep their indexes matched.
void ConstructionScript::initialization() {
    defineBuildingTypes();
    nrOfBlds.assign(nrOfTemplates, 0);
    nrOfBldsCompl.assign(nrOfTemplates, 0);
    placedLbs.clear();
    workerPrioList.clear();
    bldRenderers.clear();
}

// Empty means the price can be paid. Silver is tested first, so a player short of both silver and
// goods is told about the silver. Free building is not considered here; callers decide that before
// asking.
std::string ConstructionScript::priceRefusal(int type) const {
    if (type < 0 || type >= static_cast<int>(bldTypes.size())) return {};
    const Building& t = bldTypes[static_cast<size_t>(type)];
    if (InventoryScript::r->items.treasury < t.constMoney) return txt::refuseNoSilver;
    if (InventoryScript::r->checkItem("lumber") < t.constLumber ||
        InventoryScript::r->checkItem("marble") < t.constMarble ||
        InventoryScript::r->checkItem("sculpture") < t.constSculptures)
        return txt::refuseNoResources;
    return {};
}

// Starts a placement from the menu's selection. The tests run from site to price to the palace
// rule, and only the first refusal is shown. Nothing is charged here: payment waits for
// `confirmBld`.
void ConstructionScript::build() {
    // Nothing selected in the menu: the build button has nothing to build.
    if (selectedBld < 0 || selectedBld >= static_cast<int>(bldTypes.size()) || constructing) return;
    const int type = selectedBld;
    // `nrOfBlds` goes up when a building is confirmed, so one still under construction already
    // takes up its site.
    auto n = [&](int t) { return static_cast<int>(nrOfBlds[static_cast<size_t>(t)]); };
    // Being free skips the site tests as well as the price; of the refusals below, only the palace
    // rule still applies.
    const bool free = (type == BldType::warehouse && !hasBuiltWarehouse) || GlobalScript::r->freeMode;
    std::string refusal;
    if (!free) {
        if (type == BldType::farm && !GlobalScript::r->currentEpisode().canHaveFarms) {
            refusal = txt::placeNoCrops;
        } else if (type == BldType::farm || type == BldType::oliveGrove || type == BldType::herder) {
            // Types 6, 7 and 17 draw on the same fertile land. With access 5 and 2, 1 and 2 of
            // them placed, 5 - 5 = 0 and none is left. Having no such land at all gets a different
            // message.
            if (fertileAccess <= 0)
                refusal = txt::placeNoFertileLand;
            else if (fertileAccess - n(6) - n(7) - n(17) <= 0)
                refusal = txt::placeNoFertileLandLeft;
        } else if (const SiteRule* site = siteRule(type)) {
            // The counter is the total number of sites, not what remains, so the buildings already
            // placed are subtracted: 3 sites and 3 buildings leave 0.
            const int32_t sites = this->*(site->counter);
            if (sites <= 0)
                refusal = site->none;
            else if (sites - n(type) <= 0)
                refusal = site->noneLeft;
        }
        // The price is looked at only when the site is fine, so a missing site is reported in
        // preference to missing silver.
        if (refusal.empty()) refusal = priceRefusal(type);
    }
    // One palace even when building is free: a second would share the one palace level.
    if (refusal.empty() && isPalace(type) && n(4) + n(26) + n(27) > 0) refusal = txt::placeOnePalace;
    if (!refusal.empty()) {
        UIScript::r->infoBox(refusal);
        return;
    }
    auto& ui = eng::Engine::r->ui;
    // From here on the screen is switched to placing. `endBuild` reverses the panels, the button
    // tint, the pause panel and the camera factor, so a change made here needs its counterpart
    // there.
    if (currentCat >= 0 && currentCat <= 3) ui.hide(catPanelName(currentCat));
    ui.show("buildControls");
    ui.show("accessText");
    instantiateBld(type);
    setCornerButton5Tint(Rgba{220, 220, 220, 255}.packed());
    movePausePanel(pausePanelHigh);
    CameraScript::r->buildSlow = 0.8f;
    TutorialScript::r->listen(3);
}

// Makes an unplaced record and its preview. Until `confirmBld` the building is in no list, on no
// tile and not paid for, which is why `cancelBld` can simply drop it.
void ConstructionScript::instantiateBld(int type) {
    if (constructing || type < 0 || type >= static_cast<int>(bldTypes.size())) return;
    const Building& t = bldTypes[static_cast<size_t>(type)];
    instLb = newLocalBuilding();
    instLb->type = static_cast<uint8_t>(type);
    // No completion month yet; `confirmBld` sets it.
    instLb->constructionCompletionMonth = -1;
    instLb->width = t.width;
    instLb->depth = t.depth;
    // A copy of the type with its unturned width and depth, from which `rotateBld` works out the
    // turned size.
    instBldType = t;
    instBldTypeNr = type;
    xOffset = t.width * 0.5f;
    zOffset = t.depth * 0.5f;
    // The reset comes before the offsets are stored, since it would wipe them. They lead from the
    // building's corner to its middle: a width of 3 gives 1.5.
    placement = BuildingPlacement{};
    placement.xOffset = xOffset;
    placement.zOffset = zOffset;
    // Consecutive buildings of a kind alternate their looks.
    if (bldTemplate(type).twoLooks && !hasMargin(type))
        instLb->variant = static_cast<uint8_t>(nrOfBlds[static_cast<size_t>(type)] % 2);

    // At most one zone is shown, so the order of the tests counts. A shack or residence being
    // changed by an upgrade or downgrade falls through to the later tests, and a `zoneReq` of 99
    // ends up showing nothing.
    if ((type == BldType::shack || type == BldType::abode) && !upDownGrading)
        displayZone(9, false, false);
    else if (type == BldType::fireStation)
        displayZone(7, false, false);
    else if (type == BldType::market)
        displayZone(6, false, false);
    else if (type == BldType::residence && !upDownGrading)
        displayZone(10, false, false);
    else if (t.zoneType == "fancy")
        displayZone(8, false, false);
    else if (t.zoneReq <= 9)
        displayZone(t.zoneReq, true, false);

    // The model is made from the record, so type, size and variant must be set by now.
    previewNode = makeBldModel(*instLb);
    auto& scene = eng::Engine::r->scene;
    eng::SceneNode* node = scene.get(previewNode);
    node->name = "preview";
    float cx = 0, cz = 0;
    viewCenter(cx, cz);
    // The middle of the view becomes the middle of the building: a view at 20.5 with offset 1.5
    // puts the corner on tile 19. The height is 0 until `placementUpdate` looks it up.
    placement.nPos = {static_cast<float>(eng::roundHalfEven(cx - xOffset)), 0,
                      static_cast<float>(eng::roundHalfEven(cz - zOffset))};
    node->pos = placement.nPos;
    constructing = true;
}

// Keeps the preview under the middle of the view. Positions are whole tiles, so the work is done
// only when the preview reaches another tile.
void ConstructionScript::placementUpdate() {
    if (!constructing || !instLb) return;
    float cx = 0, cz = 0;
    viewCenter(cx, cz);
    // The preview's own offsets, taken when it was made: turning it does not move its origin.
    const int x = eng::roundHalfEven(cx - placement.xOffset), z = eng::roundHalfEven(cz - placement.zOffset);
    if (x == static_cast<int>(placement.oldPos.x) && z == static_cast<int>(placement.oldPos.z)) return;
    // Where no ground height is found the preview sits at 0.
    const float y = groundHeight(cx, cz).value_or(0.0f);
    placement.nPos = {static_cast<float>(x), y, static_cast<float>(z)};
    placement.oldPos = placement.nPos;
    if (eng::SceneNode* node = eng::Engine::r->scene.get(previewNode)) node->pos = placement.nPos;
    // Must follow the new `nPos`, which both checks read.
    checkPlacement();
    // The record stores bytes, so the position is clamped for it. The checks use the unclamped
    // `nPos`: at x -3 the record says 0, but `groundCheck` sees -3 and refuses.
    instLb->xPos = static_cast<uint8_t>(std::clamp(x, 0, 255));
    instLb->zPos = static_cast<uint8_t>(std::clamp(z, 0, 255));
    updateAccessText();
    if (instBldType.zoneSize > 0) displayZoneLiveUpdate(instLb);
}

// Every tile of the footprint has to be clear. Width and depth come from the record, so a turned
// building is tested in its turned shape.
bool ConstructionScript::groundCheck() const {
    if (!instLb) return false;
    const int x = eng::roundHalfEven(placement.nPos.x), z = eng::roundHalfEven(placement.nPos.z);
    const int w = instLb->width, d = instLb->depth, n = sideOf(*this);
    // The outer rows and columns are never built on; test the edges before reading a tile.
    if (x < 1 || z < 1 || x + w > n - 1 || z + d > n - 1) return false;
    for (int i = x; i < x + w; ++i)
        for (int j = z; j < z + d; ++j) {
            const Tile& t = tileGrid(i, j);
            if (!t.clear || t.alwaysBlocked) return false;
        }
    return true;
}

// Every tile tested must carry the resource the type asks for; one wrong tile is enough to refuse.
// 99 means the type needs none.
bool ConstructionScript::resourceCheck() const {
    if (!instLb) return false;
    const Building& t = instBldType;
    if (t.zoneReq == 99) return true;
    int x = eng::roundHalfEven(placement.nPos.x), z = eng::roundHalfEven(placement.nPos.z);
    const int w = instLb->width, d = instLb->depth, n = sideOf(*this);
    if (t.coastal) {
        // The row of water directly in front of the building.
        static const int dx[] = {0, -1, 0, 1}, dz[] = {-1, 0, 1, 0};
        // The whole rectangle moves one tile forward: a building at 10, 20 with rotation 0 is
        // tested at z 19.
        x += dx[instLb->rotation % 4];
        z += dz[instLb->rotation % 4];
    }
    // The shifted rectangle may reach the outer row, which `groundCheck` forbids to the building
    // itself, so the bounds are tested anew against the full map.
    if (x < 0 || z < 0 || x + w > n || z + d > n) return false;
    for (int i = x; i < x + w; ++i)
        for (int j = z; j < z + d; ++j)
            if (tileGrid(i, j).resource != t.zoneReq) return false;
    return true;
}

void ConstructionScript::checkPlacement() {
    placement.groundOK = groundCheck();
    // The resource is tested only on good ground. `confirmBld` depends on this: if the ground is
    // fine and it still may not confirm, the resource is what is missing.
    placement.resourceOK = placement.groundOK && resourceCheck();
    canConfirm = placement.groundOK && placement.resourceOK;
    if (eng::SceneNode* node = eng::Engine::r->scene.get(previewNode))
        node->material = canConfirm ? "normal" : "inactive";
}

// Turns the preview a quarter at a time, returning to 0 after the fourth turn. A square building
// only needs the new angle.
void ConstructionScript::rotateBld() {
    if (!constructing || !instLb) return;
    instLb->rotation = static_cast<uint8_t>((instLb->rotation + 1) % 4);
    eng::SceneNode* node = eng::Engine::r->scene.get(previewNode);
    if (node) node->rot.y = 90.0f * instLb->rotation;
    const Building& t = instBldType;
    if (t.width == t.depth) return;
    // The size is taken from the type and not swapped within the record, so it cannot drift: 3 by
    // 2 becomes 2 by 3 at rotation 1 and 3 by 2 again at rotation 2.
    const bool swapped = instLb->rotation % 2 == 1;
    instLb->width = swapped ? t.depth : t.width;
    instLb->depth = swapped ? t.width : t.depth;
    xOffset = instLb->width * 0.5f;
    zOffset = instLb->depth * 0.5f;
    if (node) node->scale = {static_cast<float>(instLb->width), 1, static_cast<float>(instLb->depth)};
    if (t.zoneSize > 0) displayZoneLiveUpdate(instLb);
    checkPlacement();
}

// Turns the preview into a real building. Each refusal comes before the first change, so a refused
// confirmation leaves the preview open and the city untouched. After that it marks the record,
// takes the price, writes the tiles, enters the lists and clears the placement state.
void ConstructionScript::confirmBld() {
    if (!constructing || !instLb) return;
    const int type = instLb->type;
    const Building& t = bldTypes[static_cast<size_t>(type)];
    // Upgrades and downgrades pass through here too, without the position checks and, below,
    // without a price.
    if (!canConfirm && !upDownGrading) {
        if (!placement.groundOK)
            UIScript::r->infoBox(txt::cityNeedsClearLand);
        else
            UIScript::r->infoBox(txt::fmt<txt::placeNeeds>(requirementName(t.zoneReq)));
        return;
    }
    if (type == BldType::shack && TutorialScript::r->tutorialActive &&
        TutorialScript::r->currentStep == TutStep::buildShackInMarketZone && !checkAccess(instLb, "market")) {
        UIScript::r->infoBox(txt::cityBuildMarketZone);
        return;
    }
    // Decided before `hasBuiltWarehouse` is set further down; read later, the first warehouse
    // would be charged.
    const bool pays =
        !upDownGrading && !GlobalScript::r->freeMode && !(type == BldType::warehouse && !hasBuiltWarehouse);
    // The clock runs while the player places: test the price again before taking it.
    if (pays) {
        std::string refusal = priceRefusal(type);
        if (!refusal.empty()) {
            UIScript::r->infoBox(refusal);
            return;
        }
    }
    // A second owner, because `instLb` is cleared before the method ends.
    std::shared_ptr<LocalBuilding> lb = instLb;
    auto& scene = eng::Engine::r->scene;
    lb->placed = true;
    lb->yPos = placement.nPos.y;
    lb->xPos = static_cast<uint8_t>(eng::roundHalfEven(placement.nPos.x));
    lb->zPos = static_cast<uint8_t>(eng::roundHalfEven(placement.nPos.z));
    // The id is the corner tile, "12 40" for x 12 and z 40, the same form a building has as a
    // console argument.
    lb->id = std::to_string(lb->xPos) + " " + std::to_string(lb->zPos);
    eng::SceneNode* node = scene.get(previewNode);
    if (node) {
        node->name = lb->id;
        // The construction state: the material alone tells it, scaffolding and all.
        node->pos = {static_cast<float>(lb->xPos), lb->yPos, static_cast<float>(lb->zPos)};
        node->material = "construction";
    }
    // A type without building time is finished on the spot, so its effects are applied here.
    if (t.constTime == 0) {
        if (node) node->material = "normal";
        // Only automatic producers get a date: in month 30 with a cooldown of 3 it is 33. Others
        // hold 0.
        lb->nextProduction =
            (!t.outputType.empty() && !t.manualProd) ? TimeScript::r->totalMonths + t.outputCooldown : 0;
        lb->constCompleted = true;
        ++nrOfBldsCompl[static_cast<size_t>(type)];
        applyImmidiateBldEffects(lb, true);
    }
    if (pays) {
        // Costs are passed as negative changes: a price of 50 changes the treasury by -50.
        InventoryScript::r->changeTreasury(-t.constMoney, true);
        if (t.constLumber > 0) InventoryScript::r->changeStockpile("lumber", -t.constLumber, true);
        if (t.constMarble > 0) InventoryScript::r->changeStockpile("marble", -t.constMarble, true);
        if (t.constSculptures > 0) InventoryScript::r->changeStockpile("sculpture", -t.constSculptures, true);
    }
    lb->constructionCompletionMonth = TimeScript::r->totalMonths + t.constTime;
    const int n = sideOf(*this);
    for (int x = lb->xPos; x < std::min(n, lb->xPos + lb->width); ++x)
        for (int z = lb->zPos; z < std::min(n, lb->zPos + lb->depth); ++z) {
            Tile& tile = tileGrid(x, z);
            // The whole footprint is closed to building and its roads removed. This must come
            // before the path markers below, which put road back on some of these tiles.
            tile.clear = false;
            tile.building = true;
            tile.hasRoad = false;
        }
    const TemplatePoint access = placePoint(*lb, t, bldTemplate(type).access);
    // The access point is placed according to the building's position and rotation, then rounded
    // down to the tile it lies in: 12.5 belongs to tile 12.
    lb->accessX = static_cast<uint8_t>(std::clamp(static_cast<int>(std::floor(access.x)), 0, 255));
    lb->accessZ = static_cast<uint8_t>(std::clamp(static_cast<int>(std::floor(access.z)), 0, 255));
    // Market and Park open their walkways when they are finished.
    if (type != BldType::market && type != BldType::park)
        for (const TemplatePoint& p : bldTemplate(type).pathMarkers) {
            const TemplatePoint q = placePoint(*lb, t, p);
            // A marker can fall outside the map; `at` then gives null and the marker is passed
            // over.
            if (Tile* tile =
                    tileGrid.at(static_cast<int>(std::floor(q.x)), static_cast<int>(std::floor(q.z))))
                tile->hasRoad = true;
        }
    if (type == BldType::warehouse) hasBuiltWarehouse = true;
    scene.setEffect(previewNode, "smoke", true);
    changeRoadVals(lb, true);
    makeRoads();
    // The record and its node are added at the same step, so one index serves both lists.
    placedLbs.push_back(lb);
    bldRenderers.push_back(previewNode);
    modelNodes[lb.get()] = previewNode;
    workerPrioList.push_back(lb);
    ++nrOfBlds[static_cast<size_t>(type)];
    endBuild();
    instLb = nullptr;
    // The node now belongs to the placed building, so the preview only lets go of it. `cancelBld`,
    // in contrast, destroys it.
    previewNode = 0;
    placement = BuildingPlacement{};
    constructing = false;
    clearZone();
    if (!upDownGrading) {
        SoundScript::r->playBldPlacement();
        GlobalScript::r->queueSave(0);
        // The price has just been taken from stock, so the card's price marks may have changed and
        // are worked out again.
        updateBuildReqs(selectedBld);
        selectBld(type);
    }
}

// Puts the screen back as it was before `build`. Both confirming and cancelling end here.
void ConstructionScript::endBuild() {
    auto& ui = eng::Engine::r->ui;
    if (currentCat >= 0 && currentCat <= 3) ui.show(catPanelName(currentCat));
    ui.hide("buildControls");
    ui.hide("accessText");
    setCornerButton5Tint(0xFFFFFFFF);
    movePausePanel(pausePanelLow);
    CameraScript::r->buildSlow = 1.0f;
    // The first Warehouse was free: its price line turns to the real price.
    if (selectedBld == 10) selectBld(10);
    TutorialScript::r->clearInds();
}

// Nothing was paid and no tile was written, so removing the preview node and the record is enough.
void ConstructionScript::cancelBld() {
    if (!constructing) return;
    eng::Engine::r->scene.destroy(previewNode);
    previewNode = 0;
    instLb = nullptr;
    placement = BuildingPlacement{};
    constructing = false;
    clearZone();
    endBuild();
}

// Adds what a working building gives the city. With `bldCreation` false the army limit and the
// worker demand are left alone, so a caller whose building is already counted there does not count
// it twice.
void ConstructionScript::applyImmidiateBldEffects(const std::shared_ptr<LocalBuilding>& lb,
                                                  bool bldCreation) {
    const Building* t = lb ? typeOf(*lb) : nullptr;
    if (!t) return;
    lb->active = true;
    InventoryScript::r->changeAuthority(t->authorityIncr, true);
    InventoryScript::r->changeCurrentArmySize(t->soldierSupply, true, true);
    InventoryScript::r->changeStockpileCap(t->storageIncr, true);
    if (t->workerSupply > 0) {
        InventoryScript::r->changeWorkerSupply(t->workerSupply, true);
        // Workers are shared out again after each change of supply or demand.
        assignWorkers();
    }
    if (bldCreation) {
        InventoryScript::r->changeMaxArmySize(t->maxArmySizeIncr, true);
        if (t->workerDemand > 0) {
            InventoryScript::r->changeWorkerDemand(t->workerDemand, true);
            assignWorkers();
        }
    }
    changeAccess(lb, 1);
    if (lb->type <= 2) updateExtraTaxAmount();
    if (isPalace(lb->type))
        for (int h = 0; h <= 2; ++h) ++bldTypes[static_cast<size_t>(h)].outputAmount;
}

#ifdef OIKIST_DEV
void ConstructionScript::finishAllConst() {
    // Only the completion month is moved, to the next one; no building is finished here.
    for (const auto& lb : placedLbs)
        if (!lb->constCompleted) lb->constructionCompletionMonth = TimeScript::r->totalMonths + 1;
}
#endif

// Runs two countdowns in steps: the buildings an earthquake brings down one after another, and the
// flashing of the zone display.
void ConstructionScript::fixedStep() {
    if (!earthQuakeBlds.empty()) {
        const int32_t before = earthQuakeDelay--;
        // The value before the decrement is tested, so a delay of 25 brings down the next building
        // on the 25th step, and a delay of 0 or 1 does so at once.
        if (before <= 1) {
            // A held copy, taken off the list before the destruction, so the record stays alive
            // and is no longer queued while `bldDestruction` works.
            std::shared_ptr<LocalBuilding> lb = earthQuakeBlds.front();
            earthQuakeBlds.erase(earthQuakeBlds.begin());
            bldDestruction(lb);
            if (earthQuakeBlds.empty()) {
                CameraScript::r->cameraShake = 5;
            }
            earthQuakeDelay = 25;
            GlobalScript::r->queueSave(0);
        }
    }
    if (zoneFlash > 0) {
        const int32_t before = zoneFlash--;
        // From 30 the value 11 is met on the 20th step; the display then switches and the count
        // returns to 30, giving a change every 20 steps. A count started at 10 or less runs out
        // without switching.
        if (before == 11) {
            zoneFlashOn = !zoneFlashOn;
            if (eng::SceneNode* c = eng::Engine::r->scene.get(zoneContainer)) c->visible = zoneFlashOn;
            zoneFlash = 30;
        }
    }
}

void ConstructionScript::viewCenter(float& x, float& z) const {
    const eng::Vec3 c = CameraScript::r->viewCenter();
    x = c.x;
    z = c.z;
}

// Stores the position and moves the camera. `viewCenter` asks the camera, so setting the members
// alone would not move the preview.
void ConstructionScript::setViewCenter(float x, float z) {
    viewCenterX = x;
    viewCenterZ = z;
    CameraScript::r->setViewCenter(x, z);
}

// Places a building by going through the same steps as a player, so the same refusals and costs
// apply.
void ConstructionScript::place(int type, int x, int z, int rot) {
    // A preview left open by a refused confirmation gives way to the new placement.
    if (constructing) cancelBld();
    selectBld(type);
    build();
    // Still false when `build` refused; there is no preview to turn or confirm.
    if (!constructing) return;
    for (int i = 0; i < rot; ++i) rotateBld();
    // Adding the offset makes the rounding land on the wanted tile: x 12 with offset 1.5 centres
    // the view at 13.5, and 13.5 - 1.5 is 12. The preview's own offsets are used because turning
    // does not change them.
    setViewCenter(x + placement.xOffset, z + placement.zOffset);
    // `confirmBld` uses the position and check results that `placementUpdate` leaves behind, so a
    // frame is run between moving the view and confirming.
    eng::Engine::r->frame(1.0 / 30);
    confirmBld();
}

void ConstructionScript::previewPress(bool down) {
    if (!constructing) return;
    // The preview moves with the view: holding it must not pan the camera.
    placement.draging = down;
    // Releasing the preview gives the camera back its movement.
    CameraScript::r->dontMove = down;
}
