// Console reach of construction: its operations, the tap and place commands and the dump.
#include <cctype>

#include "construction/ConstructionScript.h"
#include "construction/LbArg.h"
#include "engine/Engine.h"

namespace {

using Lb = std::shared_ptr<LocalBuilding>;

// A kind named by its building name ("Fishery", "Olive grove"), in any case.
int kindNamed(const ConstructionScript& c, const std::string& name) {
    auto lower = [](std::string s) {
        // The cast to unsigned char is needed because std::tolower has undefined behaviour for
        // negative values, which a plain char can hold for bytes above 127.
        for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    // Walks the catalogue in order, so the first match wins if two entries share a name. The
    // answer is the entry's own type field, not its position in the list.
    for (const Building& b : c.bldTypes)
        if (lower(b.bldName) == lower(name)) return b.type;
    // Throwing stops the command here, so no caller has to deal with a "not found" kind number.
    throw eng::ArgError("unknown building type " + name);
}

// Positions are kept, so element n of the array is the count for kind n.
eng::Json counts(const std::vector<int16_t>& v) {
    eng::Json j = eng::Json::array();
    for (int16_t n : v) j.push(n);
    return j;
}

eng::Json rgba(const Rgba& c) {
    eng::Json j = eng::Json::array();
    j.push(c.r);
    j.push(c.g);
    j.push(c.b);
    j.push(c.a);
    return j;
}

eng::Json vec(const eng::Vec3& v) {
    eng::Json j = eng::Json::array();
    j.push(v.x);
    j.push(v.y);
    j.push(v.z);
    return j;
}

// Writes ids instead of whole records and keeps the list's order. An empty pointer becomes a JSON
// null, so positions still match the list.
eng::Json refs(const std::vector<Lb>& v) {
    eng::Json j = eng::Json::array();
    for (const auto& lb : v) j.push(ConstructionScript::lbRef(lb));
    return j;
}

}  // namespace

// Lets a bound operation take a building in two forms: a string is an id and uses one argument,
// anything else is read as tile x and z and uses two. k is moved past what was read, so the next
// parameter starts at the right place: with k = 0 and the input 12 30 1, the building is at (12,
// 30) and k ends at 2.
std::shared_ptr<LocalBuilding> eng::ArgParser<std::shared_ptr<LocalBuilding>>::parse(const Args& a,
                                                                                     size_t& k) {
    // May be null while no manager exists; both forms then end in the same "no building" error
    // instead of a null dereference.
    const ConstructionScript* c = ConstructionScript::r;
    if (a.raw(k).isString()) {
        const std::string id = a.s(k++);
        Lb lb = c ? c->lbById(id) : nullptr;
        if (!lb) throw ArgError("no building with id '" + id + "'");
        return lb;
    }
    const int64_t x = a.i(k), z = a.i(k + 1);
    k += 2;
    // Tested on the 64-bit values before they are narrowed: 4294967297 cast to int would typically
    // wrap to 1 and name a real tile.
    const bool inRange = x >= 0 && z >= 0 && x <= INT32_MAX && z <= INT32_MAX;
    Lb lb = c && inRange ? c->lbAt(static_cast<int>(x), static_cast<int>(z)) : nullptr;
    if (!lb) throw ArgError("no building at " + std::to_string(x) + " " + std::to_string(z));
    return lb;
}

void ConstructionScript::registerConsole(eng::Registry& reg) {
    registerGridConsole(reg);
    registerCityLifeConsole(reg);
    using C = ConstructionScript;
    const std::string c = "ConstructionScript.";
    // Shared by each operation that takes a building kind: a number from 0 to nrOfTemplates - 1,
    // or a name resolved through kindNamed. The lambda keeps a pointer to this manager, so the
    // manager must outlive its use.
    const eng::Param kind =
        eng::named("type").within(0, nrOfTemplates - 1).orByName([this](const std::string& n) {
            return kindNamed(*this, n);
        });
    // Parameter rules are matched by position, so "any" fills the place of an argument without a
    // rule of its own, and "yes" and "no" supply a trailing flag that was left out.
    const eng::Param yes = eng::orElse(true), no = eng::orElse(false), any;
    reg.bind(c + "defineBuildingTypes", &C::defineBuildingTypes);
    reg.bind(c + "initialization", &C::initialization);
    reg.bind(c + "build", &C::build);
    reg.bind(c + "instantiateBld", &C::instantiateBld, {kind});
    reg.bind(c + "rotateBld", &C::rotateBld);
    reg.bind(c + "confirmBld", &C::confirmBld);
    reg.bind(c + "cancelBld", &C::cancelBld);
    reg.bind(c + "endBuild", &C::endBuild);
#ifdef OIKIST_DEV
    reg.bind(c + "finishAllConst", &C::finishAllConst);
#endif
    reg.bind(c + "applyImmidiateBldEffects", &C::applyImmidiateBldEffects, {any, yes});
    reg.bind(c + "reverseImmidiateBldEffects", &C::reverseImmidiateBldEffects, {any, yes});
    reg.bind(c + "changeAccess", &C::changeAccess, {any, eng::named("amount").within(-1, 1)});
    reg.bind(c + "checkAccess", &C::checkAccess);
    reg.bind(c + "changeRoadVals", &C::changeRoadVals);
    reg.bind(c + "makeRoads", &C::makeRoads);
    reg.bind(c + "displayZone", &C::displayZone, {eng::named("zoneType").within(0, 10), no, no});
    reg.bind(c + "clearZone", &C::clearZone);
    reg.bind(c + "updateAccessText", &C::updateAccessText);
    reg.bind(c + "demolitionQuote", &C::demolitionQuote);
    // Makes the selection and prices its demolition without the building panel being opened, then
    // returns the id as confirmation.
    reg.bind(c + "selectLb", [this](const Lb& lb) {
        currentLb = lb;
        demolitionQuote(currentLb);
        return lbRef(currentLb);
    });
    reg.bind(c + "demolishBld", &C::demolishBld);
    reg.bind(c + "clearRubble", &C::clearRubble);
    reg.bind(c + "removeBuilding", &C::removeBuilding, {any, no});
    reg.bind(c + "bldDestruction", &C::bldDestruction);
    // Restores the city's own records onto a fresh grid read from its map, as a load does.
    reg.bind(c + "insertBlds", [this] {
        // A copy, not a reference: it keeps the records alive and the list unchanged while the
        // next two calls work on the manager's own members. The grid has to be rebuilt first,
        // since a fresh grid would discard whatever the buildings had written to the old one.
        const std::vector<Lb> lbs = placedLbs;
        gridSetup();
        insertBlds(lbs);
    });
    reg.bind(c + "displayZoneLiveUpdate", [this] { displayZoneLiveUpdate(instLb); });
    reg.bind(c + "resetValuesForNewCity", &C::resetValuesForNewCity);
    reg.bind(c + "returnToCityValues", &C::returnToCityValues);
    reg.bind(c + "openBldCatPanel", &C::openBldCatPanel);
    reg.bind(c + "closeBldCatPanel", &C::closeBldCatPanel, {yes});
    reg.bind(c + "openCat", &C::openCat, {eng::named("cat").within(0, 3)});
    reg.bind(c + "selectBld", &C::selectBld, {kind});
    reg.bind(c + "updateBuildReqs", &C::updateBuildReqs, {kind});
    reg.bind(c + "bldInfoOnOff", &C::bldInfoOnOff);
    reg.bind(c + "bldIconPop", &C::bldIconPop, {kind});
    reg.bind(c + "resetBldIconPop", &C::resetBldIconPop);
    reg.bind(c + "closeBldPanel", &C::closeBldPanel);
    reg.bind(c + "displayBldInd", &C::displayBldInd);
    reg.bind(c + "normalizeBldMaterials", &C::normalizeBldMaterials);

    reg.command("place", [this, kind](eng::Args& a) {
        // Four turns bring a building back round: a huge count must not spin for minutes.
        const int64_t turns = a.i(3, 0);
        // In C++ the remainder keeps the sign, so -1 % 4 is -1 and would reach place() as a
        // negative rotation.
        if (turns < 0) throw eng::ArgError("place: the number of turns must be 0 or more");
        // The origin must lie on this city's grid; the message says how large it is.
        const int64_t last = std::max(0, gridSize - 1);
        const std::string grid =
            " (the grid is " + std::to_string(gridSize) + " by " + std::to_string(gridSize) + " tiles)";
        const int64_t x = a.i(1), z = a.i(2);
        if (x < 0 || x > last) throw eng::ArgError("x must be within 0.." + std::to_string(last) + grid);
        if (z < 0 || z > last) throw eng::ArgError("z must be within 0.." + std::to_string(last) + grid);
        // The kind is resolved last, so a bad coordinate is reported before a bad name. Six turns
        // become 6 % 4 = 2.
        place(static_cast<int>(kind.whole(a, 0)), static_cast<int>(x), static_cast<int>(z),
              static_cast<int>(turns % 4));
    });
    // An empty tile is silently ignored, as a tap on bare ground. Press and release follow each
    // other with no frame between them, and the local pointer holds the record through both.
    reg.command("tap", [this](eng::Args& a) {
        Lb lb = lbAt(static_cast<int>(a.i(0)), static_cast<int>(a.i(1)));
        if (!lb) return;
        bldPressDown(lb);
        bldPressUp(lb);
    });
    reg.command("tapResource", [this](eng::Args& a) {
        std::string type = a.s(0);
        resourcePressDown(type);
        resourcePressUp(type);
    });
    // Registered only if the name is still free, so a "view" command registered earlier is kept.
    if (!reg.hasCommand("view"))
        reg.command("view", [this](eng::Args& a) {
            setViewCenter(static_cast<float>(a.f(0)), static_cast<float>(a.f(1)));
            // Runs one frame after the move, so per-frame work has seen the new centre before the
            // next command.
            eng::Engine::r->frame(1.0 / 30);
        });

    // Builds the object anew on each dump, so it shows the state at that moment.
    reg.dump("ConstructionScript", [this] {
        eng::Json j = eng::Json::object();
        addGridFields(j);
        eng::Json types = eng::Json::array();
        for (const Building& b : bldTypes) types.push(buildingJson(b));
        j.set("bldTypes", types);
        j.set("nrOfBlds", counts(nrOfBlds));
        j.set("nrOfBldsCompl", counts(nrOfBldsCompl));
        eng::Json lbs = eng::Json::array();
        for (const auto& lb : placedLbs) lbs.push(lbJson(*lb));
        j.set("placedLbs", lbs);
        j.set("constructing", constructing);
        j.set("instLb", instLb ? lbJson(*instLb) : eng::Json());
        j.set("instBldTypeNr", instBldTypeNr);
        j.set("xOffset", xOffset);
        j.set("zOffset", zOffset);
        j.set("canConfirm", canConfirm);
        j.set("selectedBld", selectedBld);
        j.set("upDownGrading", upDownGrading);
        j.set("hasBuiltWarehouse", hasBuiltWarehouse);
        j.set("earthQuakeDelay", earthQuakeDelay);
        // A nested object keeps the preview's xOffset and zOffset apart from the manager's fields
        // of the same names above.
        eng::Json p = eng::Json::object();
        p.set("xOffset", placement.xOffset);
        p.set("zOffset", placement.zOffset);
        p.set("nPos", vec(placement.nPos));
        p.set("oldPos", vec(placement.oldPos));
        p.set("groundOK", placement.groundOK);
        p.set("resourceOK", placement.resourceOK);
        p.set("draging", placement.draging);
        j.set("placement", p);
        j.set("viewCenterX", viewCenterX);
        j.set("viewCenterZ", viewCenterZ);
        j.set("zoneFlash", zoneFlash);
        j.set("zoneFlashOn", zoneFlashOn);
        j.set("marketZoneCol", rgba(marketZoneCol));
        j.set("fireStationZoneCol", rgba(fireStationZoneCol));
        j.set("fancyZoneCol", rgba(fancyZoneCol));
        j.set("redColor", rgba(redColor));
        j.set("zoneShown", zoneShown);
        // Counts the nodes in use, not the pool's size: with 50 pooled nodes and 12 shown, this
        // gives 12.
        j.set("overlayTiles", static_cast<int64_t>(zoneTiles.used));
        j.set("liveOverlayTiles", static_cast<int64_t>(zoneTilesB.used));
        j.set("roadModels", static_cast<int64_t>(roadTiles.used));
        j.set("currentLb", lbRef(currentLb));
        j.set("removeBldCost", removeBldCost);
        j.set("demolishLumber", demolishLumber);
        j.set("demolishMarble", demolishMarble);
        j.set("demolishSculpture", demolishSculpture);
        j.set("ruinsAuthorityEffect", ruinsAuthorityEffect);
        j.set("abandonAuthorityEffect", abandonAuthorityEffect);
        j.set("currentCat", currentCat);
        j.set("selectedBldImage", selectedBldImage);
        j.set("workerPrioList", refs(workerPrioList));
        j.set("earthQuakeBlds", refs(earthQuakeBlds));
        // Kept in a named variable because looping over the members of a temporary could read an
        // object already destroyed.
        const eng::Json life = cityLifeFields();
        // Adds just the keys not set above, so on a clash the value written here stays.
        for (const auto& [k, v] : life.members())
            if (!j.find(k)) j.set(k, v);
        return j;
    });
}
