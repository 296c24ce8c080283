// Fire and earthquakes: how buildings are lost.
#include <algorithm>

#include "campaigns/Campaign.h"
#include "citylife/WalkerScript.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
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
// Each call uses up a roll. The conditions below rely on short-circuiting, so moving a roll within
// one changes how many are drawn and shifts those that follow.
float rnd() { return eng::Engine::r->random.value(); }

// The far edges are exclusive: with xPos 4 and width 2 the building covers x 4 and 5, but not 6.
bool covers(const LocalBuilding& lb, int x, int z) {
    return x >= lb.xPos && x < lb.xPos + lb.width && z >= lb.zPos && z < lb.zPos + lb.depth;
}
}  // namespace

// Consulted when a fire spreads. startLocalFire doesn't ask, so a caller that wants these types
// spared has to check first.
bool ConstructionScript::neverCatchesFire(int type) {
    return type == BldType::modestTemple || type == BldType::grandTemple || type == BldType::palaceLv1 ||
           type == BldType::palaceLv2;
}

// The same types as for fire plus the barracks, which can burn but is not marked by a quake.
bool ConstructionScript::neverQuakes(int type) {
    return type == BldType::modestTemple || type == BldType::grandTemple || type == BldType::barracks ||
           type == BldType::palaceLv1 || type == BldType::palaceLv2;
}

// Starts at most one fire per call, at the first household in the scan that fails its roll.
void ConstructionScript::attemptFire() {
    const int32_t tm = TimeScript::r->totalMonths;
    // With the last disaster in month 10, the earliest next one is month 46. The roll comes last,
    // so none is drawn while a fire is ruled out anyway.
    if (tm < lastDisasterTime + 36 || TutorialScript::r->tutorialActive || rnd() <= 0.5f) return;
    // Half the time the scan skips the first half of the list. Since the first hit ends it,
    // starting at the front each time would favour the buildings at the head of the list.
    const size_t start = rnd() <= 0.5f ? placedLbs.size() / 2 : 0;
    for (size_t i = start; i < placedLbs.size(); ++i) {
        Lb lb = placedLbs[i];
        if (!isHousehold(lb->type) || lb->ruins || lb->onFire || !lb->constCompleted) continue;
        // Inspector access rules a fire out completely. Without it each house has a one in five
        // chance, so ten such houses give about 89 percent that one of them ignites.
        if (checkAccess(lb, "inspector") || rnd() <= 0.8f) continue;
        UIScript::r->message(txt::cityFireTitle, txt::cityFireText, 0, "");
        // Must be set before startLocalFire, which takes one off for the first building. A roll of
        // 5 leaves 4, enough for four more buildings.
        fireStrength = eng::Engine::r->random.range(2, 9);
        lastDisasterTime = tm;
        startLocalFire(lb);
        return;
    }
}

void ConstructionScript::showFire(const std::shared_ptr<LocalBuilding>& lb, bool on) {
    auto& scene = eng::Engine::r->scene;
    const int node = rendererOf(lb);
    if (!scene.get(node)) return;
    scene.setEffect(node, "fire", on);
}

// Sets the flag, the spot entry and the strength together, for first fires and spreading ones
// alike. The guard keeps a building from being listed twice.
void ConstructionScript::startLocalFire(const std::shared_ptr<LocalBuilding>& lb) {
    if (!lb || lb->onFire || lb->ruins) return;
    lb->onFire = true;
    currentFireSpots.emplace_back(lb);
    showFire(lb, true);
    --fireStrength;
    updateBldPanels();
    SoundScript::r->playFire();
    GlobalScript::r->queueSave(0);
}

// Lists built-on tiles within two tiles of the footprint. A large neighbour appears once per tile
// in reach, so it is more likely to be picked than a small one.
std::vector<std::pair<int, int>> ConstructionScript::fireReach(const LocalBuilding& lb) const {
    std::vector<std::pair<int, int>> tiles;
    for (int x = lb.xPos - 2; x < lb.xPos + lb.width + 2; ++x)
        for (int z = lb.zPos - 2; z < lb.zPos + lb.depth + 2; ++z) {
            if (covers(lb, x, z)) continue;
            // The loop can run past the map edge, hence the null check.
            const Tile* t = tileGrid.at(x, z);
            if (t && t->building) tiles.emplace_back(x, z);
        }
    return tiles;
}

void ConstructionScript::continueFire() {
    // Walked from the last fire to the first by index: a fire that burns out leaves the list,
    // one that spreads adds to its end, and neither disturbs the spots still to visit.
    for (size_t i = currentFireSpots.size(); i-- > 0;) {
        if (i >= currentFireSpots.size()) continue;
        FireSpot& spot = currentFireSpots[i];
        if (!spot.lb || spot.lb->ruins) {
            // Brought down by something else while burning: nothing left to burn.
            if (spot.lb) spot.lb->onFire = false;
            currentFireSpots.erase(currentFireSpots.begin() + std::ptrdiff_t(i));
            continue;
        }
        --spot.duration;
        if (spot.duration <= 0) {
            // Copied out first, because the erase destroys the entry that spot refers to.
            Lb lb = spot.lb;
            currentFireSpots.erase(currentFireSpots.begin() + std::ptrdiff_t(i));
            if (lb) {
                lb->onFire = false;
                showFire(lb, false);
                if (!lb->ruins) bldDestruction(lb);
            }
            GlobalScript::r->queueSave(0);
            continue;
        }
        // Once the strength is used up, fires burn on to their end but no longer spread.
        if (fireStrength < 1 || !spot.lb) continue;
        const auto tiles = fireReach(*spot.lb);
        if (tiles.empty()) continue;
        const auto [x, z] = tiles[size_t(eng::Engine::r->random.range(0, int(tiles.size()) - 1))];
        Lb target;
        for (const Lb& lb : placedLbs)
            if (covers(*lb, x, z)) {
                target = lb;
                break;
            }
        // A poor pick costs the spot its chance for this step; no second tile is tried.
        if (!target || target->ruins || target->onFire) continue;
        if (target->constCompleted && !neverCatchesFire(target->type) && !checkAccess(target, "inspector") &&
            rnd() <= 0.5f) {
            startLocalFire(target);
            return;  // one new fire a day; the other spots wait for tomorrow
        }
    }
}

// Restores only the visible effect for spots already in the list. The buildings need their scene
// nodes by now, since showFire skips those without one.
void ConstructionScript::loadFire() {
    for (const FireSpot& spot : currentFireSpots)
        if (spot.lb) showFire(spot.lb, true);
}

void ConstructionScript::attemptEarthQuake() {
    // Lets about 3 calls in 1000 through.
    if (rnd() < 0.997f) return;
    const int32_t tm = TimeScript::r->totalMonths;
    // Fires and quakes share lastDisasterTime, so either one holds off the other for 36 months.
    if (tm < 48 || TutorialScript::r->tutorialActive || tm < lastDisasterTime + 36) return;
    auto& random = eng::Engine::r->random;
    const int r = random.range(5, 14);
    const int cx = std::clamp(random.range(0, gridSize - 1), 0, gridSize);
    const int cz = std::clamp(random.range(0, gridSize - 1), 0, gridSize);
    bool any = false;
    for (size_t i = 0; i < placedLbs.size(); ++i) {
        Lb lb = placedLbs[i];
        if (lb->ruins || neverQuakes(lb->type)) continue;
        // Access only helps here: it spares a building one time in five, where for fire it is full
        // protection.
        if (checkAccess(lb, "inspector") && rnd() <= 0.2f) continue;
        // Tests the building's xPos and zPos against a square: centre 50 and r 5 accept 45 to 55.
        if (lb->xPos < cx - r || lb->xPos > cx + r || lb->zPos < cz - r || lb->zPos > cz + r) continue;
        // Buildings are only marked here, not destroyed. The search keeps one that is still marked
        // from being added again.
        if (rnd() < 0.4f &&
            std::find(earthQuakeBlds.begin(), earthQuakeBlds.end(), lb) == earthQuakeBlds.end()) {
            earthQuakeBlds.push_back(lb);
            any = true;
        }
    }
    // Notice, sound and the new disaster date come even if no building was marked; only the shake
    // differs.
    UIScript::r->message(txt::cityEarthquake, "", 0, "");
    SoundScript::r->playEarthQuake();
    lastDisasterTime = tm;
    if (any) {
        CameraScript::r->cameraShake = 1000;
        GlobalScript::r->queueSave(0);
    } else {
        CameraScript::r->cameraShake = random.range(30, 59);
    }
}
