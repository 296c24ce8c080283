// Monthly, quarterly and yearly rules of the world's cities.
#include "WorldFixture.h"

using worldtest::WorldFixture;

namespace {

// Drives WorldScript's city rules one call at a time and checks both the City fields and the
// recorded notices. Each test starts from the fixture's four cities at month 40, writes the fields
// a rule reads straight into a City or the conflict data, calls that rule, then looks up the
// message it sent by title. City references stay bound to the world's own entries, so changes a
// rule makes show through them. Rules that draw at random are repeated hundreds of times, or have
// their chance forced, so that the outcome does not hang on one draw.
class WorldCities : public WorldFixture {};

TEST_F(WorldCities, UnmetRequestExpiresOnlyAtItsDeadline) {
    City& a = city(1);
    a.requestType = "wool";
    a.requestAmount = 3;
    a.requestDeadline = 41;
    a.opinion = 4;
    world().checkRequests(a);  // month 40: not yet
    EXPECT_EQ(a.requestDeadline, 41);
    EXPECT_EQ(a.opinion, 4);
    // The deadline month itself counts as missed: at 40 a deadline of 41 leaves all as it was, at
    // 41 it costs one opinion and clears the request. A deadline of -1 marks that no request is
    // open.
    time().totalMonths = 41;
    world().checkRequests(a);
    EXPECT_EQ(a.opinion, 3);
    EXPECT_EQ(a.requestDeadline, -1);
    EXPECT_EQ(a.requestAmount, 0);
    EXPECT_TRUE(a.requestType.empty());
    eng::Json m = message("Disappointment in Argos");
    EXPECT_EQ(m["text"].asString(),
              "We did not send the 3 wool that Argos had requested of us, and because of this their opinion "
              "of us has "
              "dropped.");
    EXPECT_EQ(m["effect"].asString(), "-1 opinion with Argos\n4  -->  3");
}

// The penalty is floored at -10, and the effect line then says that nothing changed instead of
// printing an arrow from -10 to -10. The text also speaks of a tribute that was expected, where an
// independent city's speaks of goods requested.
TEST_F(WorldCities, UnmetTributeOfOverlordAtLowestOpinionSaysSo) {
    City& a = city(1);
    a.status = cityStatus::overlord;
    a.opinion = -10;
    a.requestType = "oil";
    a.requestAmount = 4;
    // Equal to the fixture's month 40, so the first check already finds it expired.
    a.requestDeadline = 40;
    world().checkRequests(a);
    EXPECT_EQ(a.opinion, -10);
    eng::Json m = message("Disappointment in Argos");
    EXPECT_EQ(m["effect"].asString(), "No change, already at lowest possible opinion (-10)");
    EXPECT_NE(m["text"].asString().find("We did not send the tribute of 4 oil that Argos had expected of us"),
              std::string::npos);
}

TEST_F(WorldCities, MeetRequestPaysAndQueuesTheReply) {
    City& a = city(1);
    a.requestType = "wool";
    a.requestAmount = 3;
    a.requestDeadline = 45;
    select(1);
    // The good's own count and the total over all goods are separate fields, so both are set;
    // filling only one would leave the stock out of step.
    inv().items.woolStockpile = 2;
    inv().items.currentStockpile = 2;
    world().meetRequest();
    EXPECT_TRUE(sawInfoBox("Don't have enough!"));
    // With 2 of 3 wool the request is refused whole: no part payment is taken and the deadline
    // stays open for a later try.
    EXPECT_EQ(a.requestDeadline, 45);
    inv().items.woolStockpile = 5;
    inv().items.currentStockpile = 5;
    world().meetRequest();
    // 5 - 3 = 2 wool are left, and the request closes at once although the city's reply is only
    // queued.
    EXPECT_EQ(inv().items.woolStockpile, 2);
    EXPECT_EQ(a.requestDeadline, -1);
    ASSERT_EQ(world().waitingInterractions.size(), 1u);
    EXPECT_EQ(world().waitingInterractions[0].type, "requestMet");
    // The reply arrives one month after payment, 40 + 1.
    EXPECT_EQ(world().waitingInterractions[0].arrivalMonth, 41);
    EXPECT_EQ(a.lastInterraction, -1) << "paying a request sends no diplomat";
    EXPECT_FALSE(game->engine->ui.shown("requestPanel"));
}

// Silver is no stored good: the 20 come off the treasury, 25 - 20 = 5, and no stockpile needs
// filling for it.
TEST_F(WorldCities, SilverRequestIsPaidFromTheTreasury) {
    City& a = city(1);
    a.requestType = "silver";
    a.requestAmount = 20;
    a.requestDeadline = 45;
    select(1);
    inv().items.treasury = 25;
    world().meetRequest();
    EXPECT_EQ(inv().items.treasury, 5);
}

// For an independent city the line lies at opinion 5: at 5 an agreement opens, at 4 the same call
// ends it. Ending it must also undo a running trade on both sides, the city's link to the building
// and the building's link to the city.
TEST_F(WorldCities, TradeAgreementOpensAndCloses) {
    City& a = city(1);
    a.opinion = 5;
    world().openCloseTrade(a);
    EXPECT_TRUE(a.canTrade);
    EXPECT_EQ(message("Trade agreement with Argos")["effect"].asString(), "Can now trade with Argos");
    auto station = std::make_shared<LocalBuilding>();
    station->tradeCity = 1;
    a.lb = station;
    a.trading = true;
    a.opinion = 4;
    world().openCloseTrade(a);
    EXPECT_FALSE(a.canTrade);
    EXPECT_FALSE(a.trading);
    EXPECT_EQ(a.lb, nullptr);
    // 99 is the building's value for no trade city; a stale 1 here would leave the station
    // pointing at a partner that has stopped trading.
    EXPECT_EQ(station->tradeCity, 99);
    eng::Json m = message("Trade with Argos ends");
    EXPECT_EQ(m["indicator"].asInt(), 2);
    // The odd plural follows from the fixture, which forms the adjective as name plus n, giving
    // Argosn, and the message adds an s.
    EXPECT_EQ(m["text"].asString(),
              "The Argosns no longer seem to be interested in trading with us. Their merchants will no "
              "longer visit "
              "our city.");
}

// Colonies, tributaries and overlords agree even at -5. An independent city needs opinion, a
// closed one refuses even at 10, and a city that is not visible refuses whatever its opinion.
TEST_F(WorldCities, TradeAgreementByStatusAndItsExceptions) {
    struct Case {
        uint8_t status;
        int8_t opinion;
        bool visible;
        bool agrees;
    } cases[] = {
        {cityStatus::colony, -5, true, true},   {cityStatus::tributary, -5, true, true},
        {cityStatus::overlord, -5, true, true}, {cityStatus::independent, 4, true, false},
        {cityStatus::closed, 10, true, false},  {cityStatus::independent, 10, false, false},
        {cityStatus::own, 10, true, false},     {cityStatus::rebelColony, 4, true, false},
    };
    for (const Case& k : cases) {
        City& a = city(1);
        a.status = k.status;
        a.opinion = k.opinion;
        a.visable = k.visible;
        // The same city serves every row, so the flag is cleared; otherwise an agreement from the
        // row before could be taken for this row's answer.
        a.canTrade = false;
        world().openCloseTrade(a);
        // The casts make the 8-bit fields print as numbers, not as characters.
        EXPECT_EQ(a.canTrade, k.agrees) << int(k.status) << " " << int(k.opinion) << " " << k.visible;
    }
}

TEST_F(WorldCities, RegrowthStopsBelowTheCeilingAndWhileABattleIsDue) {
    // Over many months a city regrows about once in twenty; subjects stay one below the ceiling.
    City& a = city(1);
    City& b = city(2);
    a.militaryStr = 1;
    b.militaryStr = 1;
    // At one chance in twenty, 400 calls bring about 20 growths where four are enough for Argos to
    // go from 1 to 5, so both cities reach their limits. The colony halts at 5 - 1 = 4.
    for (int k = 0; k < 400; ++k) {
        world().milStrIncr(a);
        world().milStrIncr(b);
    }
    EXPECT_EQ(a.militaryStr, 5);
    EXPECT_EQ(b.militaryStr, 4);
    // Back to 1 so that there is room to grow; at the ceiling the next check would pass even
    // without the battle rule.
    a.militaryStr = 1;
    world().conflictData.battleMonth = 40;  // a battle this month: nobody regrows
    for (int k = 0; k < 400; ++k) world().milStrIncr(a);
    EXPECT_EQ(a.militaryStr, 1);
    world().conflictData.battleMonth = 39;
    int grew = 0;
    for (int k = 0; k < 2000; ++k) {
        // Reset before each draw so that the ceiling never blocks a growth, and each call adds 0
        // or 1 to the count.
        a.militaryStr = 1;
        world().milStrIncr(a);
        grew += a.militaryStr - 1;
    }
    // For 2000 draws at 0.05 the standard deviation is about 0.005, so the margin of 0.02 is some
    // four of them wide.
    EXPECT_NEAR(grew / 2000.0, 0.05, 0.02);
}

// Each of the two guards is tried alone: first Zeus with a low opinion, then no Zeus with opinion
// 0. Only when both are lifted may the revolt come.
TEST_F(WorldCities, RebellionBreaksOutOnlyWithLowOpinionAndNoZeus) {
    City& b = city(2);
    b.opinion = -1;
    ConstructionScript::r->choosenGod = 0;  // Zeus
    for (int k = 0; k < 300; ++k) world().checkRebellion(b);
    EXPECT_EQ(b.status, cityStatus::colony);
    ConstructionScript::r->choosenGod = 99;
    b.opinion = 0;
    for (int k = 0; k < 300; ++k) world().checkRebellion(b);
    EXPECT_EQ(b.status, cityStatus::colony);
    b.opinion = -1;
    // The revolt is a matter of chance, so the loop runs until it comes; the cap of 1000 turns a
    // rule that never fires into a failed check instead of an endless loop.
    int k = 0;
    while (b.status == cityStatus::colony && k++ < 1000) world().checkRebellion(b);
    EXPECT_EQ(b.status, cityStatus::rebelColony);
    EXPECT_EQ(b.rebellionMonths, 1) << "the month it breaks out counts";
    EXPECT_EQ(message("Thera revolts!")["indicator"].asInt(), 1);
}

// At opinion 2 the rebellion only grows a month older, 10 to 11. At 3 the city returns to the
// status it rebelled from, here tributary and not colony, and the count starts over at 0.
TEST_F(WorldCities, RebellionEndsPeacefullyAtOpinionThree) {
    City& c = city(3);
    c.status = cityStatus::rebelTributary;
    c.rebellionMonths = 10;
    c.opinion = 2;
    world().checkRebellion(c);
    EXPECT_EQ(c.status, cityStatus::rebelTributary);
    EXPECT_EQ(c.rebellionMonths, 11);
    c.opinion = 3;
    world().checkRebellion(c);
    EXPECT_EQ(c.status, cityStatus::tributary);
    EXPECT_EQ(c.rebellionMonths, 0);
    // A lookup that finds no message gives an empty object, so having a title proves the notice
    // was sent.
    EXPECT_FALSE(message("Rebellion in Melos ends peacefully").find("title") == nullptr);
}

TEST_F(WorldCities, ZeusEndsARunningRebellion) {
    City& b = city(2);
    b.status = cityStatus::rebelColony;
    // Far below the 3 that ends a rebellion peacefully, so the return to colony can only come from
    // the god.
    b.opinion = -5;
    ConstructionScript::r->choosenGod = 0;
    world().checkRebellion(b);
    EXPECT_EQ(b.status, cityStatus::colony);
}

TEST_F(WorldCities, RebelFreesItselfAfterTwentyFourMonthsUnlessItIsTheEnemy) {
    City& b = city(2);
    b.status = cityStatus::rebelColony;
    // Below 3, which keeps the peaceful ending out of the way while the months add up.
    b.opinion = 0;
    b.rebellionMonths = 22;
    world().checkRebellion(b);
    EXPECT_EQ(b.status, cityStatus::rebelColony);
    // The count goes 22, 23, then 24 while Thera is the enemy. Reaching 24 does not free it during
    // the conflict; the first check after the reset does.
    world().conflictData.enemyCity = 2;
    world().conflictData.battleType = 2;
    world().checkRebellion(b);
    EXPECT_EQ(b.status, cityStatus::rebelColony) << "the conflict's enemy keeps counting";
    EXPECT_EQ(b.rebellionMonths, 24);
    world().resetConflict();
    world().checkRebellion(b);
    EXPECT_EQ(b.status, cityStatus::independent);
    EXPECT_EQ(b.rebellionMonths, 0);
    eng::Json m = message("Thera breaks free");
    EXPECT_EQ(m["effect"].asString(), "Thera is now an independant city");
    EXPECT_EQ(m["indicator"].asInt(), 2);
}

TEST_F(WorldCities, TributeInGoodsSilverAndSupport) {
    inv().items.stockpileCapacity = 100;
    city(1).status = cityStatus::metropolis;
    // Set high to show that a metropolis ignores it: its support is a fixed 5 silver.
    city(1).tributeAmount = 50;
    world().checkTribute();
    EXPECT_EQ(inv().items.marbleStockpile, 6);
    // Melos has no good to sell and so pays its amount of 8 in silver, giving 13 in all, while
    // Thera's 6 arrive as marble.
    EXPECT_EQ(inv().items.treasury, 5 + 8) << "metropolis 5, a tributary selling nothing pays silver";
    eng::Json colony = message("Thera sends tribute");
    EXPECT_EQ(colony["text"].asString(),
              "Our colony Thera has sent their annual tribute of 6 marble.  Their contribution will help "
              "glorify our "
              "city!");
    EXPECT_NE(message("Melos sends tribute")["text"].asString().find("Our tributary Melos"),
              std::string::npos);
    EXPECT_NE(message("Argos sends support")["text"].asString().find("annual support of 5 silver."),
              std::string::npos);
}

TEST_F(WorldCities, TributeWithFullStorageYieldsNothingAndSaysSo) {
    inv().items.stockpileCapacity = 10;
    inv().items.foodStockpile = 10;
    // The store is full with 10 of 10, though with food, for the capacity is shared by all goods
    // and leaves no room for marble.
    inv().items.currentStockpile = 10;
    world().checkTribute();
    EXPECT_EQ(inv().items.marbleStockpile, 0);
    eng::Json m = message("Thera sends tribute");
    EXPECT_NE(m["text"].asString().find("<b>However, we did not have enough space for it all.</b>"),
              std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // effect line begins with +0.
    EXPECT_EQ(m["effect"].asString().rfind("+0 ", 0), 0u);
    EXPECT_NE(m["effect"].asString().find("0  -->  0"), std::string::npos);
}

TEST_F(WorldCities, RebelRefusesTribute) {
    city(2).status = cityStatus::rebelColony;
    world().checkTribute();
    EXPECT_EQ(inv().items.marbleStockpile, 0);
    EXPECT_EQ(
        message("Thera refuses to pay tribute")["text"].asString(),
        "Due to the ongoing rebellion in Thera its leaders have decided to withhold the regular tribute.");
}

TEST_F(WorldCities, OverlordDemandsTributeUnlessAtWarWhichStopsThePass) {
    city(1).status = cityStatus::overlord;
    world().checkTribute();
    // The demand is made of our own city's good and amount, the 4 oil that the fixture gives Home,
    // and falls due three months on, 40 + 3.
    EXPECT_EQ(city(1).requestType, "oil");
    EXPECT_EQ(city(1).requestAmount, 4);
    EXPECT_EQ(city(1).requestDeadline, 43);
    EXPECT_EQ(message("Overlord demands tribute")["indicator"].asInt(), 2);
    // The first pass already brought in tribute from Thera and Melos; clearing it makes the zeros
    // below speak for the second pass alone.
    inv().items = Items();
    // Closes the first demand, so a deadline still at -1 afterwards shows that no new one was
    // made.
    city(1).requestDeadline = -1;
    world().conflictData.enemyCity = 1;
    world().checkTribute();
    EXPECT_EQ(city(1).requestDeadline, -1);
    EXPECT_EQ(inv().items.treasury, 0) << "cities after the overlord pay nothing that year";
    EXPECT_EQ(inv().items.marbleStockpile, 0);
}

// Each row changes what one condition needs and leaves the others met, so a failure names the rule
// at fault. The limits are month 36, 96 months since the last attack (100 - 4 passes, 100 - 5 does
// not), opinion -2, a strength above 1, and an army of at most five times the city's strength.
TEST_F(WorldCities, AttackDecisionConditions) {
    GlobalScript::r->currentEpisode().canBeAttacked = true;
    City& a = city(1);
    a.opinion = -2;
    a.militaryStr = 4;
    inv().items.currentArmySize = 20;       // 4 x 5 = 20 is enough
    world().conflictData.avoidChance = -1;  // every draw attacks
    struct Case {
        const char* what;
        int month;
        int lastAttack;
        bool allowed;
        bool conflict;
        int8_t opinion;
        int8_t str;
        int army;
        bool attacks;
    } cases[] = {
        {"all conditions met", 40, -56, true, false, -2, 4, 20, true},
        {"before month 36", 35, -200, true, false, -2, 4, 20, false},
        {"within 96 months", 100, 5, true, false, -2, 4, 20, false},
        {"exactly 96 months on", 100, 4, true, false, -2, 4, 20, true},
        {"episode forbids", 40, -56, false, false, -2, 4, 20, false},
        {"conflict running", 40, -56, true, true, -2, 4, 20, false},
        {"not hostile", 40, -56, true, false, -1, 4, 20, false},
        {"strength 1", 40, -56, true, false, -5, 1, 0, false},
        {"army too large", 40, -56, true, false, -5, 4, 21, false},
    };
    for (const Case& k : cases) {
        world().resetConflict();
        // Set after the reset, so the forced draw holds for this row whatever the reset puts
        // there.
        world().conflictData.avoidChance = -1;
        if (k.conflict) world().conflictData.enemyCity = 2;
        time().totalMonths = k.month;
        world().lastAiAttack = k.lastAttack;
        GlobalScript::r->currentEpisode().canBeAttacked = k.allowed;
        a.opinion = k.opinion;
        a.militaryStr = k.str;
        inv().items.currentArmySize = k.army;
        world().aiAggression();
        bool attacked = world().conflictData.battleType == 5 && world().conflictData.enemyCity == 1;
        EXPECT_EQ(attacked, k.attacks) << k.what;
        if (k.attacks) {
            EXPECT_GE(world().conflictData.battleMonth, k.month + 4);
            EXPECT_LE(world().conflictData.battleMonth, k.month + 6);
            // The gap is counted from the battle, not from the decision: an attack decided at 40
            // for month 44 holds the next one back until 140.
            EXPECT_EQ(world().lastAiAttack, world().conflictData.battleMonth);
        }
    }
}

// Argos meets every condition for an attack, yet stays quiet while Melos is overlord. Once Melos
// itself is hostile it attacks, with battle type 6 where other cities use 5.
TEST_F(WorldCities, UnderAnOverlordOnlyTheOverlordAttacks) {
    GlobalScript::r->currentEpisode().canBeAttacked = true;
    world().conflictData.avoidChance = -1;
    city(1).opinion = -5;
    city(1).militaryStr = 4;
    city(3).status = cityStatus::overlord;
    city(3).opinion = 5;
    city(3).militaryStr = 4;
    // 140 months back, so the 96-month gap cannot be what prevents the attack.
    world().lastAiAttack = -100;
    world().aiAggression();
    EXPECT_EQ(world().conflictData.battleType, 99)
        << "the overlord is not hostile, and others may not attack";
    city(3).opinion = -3;
    world().lastAiAttack = -100;
    world().aiAggression();
    EXPECT_EQ(world().conflictData.enemyCity, 3);
    EXPECT_EQ(world().conflictData.battleType, 6);
}

TEST_F(WorldCities, DefaultAvoidChanceMakesAttacksRare) {
    GlobalScript::r->currentEpisode().canBeAttacked = true;
    city(1).opinion = -5;
    city(1).militaryStr = 4;
    int attacks = 0;
    for (int k = 0; k < 2000; ++k) {
        // Without this the first attack would leave a conflict running and block all later draws.
        world().resetConflict();
        world().lastAiAttack = -200;
        world().aiAggression();
        if (world().conflictData.battleType != 99) ++attacks;
    }
    EXPECT_NEAR(attacks / 2000.0, 0.05, 0.02);
}

// Sums beyond the range are clamped, not refused: -8 - 5 gives -10, and for strength, which runs
// from 1 to 5, 2 - 3 gives 1 and 4 + 3 gives 5.
TEST_F(WorldCities, OpinionAndStrengthStayInRange) {
    struct Case {
        int8_t start, by, expect;
    } op[] = {{10, 1, 10}, {-8, -5, -10}, {0, 3, 3}, {-10, -1, -10}};
    for (const Case& k : op) {
        city(1).opinion = k.start;
        world().changeOpinion(1, k.by);
        EXPECT_EQ(city(1).opinion, k.expect);
    }
    Case ms[] = {{2, -3, 1}, {4, 3, 5}, {3, 1, 4}};
    for (const Case& k : ms) {
        city(1).militaryStr = k.start;
        world().changeMilStr(1, k.by);
        EXPECT_EQ(city(1).militaryStr, k.expect);
    }
    world().changeOpinion(99, 1);  // no such city: ignored
}

// Strength is a sixth of the army: 15 gives 2.5 and so 2, 21 gives 3.5 and so 4, 27 gives 4.5 and
// so 4. Rounding halves up would fail on the first and third.
TEST_F(WorldCities, PlayerStrengthRoundsHalvesToEven) {
    int armies[] = {15, 21, 27, 0, 6};
    int expect[] = {2, 4, 4, 0, 1};
    for (int k = 0; k < 5; ++k) {
        inv().items.currentArmySize = armies[k];
        EXPECT_EQ(world().getPlayerMilStr(), expect[k]) << armies[k];
    }
}

TEST_F(WorldCities, PlayerCityIsTheFirstOwnCity) {
    EXPECT_EQ(world().getPlayerCity(), &city(0));
    // Leaves no city of our own in the list, and callers must then be ready for null.
    city(0).status = cityStatus::independent;
    EXPECT_EQ(world().getPlayerCity(), nullptr);
}

TEST_F(WorldCities, DiscoveringAndHidingACity) {
    city(2).visable = false;
    world().cityOnOff(true, 2, true);
    EXPECT_TRUE(city(2).visable);
    EXPECT_NE(message("Thera discovered!")["text"].asString().find("called 'Thera'"), std::string::npos);
    world().cityOnOff(false, 2, true);
    EXPECT_FALSE(city(2).visable);
    EXPECT_EQ(message("Thera disappears!")["text"].asString(), "");
    world().cityOnOff(true, 2, false);
    // The third call passes false as its last argument and shows the city without a message, so
    // the titles stay at two.
    EXPECT_EQ(titles().size(), 2u);
}

TEST_F(WorldCities, MonthlyPassStartsTheBattleMonthEvenIfLate) {
    world().conflictData.enemyCity = 1;
    world().conflictData.battleType = 5;
    // Two months behind the clock: the pass must catch up on a battle month it has gone past, and
    // moves it to the current month.
    world().conflictData.battleMonth = 38;
    world().monthlyEvents();
    EXPECT_EQ(world().conflictData.battleMonth, 40);
    EXPECT_TRUE(game->engine->ui.shown("battleAnnouncement"));
}

}  // namespace
