// Console reach of construction: its operations, the tap and place commands and the dump.
#include <cctype>

#include "construction/ConstructionScript.h"
#include "engine/Engine.h"

namespace {

using Lb = std::shared_ptr<LocalBuilding>;

// A kind named by its number or by its building name ("Fishery", "Olive grove").
int typeArg(const ConstructionScript& c, eng::Args& a, size_t k) {
    const eng::Json& raw = a.raw(k);
    if (raw.isInt()) return static_cast<int>(a.i(k, 0, ConstructionScript::nrOfTemplates - 1, "type"));
    std::string name = a.s(k);
    auto lower = [](std::string s) {
        for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    for (const Building& b : c.bldTypes)
        if (lower(b.bldName) == lower(name)) return b.type;
    throw eng::ArgError("unknown building type " + name);
}

// A building named by its id string, or by the tile it covers (two numbers).
Lb lbArg(const ConstructionScript& c, eng::Args& a, size_t k) {
    if (a.raw(k).isString()) {
        for (const auto& lb : c.placedLbs)
            if (lb->id == a.s(k)) return lb;
        throw eng::ArgError("no building " + a.s(k));
    }
    Lb lb = c.lbAt(static_cast<int>(a.i(k)), static_cast<int>(a.i(k + 1)));
    if (!lb) throw eng::ArgError("no building there");
    return lb;
}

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

eng::Json refs(const std::vector<Lb>& v) {
    eng::Json j = eng::Json::array();
    for (const auto& lb : v) j.push(ConstructionScript::lbRef(lb));
    return j;
}

}  // namespace

void ConstructionScript::registerConsole(eng::Registry& reg) {
    registerGridConsole(reg);
    registerCityLifeConsole(reg);
    auto op0 = [&](const std::string& name, std::function<void()> fn) {
        reg.op("ConstructionScript." + name, [fn = std::move(fn)](eng::Args&) {
            fn();
            return eng::Json();
        });
    };
    reg.bind("ConstructionScript.defineBuildingTypes", &ConstructionScript::defineBuildingTypes);
    reg.bind("ConstructionScript.initialization", &ConstructionScript::initialization);
    reg.bind("ConstructionScript.build", &ConstructionScript::build);
    reg.op("ConstructionScript.instantiateBld", [this](eng::Args& a) {
        instantiateBld(typeArg(*this, a, 0));
        return eng::Json();
    });
    reg.bind("ConstructionScript.rotateBld", &ConstructionScript::rotateBld);
    reg.bind("ConstructionScript.confirmBld", &ConstructionScript::confirmBld);
    reg.bind("ConstructionScript.cancelBld", &ConstructionScript::cancelBld);
    reg.bind("ConstructionScript.endBuild", &ConstructionScript::endBuild);
#ifdef OIKIST_DEV
    reg.bind("ConstructionScript.finishAllConst", &ConstructionScript::finishAllConst);
#endif
    reg.op("ConstructionScript.applyImmidiateBldEffects", [this](eng::Args& a) {
        applyImmidiateBldEffects(lbArg(*this, a, 0), a.b(1, true));
        return eng::Json();
    });
    reg.op("ConstructionScript.reverseImmidiateBldEffects", [this](eng::Args& a) {
        reverseImmidiateBldEffects(lbArg(*this, a, 0), a.b(1, true));
        return eng::Json();
    });
    reg.op("ConstructionScript.changeAccess", [this](eng::Args& a) {
        changeAccess(lbArg(*this, a, 0), static_cast<int8_t>(a.i(1, -1, 1, "amount")));
        return eng::Json();
    });
    reg.op("ConstructionScript.checkAccess",
           [this](eng::Args& a) { return eng::Json(checkAccess(lbArg(*this, a, 0), a.s(1))); });
    reg.op("ConstructionScript.changeRoadVals", [this](eng::Args& a) {
        changeRoadVals(lbArg(*this, a, 0), a.b(1));
        return eng::Json();
    });
    reg.bind("ConstructionScript.makeRoads", &ConstructionScript::makeRoads);
    reg.op("ConstructionScript.displayZone", [this](eng::Args& a) {
        displayZone(static_cast<int>(a.i(0, 0, 10, "zoneType")), a.b(1, false), a.b(2, false));
        return eng::Json();
    });
    reg.bind("ConstructionScript.clearZone", &ConstructionScript::clearZone);
    reg.bind("ConstructionScript.updateAccessText", &ConstructionScript::updateAccessText);
    reg.op("ConstructionScript.demolitionQuote", [this](eng::Args& a) {
        demolitionQuote(lbArg(*this, a, 0));
        return eng::Json();
    });
    reg.op("ConstructionScript.selectLb", [this](eng::Args& a) {
        currentLb = lbArg(*this, a, 0);
        demolitionQuote(currentLb);
        return lbRef(currentLb);
    });
    reg.bind("ConstructionScript.demolishBld", &ConstructionScript::demolishBld);
    reg.bind("ConstructionScript.clearRubble", &ConstructionScript::clearRubble);
    reg.op("ConstructionScript.removeBuilding", [this](eng::Args& a) {
        removeBuilding(lbArg(*this, a, 0), a.b(1, false));
        return eng::Json();
    });
    reg.op("ConstructionScript.bldDestruction", [this](eng::Args& a) {
        bldDestruction(lbArg(*this, a, 0));
        return eng::Json();
    });
    // Restores the city's own records onto a fresh grid read from its map, as a load does.
    op0("insertBlds", [this] {
        const std::vector<Lb> lbs = placedLbs;
        gridSetup();
        insertBlds(lbs);
    });
    op0("displayZoneLiveUpdate", [this] { displayZoneLiveUpdate(instLb); });
    reg.bind("ConstructionScript.resetValuesForNewCity", &ConstructionScript::resetValuesForNewCity);
    reg.bind("ConstructionScript.returnToCityValues", &ConstructionScript::returnToCityValues);
    reg.bind("ConstructionScript.openBldCatPanel", &ConstructionScript::openBldCatPanel);
    reg.op("ConstructionScript.closeBldCatPanel", [this](eng::Args& a) {
        closeBldCatPanel(a.b(0, true));
        return eng::Json();
    });
    reg.op("ConstructionScript.openCat", [this](eng::Args& a) {
        openCat(static_cast<int>(a.i(0, 0, 3, "cat")));
        return eng::Json();
    });
    reg.op("ConstructionScript.selectBld", [this](eng::Args& a) {
        selectBld(typeArg(*this, a, 0));
        return eng::Json();
    });
    reg.op("ConstructionScript.updateBuildReqs", [this](eng::Args& a) {
        updateBuildReqs(typeArg(*this, a, 0));
        return eng::Json();
    });
    reg.op("ConstructionScript.bldInfoOnOff", [this](eng::Args& a) {
        bldInfoOnOff(a.b(0));
        return eng::Json();
    });
    reg.op("ConstructionScript.bldIconPop", [this](eng::Args& a) {
        bldIconPop(typeArg(*this, a, 0));
        return eng::Json();
    });
    reg.bind("ConstructionScript.resetBldIconPop", &ConstructionScript::resetBldIconPop);
    reg.bind("ConstructionScript.closeBldPanel", &ConstructionScript::closeBldPanel);
    reg.bind("ConstructionScript.displayBldInd", &ConstructionScript::displayBldInd);
    reg.bind("ConstructionScript.normalizeBldMaterials", &ConstructionScript::normalizeBldMaterials);

    reg.command("place", [this](eng::Args& a) {
        // Four turns bring a building back round: a huge count must not spin for minutes.
        const int64_t turns = a.i(3, 0);
        if (turns < 0) throw eng::ArgError("place: the number of turns must be 0 or more");
        // The origin must lie on this city's grid; the message says how large it is.
        const int64_t last = std::max(0, gridSize - 1);
        const std::string grid =
            " (the grid is " + std::to_string(gridSize) + " by " + std::to_string(gridSize) + " tiles)";
        const int64_t x = a.i(1), z = a.i(2);
        if (x < 0 || x > last) throw eng::ArgError("x must be within 0.." + std::to_string(last) + grid);
        if (z < 0 || z > last) throw eng::ArgError("z must be within 0.." + std::to_string(last) + grid);
        place(typeArg(*this, a, 0), static_cast<int>(x), static_cast<int>(z), static_cast<int>(turns % 4));
    });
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
    if (!reg.hasCommand("view"))
        reg.command("view", [this](eng::Args& a) {
            setViewCenter(static_cast<float>(a.f(0)), static_cast<float>(a.f(1)));
            eng::Engine::r->frame(1.0 / 30);
        });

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
        const eng::Json life = cityLifeFields();
        for (const auto& [k, v] : life.members())
            if (!j.find(k)) j.set(k, v);
        return j;
    });
}
