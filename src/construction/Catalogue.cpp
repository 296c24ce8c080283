// The building catalogue, the building templates and the record helpers.
#include <algorithm>
#include <array>
#include <cmath>

#include "construction/ConstructionScript.h"
#include "engine/Random.h"
#include "gameflow/SaveJson.h"

namespace {

// Template data per kind: model size, second look, entrance, own paths, chimneys and
// the kind's place in the construction menu. Points are in tiles from the footprint's
// low corner at rotation 0 (the front faces -z), margin ring included.
std::vector<BldTemplate> makeTemplates() {
    using P = TemplatePoint;
    // Each kind starts as a default BldTemplate: one tile, no paths, category 99. A new kind
    // without its own set call below would keep those values and stay out of the menu.
    std::vector<BldTemplate> t(ConstructionScript::nrOfTemplates);
    // Half tiles are tile centres: {0.5, -0.5} is the middle of the tile just in front of the
    // first column, outside the footprint. `w` and `d` leave the margin ring out although the
    // points count it, so the palace's 4 by 4 has its entrance at x 2.5 of a 6 tile wide
    // footprint.
    auto set = [&](int type, uint8_t w, uint8_t d, bool looks, P access, std::vector<P> paths,
                   std::vector<P> smoke, int cat, int pos) {
        // The braces fill BldTemplate by position, so reordering its members means reordering this
        // list. The index is not checked; `type` must be below nrOfTemplates.
        t[type] = BldTemplate{w, d, looks, access, std::move(paths), std::move(smoke), cat, pos};
    };
    // Houses share one square footprint, so an upgrade fits the same origin.
    set(0, 2, 2, true, {0.5f, -0.5f}, {}, {{1.5f, 1.5f}}, 0, 0);
    set(1, 2, 2, true, {0.5f, -0.5f}, {}, {{1.5f, 1.5f}}, 0, 1);
    set(2, 2, 2, true, {0.5f, -0.5f}, {}, {{1.5f, 1.5f}}, 0, 2);
    // The market's stalls stand around a walkway that opens when it is finished.
    set(3, 2, 2, false, {0.5f, -0.5f}, {{0.5f, 0.5f}, {1.5f, 0.5f}}, {}, 0, 3);
    // The palace levels share one footprint; the front row of the ring is its forecourt.
    for (int p : {4, 26, 27})
        set(p, 4, 4, false, {2.5f, -0.5f}, {{1.5f, 0.5f}, {2.5f, 0.5f}, {3.5f, 0.5f}}, {}, p == 4 ? 2 : 99,
            0);
    set(5, 1, 1, true, {0.5f, -0.5f}, {}, {}, 3, 8);
    // Fertile-land kinds cover 16 tiles, the other resource kinds 4.
    set(6, 4, 4, true, {1.5f, -0.5f}, {}, {}, 1, 0);
    set(7, 4, 4, true, {1.5f, -0.5f}, {}, {}, 1, 1);
    set(8, 3, 3, false, {1.5f, -0.5f}, {{1.5f, 0.5f}, {1.5f, 1.5f}, {1.5f, 2.5f}}, {}, 3, 3);
    set(9, 2, 2, false, {0.5f, -0.5f}, {}, {}, 3, 4);
    set(10, 3, 2, false, {1.5f, -0.5f}, {}, {}, 2, 3);
    set(11, 3, 4, false, {2.5f, -0.5f}, {{2.5f, 0.5f}}, {}, 3, 0);
    set(12, 4, 5, false, {2.5f, -0.5f}, {{2.5f, 0.5f}, {3.5f, 0.5f}}, {}, 3, 1);
    set(13, 2, 2, true, {0.5f, -0.5f}, {}, {}, 1, 2);
    set(14, 2, 2, false, {0.5f, -0.5f}, {}, {}, 1, 3);
    set(15, 2, 2, false, {0.5f, -0.5f}, {}, {{1.5f, 1.5f}}, 1, 4);
    // The fishery's front faces the water; its entrance is on the land side.
    set(16, 2, 1, false, {0.5f, 1.5f}, {}, {}, 1, 5);
    set(17, 4, 4, true, {1.5f, -0.5f}, {}, {}, 1, 6);
    set(18, 2, 2, false, {0.5f, -0.5f}, {}, {{1.5f, 1.5f}}, 1, 7);
    set(19, 2, 2, false, {0.5f, -0.5f}, {}, {{1.5f, 1.5f}}, 1, 8);
    set(20, 3, 2, false, {1.5f, -0.5f}, {}, {}, 2, 1);
    set(21, 2, 2, false, {0.5f, -0.5f}, {}, {}, 2, 2);
    set(22, 4, 4, false, {2.5f, -0.5f}, {{2.5f, 0.5f}}, {}, 3, 2);
    set(23, 3, 3, false, {1.5f, -0.5f}, {}, {{2.5f, 2.5f}}, 2, 4);
    set(24, 2, 2, false, {0.5f, -0.5f}, {}, {}, 2, 5);
    set(25, 2, 2, false, {0.5f, -0.5f}, {}, {}, 3, 6);
    set(28, 1, 1, true, {0.5f, -0.5f}, {}, {}, 3, 7);
    set(29, 1, 1, false, {0.5f, -0.5f}, {}, {}, 3, 5);
    set(30, 3, 2, false, {1.5f, -0.5f}, {}, {{2.5f, 1.5f}}, 1, 9);
    return t;
}

// The table is built on the first call and then lives until the program ends, so references handed
// out by bldTemplate stay valid and no start-up order between source files matters.
const std::vector<BldTemplate>& templates() {
    static const std::vector<BldTemplate> t = makeTemplates();
    return t;
}

// One row of kPrices. Rows carry no index and are found by position, so their order must match
// BldType::Kind. A row put in the middle would shift the prices of the kinds after it.
struct Prices {
    const char* name;
    uint8_t time;
    int16_t money, lumber, marble, sculptures;
    uint8_t roadVal;
    float height;
};

// Construction, size and roads, by kind.
constexpr std::array<Prices, 31> kPrices{{
    {"Shack", 2, 5, 4, 0, 0, 10, 0.55f},
    {"Abode", 3, 10, 6, 0, 0, 10, 0.55f},
    {"Residence", 4, 15, 8, 2, 0, 10, 0.8f},
    {"Market", 2, 16, 10, 4, 0, 10, 0.8f},
    {"Palace", 6, 25, 12, 10, 0, 1, 0.8f},
    {"Tree", 0, 3, 0, 0, 0, 1, 0.8f},
    {"Farm", 3, 10, 8, 0, 0, 0, 0.4f},
    {"Olive grove", 3, 10, 8, 0, 0, 0, 0.8f},
    {"Park", 3, 12, 4, 0, 0, 1, 0.55f},
    {"Monument", 2, 8, 0, 1, 1, 1, 0.8f},
    {"Warehouse", 3, 10, 10, 0, 0, 10, 0.8f},
    {"Modest temple", 12, 50, 18, 25, 3, 1, 2.0f},
    {"Grand temple", 18, 60, 22, 40, 5, 1, 2.0f},
    {"Lumber mill", 3, 10, 0, 0, 0, 0, 0.55f},
    {"Marble quarry", 3, 10, 6, 0, 0, 0, 0.55f},
    {"Bronze smelter", 3, 10, 6, 0, 0, 0, 0.55f},
    {"Fishery", 2, 8, 6, 0, 0, 1, 0.55f},
    {"Herder", 3, 8, 4, 0, 0, 0, 0.4f},
    {"Sculptor", 4, 10, 10, 0, 0, 10, 0.8f},
    {"Weaponsmith", 4, 10, 10, 0, 0, 10, 0.8f},
    {"Trade station", 3, 10, 12, 0, 0, 10, 0.8f},
    {"Fire station", 3, 15, 6, 0, 0, 10, 0.8f},
    {"Theatre", 10, 35, 14, 18, 2, 1, 0.8f},
    {"Barracks", 4, 10, 14, 0, 0, 10, 0.8f},
    {"Tower", 8, 10, 10, 18, 0, 0, 2.0f},
    {"Square", 0, 8, 0, 0, 0, 1, 0.5f},
    {"Palace", 6, 40, 12, 20, 0, 1, 0.8f},
    {"Palace", 6, 55, 12, 30, 0, 1, 0.8f},
    {"Column", 0, 5, 0, 1, 0, 1, 0.8f},
    {"Fountain", 2, 8, 0, 1, 0, 1, 0.5f},
    {"Mint", 5, 10, 12, 2, 0, 10, 0.8f},
}};

// One row of kEffects, also found by position. `every` becomes outputCooldown and `holds`
// outputStorageLimit: the sculptor's row gives 1 sculpture, cooldown 5, limit 3, from 1 marble and
// 1 bronze. `output` and `zone` must be "" when there is none, since they are assigned straight to
// a std::string; only typeA and typeB may be null.
struct Effects {
    const char* output;
    uint8_t amount, every, holds;
    bool manual;
    uint8_t inA;
    const char* typeA;
    uint8_t inB;
    const char* typeB;
    int8_t authority;
    uint8_t workerSupply, workerDemand, storage, army;
    const char* zone;
    uint8_t zoneSize, zoneReq;
};

// Production, effects and zones, by kind.
const std::array<Effects, 31> kEffects{{
    {"silver", 1, 12, 5, false, 0, nullptr, 0, nullptr, -2, 1, 0, 0, 0, "", 0, 99},
    {"silver", 3, 12, 10, false, 0, nullptr, 0, nullptr, 0, 1, 0, 0, 0, "", 0, 99},
    {"silver", 6, 12, 20, false, 0, nullptr, 0, nullptr, 5, 1, 0, 0, 0, "", 0, 99},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, "market", 5, 99},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 12, 0, 0, 0, 0, "fancy", 2, 99},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, "", 0, 99},
    {"food", 6, 12, 20, false, 0, nullptr, 0, nullptr, 0, 0, 1, 0, 0, "", 0, 0},
    {"oil", 4, 12, 20, false, 0, nullptr, 0, nullptr, 0, 0, 1, 0, 0, "", 0, 0},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 3, 0, 0, 0, 0, "fancy", 2, 99},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 5, 0, 0, 0, 0, "fancy", 2, 99},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 0, 0, 0, 20, 0, "", 0, 99},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 10, 0, 0, 0, 0, "fancy", 2, 99},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 12, 0, 0, 0, 0, "fancy", 2, 99},
    {"lumber", 8, 12, 16, false, 0, nullptr, 0, nullptr, 0, 0, 1, 0, 0, "", 0, 1},
    {"marble", 4, 12, 10, false, 0, nullptr, 0, nullptr, 0, 0, 1, 0, 0, "", 0, 2},
    {"bronze", 3, 12, 10, false, 0, nullptr, 0, nullptr, 0, 0, 1, 0, 0, "", 0, 3},
    {"food", 4, 12, 10, false, 0, nullptr, 0, nullptr, 0, 0, 1, 0, 0, "", 0, 4},
    {"wool", 5, 12, 10, false, 0, nullptr, 0, nullptr, 0, 0, 1, 0, 0, "", 0, 0},
    {"sculpture", 1, 5, 3, true, 1, "marble", 1, "bronze", 0, 0, 1, 0, 0, "", 0, 99},
    {"weapon", 1, 3, 3, true, 1, "lumber", 1, "bronze", 0, 0, 1, 0, 0, "", 0, 99},
    {"", 0, 12, 0, false, 0, nullptr, 0, nullptr, 0, 0, 1, 0, 0, "", 0, 99},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 0, 0, 1, 0, 0, "inspector", 7, 99},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 8, 0, 0, 0, 0, "fancy", 2, 99},
    {"soldier", 1, 3, 5, true, 1, "weapon", 0, nullptr, 0, 0, 1, 0, 15, "", 0, 99},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, "", 0, 5},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, "", 0, 99},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 16, 0, 0, 0, 0, "fancy", 2, 99},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 20, 0, 0, 0, 0, "fancy", 2, 99},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, "", 0, 99},
    {"", 0, 0, 0, false, 0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, "fancy", 2, 99},
    {"silver", 12, 12, 36, false, 0, nullptr, 0, nullptr, 0, 0, 1, 0, 0, "", 0, 99},
}};

// The upgrade price of one palace level (the palace panel raises a level for this much).
constexpr int16_t kPalaceUpgradeMoney = 15;
// Marble part of the same upgrade price; defineBuildingTypes multiplies both parts by the level.
constexpr int16_t kPalaceUpgradeMarble = 10;

}  // namespace

// These kinds have a ring one tile wide around the model, which defineBuildingTypes adds to the
// footprint. Adding a kind here also means moving its template points by one tile, because they
// count from the ring's corner.
bool ConstructionScript::hasMargin(int type) {
    return type == BldType::palace || type == BldType::modestTemple || type == BldType::grandTemple ||
           type == BldType::theatre || type == BldType::palaceLv1 || type == BldType::palaceLv2;
}

// The three levels have the indices 4, 26 and 27, so a range test like BldType::household would
// not work.
bool ConstructionScript::isPalace(int type) {
    return type == BldType::palace || type == BldType::palaceLv1 || type == BldType::palaceLv2;
}

// An index out of range gets a shared default template rather than an error, so callers can use
// the reference without a test but cannot tell a bad index from the result.
const BldTemplate& ConstructionScript::bldTemplate(int type) {
    static const BldTemplate none{};
    if (type < 0 || type >= nrOfTemplates) return none;
    return templates()[static_cast<size_t>(type)];
}

// Rebuilds the whole catalogue by joining templates, kPrices and kEffects on the same index, then
// corrects the fishery and the upper palaces. assign replaces the elements, so pointers from
// typeOf must not be kept across a call. inputCooldown and soldierSupply are in none of the tables
// and keep Building's zero.
void ConstructionScript::defineBuildingTypes() {
    bldTypes.assign(nrOfTemplates, Building{});
    for (int t = 0; t < nrOfTemplates; ++t) {
        Building& b = bldTypes[static_cast<size_t>(t)];
        const BldTemplate& tpl = bldTemplate(t);
        b.type = static_cast<uint8_t>(t);
        b.width = tpl.modelWidth;
        b.depth = tpl.modelDepth;
        // One tile on either side makes two per direction: the grand temple's 4 by 5 model gets a
        // footprint of 6 by 7.
        if (hasMargin(t)) {
            b.width = static_cast<uint8_t>(b.width + 2);
            b.depth = static_cast<uint8_t>(b.depth + 2);
        }
        // Neither this lookup nor the one in kEffects is checked, so both tables need at least
        // nrOfTemplates rows. Raising that number means adding a row to each.
        const Prices& p = kPrices[static_cast<size_t>(t)];
        b.bldName = p.name;
        b.constTime = p.time;
        b.constMoney = p.money;
        b.constLumber = p.lumber;
        b.constMarble = p.marble;
        b.constSculptures = p.sculptures;
        b.roadVal = p.roadVal;
        b.height = p.height;
        const Effects& e = kEffects[static_cast<size_t>(t)];
        b.outputType = e.output;
        b.outputAmount = e.amount;
        b.outputCooldown = e.every;
        b.outputStorageLimit = e.holds;
        b.manualProd = e.manual;
        b.inputAmountA = e.inA;
        b.inputAmountB = e.inB;
        // Building a std::string from a null pointer is undefined, so a missing input becomes an
        // empty string here.
        b.inputTypeA = e.typeA ? e.typeA : "";
        b.inputTypeB = e.typeB ? e.typeB : "";
        b.authorityIncr = e.authority;
        b.workerSupply = e.workerSupply;
        b.workerDemand = e.workerDemand;
        b.storageIncr = e.storage;
        b.maxArmySizeIncr = e.army;
        b.zoneType = e.zone;
        b.zoneSize = e.zoneSize;
        b.zoneReq = e.zoneReq;
    }
    // No table has a column for `coastal`, so it is set by hand. The size repeats the template's 2
    // by 1 and has to be changed in both places.
    Building& fishery = bldTypes[BldType::fishery];
    fishery.width = 2;
    fishery.depth = 1;
    fishery.coastal = true;
    // The upper palace levels cost the base palace plus one or two upgrades.
    const Building& base = bldTypes[BldType::palace];
    // Must follow the loop above, which fills the base palace. Level 1 costs 25 + 15 = 40 money
    // and 10 + 10 = 20 marble, level 2 costs 55 and 30. These overwrite the kPrices rows of 26 and
    // 27, so editing the four cost figures there changes nothing; time, road value and height
    // still come from the rows.
    for (int level = 1; level <= 2; ++level) {
        Building& p = bldTypes[level == 1 ? 26 : 27];
        p.constMoney = static_cast<int16_t>(base.constMoney + level * kPalaceUpgradeMoney);
        p.constLumber = base.constLumber;
        p.constMarble = static_cast<int16_t>(base.constMarble + level * kPalaceUpgradeMarble);
        p.constSculptures = base.constSculptures;
    }
}

// Null when the type lies past the catalogue, which includes any type before defineBuildingTypes
// has run. The pointer goes into bldTypes and lasts only until that list is rebuilt.
const Building* ConstructionScript::typeOf(const LocalBuilding& lb) const {
    if (lb.type >= bldTypes.size()) return nullptr;
    return &bldTypes[lb.type];
}

// Walks the list in order and returns the first placed building that covers the tile, or null. The
// cost grows with the number of buildings.
std::shared_ptr<LocalBuilding> ConstructionScript::lbAt(int x, int z) const {
    for (const auto& lb : placedLbs) {
        if (!lb || !lb->placed) continue;
        // The far edge is excluded: xPos 10 with width 2 covers 10 and 11. The record's width and
        // depth are already turned, so rotation plays no part, and the sums are made in int, so
        // they do not wrap at 255.
        if (x >= lb->xPos && x < lb->xPos + lb->width && z >= lb->zPos && z < lb->zPos + lb->depth) return lb;
    }
    return nullptr;
}

// Turns a template point by the building's rotation and moves it to the city's tiles. The sizes
// come from the catalogue entry, not from the record, because the formulas need them as they are
// at rotation 0.
TemplatePoint ConstructionScript::placePoint(const LocalBuilding& lb, const Building& t, TemplatePoint p) {
    const float w = t.width, d = t.depth;
    TemplatePoint q = p;
    switch (lb.rotation % 4) {
        case 1:
            // The front now faces -x. With width 2, the entrance {0.5, -0.5} becomes {-0.5, 1.5},
            // just left of the footprint; for a building at 10, 20 that is 9.5, 21.5.
            q = {p.z, w - p.x};
            break;
        case 2:
            // Half a turn mirrors both axes: the fishery's {0.5, 1.5} on its 2 by 1 footprint
            // becomes {1.5, -0.5}.
            q = {w - p.x, d - p.z};
            break;
        case 3:
            // The front faces +x. The warehouse is 3 by 2, so its {1.5, -0.5} becomes {2.5, 1.5},
            // one half tile beyond a footprint now 2 wide.
            q = {d - p.z, p.x};
            break;
        default:
            break;
    }
    return {q.x + lb.xPos, q.z + lb.zPos};
}

// A kind outside the list counts as 0, which also covers a list not yet filled.
int32_t ConstructionScript::nrOfBldsOf(int kind) const {
    return kind >= 0 && size_t(kind) < nrOfBlds.size() ? nrOfBlds[size_t(kind)] : 0;
}

int32_t ConstructionScript::nrOfBldsComplOf(int kind) const {
    return kind >= 0 && size_t(kind) < nrOfBldsCompl.size() ? nrOfBldsCompl[size_t(kind)] : 0;
}

// Starts from the save file's own JSON form of the record, so both show the same fields, and then
// replaces an empty id by a default Json value.
eng::Json ConstructionScript::lbJson(const LocalBuilding& lb) {
    eng::Json j = saves::toJson(lb);
    if (lb.id.empty()) j.set("id", eng::Json());  // the preview has no id yet
    return j;
}

// Written out by hand with the member names as keys: a field added to Building appears here only
// when it gets its own line.
eng::Json ConstructionScript::buildingJson(const Building& b) {
    eng::Json j = eng::Json::object();
    j.set("type", b.type);
    j.set("bldName", b.bldName);
    j.set("constTime", b.constTime);
    j.set("constMoney", b.constMoney);
    j.set("constLumber", b.constLumber);
    j.set("constMarble", b.constMarble);
    j.set("constSculptures", b.constSculptures);
    j.set("width", b.width);
    j.set("depth", b.depth);
    j.set("height", b.height);
    j.set("roadVal", b.roadVal);
    j.set("coastal", b.coastal);
    j.set("outputType", b.outputType);
    j.set("outputAmount", b.outputAmount);
    j.set("outputStorageLimit", b.outputStorageLimit);
    j.set("manualProd", b.manualProd);
    j.set("inputAmountA", b.inputAmountA);
    j.set("inputAmountB", b.inputAmountB);
    // A missing input is written as a default Json value, whereas an empty outputType or zoneType
    // stays an empty string.
    j.set("inputTypeA", b.inputTypeA.empty() ? eng::Json() : eng::Json(b.inputTypeA));
    j.set("inputTypeB", b.inputTypeB.empty() ? eng::Json() : eng::Json(b.inputTypeB));
    j.set("outputCooldown", b.outputCooldown);
    j.set("inputCooldown", b.inputCooldown);
    j.set("maxArmySizeIncr", b.maxArmySizeIncr);
    j.set("authorityIncr", b.authorityIncr);
    j.set("workerSupply", b.workerSupply);
    j.set("soldierSupply", b.soldierSupply);
    j.set("workerDemand", b.workerDemand);
    j.set("storageIncr", b.storageIncr);
    j.set("zoneType", b.zoneType);
    j.set("zoneSize", b.zoneSize);
    j.set("zoneReq", b.zoneReq);
    return j;
}
