// The game flow: start-up, the menus, starting, continuing and restarting, the episode panel's
// states, game over and the frame-rate measurement.
#include "../campaigns/CampaignTestUtil.h"
#include "tutorial/TutorialScript.h"

namespace {

// Drives the running game through its own calls, the console and button presses, then reads back
// the UI model, clock, preferences and save files. A test begins in the tutorial campaign of a
// fresh data folder, and those that need another one go through startCampaign, which leaves the
// episode panel open in its start state. Closing that panel lets the clock run, so the tests about
// pausing and loading close it before they do anything else. Progress is mostly forged by setting
// epDone, an episode index or the treasury, which skips playing through the goals. Game, clock and
// UI are reached through static pointers, so two games must not be alive at once.
class Flow : public testutil::CampaignFixture {
  public:
    Flow() : CampaignFixture("flow") {}
    eng::UiModel& ui() { return eng::Engine::r->ui; }
    TimeScript& clock() { return *TimeScript::r; }
    eng::UiButton& epButton(const std::string& b) { return panel("episodePanel").button(b); }

    // Selecting comes first because startCamp works from the stored selection. The notices are
    // cleared last, so a later comparison with a whole list sees just what the test itself caused.
    void startCampaign(const std::string& key) {
        gs.selectCamp(key);
        gs.startCamp();
        notices.clear();
    }
    // A file the menus will take for a save of `key`.
    void fakeSave(const std::string& key) {
        // The menus need a file and a preference under the campaign's key that holds its path. The
        // content "x" is no save, so use this only to see what a menu offers or to start afresh;
        // continuing needs a save the game wrote itself.
        auto& files = eng::Engine::r->files;
        ASSERT_TRUE(files.writeAtomic(key + ".sav", "x"));
        eng::Engine::r->prefs.setString(key, files.path(key + ".sav"));
    }
};

}  // namespace

// With no preference to resume from, start-up falls through to the tutorial campaign. The quality,
// frame rate and vSync values checked here are the defaults that the frame-rate measurement later
// works from.
TEST_F(Flow, FreshDataFolderStartsTheTutorialCampaign) {
    EXPECT_EQ(gs.currentCampaign.campName, "Neapolis campaign");
    EXPECT_EQ(gs.currentEpisode().cityName, "Neapolis");
    EXPECT_EQ(gs.currentCampaign.currentEpisodeIndex, 0);
    EXPECT_TRUE(TutorialScript::r->tutorialActive);
    const auto& screen = eng::Engine::r->screen;
    EXPECT_EQ(screen.qualityLevel, 2);
    EXPECT_EQ(screen.targetFrameRate, 30);
    EXPECT_FALSE(screen.vSync);
    EXPECT_TRUE(gs.checkFps);
    // The calendar was set like at every start: day 0 of the first month.
    EXPECT_EQ(clock().totalDays, 0);
    EXPECT_EQ(clock().currentDay, 0);
    EXPECT_EQ(clock().totalMonths, 0);
    // Both slots of the episode were written.
    EXPECT_TRUE(eng::Engine::r->files.exists("Neapolis_0.sav"));
    EXPECT_TRUE(eng::Engine::r->files.exists("Neapolis_1.sav"));
    // The preference holds the full path and not the bare file name, and it points at slot 1, the
    // running state, while slot 0 keeps the episode's beginning.
    EXPECT_EQ(eng::Engine::r->prefs.getString("recentSave"), eng::Engine::r->files.path("Neapolis_1.sav"));
}

TEST_F(Flow, ALaterStartResumesTheLastSave) {
    startCampaign("Naxos campaign");
    ASSERT_EQ(gs.currentCampaign.campName, "Naxos campaign");
    g.run("months 2\n");
    // The month and the folder are copied out now, because the clock and the file store they come
    // from go away with the first game.
    int32_t months = clock().totalMonths;
    std::string dir = eng::Engine::r->files.dataDir();
    // The first game has to be gone before the second is built: both are found through the same
    // static pointers. The console that works on the game is released ahead of it.
    g.con.reset();
    g.game.reset();

    GameOptions o;
    o.dataDir = dir;
    Game again(o);
    again.start();
    // Looked up through the static pointers, which by now lead to the second game.
    EXPECT_EQ(GlobalScript::r->currentCampaign.campName, "Naxos campaign");
    EXPECT_EQ(GlobalScript::r->currentEpisode().cityName, "Naxos");
    EXPECT_EQ(TimeScript::r->totalMonths, months);
    EXPECT_FALSE(GlobalScript::r->checkFps);  // only the very first start measures
}

TEST_F(Flow, TenOneSecondMeasurementsThenTheQualityIsChosen) {
    ASSERT_TRUE(gs.checkFps);
    // Ten measurements of one second take about 100 frames of 0.1 s. The limit of 200 only makes a
    // measurement that fails to finish show up as a failed check, not as an endless loop.
    for (int i = 0; i < 200 && gs.checkFps; ++i) g.game->frame(0.1);
    EXPECT_FALSE(gs.checkFps);
    // The count goes back to zero at the end, so a later request for a measurement starts from
    // nothing again.
    EXPECT_EQ(gs.calcsDone, 0);
    // About ten frames a second: medium drops to low.
    EXPECT_EQ(eng::Engine::r->screen.qualityLevel, 1);
    EXPECT_EQ(panel("fpsDisplay").label("quality").text, "1");
    EXPECT_EQ(gs.fps, 0);
}

TEST_F(Flow, FrameRateIsTakenToOneDecimal) {
    // fpsCalc counts even with checkFps off; the flag decides whether the game asks for a
    // measurement. Calling it directly with zeroed counters gives exact frame numbers.
    gs.checkFps = false;
    gs.dt = 0;
    gs.frameCount = 0;
    gs.calcsDone = 0;
    for (int i = 0; i < 33; ++i) gs.fpsCalc(0.03f);  // 0.99 s: no measurement yet
    EXPECT_EQ(gs.calcsDone, 0);
    EXPECT_EQ(gs.frameCount, 33);
    gs.fpsCalc(0.03f);  // 34 frames in 1.02 s
    // 34 frames / 1.02 s = 33.33, cut to one decimal: 33.3. The label shows the same rounded
    // figure.
    EXPECT_FLOAT_EQ(gs.fps, 33.3f);
    EXPECT_EQ(panel("fpsDisplay").label("fps").text, "33.3");
    EXPECT_EQ(gs.frameCount, 0);
    // The 0.02 s beyond the full second is carried into the next measurement, not dropped. The
    // tolerance covers the rounding of 34 float additions.
    EXPECT_NEAR(gs.dt, 0.02f, 1e-4);
    EXPECT_EQ(gs.calcsDone, 1);
}

// autoQual looks only at the last fps figure, so the test can set it by hand and needs no frames.
TEST_F(Flow, QualityMovesOneStepFromTheLastMeasurement) {
    struct Case {
        int level;
        float fps;
        int expected;
    };
    // The levels in use are 1, 2 and 5, so one step up from 2 is 5. A rate of 27 climbs and 26
    // does not; 19 holds and 18.9 drops. In between, the level stays, which keeps it from swinging
    // to and fro. Level 1 at 10 and level 5 at 40 show that both ends hold.
    const Case cases[] = {
        {1, 27, 2}, {1, 26, 1},    {1, 10, 1}, {2, 27, 5}, {2, 26, 2},
        {2, 19, 2}, {2, 18.9f, 1}, {5, 40, 5}, {5, 19, 5}, {5, 18, 2},
    };
    for (const auto& c : cases) {
        eng::Engine::r->screen.qualityLevel = c.level;
        gs.fps = c.fps;
        gs.autoQual();
        EXPECT_EQ(eng::Engine::r->screen.qualityLevel, c.expected) << c.level << " at " << c.fps;
    }
}

TEST_F(Flow, CampaignMenuOffersRestartOnlyWithASave) {
    gs.openCampSelection();
    auto& page = panel("campPage");
    EXPECT_TRUE(ui().shown("campPage"));
    EXPECT_FALSE(ui().shown("mainPage"));
    EXPECT_EQ(page.label("info").text, StandardColors::r->lightGreyTxt + "Select a campaign...");
    EXPECT_FALSE(page.button("start").visible);
    // Nothing is selected yet, so no city is marked and there is nothing to start.
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(page.image("marker" + std::to_string(i)).visible);

    gs.selectCamp("Sparta campaign");
    EXPECT_EQ(page.label("info").text, "Sparta");
    EXPECT_EQ(page.label("length").text, "4 episodes");
    EXPECT_EQ(page.label("text").text, "Expand the reach of spartan influence by military force.");
    // Sparta has marker 3; the others must be off, so an earlier selection leaves no second marker
    // behind.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(page.image("marker" + std::to_string(i)).visible, i == 3);
    EXPECT_EQ(page.button("start").label, "Start");
    EXPECT_TRUE(page.button("start").visible);
    EXPECT_FALSE(page.button("continue").visible);
    EXPECT_FALSE(gs.isRestart);

    fakeSave("Sparta campaign");
    // The buttons are worked out at the moment of selection, so the new save shows only after
    // selecting again.
    gs.selectCamp("Sparta campaign");
    EXPECT_EQ(page.button("start").label, "Restart  campaign");
    EXPECT_TRUE(page.button("continue").visible);
    EXPECT_TRUE(gs.isRestart);

    // Start asks first; confirming starts the campaign afresh.
    ASSERT_TRUE(ui().press("campPage", "start"));
    EXPECT_TRUE(ui().shown("campConfirm"));
    // With a save at stake, the first press opens the question and nothing more: the tutorial
    // campaign is still the running one.
    EXPECT_EQ(gs.currentCampaign.campName, "Neapolis campaign");
    ASSERT_TRUE(ui().press("campConfirm", "confirm"));
    EXPECT_EQ(gs.currentCampaign.campName, "Sparta campaign");
    EXPECT_EQ(gs.currentCampaign.currentEpisodeIndex, 0);
    EXPECT_FALSE(ui().shown("mainMenu"));
    EXPECT_FALSE(ui().shown("campPage"));
    EXPECT_TRUE(ui().shown("inGameUI"));
    EXPECT_FALSE(TutorialScript::r->tutorialActive);
}

TEST_F(Flow, SandboxMenuShowsOnlyUnlockedCities) {
    gs.openSandboxMenu();
    auto& page = panel("sandboxPage");
    EXPECT_TRUE(page.label("note").visible);
    // With no campaign finished there is no city to offer, and the note stands in their place.
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(page.button("city" + std::to_string(i)).visible);
    EXPECT_FALSE(page.toggle("freeMode").visible);

    // This one key opens two cities, buttons 1 and 2. The menu must be opened again, since
    // visibility is set on opening.
    eng::Engine::r->prefs.setInt("Athens done", 1);
    gs.openSandboxMenu();
    EXPECT_FALSE(page.label("note").visible);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(page.button("city" + std::to_string(i)).visible, i == 1 || i == 2) << i;

    gs.selectSandboxCity("Histiaia");
    EXPECT_EQ(page.label("info").text, "Histiaia");
    for (int i = 0; i < 9; ++i) EXPECT_EQ(page.image("marker" + std::to_string(i)).visible, i == 2);
    EXPECT_EQ(page.button("start").label, "Start");
    EXPECT_FALSE(page.button("continue").visible);
    EXPECT_TRUE(page.toggle("freeMode").visible);
    fakeSave("Histiaia sandbox");
    gs.selectSandboxCity("Histiaia");
    EXPECT_EQ(page.button("start").label, "Restart  sandbox");
    EXPECT_TRUE(page.button("continue").visible);
    // The same call starts the city at once when there is no save, as the next test shows. Here
    // the save makes it stop at the question, and the running campaign stays.
    gs.startSandboxCity(true);
    EXPECT_TRUE(ui().shown("sandboxConfirm"));
    EXPECT_EQ(gs.currentCampaign.campName, "Neapolis campaign");
}

TEST_F(Flow, SandboxCityStartsInItsOwnWorldCity) {
    eng::Engine::r->prefs.setInt("Athens done", 1);
    gs.openSandboxMenu();
    gs.selectSandboxCity("Histiaia");
    // The switch is set before the start, because the start state's footer already depends on free
    // mode.
    gs.setFreeModeSwitch(true);
    gs.startSandboxCity(true);
    ASSERT_EQ(gs.currentCampaign.campName, "Histiaia sandbox");
    EXPECT_TRUE(gs.freeMode);
    EXPECT_EQ(gs.currentEpisode().cityName, "Histiaia sandbox");
    const auto& cities = gs.currentCampaign.cities;
    // Entry 5 of the city list is Histiaia and entry 0 is Athens. Status 0 marks the player's own
    // city, so the sandbox has moved the player from Athens to Histiaia.
    EXPECT_EQ(cities[5].status, 0);
    EXPECT_EQ(cities[0].status, 1);
    for (const City& c : cities) EXPECT_TRUE(c.visable) << c.name;
    EXPECT_EQ(InventoryScript::r->items.treasury, 70);
    // The start state, with the free-mode footer.
    EXPECT_TRUE(ui().shown("episodePanel"));
    EXPECT_EQ(episodeLabel("footer"), "<size=34>Free mode  -  Challanges cannot be completed");
    EXPECT_EQ(epButton("close").label, "Begin");
    EXPECT_TRUE(eng::Engine::r->files.exists("Histiaia sandbox_1.sav"));
    // The player's panel offers a restart of the sandbox.
    gs.closeEpisodePanel();
    gs.openEpisodePanel("player");
    EXPECT_EQ(epButton("restart").label, "Restart\nsandbox");
}

TEST_F(Flow, EpisodePanelStartAndPlayerStates) {
    // Out of the tutorial's own pause first.
    clock().forced = false;
    clock().play = true;
    startCampaign("Naxos campaign");
    EXPECT_TRUE(ui().shown("episodePanel"));
    // The title counts episodes from 1, while the index starts at 0.
    EXPECT_EQ(episodeLabel("title"), "Naxos campaign,  episode  1" + StandardColors::r->mediumGreyTxt +
                                         "\n<size=58>The island city");
    EXPECT_EQ(episodeLabel("goals"), "1  Quarry\n6  Citizens\n");
    EXPECT_TRUE(epButton("close").visible);
    EXPECT_EQ(epButton("close").label, "Begin");
    EXPECT_FALSE(epButton("restart").visible);
    EXPECT_FALSE(epButton("next").visible);
    EXPECT_FALSE(clock().forced);  // the start state leaves the clock alone
    gs.closeEpisodePanel();
    EXPECT_FALSE(ui().shown("episodePanel"));
    EXPECT_TRUE(clock().play);

    // Unlike the start state, the player's state forces a pause. Closing the panel gives back the
    // play state from before it, here running.
    gs.openEpisodePanel("player");
    EXPECT_TRUE(clock().forced);
    EXPECT_FALSE(clock().play);
    EXPECT_EQ(epButton("restart").label, "Restart\nepisode");
    EXPECT_TRUE(epButton("restart").visible);
    EXPECT_EQ(epButton("close").label, "Close");
    EXPECT_FALSE(epButton("next").visible);
    gs.closeEpisodePanel();
    EXPECT_TRUE(clock().play);
    EXPECT_FALSE(clock().forced);

    // epDone alone brings up the next button; the goals themselves are not looked at again when
    // the panel opens.
    gs.epDone = true;
    gs.openEpisodePanel("player");
    EXPECT_EQ(epButton("next").label, "Next  episode  >>");
    EXPECT_TRUE(epButton("next").visible);
    gs.closeEpisodePanel();
    // Index 2 is the last episode of this campaign, so the same button now offers to finish it.
    gs.currentCampaign.currentEpisodeIndex = 2;
    gs.openEpisodePanel("player");
    EXPECT_EQ(epButton("next").label, "Finish  campaign  >>");
    gs.closeEpisodePanel();
}

TEST_F(Flow, CompletedStateShowsTheCampaignsDuration) {
    startCampaign("Naxos campaign");
    gs.closeEpisodePanel();
    gs.currentCampaign.completed = true;
    // Months split into years by 12 with the rest left over: 38 is 3 years and 2 months. The word
    // is singular for exactly 1, so 13 gives "1  month", while 24 leaves 0 and takes the plural.
    const std::pair<int, const char*> durations[] = {
        {13, "<size=32>Campaign duration:   1  years and  1  month"},
        {24, "<size=32>Campaign duration:   2  years and  0  months"},
        {1, "<size=32>Campaign duration:   0  years and  1  month"},
        {38, "<size=32>Campaign duration:   3  years and  2  months"},
    };
    for (const auto& [months, footer] : durations) {
        gs.currentCampaign.campDuration = months;
        gs.openEpisodePanel("player");
        EXPECT_EQ(episodeLabel("footer"), footer);
        gs.closeEpisodePanel();
    }
    // For a completed campaign the start state shows the end text with empty goal lists. It also
    // forces a pause, which the start state of an ordinary episode does not.
    gs.openEpisodePanel("start");
    EXPECT_EQ(episodeLabel("title"), "Naxos campaign\n<size=58>Campaign complete!");
    EXPECT_EQ(episodeLabel("desc"), gs.currentCampaign.endText);
    EXPECT_EQ(episodeLabel("goals"), "");
    EXPECT_EQ(episodeLabel("goalStates"), "");
    EXPECT_EQ(epButton("next").label, "New  campaign");
    EXPECT_EQ(epButton("close").label, "Close");
    EXPECT_FALSE(epButton("restart").visible);
    EXPECT_TRUE(clock().forced);
}

TEST_F(Flow, PanelRefusedWhilePlacingABuilding) {
    startCampaign("Naxos campaign");
    gs.closeEpisodePanel();
    ConstructionScript::r->instantiateBld(0);
    ASSERT_TRUE(ConstructionScript::r->constructing);
    // The refusal has to come before the clock is touched. A forced pause without a panel would
    // have no close button to lift it.
    gs.openEpisodePanel("player");
    EXPECT_EQ(noticesOf("infoBox"), std::vector<std::string>{"Can't do that right now!"});
    EXPECT_FALSE(ui().shown("episodePanel"));
    EXPECT_FALSE(clock().forced);
    // The start state cancels the placement instead.
    gs.openEpisodePanel("start");
    EXPECT_FALSE(ConstructionScript::r->constructing);
    EXPECT_TRUE(ui().shown("episodePanel"));
}

TEST_F(Flow, ResetCancelsAPlacementInProgress) {
    startCampaign("Naxos campaign");
    ConstructionScript::r->instantiateBld(0);
    ASSERT_TRUE(ConstructionScript::r->constructing);
    gs.resetGame();
    EXPECT_FALSE(ConstructionScript::r->constructing);
    // With no episodes left there is no current one, so a campaign has to be read in before
    // currentEpisode is used again.
    EXPECT_TRUE(gs.currentCampaign.episodes.empty());
    EXPECT_EQ(WorldScript::r->lastAiAttack, -1);
    // Compared with a default-built Items and not with a number, so the check follows a change of
    // the defaults.
    EXPECT_EQ(InventoryScript::r->items.treasury, Items().treasury);
}

TEST_F(Flow, NextEpisodeMovesOnOnlyWhenTheGoalsAreMet) {
    startCampaign("Naxos campaign");
    gs.closeEpisodePanel();
    // epDone is still false, so the call must leave the index where it is.
    gs.nextEpisode();
    EXPECT_EQ(gs.currentCampaign.currentEpisodeIndex, 0);

    gs.epDone = true;
    gs.nextEpisode();
    EXPECT_EQ(gs.currentCampaign.currentEpisodeIndex, 1);
    // The flag is cleared on moving on; left set, the next call would skip the new episode
    // straight away.
    EXPECT_FALSE(gs.epDone);
    EXPECT_EQ(gs.currentEpisode().epName, "A touch of grandeur");
    EXPECT_EQ(gs.currentEpisode().epStartMonth, clock().totalMonths);
    EXPECT_EQ(episodeLabel("goals"), "3  Monuments\n2  Residences\n");
    EXPECT_EQ(epButton("close").label, "Begin");
    // oldPlay is what the clock returns to once a forced pause ends, so the new episode will run.
    EXPECT_TRUE(clock().oldPlay);
}

// Closing the completed campaign's panel resumes play, although the player's panel had paused it.
TEST_F(Flow, FinishingACampaignLeavesTheGameRunningAfterThePanel) {
    startCampaign("Naxos campaign");
    gs.closeEpisodePanel();
    g.run("months 3\n");
    gs.currentCampaign.currentEpisodeIndex = 2;
    gs.epDone = true;
    // This sets up two pauses in a row. A second forced pause on top of the first would remember
    // "paused", and closing the panel would leave the clock standing. nextEpisode therefore has to
    // carry the running state from before the first pause over to the completed panel.
    gs.openEpisodePanel("player");
    ASSERT_TRUE(clock().forced);
    gs.nextEpisode();
    EXPECT_TRUE(gs.currentCampaign.completed);
    // The duration is the clock's month count at the moment of finishing, taken over as it is.
    EXPECT_EQ(gs.currentCampaign.campDuration, clock().totalMonths);
    EXPECT_EQ(episodeLabel("title"), "Naxos campaign\n<size=58>Campaign complete!");
    EXPECT_TRUE(eng::Engine::r->prefs.hasKey("Naxos done"));
    // Indicator 4 belongs to Naxos and lights up without the campaign menu being opened first.
    EXPECT_TRUE(panel("campPage").image("complInd4").visible);
    gs.closeEpisodePanel();
    EXPECT_TRUE(clock().play);
    EXPECT_FALSE(clock().forced);

    // The next button now opens the campaign menu.
    gs.openEpisodePanel("player");
    gs.nextEpisode();
    EXPECT_TRUE(ui().shown("mainMenu"));
    EXPECT_TRUE(ui().shown("campPage"));
    EXPECT_FALSE(ui().shown("mainPage"));
}

TEST_F(Flow, GameOverRestartsTheEpisodeAndWaits) {
    startCampaign("Naxos campaign");
    gs.closeEpisodePanel();
    g.run("months 2\n");
    // A sum that the episode does not start with, so the return to 100 proves that the snapshot
    // was loaded.
    InventoryScript::r->items.treasury = 999;
    // The argument picks the reason shown in the text; 0 is the loss to a foreign power.
    gs.gameOver(0);
    EXPECT_TRUE(ui().shown("gameOverPanel"));
    EXPECT_EQ(
        panel("gameOverPanel").label("text").text,
        "Game over!<size=34>\n" + StandardColors::r->mediumGreyTxt + "You were ousted by a foreign power!");
    EXPECT_EQ(InventoryScript::r->items.treasury, 100);  // the episode's snapshot
    EXPECT_EQ(clock().totalMonths, 0);
    EXPECT_FALSE(clock().play);
    EXPECT_TRUE(eng::Engine::r->audio.music.paused);
    // The episode is already reset at this point, but the clock must stand still until the panel
    // is closed, or days would pass behind it.
    int32_t days = clock().totalDays;
    g.run("wait 3\n");
    EXPECT_EQ(clock().totalDays, days);
    gs.closeGameOverPanel();
    EXPECT_TRUE(clock().play);
    EXPECT_FALSE(clock().forced);
    EXPECT_FALSE(eng::Engine::r->audio.music.paused);
}

TEST_F(Flow, RestartingTheEpisodeGoesBackToItsSnapshotAndPlays) {
    startCampaign("Naxos campaign");
    gs.closeEpisodePanel();
    g.run("months 1\n");
    gs.openEpisodePanel("player");
    // Changed while the panel holds the clock, so only the reload can bring the 100 back.
    InventoryScript::r->items.treasury = 5;
    ASSERT_TRUE(ui().press("episodePanel", "restart"));
    ASSERT_TRUE(ui().shown("restartConfirm"));
    // Confirming happens while the player's panel still forces a pause. The restart must close
    // that panel and lift the pause as well, or the reloaded episode would stand still.
    ASSERT_TRUE(ui().press("restartConfirm", "confirm"));
    EXPECT_EQ(InventoryScript::r->items.treasury, 100);
    EXPECT_EQ(gs.currentCampaign.campName, "Naxos campaign");
    EXPECT_FALSE(ui().shown("episodePanel"));
    EXPECT_TRUE(clock().play);
    EXPECT_FALSE(clock().forced);
}

TEST_F(Flow, ContinuingACampaignResumesItsLastSave) {
    startCampaign("Naxos campaign");
    gs.closeEpisodePanel();
    // No save is asked for by name. The test relies on the game having written one by itself
    // before the other campaign takes over.
    g.run("months 2\n");
    int32_t months = clock().totalMonths;
    // Starting Corinth replaces the running state but not the Naxos files, as each campaign saves
    // under its own city name.
    startCampaign("Corinth campaign");
    ASSERT_EQ(gs.currentCampaign.campName, "Corinth campaign");
    gs.openCampSelection();
    gs.selectCamp("Naxos campaign");
    ASSERT_TRUE(gs.isRestart);
    ASSERT_TRUE(ui().press("campPage", "continue"));
    EXPECT_EQ(gs.currentCampaign.campName, "Naxos campaign");
    // The month tells a continued game from one started afresh, which would be back at month 0.
    EXPECT_EQ(clock().totalMonths, months);
    EXPECT_FALSE(ui().shown("episodePanel"));
    EXPECT_FALSE(ui().shown("mainMenu"));
    EXPECT_TRUE(clock().play);
}

TEST_F(Flow, UnknownCampaignKeyChangesNothing) {
    startCampaign("Naxos campaign");
    // An unknown key is logged and refused before the running campaign is replaced.
    gs.readCampaign("Atlantis campaign", 0);
    EXPECT_EQ(gs.currentCampaign.campName, "Naxos campaign");
    EXPECT_TRUE(logged("Atlantis campaign"));
    // Set directly, past selectCamp, so that startCamp itself meets the unknown key.
    gs.selectedCamp = "Atlantis campaign";
    InventoryScript::r->items.treasury = 42;
    gs.startCamp();
    EXPECT_EQ(gs.currentCampaign.campName, "Naxos campaign");
    // The 42 shows that startCamp gives up before it resets the city; a reset ahead of the lookup
    // would have lost the running game.
    EXPECT_EQ(InventoryScript::r->items.treasury, 42);
    // Here the key is known but the episode number is out of range, and that must change nothing
    // either.
    gs.readCampaign("Naxos campaign", 7);  // no such episode
    EXPECT_EQ(gs.currentCampaign.currentEpisodeIndex, 0);
}

TEST_F(Flow, FinishingAthensUnlocksBothItsSandboxCities) {
    startCampaign("Athens campaign");
    gs.closeEpisodePanel();
    // Index 5 is the last Athens episode, so the next step completes the campaign.
    gs.currentCampaign.currentEpisodeIndex = 5;
    gs.epDone = true;
    gs.nextEpisode();
    ASSERT_TRUE(gs.currentCampaign.completed);
    auto& prefs = eng::Engine::r->prefs;
    EXPECT_TRUE(prefs.hasKey("Athens done"));
    EXPECT_TRUE(prefs.hasKey("Histiaia done"));
    // A campaign that was not finished gets no key, so the unlocking is limited to the two cities
    // of Athens.
    EXPECT_FALSE(prefs.hasKey("Naxos done"));
    EXPECT_TRUE(panel("campPage").image("complInd1").visible);
    EXPECT_TRUE(eng::Engine::r->files.exists("Athens_1.sav"));
    gs.closeEpisodePanel();
    gs.openSandboxMenu();
    auto& page = panel("sandboxPage");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(page.button("city" + std::to_string(i)).visible, i == 1 || i == 2) << i;
    EXPECT_FALSE(page.label("note").visible);
}

// While a save is being loaded its buildings are not back yet: no progress is announced.
TEST_F(Flow, TheGoalCheckOfALoadAnnouncesNoProgress) {
    startCampaign("Naxos campaign");
    gs.closeEpisodePanel();
    Episode& ep = gs.currentEpisode();
    ep.epStartMonth = -5;
    // Only goals not yet marked as achieved can be announced, so the marks are cleared to make an
    // announcement possible.
    for (Goal& goal : ep.goals) goal.achieved = false;
    // Six workers meet the "6  Citizens" goal while the quarry is still missing, hence 1 of 2
    // goals.
    InventoryScript::r->items.workerSupply = 6;
    notices.clear();
    // The argument true marks the call as part of a load, which is what keeps the goal check
    // quiet.
    gs.applyEpisode(true);
    EXPECT_TRUE(noticesOf("announcement").empty());
    // The counterpart: with the marks cleared again, the ordinary check does announce the goal.
    // The silence above thus came from the load and not from a goal that was unmet.
    for (Goal& goal : gs.currentEpisode().goals) goal.achieved = false;
    gs.checkgoals();
    EXPECT_EQ(noticesOf("announcement"), std::vector<std::string>{"1 / 2  goals achieved!"});
}

TEST_F(Flow, ReturnEpisodeWithoutAFoundingEpisodeKeepsTheTimers) {
    startCampaign("Athens campaign");
    gs.closeEpisodePanel();
    // A return episode looks back for the episode that founded the city. With each newCity mark
    // removed the search finds nothing, and it must log that and carry on with the rest of the
    // episode's start.
    for (Episode& e : gs.currentCampaign.episodes) e.newCity = false;
    gs.currentCampaign.currentEpisodeIndex = 4;
    gs.applyEpisode(false);
    EXPECT_TRUE(logged("no episode founded a city"));
    EXPECT_EQ(gs.currentCampaign.campName, "Athens campaign");
    EXPECT_EQ(gs.currentEpisode().epName, "Turbulent times");
    // Its start modifiers ran: Athens is ours again, Histiaia a colony, the colony's silver paid.
    EXPECT_EQ(gs.currentCampaign.cities[0].status, 0);
    EXPECT_EQ(gs.currentCampaign.cities[5].status, 2);
}

TEST_F(Flow, ScreenshotButtonIsNotThereYet) {
    gs.openScreenShotUI();
    EXPECT_EQ(noticesOf("infoBox"), std::vector<std::string>{"Not implemented!"});
}

TEST_F(Flow, ContinuingOrRestartingAVanishedSaveIsRefusedAndTheGameStays) {
    startCampaign("Naxos campaign");
    gs.closeEpisodePanel();
    auto& files = eng::Engine::r->files;
    // Both slots and their .bak copies are removed, so that nothing is left from which the game
    // could be loaded.
    for (const char* f : {"Naxos_1.sav", "Naxos_1.sav.bak", "Naxos_0.sav", "Naxos_0.sav.bak"})
        files.remove(f);
    int32_t treasury = InventoryScript::r->items.treasury;
    // The selection is set directly, because the menu would look for the save first and offer no
    // continue button.
    gs.selectedCamp = "Naxos campaign";
    notices.clear();
    gs.continueCamp();
    EXPECT_EQ(noticesOf("infoBox"), std::vector<std::string>{"This game could not be loaded!"})
        << "the player is told";
    EXPECT_EQ(gs.currentCampaign.campName, "Naxos campaign") << "no other campaign starts";
    EXPECT_FALSE(TutorialScript::r->tutorialActive);
    EXPECT_EQ(InventoryScript::r->items.treasury, treasury) << "the running city is untouched";
    // Restarting the episode reads slot 0, which is gone too. The running city has to stay as it
    // is, since there is nothing to put in its place.
    gs.resetEpisode(false);
    EXPECT_EQ(gs.currentCampaign.campName, "Naxos campaign");
    EXPECT_EQ(InventoryScript::r->items.treasury, treasury);
    EXPECT_FALSE(files.exists("Naxos_0.sav")) << "a refused load writes nothing";
}

TEST_F(Flow, AnUnreadableLastSaveStartsTheTutorialAtStartUp) {
    // A folder of its own, filled before a game is built on it, since the preferences are read at
    // start-up.
    std::string dir = testutil::freshDataDir("flow-damaged");
    {
        eng::Files files(dir);
        // The file is there and the preference points to it, so it is the reading of its content
        // that has to fail and not the search for it.
        ASSERT_TRUE(files.writeAtomic("Athens_0.sav", "not a save"));
        ASSERT_TRUE(
            files.writeAtomic("prefs.json", "{\"recentSave\":\"" + files.path("Athens_0.sav") + "\"}"));
    }
    g.con.reset();
    g.game.reset();
    GameOptions o;
    o.dataDir = dir;
    Game game(o);
    game.start();
    EXPECT_TRUE(logged("could not resume"));
    EXPECT_EQ(GlobalScript::r->currentCampaign.campName, "Neapolis campaign");
    EXPECT_EQ(TimeScript::r->currentDay, 0);
    // The fallback counts as a first start and asks for the frame-rate measurement, which a
    // resumed game does not.
    EXPECT_TRUE(GlobalScript::r->checkFps);
}
