#pragma once
// A started game whose city is replaced by a small hand-made grid, so each case can say
// exactly which tile holds what. The ledger starts as the tutorial city's does.
#include <gtest/gtest.h>

#include <string>

#include "../TestUtil.h"
#include "construction/ConstructionScript.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "tutorial/TutorialScript.h"

class ConstructionFixture : public ::testing::Test {
  public:
    static constexpr int N = 24;
    testutil::ConsoleGame g{"construction-" +
                            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    ConstructionScript& c = *ConstructionScript::r;
    Items& items = InventoryScript::r->items;

    void SetUp() override {
        if (TutorialScript::r) TutorialScript::r->leaveTutorial();
        c.resetValuesForNewCity();
        flatGrid(N);
        items.treasury = 255;
        items.lumberStockpile = 70;
        items.foodStockpile = 50;
        items.marbleStockpile = 7;
        items.oilStockpile = 10;
        items.sculptureStockpile = 3;
        items.stockpileCapacity = 200;
        items.currentStockpile = 70 + 50 + 7 + 10 + 3;
        items.authority = 15;
        items.workerSupply = items.workerDemand = 0;
    }

    // Plain land at height h everywhere, no sites.
    void flatGrid(int n, float h = 0) {
        c.gridSize = n;
        c.tileGrid = TileGrid(n);
        c.terrain = Terrain::flat(h, 1000);
        for (int x = 0; x < n; ++x)
            for (int z = 0; z < n; ++z) c.tileGrid(x, z).height = h;
        c.fertileAccess = c.fishAccess = c.lumberAccess = c.marbleAccess = c.bronzeAccess = c.towerAccess = 0;
    }

    void setResource(int x0, int z0, int w, int d, uint8_t res, bool blocked = false) {
        for (int x = x0; x < x0 + w; ++x)
            for (int z = z0; z < z0 + d; ++z) {
                c.tileGrid(x, z).resource = res;
                c.tileGrid(x, z).alwaysBlocked = blocked;
            }
    }

    // A raised, flat terrace: the surface and the tiles' stored heights agree.
    void terrace(int x0, int z0, int w, int d, float h) {
        c.terrain.rects.push_back(TerrainRect{float(x0), float(z0), float(x0 + w), float(z0 + d), h});
        for (int x = x0; x < x0 + w; ++x)
            for (int z = z0; z < z0 + d; ++z) c.tileGrid(x, z).height = h;
    }

    // The console's place command; returns what it printed (notices).
    std::string place(int type, int x, int z, int rot = 0) {
        return g.run("place " + std::to_string(type) + " " + std::to_string(x) + " " + std::to_string(z) +
                     " " + std::to_string(rot) + "\n");
    }

    std::shared_ptr<LocalBuilding> at(int x, int z) { return c.lbAt(x, z); }

    // Finishes construction: the month end's building pass in the month it is due.
    void complete(const std::shared_ptr<LocalBuilding>& lb) {
        lb->constructionCompletionMonth = TimeScript::r->totalMonths;
        c.checkBuildings();
        ASSERT_TRUE(lb->constCompleted);
    }

    static std::string infoBox(const std::string& text) {
        return "{\"notice\":\"infoBox\",\"text\":\"" + text + "\"";
    }
};
