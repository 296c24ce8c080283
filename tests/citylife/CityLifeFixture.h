#pragma once
// A started game emptied down to a bare, flat city, into which a test puts the buildings it
// needs by hand, with the service access it wants, so each rule can be seen on its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../TestUtil.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/StandardColors.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"

namespace citylifetest {

using Lb = std::shared_ptr<LocalBuilding>;

class CityLife : public ::testing::Test {
  protected:
    std::unique_ptr<testutil::ConsoleGame> g;
    ConstructionScript* cs = nullptr;
    InventoryScript* inv = nullptr;

    void SetUp() override { fresh(1); }

    void fresh(uint64_t seed) {
        g.reset();
        g = std::make_unique<testutil::ConsoleGame>(
            std::string("citylife-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), seed);
        cs = ConstructionScript::r;
        inv = InventoryScript::r;
        TutorialScript::r->tutorialActive = false;
        eng::Engine::r->ui.hide("bldPanel");
        cs->currentLb = nullptr;
        cs->currentBldId.clear();
        // A bare city: no buildings, a flat empty grid, catalogue defaults, an empty ledger.
        for (const auto& lb : cs->placedLbs) (void)lb;
        cs->placedLbs.clear();
        cs->workerPrioList.clear();
        cs->bldRenderers.clear();
        cs->modelNodes.clear();
        cs->currentFireSpots.clear();
        cs->earthQuakeBlds.clear();
        cs->defineBuildingTypes();
        cs->nrOfBlds.assign(cs->nrOfBlds.size(), 0);
        cs->nrOfBldsCompl.assign(cs->nrOfBldsCompl.size(), 0);
        cs->gridSize = 100;
        cs->tileGrid = TileGrid(100);
        cs->hiredAdvisors = {99, 99, 99};
        cs->choosenGod = 99;
        cs->palaceLevel = 0;
        cs->lastExtraTax = -100;
        cs->lastFestival = -100;
        cs->lastDisasterTime = -1;
        cs->fireStrength = -1;
        cs->festivalHappiness = 0;
        inv->items = Items();
        inv->items.treasury = 1000;
        inv->items.authority = 50;
        inv->items.stockpileCapacity = 500;
        setMonth(100);
        GlobalScript::r->currentEpisode().epStartMonth = 0;
    }

    void setMonth(int32_t m) { TimeScript::r->totalMonths = m; }
    int32_t month() const { return TimeScript::r->totalMonths; }

    // A building of `type` with its origin at (x, z). A completed one has its effects applied
    // as the construction side does at completion.
    Lb add(int type, int x, int z, bool completed = true) {
        auto lb = std::make_shared<LocalBuilding>();
        const Building& t = cs->bldTypes[size_t(type)];
        lb->type = uint8_t(type);
        lb->xPos = uint8_t(x);
        lb->zPos = uint8_t(z);
        lb->width = t.width;
        lb->depth = t.depth;
        lb->id = std::to_string(x) + " " + std::to_string(z);
        lb->placed = true;
        lb->constructionCompletionMonth = completed ? month() - 1 : month() + 1;
        cs->placedLbs.push_back(lb);
        cs->workerPrioList.push_back(lb);
        cs->bldRenderers.push_back(cs->makeBldModel(*lb));
        cs->modelNodes[lb.get()] = cs->bldRenderers.back();
        for (int i = x; i < x + lb->width; ++i)
            for (int k = z; k < z + lb->depth; ++k) {
                cs->tileGrid(i, k).building = true;
                cs->tileGrid(i, k).clear = false;
            }
        ++cs->nrOfBlds[size_t(type)];
        if (completed) complete(lb);
        return lb;
    }
    void complete(const Lb& lb) {
        lb->constCompleted = true;
        ++cs->nrOfBldsCompl[lb->type];
        const Building& t = cs->bldTypes[lb->type];
        if ((t.outputAmount > 0 && !t.manualProd) || lb->type == BldType::tradeStation)
            lb->nextProduction = month() + t.outputCooldown;
        else
            lb->nextProduction = t.manualProd ? -1 : 0;
        cs->applyImmidiateBldEffects(lb, true);
    }
    // Service access on every footprint tile of lb: "market", "fancy" or "inspector".
    void access(const Lb& lb, const std::string& zone, int8_t n = 1) {
        for (int i = lb->xPos; i < lb->xPos + lb->width; ++i)
            for (int k = lb->zPos; k < lb->zPos + lb->depth; ++k) {
                Tile& t = cs->tileGrid(i, k);
                (zone == "market" ? t.marketAccess : zone == "fancy" ? t.fancyAccess : t.inspectorAccess) = n;
            }
    }
    // One month end of the building pass, as the clock does it.
    void monthEnd() {
        setMonth(month() + 1);
        cs->monthlyUpdates();
    }
    Items& items() { return inv->items; }
    std::string lastInfoBox() {
        const eng::UiPanel* p = eng::Engine::r->ui.find("infoBox");
        if (!p) return "";
        for (const auto& [k, l] : p->labels) return l.text;
        return "";
    }
};

}  // namespace citylifetest
