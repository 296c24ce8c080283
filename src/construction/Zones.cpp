// Service zones, access counts, overlays and the road network.
#include <algorithm>

#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "presentation/Texts.h"

namespace {

// The grid side used for scans: the map's size, never beyond the tiles that exist.
int sideOf(const ConstructionScript& c) { return std::max(0, std::min<int>(c.gridSize, c.tileGrid.size())); }

// Overlay tile kinds as a mask of the coverages that are shown on the tile.
constexpr int kMarket = 1, kInspector = 2, kFancy = 4, kResource = 8;

// displayZone hands the result to instZoneTile as the node's model. kResource has no combined
// cases because overlayKind returns it only on its own.
const char* tileKindName(int mask) {
    switch (mask) {
        case kMarket:
            return "marketZone";
        case kInspector:
            return "fireStationZone";
        case kFancy:
            return "fancyZone";
        case kMarket | kInspector:
            return "marketFireStationZone";
        case kMarket | kFancy:
            return "marketFancyZone";
        case kInspector | kFancy:
            return "fireStationFancyZone";
        case kMarket | kInspector | kFancy:
            return "marketFireStaionFancyZone";
        case kResource:
            return "resourceZone";
        default:
            return "";
    }
}

// The counters hold how many zones overlap on a tile, so anything above zero means covered. Market
// and fancy together give 1 | 4 = 5.
int coverage(const Tile& t) {
    return (t.marketAccess > 0 ? kMarket : 0) | (t.inspectorAccess > 0 ? kInspector : 0) |
           (t.fancyAccess > 0 ? kFancy : 0);
}

// Which overlay tile an overlay code draws on a tile, as a mask; 0 = none.
int overlayKind(int code, const Tile& t) {
    // The low codes are compared directly with the tile's resource number, so a tile holding
    // TileResource::none (99) never matches.
    if (code >= 0 && code <= 5) return t.resource == code ? kResource : 0;
    int c = coverage(t);
    switch (code) {
        case 6:
            return c & kMarket;
        case 7:
            return c & kInspector;
        case 8:
            return c & kFancy;
        case 9:
            // Coverage outside the chosen pair is masked off: a tile with market and fancy (5)
            // gives 5 & 3 = 1, drawn as market alone.
            return c & (kMarket | kInspector);
        case 10:
            return c;
        default:
            return 0;
    }
}

}  // namespace

// Makes sure the three parent nodes exist before tiles are hung under them. A container is created
// again when its id is unset or the scene no longer finds it, and its pool is then emptied because
// the ids in it belonged to the former container.
void ConstructionScript::ensureContainers() {
    auto& scene = eng::Engine::r->scene;
    auto make = [&](int& id, const char* name, NodePool* pool) {
        if (id && scene.get(id)) return;
        id = scene.create(name, "container");
        scene.get(id)->layer = "overlay";
        if (pool) *pool = NodePool{};
    };
    make(zoneContainer, "zoneContainer", &zoneTiles);
    make(zoneContainerB, "zoneContainerB", &zoneTilesB);
    make(roadContainer, "roadContainer", &roadTiles);
}

// Adds amount to one access counter on each tile in reach of the building. To take a zone away,
// call it with the opposite amount while position, size and zone type are unchanged; otherwise
// counts are left behind on some tiles.
void ConstructionScript::changeAccess(const std::shared_ptr<LocalBuilding>& lb, int8_t amount) {
    const Building* t = lb ? typeOf(*lb) : nullptr;
    if (!t || t->zoneSize == 0) return;
    // Selecting the counter once as a member pointer lets a single loop serve the three zone
    // types.
    int8_t Tile::*count = nullptr;
    if (t->zoneType == "market")
        count = &Tile::marketAccess;
    else if (t->zoneType == "inspector")
        count = &Tile::inspectorAccess;
    else if (t->zoneType == "fancy")
        count = &Tile::fancyAccess;
    if (!count) return;
    const int n = sideOf(*this), s = t->zoneSize;
    // The zone is the footprint grown by s tiles on each side: xPos 10, width 2 and s 3 cover x 7
    // to 14. Row and column 0 are left out by the lower limit of 1.
    const int x0 = std::max(1, lb->xPos - s), x1 = std::min(n - 1, lb->xPos + lb->width + s - 1);
    const int z0 = std::max(1, lb->zPos - s), z1 = std::min(n - 1, lb->zPos + lb->depth + s - 1);
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) {
            Tile& tile = tileGrid(x, z);
            if (tile.alwaysBlocked) continue;
            tile.*count = static_cast<int8_t>(tile.*count + amount);
        }
}

// One covered tile anywhere under the footprint is enough. The upper ends are cut to the grid
// because tileGrid is read unchecked.
bool ConstructionScript::hasAccess(const LocalBuilding& lb, Access kind) const {
    const int n = sideOf(*this);
    const int x1 = std::min(n, lb.xPos + lb.width), z1 = std::min(n, lb.zPos + lb.depth);
    for (int x = lb.xPos; x < x1; ++x)
        for (int z = lb.zPos; z < z1; ++z) {
            const Tile& t = tileGrid(x, z);
            const int8_t v = kind == Access::market  ? t.marketAccess
                             : kind == Access::fancy ? t.fancyAccess
                                                     : t.inspectorAccess;
            if (v > 0) return true;
        }
    return false;
}

// Maps the zone name to an Access value for hasAccess. An unknown name is logged and answers
// false, as does a null building.
bool ConstructionScript::checkAccess(const std::shared_ptr<LocalBuilding>& lb,
                                     const std::string& type) const {
    Access kind;
    if (type == "fancy")
        kind = Access::fancy;
    else if (type == "market")
        kind = Access::market;
    else if (type == "inspector")
        kind = Access::inspector;
    else {
        eng::log("Error: '" + type + "' not correct");
        return false;
    }
    return lb && hasAccess(*lb, kind);
}

// Adds or removes the building's road value on its footprint and a ring one tile wide around it,
// corners included. A removal undoes an addition only if the building's position and the tile
// heights are the same in both calls.
void ConstructionScript::changeRoadVals(const std::shared_ptr<LocalBuilding>& lb, bool add) {
    const Building* t = lb ? typeOf(*lb) : nullptr;
    if (!t) return;
    const int n = sideOf(*this);
    // For xPos 5 and width 2 this spans x 4 to 7.
    const int x0 = std::max(0, lb->xPos - 1), x1 = std::min(n - 1, lb->xPos + lb->width);
    const int z0 = std::max(0, lb->zPos - 1), z1 = std::min(n - 1, lb->zPos + lb->depth);
    const uint8_t v = t->roadVal;
    // Only tiles on the building's own level get road value: a terrace above or below does not.
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) {
            Tile& tile = tileGrid(x, z);
            // The sum wraps at 256, so subtracting the same value restores the old one even after
            // an overflow.
            if (tile.height - 0.02f <= lb->yPos && lb->yPos <= tile.height + 0.02f)
                tile.roadVal = static_cast<uint8_t>(add ? tile.roadVal + v : tile.roadVal - v);
        }
}

// Rebuilds the road nodes from the tiles' roadVal, so it has to run after changeRoadVals for a
// change to show. Nodes are reused in scan order, and a given node may stand on a different tile
// after each call.
void ConstructionScript::makeRoads() {
    ensureContainers();
    auto& scene = eng::Engine::r->scene;
    const int n = sideOf(*this);
    size_t used = 0;
    for (int x = 0; x < n; ++x)
        for (int z = 0; z < n; ++z) {
            Tile& tile = tileGrid(x, z);
            if (tile.building) continue;  // a building keeps its own path tiles
            if (!(tile.clear && !tile.alwaysBlocked && tile.roadVal >= 10)) {
                tile.hasRoad = false;
                continue;
            }
            tile.hasRoad = true;
            // The pool grows only when the roads outnumber the nodes made so far.
            if (used == roadTiles.nodes.size())
                roadTiles.nodes.push_back(scene.create("road", "", roadContainer));
            eng::SceneNode* node = scene.get(roadTiles.nodes[used]);
            // Exactly 10 gives the simple model; the test above has already ruled out lower
            // values.
            node->model = tile.roadVal == 10 ? "simpleRoad" : "properRoad";
            node->pos = {x + 0.5f, tile.height, z + 0.5f};
            // The running index turns the pieces through 0, 90, 180 and 270 degrees in sequence;
            // index 5 gets 90.
            node->rot = {0, 0, static_cast<float>((used % 4) * 90)};
            node->visible = true;
            ++used;
        }
    // Hides what the previous call showed beyond the new count: going from 12 roads to 9 hides
    // nodes 9, 10 and 11. Nodes past the old count are already hidden.
    for (size_t i = used; i < roadTiles.used; ++i)
        if (eng::SceneNode* node = scene.get(roadTiles.nodes[i])) node->visible = false;
    roadTiles.used = used;
    scene.touch();
}

// Shows the next pooled node at tile (x, z) and remembers its id, which is what extendZoneTile
// stretches afterwards. The coordinates must lie on the grid, since the height is read unchecked.
int ConstructionScript::instZoneTile(int x, int z, const std::string& tile, bool live) {
    ensureContainers();
    auto& scene = eng::Engine::r->scene;
    NodePool& pool = live ? zoneTilesB : zoneTiles;
    if (pool.used == pool.nodes.size())
        pool.nodes.push_back(scene.create("zoneTile", "", live ? zoneContainerB : zoneContainer));
    int id = pool.nodes[pool.used++];
    eng::SceneNode* node = scene.get(id);
    // Live tiles sit 0.04 higher than the standing overlay, which keeps the two from sharing a
    // plane where they overlap.
    const float h = tileGrid(x, z).height + (live ? 0.1f : 0.06f);
    node->model = tile;
    node->pos = {static_cast<float>(x), h, static_cast<float>(z)};
    // A reused node may still carry the stretch of an earlier run.
    node->scale = {1, 1, 1};
    node->visible = true;
    (live ? lastZoneTileLive : lastZoneTile) = id;
    return id;
}

// Lengthens the latest tile by one along z instead of spending another node. A run of three tiles
// from z 4 is one node at z 4 with scale.z 3.
void ConstructionScript::extendZoneTile(bool live) {
    eng::SceneNode* node = eng::Engine::r->scene.get(live ? lastZoneTileLive : lastZoneTile);
    if (node) node->scale.z += 1;
}

void ConstructionScript::displayZone(int zoneType, bool blink, bool affectBlds) {
    // Has to come first: it resets zoneFlash and zoneShown, which are set further down.
    clearZone();
    ensureContainers();
    auto& scene = eng::Engine::r->scene;
    scene.get(zoneContainer)->visible = true;
    if (blink) {
        zoneFlash = 30;
        zoneFlashOn = true;
    }
    if (zoneType >= 6 && zoneType <= 8) {
        // Both tables are indexed by zoneType - 6, so their order must follow codes 6, 7 and 8.
        static const char* kinds[] = {"market", "inspector", "fancy"};
        const Rgba cols[] = {marketZoneCol, fireStationZoneCol, fancyZoneCol};
        tintedBldMaterial = cols[zoneType - 6];
        if (affectBlds)
            for (size_t i = 0; i < placedLbs.size() && i < bldRenderers.size(); ++i) {
                // placedLbs and bldRenderers are parallel lists: entry i of one is the scene node
                // of entry i of the other.
                const auto& lb = placedLbs[i];
                if (!lb->constCompleted || !checkAccess(lb, kinds[zoneType - 6])) continue;
                if (eng::SceneNode* node = scene.get(bldRenderers[i])) {
                    node->material = "tinted";
                    node->tint = tintedBldMaterial.packed();
                }
            }
    } else if (zoneType == 9 || zoneType == 10) {
        tintedBldMaterial = redColor;
    }
    zoneShown = zoneType;
    const int n = sideOf(*this);
    for (int x = 0; x <= n - 2; ++x) {
        int prevKind = 0;
        for (int z = 0; z <= n - 2; ++z) {
            const Tile& t = tileGrid(x, z);
            const int kind = overlayKind(zoneType, t);
            if (kind) {
                // A run continues only while kind and height both stay the same. Market, market,
                // none, market in one column gives two nodes, the first with scale.z 2.
                if (z > 0 && prevKind == kind && tileGrid(x, z - 1).height == t.height)
                    extendZoneTile(false);
                else
                    instZoneTile(x, z, tileKindName(kind), false);
            }
            prevKind = kind;
        }
    }
    scene.touch();
}

// Redraws the zone of a single building from the second pool, leaving the tiles of displayZone
// alone. A null building or one without a zone just clears the previous live tiles.
void ConstructionScript::displayZoneLiveUpdate(const std::shared_ptr<LocalBuilding>& lb) {
    const Building* t = lb ? typeOf(*lb) : nullptr;
    ensureContainers();
    auto& scene = eng::Engine::r->scene;
    for (size_t i = 0; i < zoneTilesB.used; ++i)
        if (eng::SceneNode* node = scene.get(zoneTilesB.nodes[i])) node->visible = false;
    zoneTilesB.used = 0;
    lastZoneTileLive = 0;
    if (!t || t->zoneSize == 0) return;
    const char* kind = lb->type == BldType::fireStation
                           ? "fireStationZone"
                           : (lb->type == BldType::market ? "marketZone" : "fancyZone");
    const int n = sideOf(*this), s = t->zoneSize;
    // Same reach as in changeAccess, except that the upper limit is n - 2, the last row and column
    // that displayZone draws.
    const int x0 = std::max(1, lb->xPos - s), x1 = std::min(n - 2, lb->xPos + lb->width + s - 1);
    const int z0 = std::max(1, lb->zPos - s), z1 = std::min(n - 2, lb->zPos + lb->depth + s - 1);
    for (int x = x0; x <= x1; ++x) {
        // Only the tile just drawn below in this column may be stretched, never one of another run.
        bool prevDrawn = false;
        for (int z = z0; z <= z1; ++z) {
            const Tile& tile = tileGrid(x, z);
            if (tile.alwaysBlocked) {
                prevDrawn = false;
                continue;
            }
            if (prevDrawn && tileGrid(x, z - 1).height == tile.height)
                extendZoneTile(true);
            else
                instZoneTile(x, z, kind, true);
            prevDrawn = true;
        }
    }
    scene.touch();
}

// Hides the tiles of both pools but keeps the nodes, so the next overlay reuses them from index 0.
void ConstructionScript::clearZone() {
    auto& scene = eng::Engine::r->scene;
    for (NodePool* pool : {&zoneTiles, &zoneTilesB}) {
        for (size_t i = 0; i < pool->used; ++i)
            if (eng::SceneNode* node = scene.get(pool->nodes[i])) node->visible = false;
        pool->used = 0;
    }
    lastZoneTile = lastZoneTileLive = 0;
    zoneShown = -1;
    if (eng::SceneNode* c = scene.get(zoneContainer)) c->visible = true;
    normalizeBldMaterials();
    zoneFlash = 0;
    scene.touch();
}

void ConstructionScript::updateAccessText() {
    auto& label = eng::Engine::r->ui.panel("accessText").label("text");
    // The text is blanked when no building is selected or its type number is above 2.
    if (!instLb || instLb->type > 2) {
        label.text = "";
        return;
    }
    auto yesNo = [&](const char* kind) { return checkAccess(instLb, kind) ? txt::zoneYes : txt::zoneNo; };
    std::string text = txt::fmt<txt::zoneMarket>(yesNo("market"));
    text += txt::fmt<txt::zoneFireStation>(yesNo("inspector"));
    if (instLb->type == BldType::residence) text += txt::fmt<txt::zoneFancyArea>(yesNo("fancy"));
    label.text = text;
}
