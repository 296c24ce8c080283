// The guided tutorial: steps and goals, the menu limitations, indicators and stored progress.
#include <gtest/gtest.h>

#include <memory>

#include "../TestUtil.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "tutorial/TutorialScript.h"
#include "world/WorldScript.h"

namespace {

// Every test gets its own game. A test reaches a step either through resumeAt, which goes through
// the stored progress and sets up panels and limitations, or by assigning currentStep, which suits
// questions that read the step directly but refreshes nothing by itself.
class TutorialTest : public ::testing::Test {
  protected:
    std::unique_ptr<testutil::ConsoleGame> g;
    TutorialScript* t = nullptr;

    void SetUp() override {
        // The running test's name goes into the game's name, so no two tests here share one. The
        // tutorial pointer is read afterwards because the game has to exist first.
        g = std::make_unique<testutil::ConsoleGame>(
            std::string("tut-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), 3);
        t = TutorialScript::r;
    }
    eng::Prefs& prefs() { return eng::Engine::r->prefs; }
    eng::UiModel& ui() { return eng::Engine::r->ui; }
    // Lights the tutorial as a saved game at this step would.
    void resumeAt(int step, int ind = -1) {
        // Both values must be stored before lightStart, which reads them back. An indStep of -1
        // means that no indicator has been reached yet.
        prefs().setInt("tutorialStep", step);
        prefs().setInt("indStep", ind);
        t->lightStart();
    }
    // The button must be both visible and enabled to count as available.
    bool worldButton() {
        const eng::UiButton& b =
            ui().panel(TutorialScript::worldButtonPanel).button(TutorialScript::worldButtonName);
        return b.visible && b.enabled;
    }
    void advance(double s) { g->game->advance(s); }
};

TEST_F(TutorialTest, StepsCarryTheirGoalsTitlesAndReminders) {
    struct Row {
        goalTypes type;
        int32_t goal;
        const char* title;
        const char* shortTxt;
    };
    // The row number is the step number, which other tests rely on: step 2 asks for a market, step
    // 13 for 10 marble. Steps without an amount carry goal 0.
    const Row rows[23] = {
        {goalTypes::next, 0, "Welcome to Ancient Greece!", ""},
        {goalTypes::next, 0, "Construction", ""},
        {goalTypes::buildMarket, 1, "Markets and distribution", "Build  1  market"},
        {goalTypes::buildShackInMarketZone, 2, "Building homes", "Build  2  shacks\nwithin market zone"},
        {goalTypes::next, 0, "Households", ""},
        {goalTypes::buildInspector, 1, "Fire hazards", "Build  1  fire station"},
        {goalTypes::buildFishery, 1, "Finding a food source", "Build  1  fishery"},
        {goalTypes::next, 0, "Resources", ""},
        {goalTypes::next, 0, "Storage space", ""},
        {goalTypes::activeLumberMills, 2, "Expanding the city", "Build  2  lumber mills\nand  2  shacks"},
        {goalTypes::activeTradeStation, 1, "Trade stations", "Have  1  active trade station"},
        {goalTypes::tradeWithAbydos, 0, "The outside world", "Send a gift to Abydos"},
        {goalTypes::next, 0, "Trading", ""},
        {goalTypes::marbleAmount, 10, "Importing goods", "Have  10  marble"},
        {goalTypes::next, 0, "The Palace", ""},
        {goalTypes::hireAdvisor, 0, "Growing the administration", "Build a palace\nand hire an advisor"},
        {goalTypes::next, 0, "The military", ""},
        {goalTypes::weaponAmount, 1, "Preparing for war", "Produce  1  weapon"},
        {goalTypes::next, 0, "Warfare", ""},
        {goalTypes::next, 0, "Authority", ""},
        {goalTypes::chooseGod, 0, "Temples", "Build a temple\nand choose patron god"},
        {goalTypes::complete, 0, "Episode progression", "Proceed to next episode"},
        {goalTypes::end, 0, "End of tutorial", "Choose a new campaign"},
    };
    t->defineSteps();
    // Stops the test on a wrong count, since the loop indexes 23 entries.
    ASSERT_EQ(t->steps.size(), 23u);
    for (int i = 0; i < 23; ++i) {
        SCOPED_TRACE(i);
        const TutorialStep& s = t->steps[i];
        EXPECT_EQ(s.type, rows[i].type);
        EXPECT_EQ(s.goal, rows[i].goal);
        EXPECT_EQ(s.shortTxt, rows[i].shortTxt);
        std::string head = std::string("<size=48><b>") + rows[i].title + "</b></size>\n";
        // rfind with position 0 tests for a prefix: the text must begin with the heading. The next
        // check asks for more than 40 further characters, so a heading alone fails.
        EXPECT_EQ(s.longTxt.rfind(head, 0), 0u) << s.longTxt;
        EXPECT_GT(s.longTxt.size(), head.size() + 40);
        // Every explanation highlights at least one word, with both halves of the markup.
        size_t open = s.longTxt.find(t->h);
        ASSERT_NE(open, std::string::npos);
        // The search starts at the opening half, so a closing half that stands earlier in the text
        // does not count.
        EXPECT_NE(s.longTxt.find(t->he, open), std::string::npos);
    }
    EXPECT_EQ(t->h, "<color=#3284C1><b>");
    EXPECT_EQ(t->he, "</color></b>");
    // Rebuilding does not pile up steps.
    t->defineSteps();
    EXPECT_EQ(t->steps.size(), 23u);
}

TEST_F(TutorialTest, StoredProgressIsReadBackClamped) {
    struct Case {
        bool stored;
        int step, ind, expStep, expInd;
    };
    // Steps are held to 0..22 and indicators to -1..7: a stored 99/42 comes back as 22/7, and
    // -4/-9 as 0/-1. The first case stores nothing and expects the defaults 0 and -1.
    const Case cases[] = {
        {false, 0, 0, 0, -1},  {true, 13, 3, 13, 3}, {true, 99, 42, 22, 7},
        {true, -4, -9, 0, -1}, {true, 22, 7, 22, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + "/" + std::to_string(c.ind));
        // Preferences last from one case to the next, so without this the case that stores nothing
        // could read values left behind.
        prefs().deleteKey("tutorialStep");
        prefs().deleteKey("indStep");
        if (c.stored) {
            prefs().setInt("tutorialStep", c.step);
            prefs().setInt("indStep", c.ind);
        }
        t->lightStart();
        EXPECT_TRUE(t->tutorialActive);
        EXPECT_EQ(t->currentStep, c.expStep);
        EXPECT_EQ(t->indStep, c.expInd);
        // lightStart runs once per case on the same object, so this also shows that relighting
        // does not append the steps again.
        EXPECT_EQ(t->steps.size(), 23u);
    }
}

TEST_F(TutorialTest, ResumingAtStepThirteenShowsItsPanelAndEverythingUpToTheTradeStation) {
    // Starts with a running, unforced clock, so that the checks further down can tell a remembered
    // state from one that was merely there.
    TimeScript::r->play = true;
    TimeScript::r->forced = false;
    resumeAt(13);
    EXPECT_TRUE(ui().shown(TutorialScript::largePanel));
    EXPECT_FALSE(ui().shown(TutorialScript::smallPanel));
    EXPECT_EQ(ui().panel(TutorialScript::largePanel).label("text").text, t->steps[13].longTxt);
    EXPECT_EQ(ui().panel(TutorialScript::largePanel).image("picture").sprite, "tradeSprite");
    // The large panel holds the clock, remembering that it ran.
    EXPECT_FALSE(TimeScript::r->play);
    EXPECT_TRUE(TimeScript::r->forced);
    EXPECT_TRUE(TimeScript::r->oldPlay);
    // These buttons were unlocked by step 10 at the latest, so a game resumed at 13 must have
    // gathered the unlocks of the earlier steps, not just its own.
    for (auto [cat, pos] : {std::pair{0, 3}, {0, 0}, {2, 2}, {1, 5}, {2, 3}, {1, 2}, {2, 1}})
        EXPECT_TRUE(t->buttonAvailable(cat, pos)) << cat << "/" << pos;
    // The first three arrive at steps 15, 16 and 20; the last two have no entry in the unlock
    // table of the next test.
    for (auto [cat, pos] : {std::pair{2, 0}, {1, 8}, {3, 0}, {0, 1}, {1, 0}})
        EXPECT_FALSE(t->buttonAvailable(cat, pos)) << cat << "/" << pos;
    EXPECT_TRUE(worldButton());
    EXPECT_TRUE(ui().panel(TutorialScript::cornerPanel).button(TutorialScript::cornerButton8).visible);
}

TEST_F(TutorialTest, LimitationsGrowStepByStep) {
    struct Unlock {
        int from, cat, pos;
    };
    // Each entry gives the first step at which a button is available. {9, 1, 2} means category 1,
    // position 2 is refused at steps 0 to 8 and offered from 9 to 22.
    const Unlock unlocks[] = {{2, 0, 3}, {3, 0, 0},  {5, 2, 2},  {6, 1, 5},  {8, 2, 3},
                              {9, 1, 2}, {10, 2, 1}, {15, 2, 0}, {16, 1, 8}, {20, 3, 0}};
    resumeAt(0);
    for (int step = 0; step <= 22; ++step) {
        SCOPED_TRACE(step);
        // Setting the step alone does not move the limitations; setLimitations has to follow
        // before the buttons are asked.
        t->currentStep = step;
        t->setLimitations(false);
        for (const Unlock& u : unlocks) EXPECT_EQ(t->buttonAvailable(u.cat, u.pos), step >= u.from);
        EXPECT_EQ(worldButton(), step >= 11);
    }
    // With the world map open the button stays hidden even at step 11.
    t->currentStep = 11;
    WorldScript::r->worldOpen = true;
    t->setLimitations(false);
    EXPECT_FALSE(worldButton());
    WorldScript::r->worldOpen = false;
    // Leaving the tutorial gives every button back.
    t->leaveTutorial();
    EXPECT_FALSE(t->tutorialActive);
    EXPECT_TRUE(worldButton());
    for (int cat = 0; cat < 4; ++cat)
        for (auto& [name, b] : ui().panel(ConstructionScript::catPanelName(cat)).buttons)
            EXPECT_TRUE(b.visible) << name;
    EXPECT_FALSE(ui().shown(TutorialScript::largePanel));
    EXPECT_FALSE(ui().panel(TutorialScript::cornerPanel).button(TutorialScript::cornerButton8).visible);
}

// Steps of kind next have no goal to wait for, so the press itself moves on and the clock need not
// be advanced. The new step is stored right away, which lets a resumed game continue there.
TEST_F(TutorialTest, ClosingAnExplanationStepAdvancesAtOnce) {
    resumeAt(0);
    EXPECT_TRUE(ui().press(TutorialScript::largePanel, "close"));
    EXPECT_EQ(t->currentStep, 1);
    EXPECT_EQ(prefs().getInt("tutorialStep"), 1);
    EXPECT_TRUE(ui().shown(TutorialScript::largePanel));
    EXPECT_EQ(ui().panel(TutorialScript::largePanel).label("text").text, t->steps[1].longTxt);
    EXPECT_FALSE(TimeScript::r->play);  // still held by the open panel
    // Step 1 is another explanation: closing it brings the Market.
    EXPECT_TRUE(ui().press(TutorialScript::largePanel, "close"));
    EXPECT_EQ(t->currentStep, 2);
    EXPECT_TRUE(t->buttonAvailable(0, 3));
}

// Unlike an explanation, a goal step stays current when its panel closes. The clock gets back the
// running state it had before the panel held it, and the indicator goes from -1 to 0, which is
// stored as well.
TEST_F(TutorialTest, ClosingAGoalStepLeavesTheReminderAndPointsTheWay) {
    TimeScript::r->play = true;
    TimeScript::r->forced = false;
    resumeAt(2);
    // Confirms that the panel really held the clock; otherwise the later check that it runs again
    // would prove nothing.
    ASSERT_FALSE(TimeScript::r->play);
    t->closeLargePanel();
    EXPECT_EQ(t->currentStep, 2);
    EXPECT_FALSE(ui().shown(TutorialScript::largePanel));
    EXPECT_TRUE(ui().shown(TutorialScript::smallPanel));
    EXPECT_EQ(ui().panel(TutorialScript::smallPanel).label("text").text, "Build  1  market");
    EXPECT_TRUE(TimeScript::r->play);
    EXPECT_FALSE(TimeScript::r->forced);
    EXPECT_EQ(t->indStep, 0);
    EXPECT_EQ(t->shownIndicator(), 0);
    EXPECT_EQ(prefs().getInt("indStep"), 0);
}

TEST_F(TutorialTest, AGoalMetOnManyDaysAdvancesExactlyOneStepTwoSecondsLater) {
    resumeAt(2);
    t->closeLargePanel();
    // Writes the completed count directly, without a placed building, because this goal is
    // measured by the count.
    ConstructionScript::r->nrOfBldsCompl[3] = 1;  // a finished Market
    // A fast clock meets the goal on day after day while the first advance waits.
    for (int day = 0; day < 20; ++day) {
        // The first call starts the two-second wait and the 19 that follow must neither restart it
        // nor queue another. 20 rounds of 0.075 s make 1.5 s.
        t->checkStep();
        advance(0.075);
    }
    EXPECT_EQ(t->currentStep, 2);  // 1.5 s: still waiting
    // 1.95 s since the first check, just short of the wait; the next advance brings it to 2.05 s.
    advance(0.45);
    EXPECT_EQ(t->currentStep, 2);
    advance(0.1);  // past 2 s after the first
    EXPECT_EQ(t->currentStep, 3);
    // Long enough for any further advance left by the repeated checks to fire, which would push
    // the step beyond 3.
    advance(5);
    EXPECT_EQ(t->currentStep, 3);
    EXPECT_EQ(eng::Engine::r->scheduler.countRunning(TutorialScript::nextStepName), 0);
    EXPECT_TRUE(ui().shown(TutorialScript::largePanel));
    EXPECT_EQ(ui().panel(TutorialScript::largePanel).label("text").text, t->steps[3].longTxt);
    EXPECT_TRUE(t->buttonAvailable(0, 0));  // the Shack arrives with its step
}

TEST_F(TutorialTest, GoalsAreMeasuredByTheirKind) {
    resumeAt(0);
    auto& cs = *ConstructionScript::r;
    auto& items = InventoryScript::r->items;
    // Adds a bare record to placedLbs and leaves nrOfBldsCompl alone. Goals on active buildings
    // are thus shown to read the records, while the fishery and fire station goals read the
    // counts.
    auto place = [&](int type, bool active) {
        auto lb = std::make_shared<LocalBuilding>();
        lb->type = static_cast<uint8_t>(type);
        lb->active = active;
        lb->id = "t" + std::to_string(cs.placedLbs.size());
        cs.placedLbs.push_back(lb);
    };
    // Asks whether a step's goal is met without starting an advance, so the steps can be tried in
    // order within one game.
    auto at = [&](int step) {
        t->currentStep = step;
        return t->goalMet();
    };
    // Counting kinds: below the goal, then at it.
    EXPECT_FALSE(at(5));
    cs.nrOfBldsCompl[21] = 1;
    EXPECT_TRUE(at(5));
    EXPECT_FALSE(at(6));
    cs.nrOfBldsCompl[16] = 1;
    EXPECT_TRUE(at(6));
    place(BldType::lumberMill, true);
    place(BldType::lumberMill, false);
    EXPECT_FALSE(at(9));  // one active lumber mill of two
    place(BldType::lumberMill, true);
    EXPECT_TRUE(at(9));
    EXPECT_FALSE(at(10));
    place(BldType::tradeStation, false);
    EXPECT_FALSE(at(10));
    place(BldType::tradeStation, true);
    EXPECT_TRUE(at(10));
    // Tests both sides of the boundary: 9 of 10 marble is not enough, exactly 10 is.
    items.marbleStockpile = 9;
    EXPECT_FALSE(at(13));
    items.marbleStockpile = 10;
    EXPECT_TRUE(at(13));
    items.weaponStockpile = 0;
    EXPECT_FALSE(at(17));
    items.weaponStockpile = 1;
    EXPECT_TRUE(at(17));
    // Conditions.
    auto& cities = GlobalScript::r->currentCampaign.cities;
    // The step 11 goal looks at the city with index 2, so the list needs at least three entries.
    if (cities.size() < 3) cities.resize(3);
    cities[2].canTrade = false;
    EXPECT_FALSE(at(11));
    cities[2].canTrade = true;
    EXPECT_TRUE(at(11));
    cs.hiredAdvisors = {99, 4, 99};
    EXPECT_FALSE(at(15));  // only the first position counts
    cs.hiredAdvisors = {4, 99, 99};
    EXPECT_TRUE(at(15));
    // Here 99 counts as no god chosen, just as 99 in the first advisor position above counts as
    // nobody hired.
    cs.choosenGod = 99;
    EXPECT_FALSE(at(20));
    cs.choosenGod = 2;
    EXPECT_TRUE(at(20));
    GlobalScript::r->currentCampaign.completed = false;
    EXPECT_FALSE(at(21));
    GlobalScript::r->currentCampaign.completed = true;
    EXPECT_TRUE(at(21));
    // Explanation steps and the last step never end by a goal.
    for (int s : {0, 1, 4, 7, 8, 12, 14, 16, 18, 19, 22}) EXPECT_FALSE(at(s)) << s;
}

// Reaching step 22 differs from other advances: both panels receive its texts, but the large one
// is not opened.
TEST_F(TutorialTest, TheLastStepOnlyRefreshesThePanels) {
    resumeAt(21);
    t->closeLargePanel();
    ASSERT_FALSE(ui().shown(TutorialScript::largePanel));
    GlobalScript::r->currentCampaign.completed = true;
    t->checkStep();
    // Just past the two-second wait that checkStep started.
    advance(2.1);
    EXPECT_EQ(t->currentStep, 22);
    EXPECT_FALSE(ui().shown(TutorialScript::largePanel));
    EXPECT_EQ(ui().panel(TutorialScript::smallPanel).label("text").text, "Choose a new campaign");
    EXPECT_EQ(ui().panel(TutorialScript::largePanel).label("text").text, t->steps[22].longTxt);
    // Nothing further: step 22 has no goal.
    t->checkStep();
    advance(3);
    EXPECT_EQ(t->currentStep, 22);
}

// indStep is the furthest indicator reached and is stored; shownIndicator is what points now. A
// lower number changes neither, and valid numbers run from 0 to 7.
TEST_F(TutorialTest, IndicatorsOnlyMoveForward) {
    resumeAt(9);
    t->listen(5);
    EXPECT_EQ(t->indStep, 5);
    EXPECT_EQ(t->shownIndicator(), 5);
    t->listen(3);
    EXPECT_EQ(t->indStep, 5);
    EXPECT_EQ(t->shownIndicator(), 5);
    EXPECT_EQ(prefs().getInt("indStep"), 5);
    t->listen(8);  // there is no ninth indicator
    EXPECT_EQ(t->indStep, 5);
    t->clearInds();
    EXPECT_EQ(t->shownIndicator(), -1);
    EXPECT_EQ(t->indStep, 5);  // hiding is not forgetting
    t->listen(6);
    EXPECT_EQ(t->shownIndicator(), 6);
    // Outside the tutorial nothing points anywhere.
    t->leaveTutorial();
    // After leaving, a higher number is ignored too: indStep stays at 6 instead of moving to 7.
    t->listen(7);
    EXPECT_EQ(t->indStep, 6);
    EXPECT_EQ(t->shownIndicator(), -1);
}

TEST_F(TutorialTest, ResetStartsOverAndForgetsTheSavedCity) {
    // Starts from values that all differ from a fresh start, so each check below shows a real
    // change.
    resumeAt(12, 6);
    t->hasGottenMarbleGift = true;
    ASSERT_TRUE(eng::Engine::r->files.writeAtomic("Neapolis_0.sav", "x"));
    t->resetTutorial();
    EXPECT_FALSE(eng::Engine::r->files.exists("Neapolis_0.sav"));
    // The default of 5 would come back if the key were missing, so these two checks prove that 0
    // and -1 were written, not just that the old entries were deleted.
    EXPECT_EQ(prefs().getInt("tutorialStep", 5), 0);
    EXPECT_EQ(prefs().getInt("indStep", 5), -1);
    EXPECT_EQ(t->indStep, -1);
    EXPECT_FALSE(t->hasGottenMarbleGift);
    EXPECT_EQ(t->shownIndicator(), -1);
    // Lighting again reads the stored progress, so a reset that changed memory alone would not
    // pass.
    t->lightStart();
    EXPECT_EQ(t->currentStep, 0);
}

// The explanation has two pages in one panel: next reveals the second text, and close hides the
// panel.
TEST_F(TutorialTest, TheBattleExplanationReplacesTheTutorialPanels) {
    resumeAt(4);
    t->inGameBattleExplain();
    EXPECT_FALSE(ui().shown(TutorialScript::largePanel));
    EXPECT_FALSE(ui().shown(TutorialScript::smallPanel));
    EXPECT_TRUE(ui().shown(TutorialScript::battleExplPanel));
    eng::UiPanel& p = ui().panel(TutorialScript::battleExplPanel);
    EXPECT_TRUE(p.label("text").visible);
    EXPECT_FALSE(p.label("text2").visible);
    EXPECT_TRUE(ui().press(TutorialScript::battleExplPanel, "next"));
    EXPECT_TRUE(p.label("text2").visible);
    EXPECT_TRUE(ui().press(TutorialScript::battleExplPanel, "close"));
    EXPECT_FALSE(ui().shown(TutorialScript::battleExplPanel));
}

// The first three questions depend on the step, so they are asked on both sides of a change. The
// group of blocks at step 11 must hold all together while the tutorial is active.
TEST_F(TutorialTest, WhatTheOtherSubsystemsHoldBack) {
    resumeAt(8);
    EXPECT_TRUE(t->blocksPause());
    t->currentStep = 9;
    EXPECT_FALSE(t->blocksPause());
    t->currentStep = 3;
    EXPECT_TRUE(t->requiresShackInMarketZone());
    EXPECT_FALSE(t->allowsCornerButton1());
    t->currentStep = 11;
    EXPECT_FALSE(t->requiresShackInMarketZone());
    EXPECT_TRUE(t->allowsCornerButton1());
    EXPECT_TRUE(t->blocksRandomEvents() && t->blocksAttacksAndDemands() && t->blocksDisasters() &&
                t->blocksUpgrades() && t->blocksAbandonment());
    t->leaveTutorial();
    // Back to step 3, where the market zone rule applied and the corner button was refused. Both
    // answers now turn around, so it is leaving the tutorial that lifts the limits, not the step
    // number.
    t->currentStep = 3;
    EXPECT_FALSE(t->blocksPause() || t->requiresShackInMarketZone() || t->blocksRandomEvents() ||
                 t->blocksAttacksAndDemands() || t->blocksDisasters() || t->blocksUpgrades() ||
                 t->blocksAbandonment());
    EXPECT_TRUE(t->allowsCornerButton1());
}

#ifdef OIKIST_DEV
// A jump has to store the step and bring the unlocks of the skipped steps with it: at 16 the
// button from step 16 is there, while the one from step 20 is not.
TEST_F(TutorialTest, DebugSkipJumpsWithTheStepsLimitations) {
    resumeAt(2);
    t->debugSkip(16);
    EXPECT_EQ(t->currentStep, 16);
    EXPECT_EQ(prefs().getInt("tutorialStep"), 16);
    EXPECT_TRUE(t->buttonAvailable(1, 8));   // the Weaponsmith
    EXPECT_FALSE(t->buttonAvailable(3, 0));  // not yet the temple
    EXPECT_TRUE(worldButton());
    // A target beyond the end is held to the last step, 22.
    t->debugSkip(40);
    EXPECT_EQ(t->currentStep, 22);
}
#endif

}  // namespace
