// Who works: staffing in priority order, then which households are without a job.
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
    Refresh refresh;
    for (int round = 0; round < 4; ++round) {
        assignAgain = false;
        int16_t free = int16_t(InventoryScript::r->items.workerSupply);
        LbWalk prio(workerPrioList);
        const Building* types = bldTypes.data();
        size_t kinds = bldTypes.size();
        // Switching holds its own copy of the record: the switch may change the lists.
        auto turn = [&](size_t i, bool on) {
            onOffBld(prio.hold(i), on);
            prio.reread();
            types = bldTypes.data();
            kinds = bldTypes.size();
        };
        for (size_t i = 0; i < prio.size(); ++i) {
            const LocalBuilding& b = prio[i];
            if (b.type >= kinds) continue;
            const int demand = types[b.type].workerDemand;
            if (demand == 0 || !working(b)) continue;
            if (free >= demand) {
                if (!b.active) turn(i, true);
                free = int16_t(free - demand);
            } else if (b.active) {
                turn(i, false);
            }
        }
        // Unemployment sticks to whole households and to the same ones where it can. Nothing
        // below calls out: the lists and the catalogue stay as they are. In the last round the
        // refresh that ends the allocation is made on the way, unless the walk back from the end
        // below changes households already passed.
        const bool last = !assignAgain || round == 3;
        refresh = startRefresh();
        refresh.spoiled = !last;
        const LbWalk all(placedLbs);
        types = bldTypes.data();
        for (size_t i = 0; i < all.size(); ++i) {
            LocalBuilding& hh = all[i];
            if (isHousehold(hh.type) && working(hh) && hh.active) {
                const int ws = types[hh.type].workerSupply;
                if (free < ws)
                    hh.employed = true;
                else if (!hh.employed)
                    free = int16_t(free - ws);
            }
            if (last) refresh.visit(i, hh);
        }
        if (free != 0) refresh.spoiled = true;
        for (size_t i = all.size(); i-- > 0 && free != 0;) {
            LocalBuilding& hh = all[i];
            if (!isHousehold(hh.type) || !working(hh) || !hh.active || !hh.employed) continue;
            const int ws = types[hh.type].workerSupply;
            if (ws <= free) {
                hh.employed = false;
                free = int16_t(free - ws);
            }
        }
        if (!assignAgain) break;
    }
    --assignDepth;
    updateBldPanels();  // also refreshes the take-worker panel
    InventoryScript::r->showCitizensAndBuildings(finishRefresh(refresh));
}

void ConstructionScript::openTakeWorkerPanel() {
    auto& ui = eng::Engine::r->ui;
    if (ui.shown("takeWorkerPanel")) {
        ui.hide("takeWorkerPanel");
        return;
    }
    if (InventoryScript::r->items.authority <= 0)
        return UIScript::r->infoBox(txt::refuseNoAuthority, -120, -60);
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
        SoundScript::r->playClosePanel();
        return;
    }
    rePrioritize(selected, donor);
    InventoryScript::r->changeAuthority(-1, true);
    assignWorkers();
    SoundScript::r->playClosePanel();
    GlobalScript::r->checkgoals();
    GlobalScript::r->queueSave(0);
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
