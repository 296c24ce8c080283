// The building information panel: its texts and which buttons it offers.
#include "CityLifeFixture.h"

namespace citylifetest {

// Puts buildings into the fixture's bare city, sets their state by hand, opens the panel with
// displayBldPanel and reads back the label texts and button visibility. Each change of state is
// followed by another display call before the panel is read again. The expected strings include
// markup, colours and double spaces, so a change of layout shows up here as well as a change of
// rule. The last test takes the player's way in, a tap given to the console.
class CityLifePanel : public CityLife {
  protected:
    const eng::UiPanel& panel() { return eng::Engine::r->ui.panel("bldPanel"); }
    std::string text() { return panel().labels.at("main").text; }
    bool shows(const std::string& b) { return panel().buttons.at(b).visible; }
    std::string grey() { return StandardColors::r->lightGreyTxt; }
};

TEST_F(CityLifePanel, UnderConstructionCountsMonths) {
    Lb site = add(BldType::market, 10, 10, false);
    site->constructionCompletionMonth = month() + 1;
    cs->displayBldPanel(site);
    // Compared as a whole, so nothing may follow the countdown. One month left takes the singular;
    // the three months below take the plural.
    EXPECT_EQ(text(), "<b>Market</b>\n<size=30>" + grey() + "\n\nUnder construction\n<b>" +
                          StandardColors::r->mediumGreyTxt + "1  month remaining");
    site->constructionCompletionMonth = month() + 3;
    cs->displayBldPanel(site);
    EXPECT_NE(text().find("3  months remaining"), std::string::npos);
    EXPECT_TRUE(shows("demolish"));
}

TEST_F(CityLifePanel, NewcomersAndMood) {
    Lb res = add(BldType::residence, 10, 10);
    // add() dates completion one month back. Only a home finished this very month counts as
    // newcomers here, and their panel holds the mood back.
    res->constructionCompletionMonth = month();
    cs->displayBldPanel(res);
    EXPECT_NE(text().find("\n\n<b>Newcomers</b>\nBusy moving in"), std::string::npos);
    EXPECT_EQ(text().find("Happy"), std::string::npos);
    EXPECT_TRUE(shows("downgrade"));
    EXPECT_FALSE(shows("upgrade"));

    res->constructionCompletionMonth = month() - 3;
    res->foodStock = 4;
    res->employed = true;
    // The mood line follows this field and is not worked out afresh from the shortages: Happy
    // stands beside the missing wool and market access.
    res->unhappy = 0;
    cs->displayBldPanel(res);
    const std::string t = text();
    EXPECT_NE(t.find("1 worker      5 <sprite=10>"), std::string::npos) << t;
    EXPECT_NE(t.find("<b>Happy</color></b>"), std::string::npos);
    EXPECT_NE(t.find("•</color>  4 months of food"), std::string::npos);
    EXPECT_NE(t.find("x</color>  0 months of wool"), std::string::npos);
    EXPECT_NE(t.find("x</color>  In fancy area"), std::string::npos);
    EXPECT_NE(t.find("No market access"), std::string::npos);
}

TEST_F(CityLifePanel, ProductionLines) {
    Lb farm = add(BldType::farm, 10, 10);
    Lb sculptor = add(BldType::sculptor, 20, 10);
    // Switched on by hand, as the city has no workers to staff it.
    cs->onOffBld(farm, true);
    farm->nextProduction = month() + 12;  // same month name as now
    cs->displayBldPanel(farm);
    // At month 100 the harvest is due in month 112, which has the same name, so the word "next" is
    // what tells it from the current month.
    EXPECT_NE(text().find(" in  <b>next " + TimeScript::r->getMonthName(month()) + "</b>"), std::string::npos)
        << text();
    EXPECT_NE(panel().labels.at("staffing").text.find("Staffed"), std::string::npos);

    cs->onOffBld(sculptor, false);
    cs->displayBldPanel(sculptor);
    EXPECT_NE(text().find("?\nNothing in queue"), std::string::npos);
    EXPECT_NE(text().find("Production queue :  0"), std::string::npos);
    EXPECT_TRUE(shows("takeWorker"));
    EXPECT_TRUE(shows("prodOrder"));
    EXPECT_FALSE(shows("clearQue"));
    // The workshop is still off. With orders waiting, the reason given changes from the empty
    // queue to the inactive building, and the queue can now be cleared.
    sculptor->productionQue = 2;
    cs->displayBldPanel(sculptor);
    EXPECT_NE(text().find("?\nBuilding inactive"), std::string::npos);
    EXPECT_TRUE(shows("clearQue"));
    // Displaying the panel also works out whether the materials are there. The ledger is empty, so
    // the order button carries a red x.
    EXPECT_FALSE(cs->enoughMaterialsA);
    EXPECT_NE(panel()
                  .buttons.at("prodOrder")
                  .label.find("1 <sprite=4>" + StandardColors::r->badRedTxt + "x</color>"),
              std::string::npos);
}

TEST_F(CityLifePanel, FireRuinAndAbandonedStates) {
    Lb res = add(BldType::residence, 10, 10);
    // Only the flag is set and no fire spot is made; the panel needs no more than that to report
    // the fire and withdraw demolition.
    res->onFire = true;
    cs->displayBldPanel(res);
    EXPECT_NE(text().find("\nOn fire!\n"), std::string::npos);
    EXPECT_FALSE(shows("demolish"));

    Lb temple = add(BldType::grandTemple, 30, 30);
    temple->ruins = true;
    cs->displayBldPanel(temple);
    const Building& t = cs->bldTypes[BldType::grandTemple];
    EXPECT_EQ(text(), "<b>Ruined Grand temple</b>\n<size=30>-3  <sprite=10>");
    EXPECT_TRUE(shows("clearRubble"));
    // The clearing cost is a third of the footprint, rounded down, plus one: a 4 by 4 building
    // would give 16 / 3 + 1 = 6.
    EXPECT_NE(panel()
                  .buttons.at("clearRubble")
                  .label.find("-" + std::to_string(t.width * t.depth / 3 + 1) + " <sprite=8>"),
              std::string::npos);

    Lb shack = add(BldType::shack, 60, 60);
    // An abandoned home is also an inactive one, so both are set by hand. The Shack then offers no
    // downgrade, while the Abode below does.
    cs->onOffBld(shack, false);
    shack->abandon = 3;
    cs->displayBldPanel(shack);
    EXPECT_FALSE(shows("downgrade"));
    EXPECT_NE(text().find("<b>Abandoned Shack</b>\n<size=30>-2 <sprite=10>"), std::string::npos);
    Lb abode = add(BldType::abode, 70, 60);
    cs->onOffBld(abode, false);
    abode->abandon = 3;
    cs->displayBldPanel(abode);
    EXPECT_TRUE(shows("downgrade"));

    // Jobs, market and goods all there, but taxes were raised: not desirable.
    add(BldType::farm, 80, 80);
    add(BldType::farm, 80, 86);  // two jobs for the burning Residence's one worker
    access(abode, "market");
    items().foodStockpile = 5;
    items().woolStockpile = 5;
    cs->displayBldPanel(abode);
    EXPECT_NE(text().find("Desirable :  " + StandardColors::r->goodGreenTxt + "Yes"), std::string::npos)
        << text();
    // The only change between the two displays. The fixture's -100 lies 200 months back and does
    // no harm, while a tax five months ago turns the verdict to No.
    cs->lastExtraTax = month() - 5;
    cs->displayBldPanel(abode);
    EXPECT_NE(text().find("Desirable :  " + StandardColors::r->badRedTxt + "No"), std::string::npos);
    EXPECT_NE(text().find("x</color>   High taxes"), std::string::npos);
}

TEST_F(CityLifePanel, PalaceTempleAndResourceTexts) {
    Lb palace = add(BldType::palace, 10, 10);
    // The fixture fills the advisor slots with 99 for nobody; this puts advisor 0 into the first
    // slot.
    cs->hiredAdvisors[0] = 0;
    cs->displayBldPanel(palace);
    EXPECT_NE(text().find("\n\nLevel  1\n\nHired advisors\n<b>•  " + cs->advisorNames[0] + "\n\n\n"),
              std::string::npos)
        << text();
    EXPECT_TRUE(shows("palace"));
    Lb temple = add(BldType::modestTemple, 30, 30);
    cs->displayBldPanel(temple);
    EXPECT_NE(text().find("\n\nNo patron god choosen!"), std::string::npos);
    // Replaces the fixture's 99, which stands for no god chosen.
    cs->choosenGod = 6;
    cs->displayBldPanel(temple);
    EXPECT_NE(text().find("\n\nPatron god:\n<b><size=32>Ares"), std::string::npos);

    cs->displayResourcePanel("fish");
    // The temple's panel was open until now, so showing a resource has to close it.
    EXPECT_FALSE(eng::Engine::r->ui.shown("bldPanel"));
    EXPECT_EQ(
        eng::Engine::r->ui.panel("resourcePanel").labels.at("text").text,
        "<b>Fish shoal</b>\n<size=32>\nThe sea is teeming with life here, an ideal location for a fishery");
    cs->displayResourcePanel("sand");
    // This name has no text, and the label must be emptied rather than keep the fish shoal's.
    EXPECT_EQ(eng::Engine::r->ui.panel("resourcePanel").labels.at("text").text, "");
}

TEST_F(CityLifePanel, TapOpensThePanelFromTheConsole) {
    add(BldType::warehouse, 20, 20);
    g->run("tap 20 20\n");
    // The fixture hid the panel at the start, so it can only be open because of the tap.
    ASSERT_TRUE(eng::Engine::r->ui.shown("bldPanel"));
    EXPECT_NE(text().find("Goods from far and wide"), std::string::npos);
    EXPECT_TRUE(shows("warehouse"));
}

}  // namespace citylifetest
