// Advisors, gods, festivals and the extra tax, their effects applied, reversed and re-applied.
#include "CityLifeFixture.h"

namespace citylifetest {

// Keeps a palace on the map for every test. The helpers go through the panel calls in order, open,
// select, confirm, so a refusal shows up as text in the game's output and not as a return value.
class CityLifePalace : public CityLife {
  protected:
    Lb palace;
    void SetUp() override {
        CityLife::SetUp();
        palace = add(BldType::palace, 40, 40);
        cs->palaceId = palace->id;
    }
    // Slots count from 0. The helper checks nothing itself: after a refusal the slot keeps its old
    // value, so a test has to look at hiredAdvisors or said() to learn the outcome.
    void hire(int slot, int nr) {
        cs->openAdvisorPanel(slot);
        cs->selectAdvisor(nr);
        cs->confirmAdvisor();
    }
    // Tests pass change = true when a god is already in place; the choice then gets a second
    // confirmation, with false.
    void choose(int god, bool change = false) {
        cs->openGodPanel();
        cs->selectGod(god);
        cs->confirmGod(true);
        if (change) cs->confirmGod(false);
    }
    // Reading also empties the buffer, so the next check sees only text printed after this call. A
    // message that goes unread stays there and could satisfy a later search.
    std::string said() {
        std::string s = g->out.str();
        g->out.str("");
        return s;
    }
};

// The abode is the telling case for the restore. A quarter off turns 10 into 7.5 and then 8, but 8
// / 0.75 is 10.67 and rounds to 11, so dividing the rounded price would not give 10 back. The
// palace alone would hide this: 19 / 0.75 is 25.33 and rounds to 25.
TEST_F(CityLifePalace, ArchitectDiscountAndExactRestore) {
    ASSERT_EQ(cs->bldTypes[BldType::abode].constMoney, 10);
    ASSERT_EQ(cs->bldTypes[BldType::palace].constMoney, 25);
    hire(0, 5);
    EXPECT_EQ(cs->bldTypes[BldType::abode].constMoney, 8);    // 7.5 goes to the even 8
    EXPECT_EQ(cs->bldTypes[BldType::palace].constMoney, 19);  // 18.75
    hire(0, 0);                                               // replaced by the Minister
    EXPECT_EQ(cs->bldTypes[BldType::abode].constMoney, 10);
    EXPECT_EQ(cs->bldTypes[BldType::palace].constMoney, 25);
}

// The Minister's 8 authority is taken back when slot 0 is refilled, but his price is not: two
// hires at 10 silver each leave the treasury 20 lower.
TEST_F(CityLifePalace, ReplacingMinisterByForester) {
    const int32_t t0 = items().treasury, a0 = items().authority;
    hire(0, 0);
    EXPECT_EQ(items().authority, a0 + 8);
    hire(0, 7);
    EXPECT_EQ(items().authority, a0);
    EXPECT_EQ(cs->bldTypes[BldType::lumberMill].outputAmount, 8 + 2);
    EXPECT_EQ(items().treasury, t0 - 20);
    EXPECT_EQ(cs->hiredAdvisors[0], 7);
}

// 99 is the value a slot keeps while nobody holds it.
TEST_F(CityLifePalace, AdvisorRefusals) {
    cs->openAdvisorPanel(1);
    EXPECT_NE(said().find("Palace expansion needed!"), std::string::npos);
    cs->openAdvisorPanel(0);
    cs->confirmAdvisor();
    EXPECT_NE(said().find("No advisor selected!"), std::string::npos);
    hire(0, 2);
    // Raising the level by hand opens slot 1, so the next refusal comes from advisor 2 already
    // sitting in slot 0.
    cs->palaceLevel = 1;
    hire(1, 2);
    EXPECT_NE(said().find("Already hired!"), std::string::npos);
    EXPECT_EQ(cs->hiredAdvisors[1], 99);
    // One silver below the price of 10.
    items().treasury = 9;
    hire(1, 3);
    EXPECT_NE(said().find("Not enough silver!"), std::string::npos);
    EXPECT_EQ(cs->hiredAdvisors[1], 99);
    // A palace of level 2 (palaceLevel 1) still keeps the third position locked.
    cs->openAdvisorPanel(2);
    EXPECT_NE(said().find("Palace expansion needed!"), std::string::npos);
}

// Apollo raises a residence from 5 to 9 authority. Two of the three count at that moment, so the
// city gains 2 x 4 = 8 and not 12.
TEST_F(CityLifePalace, ApolloCountsOnlyResidencesWhoseAuthorityIsApplied) {
    add(BldType::grandTemple, 60, 60);
    Lb r1 = add(BldType::residence, 10, 10), r2 = add(BldType::residence, 14, 10),
       r3 = add(BldType::residence, 18, 10);
    // Switched off before a0 is read, so what r3 brought is already out of the starting value.
    cs->onOffBld(r3, false);  // abandoned: its authority is not in the ledger
    r3->abandon = 1;
    const int32_t a0 = items().authority;
    choose(4);
    EXPECT_EQ(cs->choosenGod, 4);
    EXPECT_EQ(items().authority, a0 + 8);
    EXPECT_EQ(cs->bldTypes[BldType::residence].authorityIncr, 9);
    // Lived in again, it brings 9; leaving Apollo takes back only what was given.
    cs->onOffBld(r3, true);
    EXPECT_EQ(items().authority, a0 + 8 + 9);
    items().foodStockpile = 60;
    choose(5, true);
    // All three residences are on by now, so leaving Apollo costs 3 x 4 = 12, and the change
    // itself costs 15. The net result is a0 - 10.
    EXPECT_EQ(items().authority, a0 + 8 + 9 - 12 - 15 + 0);
    EXPECT_EQ(cs->bldTypes[BldType::residence].authorityIncr, 5);
    // Turning r3 off now gives back exactly what it carries.
    cs->onOffBld(r3, false);
    // r3 was switched on at 9 and lost 4 with Apollo. Taking off 9 here would take back more than
    // it still holds.
    EXPECT_EQ(items().authority, a0 + 8 + 9 - 12 - 15 - 5);
    (void)r1;
    (void)r2;
}

TEST_F(CityLifePalace, DionysosToDemeterAndTheFestivalCost) {
    add(BldType::grandTemple, 60, 60);
    add(BldType::theatre, 10, 10);
    add(BldType::theatre, 20, 10);
    for (int k = 0; k < 40; ++k) add(BldType::shack, 4 + (k % 10) * 4, 70 + (k / 10) * 4);
    cs->updateExtraTaxAmount();
    choose(8);
    EXPECT_EQ(cs->festivalPrice(), 84);  // 120 x 0.7
    EXPECT_EQ(cs->festivalCooldownMonths(), 12);
    cs->openTemplePanel();
    const std::string label = eng::Engine::r->ui.panel("templePanel").button("festival").label;
    EXPECT_NE(label.find("-84 <sprite=8>"), std::string::npos) << label;
    // One below the price; the exact 84 is accepted further down and empties the treasury.
    items().treasury = 83;
    cs->holdFestival();
    EXPECT_NE(said().find("Not enough silver!"), std::string::npos);
    items().treasury = 84;
    const int32_t a0 = items().authority;
    cs->holdFestival();
    EXPECT_EQ(items().treasury, 0);
    EXPECT_EQ(items().authority, a0 + 6);
    // One rule for the cooldown: 12 months under Dionysos, in the panel and in the festival.
    setMonth(month() + 11);
    items().treasury = 200;
    cs->holdFestival();
    EXPECT_NE(said().find("Already held a festival recently!"), std::string::npos);
    setMonth(month() + 1);
    cs->holdFestival();
    EXPECT_EQ(cs->lastFestival, month());

    const int32_t a1 = items().authority;
    items().foodStockpile = 50;
    choose(1, true);
    // The 15 is the price of the change. The 10 is the Dionysos bonus leaving the two theatres, 5
    // each, which puts them back to 8.
    EXPECT_EQ(items().authority, a1 - 10 - 15);
    EXPECT_EQ(items().foodStockpile, 0);
    EXPECT_EQ(cs->bldTypes[BldType::theatre].authorityIncr, 8);
    EXPECT_EQ(cs->bldTypes[BldType::farm].outputAmount, 8);
    EXPECT_EQ(cs->festivalCooldownMonths(), 24);
}

TEST_F(CityLifePalace, GodRefusals) {
    cs->openGodPanel();
    cs->confirmGod(true);
    EXPECT_NE(said().find("No god selected!"), std::string::npos);
    choose(1);
    EXPECT_NE(said().find("Requires grand temple!"), std::string::npos);
    choose(6);
    EXPECT_EQ(cs->choosenGod, 6);
    choose(6);
    EXPECT_NE(said().find("This is already your city god!"), std::string::npos);
    items().authority = 14;
    choose(7, true);
    EXPECT_NE(said().find("Not enough authority!"), std::string::npos);
    // Authority is well past the 15 needed, so 49 food, one short of 50, is the cause left to
    // test.
    items().authority = 30;
    items().foodStockpile = 49;
    choose(7, true);
    EXPECT_NE(said().find("Not enough food!"), std::string::npos);
    EXPECT_EQ(cs->choosenGod, 6);
}

// A god or advisor can change both the catalogue numbers and the authority ledger. After a load
// only the catalogue side may be applied again, or the city would be paid twice for the same
// choice.
TEST_F(CityLifePalace, EffectsAreAppliedAgainAfterAReload) {
    add(BldType::grandTemple, 60, 60);
    hire(0, 3);
    choose(1);
    // 6 by default, 2 from god 1 and 1 from advisor 3.
    EXPECT_EQ(cs->bldTypes[BldType::farm].outputAmount, 6 + 3);
    const int32_t a0 = items().authority;
    // A load rebuilds the catalogue from its defaults, then applies the lasting side again.
    cs->defineBuildingTypes();
    // Shows that the rebuild wiped the bonus, so the 9 below comes from applying it again and not
    // from a leftover.
    EXPECT_EQ(cs->bldTypes[BldType::farm].outputAmount, 6);
    cs->loadGodAndAdvisorEffects();
    EXPECT_EQ(cs->bldTypes[BldType::farm].outputAmount, 9);
    EXPECT_EQ(cs->bldTypes[BldType::oliveGrove].outputAmount, 5);
    EXPECT_EQ(items().authority, a0);

    // The Architect after a reload is dismissed to the exact catalogue price.
    cs->palaceLevel = 1;
    hire(1, 5);
    cs->defineBuildingTypes();
    cs->loadGodAndAdvisorEffects();
    EXPECT_EQ(cs->bldTypes[BldType::shack].constMoney, 4);  // 3.75
    hire(1, 7);
    EXPECT_EQ(cs->bldTypes[BldType::shack].constMoney, 5);
}

// Without the palace bonus the two homes would bring 1 + 3 silver; with it they bring 2 + 4, at a
// price of 3 authority.
TEST_F(CityLifePalace, ExtraTaxAndItsCooldown) {
    add(BldType::shack, 10, 10);
    add(BldType::abode, 14, 10);
    cs->updateExtraTaxAmount();
    const int32_t t0 = items().treasury, a0 = items().authority;
    cs->extraTax();
    EXPECT_EQ(items().treasury, t0 + 2 + 4);  // the palace adds 1 to every household's tax
    EXPECT_EQ(items().authority, a0 - 3);
    cs->openPalacePanel();
    EXPECT_NE(eng::Engine::r->ui.panel("palacePanel").button("extraTax").label.find("24 months cooldown"),
              std::string::npos);
    setMonth(month() + 23);
    cs->extraTax();
    EXPECT_NE(said().find("Already collected an extra tax recently!"), std::string::npos);
    setMonth(month() + 1);
    // The 24 months are over, so being one authority short is now what stops the tax.
    items().authority = 2;
    cs->extraTax();
    EXPECT_NE(said().find("Not enough authority!"), std::string::npos);
}

TEST_F(CityLifePalace, ExpansionIsRefusedWhenShortOrInDanger) {
    items().treasury = 14;
    items().marbleStockpile = 9;
    cs->upgradePalace();
    EXPECT_NE(said().find("Not enough silver & marble!"), std::string::npos);
    items().treasury = 20;
    cs->upgradePalace();
    EXPECT_NE(said().find("Not enough marble!"), std::string::npos);
    items().marbleStockpile = 20;
    // Both stocks are sufficient by now, so the fire alone holds the level at 0.
    palace->onFire = true;
    cs->upgradePalace();
    EXPECT_EQ(cs->palaceLevel, 0);
    palace->onFire = false;
    cs->upgradePalace();
    EXPECT_EQ(cs->palaceLevel, 1);
    // 20 - 15 silver, and 20 - 10 marble below: the refused attempts took nothing.
    EXPECT_EQ(items().treasury, 5);
    EXPECT_EQ(items().marbleStockpile, 10);
    // The next stage is appended as its own record, so it is last in the list. The level has
    // already risen while this record is still a site with six months to go.
    const Lb next = cs->placedLbs.back();
    EXPECT_EQ(next->type, 26);
    EXPECT_FALSE(next->constCompleted);
    EXPECT_EQ(next->constructionCompletionMonth, month() + 6);
}

// The argument is an older month, and timers move forward by its distance from the present one:
// month() - (month() - 7) = 7. The festival month is not shifted but set to -100, which lies
// beyond even a 24 month cooldown.
TEST_F(CityLifePalace, ModifyCooldownsShiftsTimers) {
    Lb farm = add(BldType::farm, 10, 10);
    Lb site = add(BldType::shack, 30, 30, false);
    const int32_t next = farm->nextProduction, done = site->constructionCompletionMonth;
    cs->lastDisasterTime = 50;
    cs->lastFestival = month();
    cs->modifyCooldowns(month() - 7);
    EXPECT_EQ(farm->nextProduction, next + 7);
    EXPECT_EQ(site->constructionCompletionMonth, done + 7);
    EXPECT_EQ(cs->lastDisasterTime, 57);
    EXPECT_EQ(cs->lastFestival, -100);
    EXPECT_EQ(cs->lastExtraTax, -100);
}

TEST_F(CityLifePalace, PanelTexts) {
    cs->openPalacePanel();
    const eng::UiPanel& p = eng::Engine::r->ui.panel("palacePanel");
    EXPECT_EQ(p.buttons.at("expand").label, "Expand palace\n<size=28>-15 <sprite=8>     -10 <sprite=4>");
    EXPECT_EQ(p.buttons.at("advisor0").label, StandardColors::r->goodGreenTxt + "Vacant position");
    EXPECT_EQ(p.buttons.at("advisor1").label, "Locked");
    EXPECT_EQ(p.buttons.at("advisor2").label, "Locked");
    hire(0, 6);
    EXPECT_EQ(p.buttons.at("advisor0").label, cs->advisorNames[6]);
    // Setting the level by hand does not redraw anything, so the panel is updated before its
    // labels are read.
    cs->palaceLevel = 2;
    cs->updatePalacePanel();
    EXPECT_EQ(p.buttons.at("advisor2").label, StandardColors::r->goodGreenTxt + "Position available!");
    EXPECT_EQ(p.buttons.at("expand").label, "Palace has reached max level");
    EXPECT_FALSE(p.buttons.at("expand").enabled);
    cs->openAdvisorPanel(0);
    const eng::UiPanel& a = eng::Engine::r->ui.panel("advisorPanel");
    EXPECT_EQ(a.labels.at("title").text, "Replace " + cs->advisorNames[6]);
    EXPECT_EQ(a.images.at("entry6").tint, 0xF0F0B5FFu);
    EXPECT_FALSE(a.images.at("portrait").visible) << "no portrait before a choice";
    cs->selectAdvisor(2);
    EXPECT_EQ(a.labels.at("description").text, "<b>Merchant</b><size=28>\n-2 silver when buying");
    EXPECT_TRUE(a.images.at("portrait").visible);
    EXPECT_EQ(a.images.at("portrait").sprite, "advisor2") << "the chosen advisor's portrait";

    add(BldType::modestTemple, 60, 60);
    cs->openTemplePanel();
    EXPECT_FALSE(eng::Engine::r->ui.shown("palacePanel"));
    const eng::UiPanel& t = eng::Engine::r->ui.panel("templePanel");
    EXPECT_EQ(t.buttons.at("god").label, "Choose\ngod");
    cs->openGodPanel();
    // The low byte of a tint is its opacity: 0x37 is 55 of 255, while god 5 below stays fully
    // opaque.
    EXPECT_EQ(eng::Engine::r->ui.panel("godPanel").images.at("god0").tint & 0xFF,
              0x37u);  // faded: no grand temple
    EXPECT_EQ(eng::Engine::r->ui.panel("godPanel").images.at("god5").tint & 0xFF, 0xFFu);
}

}  // namespace citylifetest
