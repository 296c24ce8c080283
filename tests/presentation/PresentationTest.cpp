// Notices, popups, the palette, sound state and the camera rig.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../TestUtil.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "gameflow/TimeScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/WorldScript.h"

namespace {

// These tests run a console game and check what the player would see and hear: panels, popups,
// notices, audio cues and the camera rig. Input comes through direct calls, console commands,
// button presses and simulated touches, and time passes only when a test advances the game or runs
// a frame. Results are read from the interface state, the audio history, the stored preferences
// and the running coroutines. The camera tests extend the fixture with a helper that sets the
// touches and runs one frame, so a gesture is a sequence of such calls. One sound test builds its
// own game because it must change preferences before the scene starts.
struct Presentation : ::testing::Test {
    testutil::ConsoleGame g{"presentation"};
    UIScript& ui = *UIScript::r;
    eng::Engine& e = *eng::Engine::r;

    // Counts over the whole history since it was last cleared, so a test that needs a count from
    // zero has to clear it or rely on a cue not heard before.
    int cues(const std::string& clip) const {
        return int(std::count(e.audio.history.begin(), e.audio.history.end(), clip));
    }
    // Builds a bare record that is not placed in the city. The returned pointer is the test's own,
    // and popups refer to it only weakly, so the test must hold on to it. With width 2 and depth 3
    // the middle lies at x + 1 and z + 1.5.
    static std::shared_ptr<LocalBuilding> building(const char* id, int x, int z, int type = 6) {
        auto lb = std::make_shared<LocalBuilding>();
        lb->id = id;
        lb->xPos = uint8_t(x);
        lb->zPos = uint8_t(z);
        lb->width = 2;
        lb->depth = 3;
        lb->yPos = 1.5f;
        lb->type = uint8_t(type);
        lb->storedProduce = 4;
        return lb;
    }
};

// ---- Messages and boxes ----

TEST_F(Presentation, MessagesInOneSecondMakeOneSoundButEachACardAndABadge) {
    ui.removeAllMessages();
    // Lets more than a second pass, so that the sound of an earlier message cannot swallow the
    // first cue counted here.
    g.game->advance(2.0);
    e.audio.history.clear();
    std::string out = g.run(
        "call UIScript.message \"Rebellion\" \"Sparta rises\" 1 \"Authority -5\"\n"
        "call UIScript.message \"Trade\" \"Agreement ends\" 2 \"\"\n"
        "call UIScript.message \"Note\" \"Hello\" 0 \"\"\n");
    EXPECT_NE(
        out.find(
            R"({"notice":"message","title":"Rebellion","text":"Sparta rises","indicator":1,"effect":"Authority -5"})"),
        std::string::npos)
        << out;
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.badges, 3);
    EXPECT_EQ(cues("messageClip"), 1);
    // Newest on top; markers by indicator.
    EXPECT_EQ(ui.messages[0].text, "<b>Note</b><size=34>\nHello");
    // The indicator chooses the marker: 0 has none, 1 calls for attention and 2 means danger. As
    // the newest is first, index 1 is the trade message and index 2 the rebellion.
    EXPECT_FALSE(ui.messages[0].attention || ui.messages[0].danger);
    EXPECT_TRUE(ui.messages[1].danger);
    EXPECT_TRUE(ui.messages[2].attention);
    EXPECT_EQ(ui.messages[2].effect, "<b>Authority -5");

    // Just over a second later the pause between sounds has run out, so the next message is heard
    // again.
    g.game->advance(1.1);
    ui.message("Later", "one more", 0, "");
    EXPECT_EQ(cues("messageClip"), 2);

    ui.destroyMessage(ui.messages[1].card);
    // Four messages were up, and removing one by its card leaves three; the badge count falls with
    // it.
    EXPECT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.badges, 3);
    ui.removeAllMessages();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.badges, 0);
}

TEST_F(Presentation, ASecondInfoBoxReplacesTheFirstAndRestartsIt) {
    // The box is placed relative to the finger, so a touch must exist before it opens.
    e.input.touches = {eng::Touch{1, eng::TouchPhase::Began, 300, 200}};
    std::string out = g.run("call UIScript.infoBox \"Not enough silver!\" -120 -60\n");
    EXPECT_NE(out.find(R"({"notice":"infoBox","text":"Not enough silver!"})"), std::string::npos) << out;
    // A reference to the one info box panel; it is read again after the second call to show that
    // the same panel was used anew.
    auto& box = e.ui.panel(UIScript::infoBoxPanel);
    uint32_t shows = box.shows;
    EXPECT_EQ(box.x, 180);
    // Both heights fit touch y + 60 + offset: 200 + 60 - 60 = 200 here, and 200 + 60 + 0 = 260 for
    // the second box. Sideways only the offset counts: 300 - 120 = 180.
    EXPECT_EQ(box.y, 200);
    EXPECT_EQ(box.background, 0xFFBAA2FFu);
    ui.infoBox("Too far away!", 0, 0);
    // Shown once more although it was still open, which is what restarts it.
    EXPECT_EQ(box.shows, shows + 1);
    EXPECT_EQ(box.label("text").text, "Too far away!");
    EXPECT_EQ(box.y, 260);
    EXPECT_EQ(cues("infoBoxClip"), 2);

    ui.helpBox("Tap to collect");
    auto& help = e.ui.panel(UIScript::helpBoxPanel);
    EXPECT_EQ(help.background, 0xDCF5FFFFu);
    EXPECT_EQ(help.textColour, 0x464646FFu);
    EXPECT_EQ(cues("helpBoxClip"), 1);

    out = g.run("call UIScript.announcement \"Army is marching!\"\n");
    EXPECT_NE(out.find(R"({"notice":"announcement","text":"Army is marching!"})"), std::string::npos) << out;
    EXPECT_TRUE(e.ui.shown(UIScript::announcementPanel));
}

// Covers the text of one or two changes in a line each, and how long the lines stay.
TEST_F(Presentation, InventoryChangeLinesAndTheirClearingOnDay15) {
    const StandardColors& c = *StandardColors::r;
    struct Case {
        const char* typeA;
        int a;
        bool goodA;
        const char* typeB;
        int b;
        bool goodB;
        std::string text;
    };
    // The second part is left out when its amount is 0, even if it has a name, but a first part of
    // 0 is still written, without a plus sign. The colour tag is closed only where a second line
    // follows. Authority has no icon, so its line ends after the number.
    std::vector<Case> cases = {
        {"silver", 5, true, "food", 0, true, c.lightGreenTxt + "+5 <sprite=8>"},
        {"silver", -5, false, "", 0, false, c.lightRedTxt + "-5 <sprite=8>"},
        {"marble", 0, true, "", 0, true, c.lightGreenTxt + "0 <sprite=4>"},
        {"soldiers", 3, true, "authority", -2, false,
         c.lightGreenTxt + "+3 <sprite=9></color>\n" + c.lightRedTxt + "-2"},
        {"lumber", -10, false, "sculpture", 1, true,
         c.lightRedTxt + "-10 <sprite=3></color>\n" + c.lightGreenTxt + "+1 <sprite=7>"},
    };
    for (const Case& k : cases) {
        ui.invChange(k.typeA, k.a, k.goodA, k.typeB, k.b, k.goodB);
        EXPECT_EQ(ui.invChangePops.back().text, k.text) << k.typeA << " " << k.a;
    }
    std::string out = g.run("call UIScript.invChange \"silver\" -3 false \"\" 0 false\n");
    EXPECT_NE(out.find(R"("notice":"invChange")"), std::string::npos) << out;
    // Lines pile up until the calendar clears them: five from the table and one from the console.
    EXPECT_EQ(ui.invChangePops.size(), cases.size() + 1);

    // The calendar's day 15 takes them all away.
    TimeScript& t = *TimeScript::r;
    TutorialScript::r->tutorialActive = false;
    // Starts at day 13 so that the first tick reaches day 14 and the second day 15, the day that
    // clears.
    t.loadTime(13);
    t.tickOnce();
    EXPECT_EQ(ui.invChangePops.size(), cases.size() + 1) << "day 14 keeps them";
    t.tickOnce();
    EXPECT_TRUE(ui.invChangePops.empty());
}

TEST_F(Presentation, IconsForTheResourceWords) {
    const char* words[] = {"food",   "wool",   "oil",       "lumber", "marble",
                           "bronze", "weapon", "sculpture", "silver", "soldier"};
    // The order of the words is the test's data: each position is the expected sprite number, so
    // food is 0 and soldier is 9.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ui.getTxtSprite(words[i]), "<sprite=" + std::to_string(i) + ">");
        EXPECT_FALSE(ui.getResourceSprite(words[i]).empty());
    }
    // Matching is exact. The plural and the capitalised form give empty texts, as does an unknown
    // word.
    for (const char* w : {"", "Food", "soldiers", "gold"}) {
        EXPECT_EQ(ui.getTxtSprite(w), "") << w;
        EXPECT_EQ(ui.getResourceSprite(w), "") << w;
    }
}

// A popup has a collect part and an alert part and exists as long as one of them is shown.
// Removing the last part removes the popup and its panel.
TEST_F(Presentation, BuildingPopupsLiveWhileOneOfTheirPartsIsShown) {
    auto farm = building("12 40", 12, 40);
    auto other = building("3 3", 3, 3);
    BldPop& p = ui.getBldPop(farm);
    // The anchor is the middle of the building's ground: 12 + 2 / 2 = 13 and 40 + 3 / 2 = 41.5.
    EXPECT_EQ(p.x, 13);
    EXPECT_EQ(p.z, 41.5f);
    EXPECT_EQ(p.y, 1.5f);
    EXPECT_EQ(&ui.getBldPop(farm), &ui.activeBldPops.front()) << "found, not made twice";
    // Ends the life of p; it must not be used from here on.
    ui.removeAllBldPops();

    ui.newCollectPop(farm);
    ui.newAlertPop(farm);
    ui.newAlertPop(other);
    // Three parts but two buildings: collect and alert of the farm share one popup.
    ASSERT_EQ(ui.activeBldPops.size(), 2u);
    const BldPop& fp = *ui.findBldPop("12 40");
    EXPECT_TRUE(fp.collectShown);
    EXPECT_EQ(fp.collectAmount, 4);
    // The collect icon depends on what the building's kind produces, so the expected sprite is
    // derived from the kind's output instead of being written down.
    const Building* kind = ConstructionScript::r->typeOf(*farm);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(fp.collectSprite, ui.getResourceSprite(kind->outputType));
    EXPECT_EQ(fp.lb.lock(), farm) << "the collect part remembers its building";

    ui.removeCollectPop(farm);
    ASSERT_NE(ui.findBldPop("12 40"), nullptr) << "the alert keeps it";
    ui.removeAlertPop(farm);
    EXPECT_EQ(ui.findBldPop("12 40"), nullptr);
    ui.removeCollectPop(farm);  // nothing left: nothing happens
    EXPECT_EQ(ui.activeBldPops.size(), 1u);

    // Copies the panel's name, since the popup that owns it is about to be removed and the name is
    // needed to show that its panel went too.
    std::string panel = ui.activeBldPops[0].tr;
    EXPECT_NE(e.ui.find(panel), nullptr);
    ui.removeAllBldPops();
    EXPECT_TRUE(ui.activeBldPops.empty());
    EXPECT_EQ(e.ui.find(panel), nullptr);
}

// Hiding the city must hide the bubbles without forgetting them; on return the farm's collect part
// is still due, so its panel is shown again.
TEST_F(Presentation, CityInterfaceHidesAndReturnsWithTheBubblesThatStillMatter) {
    auto farm = building("12 40", 12, 40);
    ui.newCollectPop(farm);
    ui.showCityInterface(false);
    EXPECT_FALSE(e.ui.shown("cornerButtons"));
    EXPECT_FALSE(e.ui.shown(UIScript::messageListPanel));
    // Looked up again each time instead of keeping a pointer, which would not survive changes to
    // the popup list.
    EXPECT_FALSE(e.ui.shown(ui.findBldPop("12 40")->tr)) << "no bubbles over a battle";
    ui.showCityInterface(true);
    EXPECT_TRUE(e.ui.shown("cornerButtons"));
    EXPECT_TRUE(e.ui.shown(ui.findBldPop("12 40")->tr)) << "the farm's bubble comes back";
}

TEST_F(Presentation, ManyPopupsKeepTheirBuildings) {
    // Popups come and go in any order; each id still finds its own.
    std::vector<std::shared_ptr<LocalBuilding>> lbs;
    for (int i = 0; i < 50; ++i) {
        std::string id = std::to_string(i) + " 7";
        lbs.push_back(building(id.c_str(), i, 7));
        ui.newCollectPop(lbs.back());
    }
    // Removes 0, 3, 6 and so on up to 48, 17 of the 50, so gaps open all through the list while
    // the other 33 must still be found by their own ids.
    for (int i = 0; i < 50; i += 3) ui.removeCollectPop(lbs[size_t(i)]);
    for (int i = 0; i < 50; ++i) {
        BldPop* p = ui.findBldPop(std::to_string(i) + " 7");
        if (i % 3 == 0) {
            EXPECT_EQ(p, nullptr) << i;
        } else {
            ASSERT_NE(p, nullptr) << i;
            EXPECT_EQ(p->lb.lock(), lbs[size_t(i)]);
        }
    }
}

TEST_F(Presentation, PopupsFollowTheCamera) {
    auto farm = building("20 20", 20, 20);
    ui.newCollectPop(farm);
    float x0 = ui.activeBldPops[0].screenX;
    CameraScript::r->setViewCenter(10, 21.5f);
    // No frame ran in between: moving the view already brings the popups' screen positions up to
    // date.
    EXPECT_NE(ui.activeBldPops[0].screenX, x0);
    // The anchor of a building at 20, 20 is 21, 21.5, exactly the new centre, so the popup must
    // sit at half the screen width.
    CameraScript::r->setViewCenter(21, 21.5f);
    EXPECT_FLOAT_EQ(ui.activeBldPops[0].screenX, float(e.input.screenWidth) / 2)
        << "the anchor is in the middle";
}

TEST_F(Presentation, PanelToggleOverUiAndScreenshotMode) {
    ui.openClose("settings");
    EXPECT_TRUE(e.ui.shown("settings"));
    EXPECT_EQ(e.audio.history.back(), "buttonPressClip");
    ui.openClose("settings");
    EXPECT_FALSE(e.ui.shown("settings"));
    EXPECT_EQ(e.audio.history.back(), "closePanelClip");

    // Gives the bar a known rectangle, from y 650 to 720 across 1280, so that 700 is over it and
    // 300 is not.
    auto& bar = e.ui.panel("topBar");
    bar.layer = "main";
    bar.x = 0;
    bar.y = 650;
    bar.w = 1280;
    bar.h = 70;
    e.ui.show("topBar");
    EXPECT_TRUE(ui.overUI(100, 700));
    EXPECT_FALSE(ui.overUI(100, 300));
    e.ui.hide("topBar");
    // The rectangle is still there, but a hidden panel must not swallow touches.
    EXPECT_FALSE(ui.overUI(100, 700));

    std::vector<std::string> asked;
    // Replaces the real capture, so no picture is written. It records what was asked for, and
    // checks at the moment of capture that the buttons are hidden; a check after the call would
    // come too late.
    ui.captureScreen = [&](const std::string& where, const std::string& name) {
        asked.push_back(where + ":" + name);
        EXPECT_FALSE(e.ui.shown(UIScript::screenshotPanel)) << "the buttons stay out of the picture";
        return "/somewhere/" + name;
    };
    ui.openScreenshotUI();
    EXPECT_FALSE(e.ui.shown(UIScript::mainUiPanel));
    EXPECT_TRUE(e.ui.shown(UIScript::screenshotPanel));
    // The three buttons ask for the same name in three different places, in this order.
    g.run("press screenshotUI capture\npress screenshotUI capture2\npress screenshotUI capture3\n");
    EXPECT_EQ(asked, (std::vector<std::string>{"cwd:test123.png", "data:test123.png", "bare:test123.png"}));
    EXPECT_EQ(ui.lastScreenshot, "/somewhere/test123.png");
    // After the capture the buttons must be back, or the player could not leave the screenshot
    // mode.
    EXPECT_TRUE(e.ui.shown(UIScript::screenshotPanel));
    ui.returnFromScreenshot();
    EXPECT_TRUE(e.ui.shown(UIScript::mainUiPanel));
    EXPECT_FALSE(e.ui.shown(UIScript::screenshotPanel));
}

// ---- Sound ----

TEST_F(Presentation, DeathClipsPlayInTurnAndWrap) {
    e.audio.history.clear();
    // Seven calls for six clips, so the last one has to start over with the first.
    for (int i = 0; i < 7; ++i) SoundScript::r->playDeathSound();
    EXPECT_EQ(e.audio.history,
              (std::vector<std::string>{"deathClipA", "deathClipB", "deathClipC", "deathClipD", "deathClipE",
                                        "deathClipF", "deathClipA"}));
}

TEST_F(Presentation, BuildingSelectionCueByKindAndConstruction) {
    SoundScript& s = *SoundScript::r;
    struct Case {
        int type;
        std::string clip;
    };
    // The expected clips are read from the script's own fields, so renaming a clip does not break
    // the table. Kinds 10 and 31 share the general selection clip.
    for (Case c : {Case{0, s.doorOpenClip}, Case{2, s.doorOpenClip}, Case{3, s.marketClip},
                   Case{26, s.writingClip}, Case{10, s.bldSelectionClip}, Case{12, s.templeClip},
                   Case{16, s.fisheryClip}, Case{25, s.chatterClip}, Case{28, s.birdsClip},
                   Case{30, s.mintClip}, Case{31, s.bldSelectionClip}}) {
        auto lb = building("1 1", 1, 1, c.type);
        lb->constCompleted = true;
        // Taken anew for every kind, because each selection adds to the count.
        int stops = e.audio.effectsStops;
        s.playBldSelection(lb);
        EXPECT_EQ(e.audio.history.back(), c.clip) << c.type;
        EXPECT_EQ(e.audio.effectsStops, stops + 1) << "the effects channel is cut first";
        // The same building while still under construction: now its kind no longer matters and one
        // clip serves all.
        lb->constCompleted = false;
        s.playBldSelection(lb);
        EXPECT_EQ(e.audio.history.back(), s.bldUnderConstrClip) << c.type;
    }
}

TEST_F(Presentation, PlaylistPlaysInOrderWithASecondBetweenTracks) {
    SoundScript& s = *SoundScript::r;
    // Track a takes 2 seconds and a one-second pause, so b begins at 3. It ends at 6, and after
    // the pause a returns at 7.
    s.musicTracks = {{"a", 2}, {"b", 3}};
    s.startMusic();
    EXPECT_EQ(e.audio.music.clip, "a");
    g.game->advance(2.9);
    EXPECT_EQ(e.audio.music.clip, "a");
    // Time 3.1, just past the pause; the step of 4.0 below leads to 7.1, just past the next one.
    g.game->advance(0.2);
    EXPECT_EQ(e.audio.music.clip, "b");
    g.game->advance(4.0);
    EXPECT_EQ(e.audio.music.clip, "a") << "forever, from the top";
}

TEST_F(Presentation, BattleMusicFadesInAndThePlaylistRestartsAfterwards) {
    SoundScript& s = *SoundScript::r;
    s.musicTracks = {{"a", 30}, {"b", 30}};
    s.startMusic();
    // Past 30 seconds of track and 1 of pause, so the second track is playing and a later restart
    // from the first can be told apart from a resume.
    g.game->advance(31.5);
    EXPECT_EQ(e.audio.music.clip, "b");
    // Not the full volume, to show that the battle music returns to the volume found at its start.
    e.audio.music.volume = 0.8f;
    s.beginBattle();
    g.game->advance(0.5);
    EXPECT_EQ(s.battleFade, 1);
    EXPECT_LT(e.audio.music.volume, 0.8f);
    // Together 0.9 seconds, while the fade from 0.8 takes 0.8, so the change of clip has happened.
    g.game->advance(0.4);  // 0.8 takes forty steps of 0.02
    EXPECT_EQ(s.battleFade, 0);
    EXPECT_EQ(e.audio.music.clip, s.battleMusicClip);
    EXPECT_FLOAT_EQ(e.audio.music.volume, 0.8f);
    // The playlist must no longer run, or its next track would replace the battle music.
    EXPECT_EQ(e.scheduler.countRunning(SoundScript::playlistName), 0);

    s.endBattle();
    g.game->advance(1.0);
    EXPECT_EQ(e.audio.music.clip, "a") << "the first track again";
    // The index has already moved on to the next track while the first is playing.
    EXPECT_EQ(s.currentTrack, 1);
    EXPECT_EQ(e.scheduler.countRunning(SoundScript::battleMusicName), 0);
}

TEST_F(Presentation, MusicSwitchedOffSwapsAtOnceAndSwitchingOnRestoresTheStartVolume) {
    SoundScript& s = *SoundScript::r;
    // Remembered before the volume is changed to 0.3; switching on must give this value and not
    // the 0.3 found when switching off.
    float standard = s.musicStandVol;
    e.audio.music.volume = 0.3f;
    // The panel is opened first so that its button can be pressed.
    ui.openClose(SoundScript::settingsPanel);
    g.run("press settings music\n");
    EXPECT_EQ(e.audio.music.volume, 0);
    EXPECT_EQ(e.prefs.getInt("musicOff"), 1);
    EXPECT_EQ(e.ui.panel(SoundScript::settingsPanel).button("music").label, "Music   OFF");

    s.beginBattle();
    // With the music off there is nothing to fade: one frame is enough for the battle clip, and
    // the volume must stay 0.
    g.game->frame(0.02);
    EXPECT_EQ(s.battleFade, 0);
    EXPECT_EQ(e.audio.music.clip, s.battleMusicClip);
    EXPECT_EQ(e.audio.music.volume, 0);

    s.turnOnOffMusic();
    EXPECT_EQ(e.audio.music.volume, standard);
    EXPECT_EQ(e.prefs.getInt("musicOff"), 0);
    EXPECT_EQ(s.musicSettingText, "Music   ON");

    s.turnOnOffUi();
    EXPECT_EQ(e.audio.effectsVolume, 0);
    EXPECT_EQ(e.prefs.getInt("uiOff"), 1);
    EXPECT_EQ(s.uiSettingText, "Sound effects   OFF");
    s.turnOnOffUi();
    EXPECT_EQ(e.audio.effectsVolume, s.uiStandVol);
    EXPECT_EQ(s.uiSettingText, "Sound effects   ON");
}

TEST(SoundAtStart, StoredSwitchesAreAppliedWhenTheSceneStarts) {
    // The false holds back the start of the scene, so that the switches are stored before start()
    // reads them.
    testutil::ConsoleGame g("sound-start", 1, false);
    g.game->engine->prefs.setInt("musicOff", 1);
    g.game->engine->prefs.setInt("uiOff", 1);
    g.game->start();
    EXPECT_EQ(g.game->engine->audio.music.volume, 0);
    EXPECT_EQ(g.game->engine->audio.effectsVolume, 0);
    EXPECT_EQ(SoundScript::r->musicStandVol, 1) << "the on volume is the channel's own at start";
    EXPECT_EQ(SoundScript::r->musicSettingText, "Music   OFF");
    EXPECT_EQ(SoundScript::r->uiSettingText, "Sound effects   OFF");
    SoundScript::r->turnOnOffMusic();
    // Switching on after a silent start must give the volume of the on state, which is why it has
    // to be remembered before the stored switch mutes the channel.
    EXPECT_EQ(g.game->engine->audio.music.volume, 1);
}

// ---- Camera ----

struct Camera : Presentation {
    CameraScript& cam = *CameraScript::r;
    float grid() const { return float(ConstructionScript::r->gridSize); }
    // Replaces all touches and runs one frame of 1/30 second. A gesture needs several calls,
    // because movement is the difference between frames; an empty list lifts all fingers.
    void touch(std::vector<eng::Touch> t) {
        e.input.touches = std::move(t);
        g.game->frame(1.0 / 30);
    }
};

TEST_F(Camera, StartPositionsByCity) {
    // Wrong values on purpose, so that the start position has to set height and speed as well as
    // place and angle.
    cam.sideCam = {0, 10, -10};
    cam.speed = 2;
    cam.setStartCam("Neapolis");
    EXPECT_FLOAT_EQ(cam.trans.pos.x, 29.7f);
    EXPECT_FLOAT_EQ(cam.trans.pos.z, 23.4f);
    EXPECT_FLOAT_EQ(cam.trans.yaw, -30);
    EXPECT_EQ(cam.sideCam, (eng::Vec3{0, 28, -28}));
    EXPECT_FLOAT_EQ(cam.speed, 0.9f);
    cam.setStartCam("Histiaia sandbox");
    EXPECT_FLOAT_EQ(cam.trans.pos.x, 20.2f);
    EXPECT_FLOAT_EQ(cam.trans.yaw, -73.4f);
    cam.setStartCam("Atlantis");
    EXPECT_FLOAT_EQ(cam.trans.pos.x, 20.2f) << "an unknown city leaves the rig";
}

// Panning stops at the grid's edges, and where the grid is open sea a few tiles past the land.
TEST_F(Camera, PanningStopsAtTheGridsEdges) {
    TileGrid& tiles = ConstructionScript::r->tileGrid;
    // Drags much farther than the grid is wide, so the rig ends at its limits whatever the pan
    // speed is. Dragging towards larger screen values moves the view towards lower coordinates, so
    // lo is tested first. The start has no turn, which keeps the screen axes in line with x and z.
    auto panToCorners = [&](float lo, float hi) {
        cam.trans = {{40, 0, 40}, 0};
        touch({eng::Touch{1, eng::TouchPhase::Began, 600, 400}});
        EXPECT_FLOAT_EQ(cam.startDragPos.x, 600);
        touch({eng::Touch{1, eng::TouchPhase::Moved, 100000, 100000}});
        EXPECT_EQ(cam.trans.pos.x, lo);
        EXPECT_EQ(cam.trans.pos.z, lo);
        touch({eng::Touch{1, eng::TouchPhase::Moved, 600, 400}});
        touch({eng::Touch{1, eng::TouchPhase::Moved, -100000, -100000}});
        EXPECT_EQ(cam.trans.pos.x, hi);
        EXPECT_EQ(cam.trans.pos.z, hi);
        touch({});
    };
    // Land everywhere: the grid's own edges.
    for (int x = 0; x < tiles.size(); ++x)
        for (int z = 0; z < tiles.size(); ++z) tiles(x, z).alwaysBlocked = false;
    panToCorners(0, grid());
    // An island from tile 20 to tile 59: six tiles of sea around it.
    for (int x = 0; x < tiles.size(); ++x)
        for (int z = 0; z < tiles.size(); ++z)
            tiles(x, z).alwaysBlocked = x < 20 || z < 20 || x >= 60 || z >= 60;
    // Tile 59 ends at coordinate 60, so the land reaches from 20 to 60 and the margin is added on
    // both sides.
    panToCorners(20 - CameraScript::seaMargin, 60 + CameraScript::seaMargin);

    // While a building is dragged the rig is locked.
    cam.dontMove = true;
    // This drag would pan towards lower x, so an unchanged position shows that the lock works.
    touch({eng::Touch{1, eng::TouchPhase::Moved, 600, 400}});
    EXPECT_EQ(cam.trans.pos.x, 60 + CameraScript::seaMargin);
}

TEST_F(Camera, PanSpeedFollowsSpeedAndBuildSlow) {
    cam.trans = {{50, 0, 50}, 0};
    cam.buildSlow = 0.8f;
    touch({eng::Touch{1, eng::TouchPhase::Began, 600, 400}});
    touch({eng::Touch{1, eng::TouchPhase::Moved, 570, 400}});
    // 30 pixels times speed 0.9 times slowing 0.8, times a frame of 1/30 second: x ends at 50.72.
    // Dragging left moves the view right, and z stays because the finger kept its height.
    EXPECT_NEAR(cam.trans.pos.x, 50 + 30 * 0.9f * 0.8f / 30, 1e-4);
    EXPECT_NEAR(cam.trans.pos.z, 50, 1e-4);
}

TEST_F(Camera, ZoomStopsAtItsLimitsAndChangesThePanSpeed) {
    // Runs one frame first so that a frame time exists; the size of a zoom step depends on it.
    g.game->frame(1.0 / 30);
    int steps = 0;
    // The step count keeps the test from hanging if zooming stopped too early; the loop leaves at
    // the first height of 5 or less.
    while (cam.sideCam.y > 5 && steps < 1000) {
        cam.newZoom(true);
        ++steps;
    }
    float h = cam.sideCam.y, s = cam.speed;
    cam.newZoom(true);
    EXPECT_EQ(cam.sideCam.y, h) << "no zooming in at height 5 or lower";
    // Every step inwards also slows panning by 0.02.
    EXPECT_NEAR(s, 0.9f - 0.02f * float(steps), 1e-4);
    EXPECT_LE(h, 5);
    // The last step began above 5 and covers at most 25 units a second for 1/30 second, about
    // 0.83, so the height stays above roughly 4.17.
    EXPECT_GT(h, 5 - 25.0f / 30 - 1e-4f);
    while (cam.sideCam.y < 32 && steps < 2000) {
        cam.newZoom(false);
        ++steps;
    }
    h = cam.sideCam.y;
    cam.newZoom(false);
    EXPECT_EQ(cam.sideCam.y, h);
    EXPECT_GE(h, 32);
}

TEST_F(Camera, TwoFingersTurnOnlyPastATinyTwist) {
    cam.trans.yaw = 0;
    // Both fingers lie level, 200 pixels apart, so the line between them starts at angle 0 and the
    // later positions are points on a circle around the first finger.
    touch({eng::Touch{1, eng::TouchPhase::Stationary, 400, 300},
           eng::Touch{2, eng::TouchPhase::Began, 600, 300}});
    EXPECT_TRUE(cam.twoTouch);
    touch({eng::Touch{1, eng::TouchPhase::Moved, 400, 300}, eng::Touch{2, eng::TouchPhase::Moved, 600, 300}});
    // 0.1 degree of twist: ignored.
    float a = 0.1f * 3.14159265f / 180;
    touch({eng::Touch{1, eng::TouchPhase::Moved, 400, 300},
           eng::Touch{2, eng::TouchPhase::Moved, 400 + 200 * std::cos(a), 300 + 200 * std::sin(a)}});
    EXPECT_EQ(cam.trans.yaw, 0);
    // 10 degrees more: turned.
    a = 10.1f * 3.14159265f / 180;
    touch({eng::Touch{1, eng::TouchPhase::Moved, 400, 300},
           eng::Touch{2, eng::TouchPhase::Moved, 400 + 200 * std::cos(a), 300 + 200 * std::sin(a)}});
    EXPECT_NE(cam.trans.yaw, 0);
    // The turn is the twist times 60 times the frame time: 10 * 60 / 30 = 20 degrees. Only the
    // size is compared, not the direction.
    EXPECT_NEAR(std::fabs(cam.trans.yaw), 10.0f * 60 / 30, 0.05);
    touch({});
    EXPECT_FALSE(cam.twoTouch);
}

TEST_F(Camera, TheWorldMapStopsTheCityCamera) {
    WorldScript::r->worldOpen = true;
    cam.trans = {{50, 0, 50}, 0};
    cam.cameraShake = 3;
    touch({eng::Touch{1, eng::TouchPhase::Began, 600, 400}});
    touch({eng::Touch{1, eng::TouchPhase::Moved, 100, 100}});
    EXPECT_EQ(cam.trans.pos, (eng::Vec3{50, 0, 50}));
    EXPECT_EQ(cam.cameraShake, 3) << "the shake waits too";
    // A quarter turn of the second finger around the first, far above the smallest twist, still
    // must not turn the rig or be noted as a two-finger gesture.
    touch({eng::Touch{1, eng::TouchPhase::Moved, 400, 300}, eng::Touch{2, eng::TouchPhase::Began, 600, 300}});
    touch({eng::Touch{1, eng::TouchPhase::Moved, 400, 300}, eng::Touch{2, eng::TouchPhase::Moved, 400, 500}});
    EXPECT_EQ(cam.trans.yaw, 0);
    EXPECT_FALSE(cam.twoTouch);
    WorldScript::r->worldOpen = false;
}

TEST_F(Camera, AGlideBackToTheGridsEdgeEnds) {
    // Starts at x 0, the lowest the rig may go, so that the way back ends exactly on the limit.
    cam.trans = {{0, 0, 30}, 0};
    cam.moveTo({40, 0, 30});
    EXPECT_TRUE(cam.dontMove);
    // 40 units at 50 a second take 0.8 seconds, or 24 frames; 30 leave some room and still end the
    // loop if the glide never arrives.
    for (int i = 0; i < 30 && cam.forcedMove; ++i) g.game->frame(1.0 / 30);
    EXPECT_FALSE(cam.forcedMove);
    EXPECT_EQ(cam.trans.pos.x, 40);
    EXPECT_FALSE(cam.dontMove);
    cam.moveBack();
    g.game->frame(1.0 / 30);
    // One frame covers 50 / 30, about 1.67, so the rig is near 38.33.
    EXPECT_NEAR(cam.trans.pos.x, 40 - 50.0f / 30, 1e-3) << "50 units a second";
    for (int i = 0; i < 60 && cam.forcedMove; ++i) g.game->frame(1.0 / 30);
    EXPECT_FALSE(cam.forcedMove);
    // The exact start, not merely close to it: the glide must land on its target even at the edge,
    // and forcedMove must be cleared there.
    EXPECT_EQ(cam.trans.pos.x, 0);
}

// The shake counts down from 2 to 0. The first step here lasts 3 frames because its delay is set
// by hand; the next one takes the usual 4.
TEST_F(Camera, ShakeStepsLastFourFramesAndAlternate) {
    cam.trans = {{50, 0, 50}, 0};
    cam.cameraShake = 2;
    cam.cameraShakeDelay = 3;
    int frames = 0;
    while (cam.cameraShake > 0 && frames < 100) {
        g.game->frame(1.0 / 30);
        ++frames;
    }
    EXPECT_EQ(frames, 3 + 4);
    // Three frames of the even step (-1 each) and four of the odd one (+1 each), along x or z.
    EXPECT_FLOAT_EQ((cam.trans.pos.x - 50) + (cam.trans.pos.z - 50), 1.0f);
    // Half a unit from the corner, so a step of -1 would go below zero; the rig must be kept at
    // 0.1 or more.
    cam.trans = {{0.5f, 0, 0.5f}, 0};
    cam.cameraShake = 2;
    g.game->frame(1.0 / 30);
    EXPECT_GE(cam.trans.pos.x, 0.1f);
    EXPECT_GE(cam.trans.pos.z, 0.1f);
}

// Leaving for the battle must save place, angle, height and speed together and lock the rig;
// coming back restores all of them and unlocks it.
TEST_F(Camera, ForeignBattleTakesTheRigAwayAndBack) {
    cam.trans = {{12, 0, 13}, 45};
    cam.sideCam = {0, 20, -20};
    cam.speed = 1.1f;
    cam.toFromForeignBattle(true);
    EXPECT_EQ(cam.trans.pos, (eng::Vec3{32, 0, 21}));
    EXPECT_TRUE(cam.dontMove);
    // Changed during the battle to show that the saved speed wins on return.
    cam.speed = 3;
    cam.toFromForeignBattle(false);
    EXPECT_EQ(cam.trans.pos, (eng::Vec3{12, 0, 13}));
    EXPECT_EQ(cam.trans.yaw, 45);
    EXPECT_EQ(cam.sideCam, (eng::Vec3{0, 20, -20}));
    EXPECT_FLOAT_EQ(cam.speed, 1.1f);
    EXPECT_FALSE(cam.dontMove);
}

TEST_F(Camera, ConsoleViewMovesTheCentreOfTheView) {
    g.run("view 20.5 31\n");
    EXPECT_EQ(cam.viewCenter(), (eng::Vec3{20.5f, 0, 31}));
    // Values outside the grid are brought to its nearest edge: -5 becomes 0 and 1000 the grid's
    // size.
    g.run("view -5 1000\n");
    EXPECT_EQ(cam.viewCenter(), (eng::Vec3{0, 0, grid()}));
    // With one coordinate missing the command must report an error.
    std::string out = g.run("view 1\n");
    EXPECT_NE(out.find("\"error\""), std::string::npos);
}

}  // namespace
