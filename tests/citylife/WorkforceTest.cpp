// Staffing in priority order, unemployment pinned to households, taking a worker.
#include "CityLifeFixture.h"

namespace citylifetest {

// Builds small towns from rows of shacks and workplaces, runs assignWorkers, and reads the outcome
// from two flags: employed on a household and active on a workplace. In these cases one shack
// staffs one workplace, so the numbers passed to the helpers set the shortage or surplus directly.
class CityLifeWorkforce : public CityLife {
  protected:
    Lb addStaffed(int type, int x, int z) { return add(type, x, z); }
    // Buildings are returned in the order they were added, so an index in the vector doubles as
    // the household's place in line; the tests below compare indices for that reason.
    std::vector<Lb> households(int n, int z) {
        std::vector<Lb> v;
        for (int k = 0; k < n; ++k) v.push_back(add(BldType::shack, 4 + 4 * k, z));
        return v;
    }
    std::vector<Lb> farms(int n, int z) {
        std::vector<Lb> v;
        for (int k = 0; k < n; ++k) v.push_back(addStaffed(6, 4 + 5 * k, z));
        return v;
    }
    int active(const std::vector<Lb>& v) {
        int n = 0;
        for (const Lb& lb : v) n += lb->active;
        return n;
    }
};

TEST_F(CityLifeWorkforce, FewerWorkersThanJobsStaffsTheFirstInPriority) {
    auto hs = households(5, 4);
    auto fs = farms(7, 40);
    cs->assignWorkers();
    // With 5 households and 7 farms, farms 0 to 4 must run and farms 5 and 6 must stand idle.
    for (size_t k = 0; k < fs.size(); ++k) EXPECT_EQ(fs[k]->active, k < 5) << k;
    for (const Lb& h : hs) EXPECT_TRUE(h->employed);
}

TEST_F(CityLifeWorkforce, UnemploymentFallsOnTheLastHouseholdsAndStaysWhereItWas) {
    auto hs = households(7, 4);
    auto fs = farms(5, 40);
    // The outcome depends on who was employed before, so every household starts from the same
    // state.
    for (const Lb& h : hs) h->employed = true;
    cs->assignWorkers();
    for (size_t k = 0; k < hs.size(); ++k) EXPECT_EQ(hs[k]->employed, k < 5) << k;

    // One job more: the first of the two unemployed keeps its state, the second gets the job.
    Lb extra = addStaffed(6, 4, 60);
    // This run starts from the flags the first one left: 6 jobs for 7 households leave exactly one
    // unemployed, and it has to be hs[5], not the last in line.
    cs->assignWorkers();
    EXPECT_TRUE(extra->active);
    EXPECT_FALSE(hs[5]->employed);
    EXPECT_TRUE(hs[6]->employed);
}

TEST_F(CityLifeWorkforce, UnfinishedBuildingsAndRuinsAreLeftAlone) {
    households(1, 4);
    Lb ruin = addStaffed(6, 4, 40);
    ruin->ruins = true;
    // Cleared by hand, so that a pass which wrongly staffed the ruin would show. Ruin and site
    // were both added before the farm, yet the only worker must reach the farm.
    ruin->active = false;
    Lb site = add(BldType::farm, 10, 40, false);
    Lb farm = addStaffed(6, 16, 40);
    cs->assignWorkers();
    EXPECT_FALSE(ruin->active);
    EXPECT_TRUE(site->active);  // untouched: still its initial value
    EXPECT_TRUE(farm->active);
}

TEST_F(CityLifeWorkforce, TakingAWorkerSwapsPrioritiesForOneAuthority) {
    households(1, 4);
    Lb farm = addStaffed(6, 4, 40);
    Lb mint = addStaffed(30, 20, 40);
    cs->assignWorkers();
    ASSERT_TRUE(farm->active);
    ASSERT_FALSE(mint->active);
    // openTakeWorkerPanel takes no building, so the mint has to be shown first.
    cs->displayBldPanel(mint);
    EXPECT_TRUE(eng::Engine::r->ui.panel("bldPanel").button("takeWorker").visible);
    cs->openTakeWorkerPanel();
    ASSERT_TRUE(eng::Engine::r->ui.shown("takeWorkerPanel"));
    const eng::UiPanel& p = eng::Engine::r->ui.panel("takeWorkerPanel");
    int offered = 0;
    for (const auto& [name, b] : p.buttons) offered += b.visible;
    EXPECT_EQ(offered, 1);  // only farms have an active building
    const int32_t authority = items().authority;
    ASSERT_TRUE(eng::Engine::r->ui.press("takeWorkerPanel", "entry02"));  // Farm
    // The only worker moves with the swap at once; the test does not call assignWorkers again.
    EXPECT_TRUE(mint->active);
    EXPECT_FALSE(farm->active);
    EXPECT_EQ(items().authority, authority - 1);
    // The household heads the list; the Mint and the Farm traded places behind it.
    EXPECT_EQ(cs->workerPrioList[1], mint);
    EXPECT_EQ(cs->workerPrioList[2], farm);
    EXPECT_FALSE(eng::Engine::r->ui.shown("takeWorkerPanel"));

    // No other active building of the kind: the panel closes and nothing is charged.
    cs->displayBldPanel(farm);
    cs->moveWorker(13);
    EXPECT_EQ(items().authority, authority - 1);
    EXPECT_EQ(cs->workerPrioList[1], mint);

    items().authority = 0;
    // Emptied so that the notice found below can only come from this attempt.
    g->out.str("");
    cs->openTakeWorkerPanel();
    EXPECT_NE(g->out.str().find("Not enough authority!"), std::string::npos);
    EXPECT_FALSE(eng::Engine::r->ui.shown("takeWorkerPanel"));
}

TEST_F(CityLifeWorkforce, RePrioritizeAndInsertKeepTheSameRecords) {
    Lb a = add(BldType::farm, 4, 40), b = add(BldType::farm, 10, 40), c = add(BldType::farm, 16, 40);
    cs->rePrioritize(a, c);
    // Only the two named records trade places: a, b, c becomes c, b, a.
    EXPECT_EQ(cs->workerPrioList, (std::vector<Lb>{c, b, a}));
    cs->insertWorkerPrio({b, a, c});
    EXPECT_EQ(cs->workerPrioList[0], b);
    // Compares addresses: the list must share the city's own record, here the second one placed,
    // and not hold a copy.
    EXPECT_EQ(cs->workerPrioList[0].get(), cs->placedLbs[1].get());
}

}  // namespace citylifetest
