// The monthly building pass: supply, moods, abandonment, the Market's grant, production.
#include "CityLifeFixture.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace citylifetest {

// Three households and enough jobs for all: the Shack has all it needs, the Abode lacks wool
// and the Residence lacks wool, oil and a fancy area. Month by month until both unhappy
// households leave, then wool arrives and the Abode is lived in again.
TEST_F(CityLife, HouseholdsThroughTheMonths) {
    items().foodStockpile = 100;
    Lb shack = add(BldType::shack, 10, 10), abode = add(BldType::abode, 20, 10),
       residence = add(BldType::residence, 30, 10);
    for (const Lb& h : {shack, abode, residence}) access(h, "market");
    for (int k = 0; k < 4; ++k) add(BldType::farm, 10 + 6 * k, 40);  // farms: more jobs than workers
    cs->assignWorkers();
    const int authorityBefore = items().authority;

    struct Row {
        int shackFood, abodeUnhappy, abodeTime, abodeAbandon, residenceUnhappy, residenceTime;
    };
    const Row rows[] = {
        {12, 1, 1, 0, 3, 1}, {11, 1, 2, 0, 3, 2}, {10, 1, 3, 0, 3, 3},
        {9, 1, 4, 0, 3, 4},  {8, 1, 5, 0, 3, 5},  {7, 0, 0, 1, 0, 0},  // sixth month: both leave
        {6, 0, 0, 2, 0, 0},
    };
    for (size_t m = 0; m < std::size(rows); ++m) {
        SCOPED_TRACE("month " + std::to_string(m + 1));
        monthEnd();
        EXPECT_EQ(shack->foodStock, rows[m].shackFood);
        EXPECT_EQ(shack->unhappy, 0);
        EXPECT_EQ(abode->unhappy, rows[m].abodeUnhappy);
        EXPECT_EQ(abode->unhappyTime, rows[m].abodeTime);
        EXPECT_EQ(abode->abandon, rows[m].abodeAbandon);
        EXPECT_EQ(residence->unhappy, rows[m].residenceUnhappy);
        EXPECT_EQ(residence->unhappyTime, rows[m].residenceTime);
    }
    EXPECT_FALSE(abode->active);
    EXPECT_FALSE(residence->active);
    EXPECT_TRUE(shack->active);
    EXPECT_EQ(items().authority,
              authorityBefore - 2 * cs->abandonAuthorityEffect - 5);  // the Residence's own 5 go too
    EXPECT_EQ(items().workerSupply, 1);

    // Wool comes: the Abode is lived in again at the next month end, the Residence (no oil,
    // no fancy area) is not.
    inv->changeStockpile("wool", 5, false);
    EXPECT_EQ(items().woolStockpile, 5);  // nobody lives there to take it at once
    monthEnd();
    EXPECT_TRUE(abode->active);
    EXPECT_EQ(abode->abandon, 0);
    EXPECT_EQ(abode->woolStock, 12);
    EXPECT_EQ(items().woolStockpile, 4);
    EXPECT_FALSE(residence->active);
    EXPECT_EQ(residence->abandon, 3);
    EXPECT_EQ(items().authority, authorityBefore - 2 - 2 - 5 + 2);

    // A household with one month left and a stock in the city is refilled in the same pass:
    // the Shack never shows 0 months.
    for (int m = 0; m < 8; ++m) {
        monthEnd();
        EXPECT_GT(shack->foodStock, 0);
    }
}

TEST_F(CityLife, AbandonmentWaitsForAnOldEpisodeNoTutorialAndNoFestival) {
    struct Case {
        const char* what;
        int episodeAge;
        bool tutorial;
        int festival;
        bool abandoned;
    };
    const Case cases[] = {
        {"old episode", 20, false, 0, true},
        {"young episode", 11, false, 0, false},
        {"tutorial", 20, true, 0, false},
        {"festival", 20, false, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh(1);
        GlobalScript::r->currentEpisode().epStartMonth = month() + 6 - c.episodeAge;
        TutorialScript::r->tutorialActive = c.tutorial;
        cs->festivalHappiness = uint8_t(c.festival);
        Lb shack = add(BldType::shack, 10, 10);  // no market, no food, no job
        for (int m = 0; m < 6; ++m) monthEnd();
        EXPECT_EQ(shack->abandon != 0, c.abandoned);
        EXPECT_EQ(shack->unhappyTime, c.abandoned ? 0 : (c.festival ? 0 : 6));
    }
}

TEST_F(CityLife, AbandonedHouseLosesTaxesAndPopupAndCounterStopsAt255) {
    Lb shack = add(BldType::shack, 10, 10);
    shack->storedProduce = 3;
    UIScript::r->newCollectPop(shack);
    shack->unhappyTime = 5;
    monthEnd();
    ASSERT_EQ(shack->abandon, 1);
    EXPECT_EQ(shack->storedProduce, 0);
    const auto* pop = UIScript::r->findBldPop(shack->id);
    EXPECT_TRUE(pop == nullptr || !pop->collectShown);
    // Abandoned the same month: not lived in again before the next pass, even with all at hand.
    shack->abandon = 254;
    monthEnd();
    EXPECT_EQ(shack->abandon, 255);
    monthEnd();
    EXPECT_EQ(shack->abandon, 255);
}

TEST_F(CityLife, MarketOpeningGrantsTwelveBeforeAndThirteenAfter) {
    items().foodStockpile = 10;
    items().woolStockpile = 10;
    Lb before = add(BldType::abode, 20, 20);
    Lb building = add(BldType::abode, 20, 24, false);  // still being built: not a customer
    building->constructionCompletionMonth = month() + 5;
    Lb market = add(BldType::market, 24, 20, false);
    market->constructionCompletionMonth = month() + 1;
    Lb after = add(BldType::abode, 28, 20);
    monthEnd();
    ASSERT_TRUE(market->constCompleted);
    ASSERT_TRUE(cs->checkAccess(before, "market"));
    ASSERT_TRUE(cs->checkAccess(after, "market"));
    EXPECT_EQ(before->foodStock, 12);
    EXPECT_EQ(before->woolStock, 12);
    EXPECT_EQ(after->foodStock, 12);  // granted 13, then counted down in the same pass
    EXPECT_EQ(after->woolStock, 12);
    EXPECT_EQ(building->foodStock, 0);
    EXPECT_EQ(items().foodStockpile, 8);
    // The walkway kept back at placement is road now.
    for (const TemplatePoint& p : ConstructionScript::bldTemplate(BldType::market).pathMarkers) {
        const TemplatePoint q = ConstructionScript::placePoint(*market, cs->bldTypes[BldType::market], p);
        EXPECT_TRUE(cs->tileGrid(int(q.x), int(q.z)).hasRoad);
    }
    EXPECT_EQ(items().woolStockpile, 8);
}

TEST_F(CityLife, QuickGiveServesHouseholdsInListOrder) {
    std::vector<Lb> hs;
    for (int k = 0; k < 5; ++k) {
        hs.push_back(add(BldType::shack, 10 + 4 * k, 10));
        access(hs.back(), "market");
    }
    Lb unfinished = add(BldType::shack, 40, 10, false);
    access(unfinished, "market");
    cs->placedLbs.insert(cs->placedLbs.begin(), unfinished);  // first in the list, still not served
    cs->placedLbs.pop_back();
    inv->changeStockpile("food", 3, true);
    EXPECT_EQ(items().foodStockpile, 0);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(hs[size_t(k)]->foodStock, k < 3 ? 12 : 0) << k;
    EXPECT_EQ(unfinished->foodStock, 0);
    inv->changeStockpile("food", 5, true);
    EXPECT_EQ(items().foodStockpile, 3);
}

TEST_F(CityLife, ProductionCapsAndDelays) {
    Lb farm = add(BldType::farm, 10, 10);
    add(BldType::shack, 40, 40);  // one worker
    cs->assignWorkers();
    ASSERT_TRUE(farm->active);
    farm->storedProduce = 18;
    farm->nextProduction = month() + 1;
    monthEnd();
    EXPECT_EQ(farm->storedProduce, 20);  // 18 + 6, held at the limit of 20
    EXPECT_EQ(farm->nextProduction, month() + 12);

    // Unstaffed, the production month moves on with the calendar.
    cs->onOffBld(farm, false);
    const int32_t due = farm->nextProduction;
    monthEnd();
    EXPECT_EQ(farm->nextProduction, due + 1);
}

TEST_F(CityLife, SculptorQueueFullStoreAndIdleMarker) {
    Lb sculptor = add(BldType::sculptor, 10, 10);
    add(BldType::shack, 40, 40);
    cs->assignWorkers();
    ASSERT_TRUE(sculptor->active);
    EXPECT_EQ(sculptor->nextProduction, -1);  // idle until something is ordered

    sculptor->productionQue = 10;
    sculptor->storedProduce = 3;
    sculptor->nextProduction = month() + 1;
    for (int m = 0; m < 3; ++m) {
        monthEnd();
        EXPECT_EQ(sculptor->storedProduce, 3);
        EXPECT_EQ(sculptor->productionQue, 10);
        EXPECT_EQ(sculptor->nextProduction, month() + 1);
    }
    // Collected: the last queued item is made, then the workshop is idle and stays so.
    sculptor->storedProduce = 0;
    sculptor->productionQue = 1;
    monthEnd();
    EXPECT_EQ(sculptor->storedProduce, 1);
    EXPECT_EQ(sculptor->productionQue, 0);
    EXPECT_EQ(sculptor->nextProduction, -1);
    cs->modifyCooldowns(month() - 20);
    EXPECT_EQ(sculptor->nextProduction, -1);
    for (int m = 0; m < 14; ++m) monthEnd();
    EXPECT_EQ(sculptor->storedProduce, 1);
}

TEST_F(CityLife, OrderingAndClearingTheQueue) {
    Lb smith = add(BldType::weaponsmith, 10, 10);
    add(BldType::shack, 40, 40);
    cs->assignWorkers();
    cs->displayBldPanel(smith);
    g->run("");
    cs->addProdMaterials();
    EXPECT_NE(g->out.str().find("Not enough lumber!"), std::string::npos);
    EXPECT_EQ(smith->productionQue, 0);

    items().lumberStockpile = 5;
    items().bronzeStockpile = 5;
    cs->displayBldPanel(smith);
    // The panel saw the stock; it is gone by the time of the order.
    items().bronzeStockpile = 0;
    g->out.str("");
    cs->addProdMaterials();
    EXPECT_NE(g->out.str().find("Not enough bronze!"), std::string::npos);
    EXPECT_EQ(items().lumberStockpile, 5);

    items().bronzeStockpile = 5;
    for (int k = 0; k < 3; ++k) cs->addProdMaterials();
    EXPECT_EQ(smith->productionQue, 3);
    EXPECT_EQ(smith->nextProduction, month() + 3);
    EXPECT_EQ(items().lumberStockpile, 2);
    cs->clearQueButton();
    EXPECT_EQ(smith->productionQue, 0);
    EXPECT_EQ(smith->nextProduction, -1);
    EXPECT_EQ(items().lumberStockpile, 5);
    EXPECT_EQ(items().bronzeStockpile, 5);

    smith->productionQue = 10;
    g->out.str("");
    cs->addProdMaterials();
    EXPECT_NE(g->out.str().find("Queue full!"), std::string::npos);

    Lb barracks = add(BldType::barracks, 30, 10);
    add(BldType::shack, 44, 40);
    cs->assignWorkers();
    ASSERT_TRUE(barracks->active);
    cs->displayBldPanel(barracks);
    g->out.str("");
    cs->addProdMaterials();
    EXPECT_NE(g->out.str().find("Not enough weapons!"), std::string::npos);
}

TEST_F(CityLife, CollectingMovesWhatFits) {
    Lb smith = add(BldType::weaponsmith, 10, 10);
    items().stockpileCapacity = 10;
    items().foodStockpile = 8;
    inv->changeStockpile("food", 0, false);
    items().currentStockpile = 8;
    smith->storedProduce = 5;
    cs->collect(smith);
    EXPECT_EQ(items().weaponStockpile, 2);
    EXPECT_EQ(smith->storedProduce, 3);
    cs->collect(smith);
    EXPECT_NE(g->out.str().find("Not enough space!"), std::string::npos);
    EXPECT_EQ(smith->storedProduce, 3);

    Lb shack = add(BldType::shack, 30, 30);
    shack->storedProduce = 4;
    const int32_t t = items().treasury;
    g->run("collect 30 30\n");
    EXPECT_EQ(items().treasury, t + 4);
    EXPECT_EQ(shack->storedProduce, 0);
    // Nothing stored: no report at all.
    const std::string out = g->run("collect 30 30\n");
    EXPECT_EQ(out.find("infoBox"), std::string::npos);
    EXPECT_EQ(items().treasury, t + 4);
}

TEST_F(CityLife, UpgradeCostsAndRefusals) {
    Lb shack = add(BldType::shack, 10, 10);
    cs->displayBldPanel(shack);
    items().lumberStockpile = 1;
    g->out.str("");
    cs->upDownGradeBld(1);
    EXPECT_NE(g->out.str().find("Not enough resources!"), std::string::npos);
    items().lumberStockpile = 10;
    shack->onFire = true;
    cs->upDownGradeBld(1);
    EXPECT_EQ(cs->placedLbs.back(), shack);
    shack->onFire = false;
    cs->earthQuakeBlds.push_back(shack);
    cs->upDownGradeBld(1);
    EXPECT_EQ(cs->placedLbs.back(), shack);
    cs->earthQuakeBlds.clear();

    cs->upDownGradeBld(1);
    ASSERT_FALSE(cs->placedLbs.empty());
    const Lb abode = cs->placedLbs.back();
    EXPECT_EQ(abode->type, 1);
    EXPECT_EQ(abode->id, shack->id);
    EXPECT_FALSE(abode->constCompleted);
    EXPECT_EQ(abode->constructionCompletionMonth, month() + 3);
    EXPECT_EQ(items().lumberStockpile, 8);
    EXPECT_EQ(std::count(cs->placedLbs.begin(), cs->placedLbs.end(), shack), 0);
    EXPECT_EQ(std::count(cs->workerPrioList.begin(), cs->workerPrioList.end(), shack), 0);
    EXPECT_EQ(cs->workerPrioList.back(), abode);

    TutorialScript::r->tutorialActive = true;
    g->out.str("");
    cs->upDownGradeBld(-1);
    EXPECT_NE(g->out.str().find("Not allowed in tutorial"), std::string::npos);
}

TEST_F(CityLife, ExtraTaxAndFestivalFigures) {
    add(BldType::shack, 10, 10);
    add(BldType::shack, 14, 10);
    add(BldType::abode, 18, 10);
    add(BldType::residence, 22, 10, false);
    cs->updateExtraTaxAmount();
    EXPECT_EQ(cs->extraTaxAmount, 1 + 1 + 3);
    EXPECT_EQ(cs->festivalCost, 9);
    EXPECT_EQ(cs->festivalHappEffect, 2);
}

TEST_F(CityLife, TaxCollectorSometimesAddsOne) {
    std::vector<Lb> shacks;
    for (int k = 0; k < 40; ++k) shacks.push_back(add(BldType::shack, 4 * (k % 10), 4 * (k / 10)));
    for (const Lb& s : shacks) s->nextProduction = month() + 1;
    cs->festivalHappiness = 5;  // nobody leaves meanwhile
    monthEnd();
    for (const Lb& s : shacks) EXPECT_EQ(s->storedProduce, 1);
    cs->hiredAdvisors[2] = 4;
    for (const Lb& s : shacks) s->nextProduction = month() + 1;
    monthEnd();
    int extra = 0;
    for (const Lb& s : shacks) {
        EXPECT_TRUE(s->storedProduce == 2 || s->storedProduce == 3);
        extra += s->storedProduce - 2;
    }
    EXPECT_GT(extra, 0);
    EXPECT_LT(extra, 40);
}

TEST_F(CityLife, AlertPopupsFollowMoodAndFestival) {
    Lb hungry = add(BldType::shack, 10, 10);
    Lb fed = add(BldType::shack, 20, 10);
    add(BldType::farm, 40, 40);
    add(BldType::farm, 50, 40);
    access(fed, "market");
    items().foodStockpile = 10;
    cs->assignWorkers();
    monthEnd();
    auto alert = [](const Lb& lb) {
        const BldPop* p = UIScript::r->findBldPop(lb->id);
        return p && p->alertShown;
    };
    EXPECT_TRUE(alert(hungry));
    EXPECT_FALSE(alert(fed));
    cs->festivalHappiness = 3;
    cs->updateBldPops();
    EXPECT_FALSE(alert(hungry));
    // Newcomers of this month are not flagged either.
    cs->festivalHappiness = 0;
    hungry->constructionCompletionMonth = month();
    cs->updateBldPops();
    EXPECT_FALSE(alert(hungry));
}

TEST_F(CityLife, ChimneySmokeOnlyFromLivedInHouses) {
    Lb lived = add(BldType::shack, 10, 10);
    Lb empty = add(BldType::shack, 20, 10);
    cs->onOffBld(empty, false);
    empty->abandon = 2;
    auto smoking = [&](const Lb& lb) {
        const eng::SceneNode* n = eng::Engine::r->scene.get(cs->rendererOf(lb));
        return n && std::find(n->effects.begin(), n->effects.end(), "smoke") != n->effects.end();
    };
    int on = 0;
    for (int k = 0; k < 40; ++k) {
        cs->visualEffects();
        on += smoking(lived);
        EXPECT_FALSE(smoking(empty));
    }
    EXPECT_GT(on, 0);
    EXPECT_LT(on, 40);
}

// The popups and the details panel's citizen and building lines are refreshed after the moods
// and after the worker allocation, on the way through the walk before them unless something in
// that walk changed other buildings. Either way they must be what a refresh of its own finds:
// a fresh count gives the same lines, and refreshing the popups again changes nothing.
TEST_F(CityLife, MonthRefreshesMatchAFreshCountAndPopups) {
    struct Case {
        const char* what;
        std::function<void(std::vector<Lb>&)> setUp;
        std::function<bool(const std::vector<Lb>&)> happened;  // the case's event did happen
    };
    // Six shacks in a row, every other one fed from a market.
    auto row = [this](std::vector<Lb>& hh) {
        for (int i = 0; i < 6; ++i) {
            hh.push_back(add(BldType::shack, 10 + 3 * i, 10));
            if (i % 2 == 0) access(hh.back(), "market");
        }
        items().foodStockpile = 50;
    };
    const Case cases[] = {
        {"nobody to share out",
         [&](std::vector<Lb>& hh) {
             row(hh);
             items().workerSupply = 0;
         },
         [](const std::vector<Lb>&) { return true; }},
        {"more workers than jobs",
         [&](std::vector<Lb>& hh) {
             row(hh);
             add(BldType::farm, 60, 60);
             // All at work for now: the allocation takes the surplus from the end.
             for (const Lb& lb : hh) lb->employed = true;
         },
         [](const std::vector<Lb>& hh) {
             return std::any_of(hh.begin(), hh.end(), [](const Lb& lb) { return !lb->employed; });
         }},
        {"a household leaves in the middle of the list",
         [&](std::vector<Lb>& hh) {
             row(hh);
             for (int i = 0; i < 4; ++i) add(BldType::farm, 40 + 5 * i, 60);
             // Two fed households out of work at the front: one worker fewer puts the second
             // back to work, before the one that leaves in the list.
             for (size_t i = 0; i < hh.size(); ++i) hh[i]->employed = i != 0 && i != 2;
             hh[3]->unhappyTime = 5;
         },
         [](const std::vector<Lb>& hh) { return hh[3]->abandon != 0 && hh[2]->employed; }},
        {"an empty household is lived in again",
         [&](std::vector<Lb>& hh) {
             // One job more than workers; the farm first in the list is the last to be staffed,
             // and is staffed when the household comes back.
             const Lb first = add(BldType::farm, 40, 60);
             row(hh);
             for (int i = 1; i < 6; ++i) add(BldType::farm, 40 + 5 * i, 60);
             std::erase(cs->workerPrioList, first);
             cs->workerPrioList.push_back(first);
             cs->onOffBld(hh[2], false);
             hh[2]->abandon = 2;
             hh.push_back(first);
         },
         [](const std::vector<Lb>& hh) { return hh[2]->active && hh[2]->abandon == 0 && hh.back()->active; }},
        {"a house is finished this month",
         [&](std::vector<Lb>& hh) {
             row(hh);
             hh.insert(hh.begin() + 1, add(BldType::shack, 10, 30, false));
         },
         [](const std::vector<Lb>& hh) { return hh[1]->constCompleted; }},
    };
    auto line = [](const char* name) {
        return eng::Engine::r->ui.panel(InventoryScript::detailsPanelName).label(name).text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh(1);
        std::vector<Lb> hh;
        c.setUp(hh);
        auto alerts = [&] {
            std::vector<bool> shown;
            for (const Lb& lb : hh) {
                const BldPop* p = UIScript::r->findBldPop(lb->id);
                shown.push_back(p && p->alertShown);
            }
            return shown;
        };
        auto expectFresh = [&](const char* after) {
            SCOPED_TRACE(after);
            const std::string citizens = line("line3"), buildings = line("line4");
            const std::vector<bool> shown = alerts();
            inv->updateCitizenAndBuildingUI();
            EXPECT_EQ(line("line3"), citizens);
            EXPECT_EQ(line("line4"), buildings);
            cs->updateBldPops();
            EXPECT_EQ(alerts(), shown);
        };
        cs->assignWorkers();
        expectFresh("an allocation");
        monthEnd();
        expectFresh("the building pass");
        cs->assignWorkers();
        expectFresh("the worker allocation");
        EXPECT_TRUE(c.happened(hh));
        // Some of the households are unhappy: the popups are not all alike.
        const std::vector<bool> shown = alerts();
        EXPECT_NE(std::count(shown.begin(), shown.end(), true), 0);
    }
}

}  // namespace citylifetest
