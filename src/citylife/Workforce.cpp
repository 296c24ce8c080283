// Who works: staffing in priority order, then which households are without a job.
#include <algorithm>

#include "citylife/Links.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"

namespace {
using Lb = std::shared_ptr<LocalBuilding>;

// The take-worker panel's entries, in the order the player sees them.
constexpr int kTakeWorkerKinds[13] = {23, 15, 6, 16, 7, 17, 21, 13, 14, 30, 18, 20, 19};

std::string entryName(int pos) { return (pos < 10 ? "entry0" : "entry") + std::to_string(pos); }

bool working(const LocalBuilding& lb) { return lb.constCompleted && !lb.ruins; }
}  // namespace

void ConstructionScript::assignWorkers() {
    // Switching a building on or off can ask for a new allocation from inside this one; that
    // request becomes one more round afterwards instead of a nested walk.
    if (assignDepth > 0) {
        assignAgain = true;
        return;
    }
    ++assignDepth;
    for (int round = 0; round < 4; ++round) {
        assignAgain = false;
        int16_t free = int16_t(cl::workerSupply());
        for (size_t i = 0; i < workerPrioList.size(); ++i) {
            Lb lb = workerPrioList[i];
            if (lb->type >= bldTypes.size()) continue;
            const int demand = bldTypes[lb->type].workerDemand;
            if (demand == 0 || !working(*lb)) continue;
            if (free >= demand) {
                if (!lb->active) onOffBld(lb, true);
                free = int16_t(free - demand);
            } else if (lb->active) {
                onOffBld(lb, false);
            }
        }
        // Unemployment sticks to whole households and to the same ones where it can.
        for (size_t i = 0; i < placedLbs.size(); ++i) {
            LocalBuilding& hh = *placedLbs[i];
            if (!isHousehold(hh.type) || !working(hh) || !hh.active) continue;
            const int ws = bldTypes[hh.type].workerSupply;
            if (free < ws)
                hh.employed = true;
            else if (!hh.employed)
                free = int16_t(free - ws);
        }
        for (size_t i = placedLbs.size(); i-- > 0 && free != 0;) {
            LocalBuilding& hh = *placedLbs[i];
            if (!isHousehold(hh.type) || !working(hh) || !hh.active || !hh.employed) continue;
            const int ws = bldTypes[hh.type].workerSupply;
            if (ws <= free) {
                hh.employed = false;
                free = int16_t(free - ws);
            }
        }
        if (!assignAgain) break;
    }
    --assignDepth;
    updateBldPanels();  // also refreshes the take-worker panel
    cl::updateBuildingUI();
    cl::updateCitizenUI();
    updateBldPops();
}

void ConstructionScript::openTakeWorkerPanel() {
    auto& ui = eng::Engine::r->ui;
    if (ui.shown("takeWorkerPanel")) {
        ui.hide("takeWorkerPanel");
        return;
    }
    if (cl::authority() <= 0) return cl::infoBox("Not enough authority!", -120, -60);
    eng::UiPanel& p = ui.panel("takeWorkerPanel");
    for (int pos = 0; pos < 13; ++pos) {
        const int kind = kTakeWorkerKinds[pos];
        eng::UiButton& b = p.button(entryName(pos));
        b.label = kind < int(bldTypes.size()) ? bldTypes[kind].bldName : std::string();
        b.onClick = [this, kind] { moveWorker(kind); };
    }
    ui.show("takeWorkerPanel");
    updateTakeWorkerPanel();
}

void ConstructionScript::updateTakeWorkerPanel() {
    auto& ui = eng::Engine::r->ui;
    if (!ui.shown("takeWorkerPanel")) return;
    eng::UiPanel& p = ui.panel("takeWorkerPanel");
    bool offered[BldType::count] = {};
    for (const Lb& lb : placedLbs)
        if (lb->active && working(*lb) && lb->type < bldTypes.size() && bldTypes[lb->type].workerDemand > 0 &&
            lb->type < BldType::count)
            offered[lb->type] = true;
    for (int pos = 0; pos < 13; ++pos) p.button(entryName(pos)).visible = offered[kTakeWorkerKinds[pos]];
}

void ConstructionScript::moveWorker(int32_t type) {
    auto& ui = eng::Engine::r->ui;
    const Lb selected = currentLb;
    Lb donor;
    const bool selectedPlaced =
        selected && std::find(placedLbs.begin(), placedLbs.end(), selected) != placedLbs.end();
    if (selectedPlaced)
        for (size_t i = workerPrioList.size(); i-- > 0;) {
            const Lb& lb = workerPrioList[i];
            if (lb->active && working(*lb) && lb->type == type && lb->id != selected->id) {
                donor = lb;
                break;
            }
        }
    ui.hide("takeWorkerPanel");
    // Nobody to take a worker from (or the building is gone): the panel just closes, free.
    if (!donor) {
        cl::playClosePanel();
        return;
    }
    rePrioritize(selected, donor);
    cl::changeAuthority(-1, true);
    assignWorkers();
    cl::playClosePanel();
    cl::checkgoals();
    cl::save();
}

void ConstructionScript::rePrioritize(const std::shared_ptr<LocalBuilding>& a,
                                      const std::shared_ptr<LocalBuilding>& b) {
    if (!a || !b) return;
    size_t pa = workerPrioList.size(), pb = workerPrioList.size();
    for (size_t i = 0; i < workerPrioList.size(); ++i) {
        if (workerPrioList[i]->id == a->id) pa = i;
        if (workerPrioList[i]->id == b->id) pb = i;
    }
    if (pa == workerPrioList.size() || pb == workerPrioList.size()) return;
    std::swap(workerPrioList[pa], workerPrioList[pb]);
}

void ConstructionScript::insertWorkerPrio(const std::vector<std::shared_ptr<LocalBuilding>>& lbs) {
    workerPrioList = lbs;
}
