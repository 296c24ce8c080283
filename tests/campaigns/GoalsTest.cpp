// Measuring goals, the goal-state column, completion and the progress announcements.
#include <functional>

#include "CampaignTestUtil.h"
#include "tutorial/TutorialScript.h"

namespace {

// Installs an episode with chosen goals, changes the ledger, buildings, cities or clock, runs
// checkgoals and compares what it leaves behind: the measured value and achieved flag, the panel
// texts, the episode's done flag and the announcements. Values are measured anew on a call, so a
// goal once reached can be lost again. Announcements depend on what changed since the call before,
// which is why some tests call checkgoals repeatedly and count the notices in between.
class Goals : public testutil::CampaignFixture {
  public:
    Goals() : CampaignFixture("goals") {}
    Items& items() { return InventoryScript::r->items; }
    // Tail of one line in the state column; spaces, closing tag and newline have to match, since
    // the label is compared as a whole.
    std::string yes() const { return "   " + StandardColors::r->goodGreenTxt + "o</color>\n"; }
    std::string no() const { return "   " + StandardColors::r->badRedTxt + "x</color>\n"; }
};

}  // namespace

TEST_F(Goals, EachGoalTypeMeasuresItsOwnValue) {
    struct Case {
        const char* what;
        GoalType type;
        int32_t target;
        std::function<void(Goals&)> setup;
        // Goals without a number store a marker such as goalYes, goalNo or noPalace here, and the
        // panel shows words in its place.
        int32_t current;
        bool achieved;
        std::string stateText;  // before the mark
    };
    // Several rows sit on the edge of the rule that a value meets its target when equal or higher:
    // treasury 70 of 70 passes, 69 fails. For openTrade and controlCity the target is an index
    // into the cities, so 40, past the end of the list, has to read as No.
    const Case cases[] = {
        {"tutorial finished", GoalType::finishTut, 0, [](Goals&) { TutorialScript::r->currentStep = 21; },
         goalYes, true, "Yes"},
        {"tutorial one step short", GoalType::finishTut, 0,
         [](Goals&) { TutorialScript::r->currentStep = 20; }, goalNo, false, "No"},
        {"treasury exactly reached", GoalType::treasury, 70, [](Goals& t) { t.items().treasury = 70; }, 70,
         true, "70"},
        {"treasury one short", GoalType::treasury, 70, [](Goals& t) { t.items().treasury = 69; }, 69, false,
         "69"},
        {"food", GoalType::foodStock, 5, [](Goals& t) { t.items().foodStockpile = 5; }, 5, true, "5"},
        {"wool", GoalType::woolStock, 5, [](Goals& t) { t.items().woolStockpile = 4; }, 4, false, "4"},
        {"oil", GoalType::oilStock, 5, [](Goals& t) { t.items().oilStockpile = 6; }, 6, true, "6"},
        {"lumber", GoalType::lumberStock, 5, [](Goals& t) { t.items().lumberStockpile = 5; }, 5, true, "5"},
        {"marble", GoalType::marbleStock, 10, [](Goals& t) { t.items().marbleStockpile = 10; }, 10, true,
         "10"},
        {"bronze", GoalType::bronzeStock, 10, [](Goals& t) { t.items().bronzeStockpile = 9; }, 9, false, "9"},
        {"weapons", GoalType::weaponStock, 1, [](Goals& t) { t.items().weaponStockpile = 1; }, 1, true, "1"},
        {"sculptures", GoalType::sculptureStock, 2, [](Goals& t) { t.items().sculptureStockpile = 3; }, 3,
         true, "3"},
        {"army", GoalType::armySize, 15, [](Goals& t) { t.items().currentArmySize = 15; }, 15, true, "15"},
        {"citizens", GoalType::populationSize, 6, [](Goals& t) { t.items().workerSupply = 5; }, 5, false,
         "5"},
        {"authority", GoalType::authority, 10, [](Goals& t) { t.items().authority = 12; }, 12, true, "12"},
        {"trade partner", GoalType::openTrade, 3,
         [](Goals& t) { t.gs.currentCampaign.cities[3].canTrade = true; }, goalYes, true, "Yes"},
        {"no trade partner", GoalType::openTrade, 3, [](Goals&) {}, goalNo, false, "No"},
        {"trade partner beyond the world", GoalType::openTrade, 40, [](Goals&) {}, goalNo, false, "No"},
        {"ruled city", GoalType::controlCity, 6, [](Goals& t) { t.gs.currentCampaign.cities[6].status = 4; },
         goalYes, true, "Yes"},
        {"colony is not a ruled city", GoalType::controlCity, 6,
         [](Goals& t) { t.gs.currentCampaign.cities[6].status = 2; }, goalNo, false, "No"},
        {"conquered cities", GoalType::conqueredCitiesNr, 2,
         [](Goals& t) {
             t.gs.currentCampaign.cities[1].status = 4;
             t.gs.currentCampaign.cities[4].status = 4;
             t.gs.currentCampaign.cities[5].status = 2;
         },
         2, true, "2"},
        {"temples of both sizes", GoalType::templeNr, 2,
         [](Goals& t) {
             // Kinds 11 and 12 add up for templeNr, 1 + 1 = 2, whereas the next row has three of
             // kind 11 and still measures 0 for largeTempleNr.
             t.setCompleted(11, 1);
             t.setCompleted(12, 1);
         },
         2, true, "2"},
        {"grand temples only", GoalType::largeTempleNr, 1, [](Goals& t) { t.setCompleted(11, 3); }, 0, false,
         "0"},
        {"monuments", GoalType::statueNr, 3, [](Goals& t) { t.setCompleted(9, 3); }, 3, true, "3"},
        {"no palace", GoalType::palaceLv, 1, [](Goals&) {}, noPalace, false, "No palace"},
        {"level 2 palace meets level 1", GoalType::palaceLv, 1, [](Goals& t) { t.setCompleted(26, 1); }, 2,
         true, "Level  2"},
        {"the highest palace counts", GoalType::palaceLv, 3,
         [](Goals& t) {
             // Kind 4 measures as level 1, kind 26 as level 2 and kind 27 as level 3. With 4 and
             // 27 both built the answer is 3, the highest, not the sum 4 or the count 2.
             t.setCompleted(4, 1);
             t.setCompleted(27, 1);
         },
         3, true, "Level  3"},
        {"level 1 palace short of 2", GoalType::palaceLv, 2, [](Goals& t) { t.setCompleted(4, 1); }, 1, false,
         "Level  1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearBuildings();
        // Goods, buildings and the tutorial step outlive a case, so they are reset by hand. Cities
        // are not: the row without a trade partner follows one that opened city 3, so it relies on
        // useEpisode to bring back unchanged cities, and setup has to run after that.
        items() = Items();
        TutorialScript::r->currentStep = 0;
        useEpisode({Goal(c.type, c.target, "goal")});
        c.setup(*this);
        gs.checkgoals();
        const Goal& goal = gs.currentEpisode().goals[0];
        EXPECT_EQ(goal.current, c.current);
        EXPECT_EQ(goal.achieved, c.achieved);
        EXPECT_EQ(episodeLabel("goalStates"), c.stateText + (c.achieved ? yes() : no()));
    }
}

// Kinds counted by working buildings: a building that stands idle or lies in ruins does not count.
TEST_F(Goals, ActiveCountsSkipIdleBuildingsAndRuins) {
    const std::pair<GoalType, int> kinds[] = {
        {GoalType::abodesNr, 1},    {GoalType::farmNr, 6},    {GoalType::towerNr, 24},
        {GoalType::theatreNr, 22},  {GoalType::groveNr, 7},   {GoalType::weaponSmithNr, 19},
        {GoalType::smelterNr, 15},  {GoalType::quarryNr, 14}, {GoalType::residenceNr, 2},
        {GoalType::barracksNr, 23},
    };
    for (const auto& [type, kind] : kinds) {
        SCOPED_TRACE(goalTypeName(type));
        clearBuildings();
        useEpisode({Goal(type, 2, "goal")});
        addBuilding(kind, true);
        addBuilding(kind, false);
        addBuilding(kind, true, true);         // a ruin whose flag was never cleared
        // The decoy must differ from the kind under test: kind 6 gets a building of kind 1, and
        // kind 1 gets one of kind 2. Of the four buildings only the first counts, giving 1 of 2.
        addBuilding(kind == 1 ? 2 : 1, true);  // another kind
        gs.checkgoals();
        EXPECT_EQ(gs.nrOfActiveBlds(kind), 1);
        EXPECT_EQ(gs.currentEpisode().goals[0].current, 1);
        EXPECT_FALSE(gs.currentEpisode().goals[0].achieved);
        addBuilding(kind, true);
        gs.checkgoals();
        EXPECT_TRUE(gs.currentEpisode().goals[0].achieved);
    }
}

TEST_F(Goals, EndlessGoalHasNoLineAndNeverCompletes) {
    useEpisode({Goal(GoalType::endless, 0, "")});
    // Value 0 against target 0 would pass the equal-or-higher rule of the number goals, so an
    // endless goal needs its own handling to stay open.
    items().treasury = 5000;
    gs.checkgoals();
    const Goal& goal = gs.currentEpisode().goals[0];
    EXPECT_EQ(goal.current, 0);
    EXPECT_FALSE(goal.achieved);
    EXPECT_EQ(episodeLabel("goalStates"), "");
    EXPECT_EQ(episodeLabel("footer"), "");
    EXPECT_FALSE(gs.epDone);
    EXPECT_TRUE(noticesOf("announcement").empty());
}

TEST_F(Goals, ProgressAndCompletionAreAnnouncedOnceEach) {
    useEpisode({Goal(GoalType::treasury, 70, "70  Silver"), Goal(GoalType::authority, 10, "10  Authority")});
    items().authority = 0;
    items().treasury = 0;
    gs.checkgoals();
    EXPECT_TRUE(noticesOf("announcement").empty());
    EXPECT_EQ(episodeLabel("footer"), "Goals");

    // Going from 0 to 1 of 2 earns a progress notice; meeting the second goal gives the completion
    // text in place of a "2 / 2".
    items().treasury = 70;
    gs.checkgoals();
    EXPECT_EQ(noticesOf("announcement"), std::vector<std::string>{"1 / 2  goals achieved!"});
    gs.checkgoals();  // nothing new
    EXPECT_EQ(noticesOf("announcement").size(), 1u);

    items().authority = 10;
    gs.checkgoals();
    EXPECT_EQ(noticesOf("announcement").back(), "All goals have been achieved!");
    EXPECT_TRUE(gs.epDone);
    EXPECT_TRUE(eng::Engine::r->ui.shown("campCompleteMark"));
    EXPECT_EQ(episodeLabel("footer"), "Goals   " + StandardColors::r->goodGreenTxt + "all done!");
    gs.checkgoals();
    EXPECT_EQ(noticesOf("announcement").size(), 2u);

    // Losing a goal takes the completion back; reaching it again announces it again.
    items().treasury = 10;
    // The number of achieved goals falls from 2 to 1 here, and a fall is silent: the notices stay
    // at two.
    gs.checkgoals();
    EXPECT_FALSE(gs.epDone);
    EXPECT_FALSE(eng::Engine::r->ui.shown("campCompleteMark"));
    EXPECT_EQ(noticesOf("announcement").size(), 2u);
    items().treasury = 80;
    gs.checkgoals();
    EXPECT_EQ(noticesOf("announcement").back(), "All goals have been achieved!");
    EXPECT_EQ(noticesOf("announcement").size(), 3u);
}

TEST_F(Goals, NoProgressAnnouncementInTheEpisodesFirstMonth) {
    Episode& ep = useEpisode({Goal(GoalType::treasury, 70, "a"), Goal(GoalType::authority, 10, "b")});
    // The result is 1 of 2, which the test above saw announced; here the start month equals the
    // current month, and that silences it.
    ep.epStartMonth = TimeScript::r->totalMonths;
    items().authority = 0;
    items().treasury = 100;
    gs.checkgoals();
    EXPECT_TRUE(gs.currentEpisode().goals[0].achieved);
    EXPECT_TRUE(noticesOf("announcement").empty());
}

TEST_F(Goals, CompletionWaitsForThePendingBattle) {
    useEpisode({Goal(GoalType::treasury, 70, "a")});
    items().treasury = 100;
    // A battle due in the current month holds back completion though the goal is met, and the
    // footer stays plain. Once this is -1, the next check completes the episode with no other
    // change.
    WorldScript::r->conflictData.battleMonth = TimeScript::r->totalMonths;
    gs.checkgoals();
    EXPECT_FALSE(gs.epDone);
    EXPECT_TRUE(noticesOf("announcement").empty());
    EXPECT_EQ(episodeLabel("footer"), "Goals");
    WorldScript::r->conflictData.battleMonth = -1;
    gs.checkgoals();
    EXPECT_TRUE(gs.epDone);
    EXPECT_EQ(noticesOf("announcement"), std::vector<std::string>{"All goals have been achieved!"});
}

TEST_F(Goals, AnOverlordKeepsTheEpisodeOpen) {
    useEpisode({Goal(GoalType::treasury, 70, "a")});
    items().treasury = 100;
    // With a city at status 10 the met goal is not enough, and the footer gives the reason. Back
    // at 1, the same treasury completes the episode.
    gs.currentCampaign.cities[1].status = 10;
    gs.checkgoals();
    EXPECT_FALSE(gs.epDone);
    EXPECT_EQ(episodeLabel("footer"), "Goals   " + StandardColors::r->badRedTxt + "must be independent!");
    gs.currentCampaign.cities[1].status = 1;
    gs.checkgoals();
    EXPECT_TRUE(gs.epDone);
}

TEST_F(Goals, ACompletedCampaignShowsNoGoals) {
    useEpisode({Goal(GoalType::treasury, 70, "a")});
    gs.currentCampaign.completed = true;
    // Text is put in beforehand so that an empty label proves checkgoals cleared it.
    panel("episodePanel").label("goals").text = "a\n";
    gs.checkgoals();
    EXPECT_EQ(episodeLabel("goals"), "");
    EXPECT_EQ(episodeLabel("goalStates"), "");
    EXPECT_EQ(episodeLabel("footer"), "");
}
