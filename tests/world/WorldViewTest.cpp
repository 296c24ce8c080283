// The world map view: opening and closing with its debounce, the selection, and the city panel.
#include "WorldFixture.h"

using worldtest::WorldFixture;

namespace {

// Works the map as a player would, with taps, pauses and selections, and reads the result from the
// world's flags, the scene and the panel labels. Time passes only through wait, which advances the
// game, so a test decides exactly how far apart two taps lie. Label texts are copies and must be
// read again after each refresh.
class WorldView : public WorldFixture {
  protected:
    void wait(double s) { game->advance(s); }
    // The icon holds only a handle; visibility is looked up in the scene by it.
    bool highlighted(int i) {
        return game->engine->scene.get(world().cityIcons[static_cast<size_t>(i)].highlight)->visible;
    }
};

// After opening, a tap at 0.5 s is ignored and one at 0.5 + 0.3 = 0.8 s closes the map. Closing
// starts the same wait again, so the immediate reopening is ignored too.
TEST_F(WorldView, OpeningAndClosingIgnoreTapsWithinPointSevenSeconds) {
    wait(1);
    world().openWorld();
    EXPECT_TRUE(world().worldOpen);
    wait(0.5);
    world().openCity();
    EXPECT_TRUE(world().worldOpen) << "too soon after opening";
    wait(0.3);
    world().openCity();
    EXPECT_FALSE(world().worldOpen);
    world().openWorld();
    EXPECT_FALSE(world().worldOpen);
    wait(1);
    EXPECT_FALSE(game->engine->ui.shown("worldView")) << "the fade-out ends hidden";
    world().openWorld();
    EXPECT_TRUE(world().worldOpen);
    wait(1);
    EXPECT_TRUE(game->engine->ui.panel("worldView").label("content").visible)
        << "content shown after the fade-in";
}

TEST_F(WorldView, SelectionSurvivesClosingAndKeepsItsHighlight) {
    wait(1);
    world().openWorld();
    world().pressCityIcon(2);
    // A second tap on the selected icon must not deselect it.
    world().pressCityIcon(2);
    EXPECT_TRUE(highlighted(2));
    world().pressCityIcon(1);
    EXPECT_FALSE(highlighted(2));
    EXPECT_TRUE(highlighted(1));
    wait(1);
    world().openCity();
    wait(1);
    world().openWorld();
    // Reopening restores the index, the highlight and the panel title together, without a new tap.
    EXPECT_EQ(world().currentCityIndex, 1);
    EXPECT_TRUE(highlighted(1));
    EXPECT_NE(label("cityPanel", "title").find("Argos"), std::string::npos);
}

// One city is taken through the statuses, since the line depends on the status and, for a
// tributary, on the good and amount: Melos pays its 8 in silver, while a metropolis shows a fixed
// 5. An unlisted status such as formerOverlord leaves the line empty but keeps the line break.
TEST_F(WorldView, StatusLines) {
    struct Case {
        uint8_t status;
        const char* line;
    } cases[] = {
        {cityStatus::independent, "Independent city"},
        {cityStatus::tributary, "Pays   8  <sprite=8>   in tribute"},  // sells nothing: silver
        {cityStatus::metropolis, "Sends  5  <sprite=8>  in support"},
        {cityStatus::rebelColony, "Colony - rebelling!"},
        {cityStatus::rebelTributary, "Tributary - rebelling!"},
        {cityStatus::overlord, "Overlord"},
        {cityStatus::formerOverlord, ""},
    };
    for (const Case& k : cases) {
        city(3).status = k.status;
        select(3);
        EXPECT_EQ(label("cityPanel", "title"),
                  std::string("<size=64><b><color=#646464>Melos</color></b></size>\n") + k.line);
        EXPECT_EQ(button("cityPanel", "attack").label,
                  k.status == cityStatus::overlord ? "Break free" : "Attack");
    }
    select(0);
    EXPECT_EQ(label("cityPanel", "title"), "<size=64><b><color=#646464>Home</color></b></size>\nOur city!");
    EXPECT_FALSE(button("cityPanel", "attack").visible);
    // Our own city shows military strength where others show opinion: 21 / 6 = 3.5, rounded to the
    // even 4. The panel is filled on selection, so it has to be selected again.
    inv().items.currentArmySize = 21;
    select(0);
    EXPECT_EQ(label("cityPanel", "opinion"), "Military  <size=36>4");
}

TEST_F(WorldView, RequestPanelCountsTheMonthsLeft) {
    City& a = city(1);
    a.requestType = "wool";
    a.requestAmount = 3;
    a.requestDeadline = 42;
    select(1);
    EXPECT_TRUE(game->engine->ui.shown("requestPanel"));
    std::string t = label("requestPanel", "text");
    EXPECT_EQ(t.rfind("Requesting\n<size=40>3 "), 0u);
    // The last 14 characters are the line break and the 13 of the count; the singular form below
    // is one shorter.
    EXPECT_EQ(t.substr(t.size() - 14), "\n2 months left");
    time().totalMonths = 41;
    select(1);
    t = label("requestPanel", "text");
    EXPECT_EQ(t.substr(t.size() - 13), "\n1 month left");
    a.requestDeadline = -1;
    select(1);
    EXPECT_FALSE(game->engine->ui.shown("requestPanel"));
}

// Argos buys one good and sells one, so just the first gift and the first demand button show, and
// the unused slot gets the empty picture. Trading changes only the wording, from needs and
// produces to buys and sells.
TEST_F(WorldView, TradeCaptionsAndGoodsSlots) {
    select(1);
    EXPECT_EQ(label("cityPanel", "captions"), "Needs\n\nProduces");
    EXPECT_EQ(label("cityPanel", "tradePartner"), "");
    EXPECT_TRUE(button("interractionPanel", "gift0").visible);
    EXPECT_FALSE(button("interractionPanel", "gift1").visible);
    EXPECT_TRUE(button("interractionPanel", "demand0").visible);
    EXPECT_FALSE(button("interractionPanel", "demand1").visible);
    EXPECT_EQ(game->engine->ui.panel("cityPanel").image("slot2").sprite, "empty");
    city(1).canTrade = true;
    select(1);
    EXPECT_EQ(label("cityPanel", "captions"), "Buys\n\nSells");
    EXPECT_EQ(label("cityPanel", "tradePartner"), "Trade partner");
}

TEST_F(WorldView, MonthlyPassRefreshesTheOpenPanel) {
    select(1);
    // Written directly to the city, which does not touch the panel; the monthly pass has to redraw
    // it.
    city(1).opinion = 7;
    world().monthlyEvents();
    EXPECT_NE(label("cityPanel", "opinion").find("Opinion  <size=36>7</size>"), std::string::npos);
}

TEST_F(WorldView, ConsoleReachesTheWorld) {
    // A second game of its own with a separate name and seed; the console commands run in it, not
    // in the fixture's game.
    testutil::ConsoleGame g("world-console", 3);
    std::string out = g.run("dump WorldScript\n");
    EXPECT_NE(out.find("\"conflictData\""), std::string::npos);
    EXPECT_NE(out.find("\"waitingInterractions\""), std::string::npos);
    out = g.run("call WorldScript.getEnemySoldiers 200\n");
    EXPECT_NE(out.find("{\"call\":\"WorldScript.getEnemySoldiers\",\"result\":0}"), std::string::npos) << out;
    // The amount is an 8-bit parameter, so 300 is refused with an error; a plain cast would turn
    // it into 44.
    out = g.run("call WorldScript.changeOpinion 1 300\n");
    EXPECT_NE(out.find("{\"error\":\"amount must be within -128..127\"}"), std::string::npos) << out;
}

}  // namespace
