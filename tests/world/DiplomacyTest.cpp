// Diplomatic messages: their queue, delivery and answers, and the interaction panel.
#include "WorldFixture.h"

using worldtest::WorldFixture;

namespace {

// Checks the two-step life of a diplomatic message: sending one pays its price and queues an entry
// with an arrival month, and checkWaitingInterractions() carries it out in that month. Several
// tests call the answering methods directly to skip the queue. Prices, chances and panel texts are
// read for city 1, Argos, unless a test says otherwise, starting from month 40 and opinion 0.
class Diplomacy : public WorldFixture {
  protected:
    // Lets the mid-month delivery of next month happen.
    void nextMonthDelivery() {
        // The clock has to move first, and by one month only: the queue handles entries whose
        // arrival month equals the current one, so a skipped month would leave its entries lying.
        time().totalMonths += 1;
        world().checkWaitingInterractions();
    }
};

TEST_F(Diplomacy, GiftPricesFollowOpinionAndGoodValues) {
    // Silver costs 15 plus 5 for each point of opinion, counted without its sign, so -2 costs as
    // much as 2. The goods amount is the whole part of price over value, plus one: 25 / 3 gives 8,
    // and 8 + 1 = 9.
    city(1).opinion = -2;  // 15 + 10 = 25 silver, food worth 3: 9 food
    select(1);
    EXPECT_EQ(world().savedGiftCostSilver, 25);
    EXPECT_EQ(world().savedGiftCostResourceA, 9);
    EXPECT_EQ(button("interractionPanel", "gift2").label, "25 <sprite=8>");
    // At the top of the scale the price is 15 + 50 = 65 silver. The dearer good brings the amount
    // down to 4.
    city(1).opinion = 10;
    city(1).buyTypeA = "weapon";
    select(1);
    EXPECT_EQ(world().savedGiftCostSilver, 65);
    EXPECT_EQ(world().savedGiftCostResourceA, 4);
}

TEST_F(Diplomacy, GoodWithoutValueIsNotOffered) {
    // A good the price table does not know gets an amount of 0. The panel hides the button, and
    // sendGiftInterraction() refuses by itself as well, so a direct call cannot queue a gift of
    // nothing.
    city(1).buyTypeA = "figs";
    select(1);
    world().openInterraction("giftDemand");
    EXPECT_EQ(world().savedGiftCostResourceA, 0);
    EXPECT_FALSE(button("interractionPanel", "gift0").visible);
    inv().items.treasury = 100;
    world().sendGiftInterraction(0);
    EXPECT_TRUE(world().waitingInterractions.empty());
}

TEST_F(Diplomacy, SilverGiftIsPaidQueuedAndThanked) {
    city(1).opinion = 9;
    select(1);
    inv().items.treasury = 100;
    world().sendGiftInterraction(2);
    // 15 + 9 x 5 = 60 silver, taken when the gift is sent and not when it arrives.
    EXPECT_EQ(inv().items.treasury, 100 - 60);
    EXPECT_TRUE(sawAnnouncement("Gift sent!"));
    EXPECT_EQ(city(1).lastInterraction, 40);
    // The opinion only moves on delivery, here from 9 to the maximum of 10.
    nextMonthDelivery();
    EXPECT_EQ(city(1).opinion, 10);
    EXPECT_TRUE(world().waitingInterractions.empty());
    eng::Json m = message("Thanks from Argos for gift");
    EXPECT_EQ(m["text"].asString(),
              "The gift of silver we recently sent to Argos was greatly appriciated and has increased their "
              "opinion "
              "of us!");
    EXPECT_EQ(m["effect"].asString(), "Argosn opinion increased by 1\n<color=#969696>9  -->  10");
}

TEST_F(Diplomacy, GiftRefusals) {
    select(1);
    inv().items.treasury = 10;  // price 15
    world().sendGiftInterraction(2);
    EXPECT_TRUE(sawInfoBox("Not enough silver!"));
    world().sendGiftInterraction(0);  // 6 food needed
    EXPECT_TRUE(sawInfoBox("Not enough resources!"));
    // At the maximum a gift would gain nothing, so it is refused before payment: the treasury
    // keeps its 1000 although the price of 65 is covered.
    city(1).opinion = 10;
    inv().items.treasury = 1000;
    world().sendGiftInterraction(2);
    EXPECT_TRUE(sawInfoBox("Max opinion reached!"));
    EXPECT_EQ(inv().items.treasury, 1000);
    EXPECT_TRUE(world().waitingInterractions.empty());
}

TEST_F(Diplomacy, GoodsGiftTakesTheGoods) {
    select(1);
    inv().items.foodStockpile = 10;
    inv().items.currentStockpile = 10;
    world().sendGiftInterraction(0);
    // At opinion 0 the price is 15 silver. 15 / 3 = 5, plus one makes 6 food, so 10 - 6 = 4 are
    // left; an exact division still adds the extra unit.
    EXPECT_EQ(inv().items.foodStockpile, 4);
    nextMonthDelivery();
    EXPECT_NE(message("Thanks from Argos for gift")["text"].asString().find("The gift of food"),
              std::string::npos);
}

TEST_F(Diplomacy, DemandChanceAndItsPercentage) {
    // The first two rows differ only in trade, which adds 10 points to the chance. Against the
    // first row, being a tributary adds 10 as well. The remaining rows reach the ends of the
    // displayed range, 0 and 100.
    struct Case {
        uint8_t status;
        int8_t opinion;
        bool canTrade;
        int pct;
    } cases[] = {
        {cityStatus::independent, 0, false, 15},  {cityStatus::independent, 0, true, 25},
        {cityStatus::tributary, 0, false, 25},    {cityStatus::rebelColony, 5, false, 0},
        {cityStatus::independent, 10, true, 100}, {cityStatus::independent, -3, false, 0},
    };
    // Matching strengths keep the balance of power the same in each row, so the differences come
    // from status, opinion and trade.
    inv().items.currentArmySize = 18;  // strength 3, as the city
    for (const Case& k : cases) {
        city(1).status = k.status;
        city(1).opinion = k.opinion;
        city(1).canTrade = k.canTrade;
        select(1);
        world().openInterraction("giftDemand");
        std::string t = label("interractionPanel", "text");
        EXPECT_NE(t.find("Lowers opinion\n" + std::to_string(k.pct) + "% success chance"), std::string::npos)
            << int(k.status) << " " << int(k.opinion) << ": " << t;
    }
}

TEST_F(Diplomacy, RequestCostsOpinionWhetherItSucceedsOrNot) {
    City& a = city(1);
    a.opinion = -10;  // chance far below zero after the loss
    select(1);
    world().demandInterraction(0);
    EXPECT_TRUE(sawAnnouncement("Request sent!"));
    // Raised after sending, so that the one point lost on delivery can be seen as the step from -9
    // to -10. The chance is still hopeless, which makes the refusal certain.
    a.opinion = -9;
    nextMonthDelivery();
    EXPECT_EQ(a.opinion, -10);
    EXPECT_EQ(
        message("Argos refuses our request")["text"].asString(),
        "The Argosns have refused our humble request, calling it an insult, this has naturally lowered their "
        "opinion of us. Their stupidity knows no bounds!");
}

TEST_F(Diplomacy, AcceptedRequestsForGoodsAndSilver) {
    City& a = city(1);
    a.opinion = 10;
    a.canTrade = true;
    inv().items.currentArmySize = 60;  // chance far above one
    a.lastInterraction = -1;
    // Calls the answer directly, without queue or waiting month. "demand0" asks for the city's
    // first good, wool here, and "demand2" for silver.
    world().demand(1, "demand0");
    int wool = inv().items.woolStockpile;
    EXPECT_GE(wool, 3);
    EXPECT_LE(wool, 9);
    eng::Json m = message("Argos accepts our request");
    // The stock started empty, so the effect line must count from 0 up to exactly the amount
    // received.
    EXPECT_EQ(m["effect"].asString(),
              "+" + std::to_string(wool) + " wool\n<color=#969696>0  -->  " + std::to_string(wool));
    world().demand(1, "demand2");
    int silver = inv().items.treasury;
    EXPECT_GE(silver, 10);
    EXPECT_LE(silver, 39);
    EXPECT_NE(message("Argos accepts our request")["text"].asString().find(
                  "sending " + std::to_string(silver) + " silver to us"),
              std::string::npos);
    // Even a granted request costs a point of opinion: two requests take it from 10 to 8.
    EXPECT_EQ(a.opinion, 8);
}

TEST_F(Diplomacy, AcceptedGoodsRequestWithFullStorage) {
    city(1).opinion = 10;
    inv().items.currentArmySize = 60;
    // Capacity, stock and food are all 5, so there is no room for a single unit. The request still
    // counts as accepted, but no wool is stored and the effect line stays empty.
    inv().items.stockpileCapacity = 5;
    inv().items.foodStockpile = 5;
    inv().items.currentStockpile = 5;
    world().demand(1, "demand0");
    EXPECT_EQ(inv().items.woolStockpile, 0);
    eng::Json m = message("Argos accepts our request");
    EXPECT_NE(m["text"].asString().find("our storage spaces are full!"), std::string::npos);
    EXPECT_EQ(m["effect"].asString(), "");
}

// The refusal comes before anything happens: no entry is queued and the attack panel does not
// open.
TEST_F(Diplomacy, RequestsAreRefusedDuringTheTutorial) {
    TutorialScript::r->tutorialActive = true;
    select(1);
    world().demandInterraction(2);
    world().openInterraction("attack");
    EXPECT_TRUE(sawInfoBox("Can't do that in tutorial"));
    EXPECT_TRUE(world().waitingInterractions.empty());
    EXPECT_FALSE(game->engine->ui.shown("interractionPanel"));
}

TEST_F(Diplomacy, PaidRequestAnswers) {
    city(1).opinion = 2;
    world().requestMetResponse(1);
    EXPECT_EQ(city(1).opinion, 3);
    EXPECT_EQ(message("Argos thinks higher of us")["effect"].asString(), "+1 opinion with Argos\n2  -->  3");
    // An overlord grows fonder about one time in four.
    city(2).status = cityStatus::overlord;
    int gains = 0;
    // Resetting the opinion to 0 each time makes every gain 0 or 1, so the sum counts the
    // successes. For a chance of 1 in 4 over 1000 draws the standard deviation is about 0.014, so
    // the tolerance of 0.05 leaves room for ordinary chance. With this many draws, both the plain
    // and the warmer message turn up.
    for (int k = 0; k < 1000; ++k) {
        city(2).opinion = 0;
        world().requestMetResponse(2);
        gains += city(2).opinion;
    }
    EXPECT_NEAR(gains / 1000.0, 0.25, 0.05);
    EXPECT_FALSE(message("Thera acknowledges our tribute").find("title") == nullptr);
    EXPECT_FALSE(message("Thera trusts us more").find("title") == nullptr);
}

TEST_F(Diplomacy, DiplomatAwayHidesActionsForThreeMonths) {
    city(1).lastInterraction = 40;
    // The months left are lastInterraction + 3 - current month: 40 + 3 - 41 = 2, for example. At
    // 43 nothing is left, the line is empty and the actions come back.
    struct Case {
        int month;
        const char* line;
    } cases[] = {
        {40, "3 months remaining"}, {41, "2 months remaining"}, {42, "1 months remaining"}, {43, ""}};
    for (const Case& k : cases) {
        time().totalMonths = k.month;
        select(1);
        std::string line = label("cityPanel", "actionLine");
        if (*k.line) {
            EXPECT_EQ(line, std::string("Waiting for diplomat to return\n\n") + k.line);
            EXPECT_FALSE(button("cityPanel", "giftDemand").visible);
        } else {
            EXPECT_EQ(line, "");
            EXPECT_TRUE(button("cityPanel", "giftDemand").visible);
            EXPECT_TRUE(button("cityPanel", "attack").visible);
        }
    }
}

TEST_F(Diplomacy, DeclaringIndependenceNeedsAuthorityAndBringsTheOuster) {
    City& a = city(1);
    a.status = cityStatus::overlord;
    a.opinion = 0;
    a.requestType = "oil";
    a.requestAmount = 4;
    a.requestDeadline = 42;
    select(1);
    // Independence costs 4 authority, so 3 is one short, and the refusal must not queue anything.
    // With exactly 4 it goes through and leaves 0.
    inv().items.authority = 3;
    world().addDipInter("breakFree");
    EXPECT_TRUE(sawInfoBox("Not enough authority!"));
    EXPECT_TRUE(world().waitingInterractions.empty());
    inv().items.authority = 4;
    world().openInterraction("attack");
    EXPECT_TRUE(button("interractionPanel", "declare").visible);
    EXPECT_NE(label("interractionPanel", "text").find("Become an independent state again."),
              std::string::npos);
    world().addDipInter("breakFree");
    EXPECT_EQ(inv().items.authority, 0);
    // The conflict record is taken as soon as independence is declared, a month before the
    // overlord answers. The open tribute request ends with it, so its deadline goes to -1.
    EXPECT_EQ(world().conflictData.enemyCity, 1);
    EXPECT_EQ(a.requestDeadline, -1);
    EXPECT_TRUE(sawAnnouncement("Declared independance!"));
    // A month later the overlord answers: ouster announced 4 to 6 months on, opinion -5.
    nextMonthDelivery();
    EXPECT_EQ(world().conflictData.battleType, 6);
    // The battle month is random, so the checks below are derived from the value drawn. The clock
    // stands at 41, which makes battle - 41 the number of months named in the message.
    int battle = world().conflictData.battleMonth;
    EXPECT_GE(battle, 45);
    EXPECT_LE(battle, 47);
    EXPECT_EQ(a.opinion, -5);
    EXPECT_NE(message("Argos seek to oust you from power!")["text"].asString().find(
                  "will arrive in " + std::to_string(battle - 41) + " months!"),
              std::string::npos);
    // The second warning comes exactly a month before the battle.
    ASSERT_EQ(world().waitingInterractions.size(), 1u);
    EXPECT_EQ(world().waitingInterractions[0].arrivalMonth, battle - 1);
    // Jumps straight to the arrival month of the warning, since entries are handled only in their
    // exact month.
    time().totalMonths = battle - 1;
    world().checkWaitingInterractions();
    EXPECT_EQ(message("Enemy army will soon arrive!")["text"].asString(),
              "The Argosn army will arrive in just one month! Their aim is to oust you from power!");
}

TEST_F(Diplomacy, SecondWarningAfterTheConflictEndedShowsNothing) {
    world().conflictData.enemyCity = 1;
    world().aiAttackWarning(5, true);
    // The arrival month is read from the queue because the time of the attack is drawn at random.
    int arrive = world().waitingInterractions[0].arrivalMonth;
    world().resetConflict();
    time().totalMonths = arrive;
    // Drops the notices of the first warning, so that the empty list below speaks for the second
    // one alone. That entry is used up without a message, because the conflict it refers to is
    // over.
    notices.clear();
    world().checkWaitingInterractions();
    EXPECT_TRUE(titles().empty());
    EXPECT_TRUE(world().waitingInterractions.empty());
}

TEST_F(Diplomacy, UnknownInterractionIsDropped) {
    // Due this month but of no known type: it is removed without effect, so it cannot block the
    // queue. The gift due in month 41 has to remain.
    world().waitingInterractions.push_back(Interraction{"bogus", 40, 1});
    world().waitingInterractions.push_back(Interraction{"gift2", 41, 1});
    world().checkWaitingInterractions();
    ASSERT_EQ(world().waitingInterractions.size(), 1u) << "only entries of this exact month are handled";
    EXPECT_EQ(world().waitingInterractions[0].type, "gift2");
}

TEST_F(Diplomacy, AttackPanelTextsByStatusAndConflict) {
    inv().items.authority = 10;
    // Each row gives a status, a part of the expected text and whether the attack button is
    // offered. A colony or vassal must be in rebellion before it can be attacked; a metropolis
    // cannot be attacked.
    struct Case {
        uint8_t status;
        const char* text;
        bool button;
    } cases[] = {
        {cityStatus::independent, "If successful this city will become your tributary", true},
        {cityStatus::colony, "You can only attack a colony if it's rebelling!", false},
        {cityStatus::metropolis, "You cannot attack your metropolis!", false},
        {cityStatus::tributary, "You can only attack a vassal if it's rebelling!", false},
        {cityStatus::rebelTributary, "Quell the rebellion in Argos", true},
    };
    for (const Case& k : cases) {
        city(1).status = k.status;
        select(1);
        world().openInterraction("attack");
        EXPECT_NE(label("interractionPanel", "text").find(k.text), std::string::npos) << int(k.status);
        EXPECT_EQ(button("interractionPanel", "attack").visible, k.button) << int(k.status);
        EXPECT_FALSE(button("interractionPanel", "raid").visible);
    }
    city(1).status = cityStatus::independent;
    // One overlord anywhere is enough to forbid attacks on other cities, even though the selected
    // city is independent.
    city(2).status = cityStatus::overlord;
    world().openInterraction("attack");
    EXPECT_NE(
        label("interractionPanel", "text").find("You must be independent in order to attack another city!"),
        std::string::npos);
    // Removes the overlord again, so that the next text is caused by the conflict alone.
    city(2).status = cityStatus::colony;
    // Type 5 is an enemy marching on the player, and it blocks an attack even on a city that has
    // no part in it.
    world().conflictData.enemyCity = 3;
    world().conflictData.battleType = 5;
    world().openInterraction("attack");
    EXPECT_NE(label("interractionPanel", "text").find("We cannot attack now, a hostile army is marching"),
              std::string::npos);
    // Now the conflict is the player's own expedition to the selected city, with the army still
    // away, so the panel reports the march instead of a threat.
    world().conflictData.enemyCity = 1;
    world().conflictData.battleType = 1;
    world().conflictData.armyHome = false;
    world().openInterraction("attack");
    EXPECT_NE(label("interractionPanel", "text").find("Your army is already marching towards Argos!"),
              std::string::npos);
}

}  // namespace
