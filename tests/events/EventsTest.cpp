// Quarterly random events and the reminders, with their conditions as tables of cases.
#include "../world/WorldFixture.h"
#include "events/EventScript.h"

using worldtest::WorldFixture;

namespace {

// Fixture for the event tests. It sets up a two-city world and repeats chance-driven events until
// their notice appears, since a single call may do nothing. The notices and the changed game state
// are then checked.
class Events : public WorldFixture {
  protected:
    // The base SetUp goes first and the cities are set on top of it. Notices are cleared last, so
    // whatever setup raised cannot count as an event.
    void SetUp() override {
        WorldFixture::SetUp();
        // One foreign city only, so the random city is always it.
        City own = worldtest::makeCity("Home", cityStatus::own, 0);
        // Differs from what Argos sells, so a request has a good to ask for: oil, which we make
        // and Argos does not.
        own.sellTypeA = "oil";
        City a = worldtest::makeCity("Argos", cityStatus::independent, 0);
        a.sellTypeA = "wool";
        setCities({own, a});
        notices.clear();
    }
    static EventScript& events() { return *EventScript::r; }
    // Position 1 of the list given to setCities, so it is Argos only while SetUp's list stands.
    // The tutorial tests replace that list.
    City& argos() { return city(1); }
    // Runs an event until it happens or `tries` draws have passed; true when it happened.
    bool happensWithin(void (EventScript::*fn)(), int tries, const std::string& title) {
        // Notices are cleared before each draw, so after a true result they hold just the winning
        // call's output, which message() then reads. Other state is not reset between draws. A
        // false result means the event did not show up in this many draws, so tries must be large
        // enough for a rare event.
        for (int k = 0; k < tries; ++k) {
            notices.clear();
            (events().*fn)();
            for (const std::string& t : titles())
                if (t == title) return true;
        }
        return false;
    }
    // Sets how many buildings of a kind stand and how many are completed. The two differ for a
    // building in progress: setBuilt(22, 1, 0) is one still unfinished.
    void setBuilt(int kind, int standing, int completed) {
        auto& cs = *ConstructionScript::r;
        // Grows the list but never shrinks it, so counts of other kinds survive. Kind 22 needs at
        // least 23 entries.
        if (cs.nrOfBlds.size() <= static_cast<size_t>(kind)) cs.nrOfBlds.resize(kind + 1);
        if (cs.nrOfBldsCompl.size() <= static_cast<size_t>(kind)) cs.nrOfBldsCompl.resize(kind + 1);
        cs.nrOfBlds[kind] = static_cast<int16_t>(standing);
        cs.nrOfBldsCompl[kind] = static_cast<int16_t>(completed);
    }
};

// Pairs neighbouring opinions to pin where the tone changes: an independent city requests at 4 and
// asks for help at 5, while a former overlord still demands at 8 and requests at 9. The rows with
// an empty title each have a condition under which no request may come.
TEST_F(Events, RequestConditionsAndTone) {
    struct Case {
        uint8_t status;
        int8_t opinion;
        int month;
        // -1 means no request is pending. 44 in month 40 is one still running, which blocks a new
        // one.
        int deadline;
        bool visible;
        const char* title;  // empty: never happens
    } cases[] = {
        {cityStatus::independent, -1, 40, -1, true, "Argos demands "},
        {cityStatus::independent, 4, 40, -1, true, "Argos requests "},
        {cityStatus::independent, 5, 40, -1, true, "Argos asks for help"},
        {cityStatus::colony, 0, 40, -1, true, "Argos requests "},
        {cityStatus::metropolis, 1, 40, -1, true, "Argos asks for help"},
        {cityStatus::formerOverlord, 8, 40, -1, true, "Argos demands "},
        {cityStatus::formerOverlord, 9, 40, -1, true, "Argos requests "},
        {cityStatus::independent, 0, 35, -1, true, ""},
        {cityStatus::independent, 0, 40, 44, true, ""},
        {cityStatus::independent, 0, 40, -1, false, ""},
        {cityStatus::rebelColony, 0, 40, -1, true, ""},
        {cityStatus::closed, 0, 40, -1, true, ""},
        {cityStatus::overlord, 0, 40, -1, true, ""},
    };
    for (const Case& k : cases) {
        bool seen = false;
        // Stops at the first match. A row with an empty title can never set seen, so it runs
        // through all 300 draws.
        for (int t = 0; t < 300 && !seen; ++t) {
            // Set again before every draw, because a request that happens stores its deadline and
            // would block the following ones.
            argos().status = k.status;
            argos().opinion = k.opinion;
            argos().visable = k.visible;
            argos().requestDeadline = k.deadline;
            time().totalMonths = k.month;
            notices.clear();
            events().request();
            // rfind with position 0 tests for a prefix, as the title may go on after it. An empty
            // prefix would match any title, hence the extra check on k.title.
            for (const std::string& title : titles())
                if (title.rfind(k.title, 0) == 0 && *k.title) seen = true;
            // Any notice at all fails a silent row, not just one about Argos.
            if (!*k.title) {
                EXPECT_TRUE(titles().empty()) << int(k.status) << " month " << k.month;
            }
        }
        if (*k.title) {
            EXPECT_TRUE(seen) << k.title << " status " << int(k.status) << " opinion " << int(k.opinion);
        }
    }
}

TEST_F(Events, RequestStoresWhatIsAskedAndNeverWhatTheCitySells) {
    time().totalMonths = 40;
    int silver = 0, goods = 0;
    for (int t = 0; t < 2000; ++t) {
        // Clears the pending request so that the next draw may make another. The value also serves
        // as the marker for "nothing happened" below.
        argos().requestDeadline = -1;
        notices.clear();
        events().request();
        if (argos().requestDeadline == -1) continue;
        // Asked in month 40, the deadline lies 6 to 11 months ahead.
        EXPECT_GE(argos().requestDeadline, 46);
        EXPECT_LE(argos().requestDeadline, 51);
        if (argos().requestType == "silver") {
            ++silver;
            EXPECT_GE(argos().requestAmount, 10);
            EXPECT_LE(argos().requestAmount, 29);
        } else {
            ++goods;
            // Oil is the sole candidate: our one city sells it, and Argos sells wool.
            EXPECT_EQ(argos().requestType, "oil");
            EXPECT_GE(argos().requestAmount, 2);
            EXPECT_LE(argos().requestAmount, 4);
        }
        EXPECT_EQ(of("message").back()["indicator"].asInt(), 2);
    }
    // Both kinds must have turned up, or the range checks above could pass without ever running.
    EXPECT_GT(silver, 0);
    EXPECT_GT(goods, 0);
    // A city selling what our city makes asks only for silver.
    argos().sellTypeB = "oil";
    for (int t = 0; t < 500; ++t) {
        argos().requestDeadline = -1;
        events().request();
        if (argos().requestDeadline != -1) {
            EXPECT_EQ(argos().requestType, "silver");
        }
    }
}

TEST_F(Events, RequestNeedsAPlayerCity) {
    // Leaves a world of two cities with none of them ours.
    city(0).status = cityStatus::independent;
    for (int t = 0; t < 300; ++t) events().request();
    EXPECT_TRUE(titles().empty());
    // An empty city list must be survived too. Notices are not cleared in between, so the last
    // check covers both loops.
    setCities({});
    for (int t = 0; t < 50; ++t) events().request();
    EXPECT_TRUE(titles().empty());
}

// The first row just meets the limits: opinion 5 in month 12 with room in store. The others each
// fail one condition: opinion 4, month 11, a former overlord, or no room.
TEST_F(Events, GiftConditions) {
    struct Case {
        uint8_t status;
        int8_t opinion;
        int month;
        int room;
        bool happens;
    } cases[] = {
        {cityStatus::independent, 5, 12, 10, true},   {cityStatus::independent, 4, 12, 10, false},
        {cityStatus::independent, 10, 11, 10, false}, {cityStatus::formerOverlord, 10, 12, 10, false},
        {cityStatus::independent, 10, 12, 0, false},
    };
    for (const Case& k : cases) {
        argos().status = k.status;
        argos().opinion = k.opinion;
        time().totalMonths = k.month;
        // A fresh, empty store drops what an earlier row's gift added, so the capacity set next
        // equals the free room.
        inv().items = Items();
        inv().items.stockpileCapacity = static_cast<int16_t>(k.room);
        EXPECT_EQ(happensWithin(&EventScript::gift, 200, "A gift from Argos"), k.happens) << int(k.opinion);
    }
    // With room for 2 the gift brings 2.
    argos().opinion = 10;
    // Status and month still hold the last row's values, independent and 12, which allow the gift.
    inv().items = Items();
    inv().items.stockpileCapacity = 2;
    ASSERT_TRUE(happensWithin(&EventScript::gift, 200, "A gift from Argos"));
    EXPECT_EQ(inv().items.woolStockpile, 2);
    EXPECT_EQ(message("A gift from Argos")["effect"].asString().rfind("+2 wool ", 0), 0u);
}

TEST_F(Events, InsultAndComplimentMoveOpinionByOne) {
    time().totalMonths = 12;
    // -10 is the lower end of opinion, so an insult has nothing left to take and must not happen.
    argos().opinion = -10;
    EXPECT_FALSE(happensWithin(&EventScript::insult, 200, "Argos insults us!"));
    argos().opinion = 0;
    ASSERT_TRUE(happensWithin(&EventScript::insult, 300, "Argos insults us!"));
    EXPECT_EQ(argos().opinion, -1);
    EXPECT_EQ(message("Argos insults us!")["effect"].asString(),
              "Argosn opinion lowered by 1\n<color=#969696>0  -->  -1");
    // 10 is the upper end, which rules out a compliment in the same way.
    argos().opinion = 10;
    EXPECT_FALSE(happensWithin(&EventScript::compliment, 200, "Argos honors us"));
    argos().status = cityStatus::rebelColony;
    argos().opinion = 0;
    EXPECT_FALSE(happensWithin(&EventScript::compliment, 200, "Argos honors us"));
    argos().status = cityStatus::independent;
    ASSERT_TRUE(happensWithin(&EventScript::compliment, 300, "Argos honors us"));
    EXPECT_EQ(argos().opinion, 1);
    // Opinion 0 allowed both events in month 12, so the month alone stops them here.
    time().totalMonths = 11;
    argos().opinion = 0;
    EXPECT_FALSE(happensWithin(&EventScript::compliment, 200, "Argos honors us"));
    EXPECT_FALSE(happensWithin(&EventScript::insult, 200, "Argos insults us!"));
}

TEST_F(Events, TheftTakesHalfOfOneGood) {
    inv().items.authority = 0;
    inv().items.woolStockpile = 5;
    // The total in store is kept in step with the wool count by hand, since the test writes the
    // fields directly.
    inv().items.currentStockpile = 5;
    EXPECT_FALSE(happensWithin(&EventScript::theft, 200, "Missing goods")) << "needs authority below 0";
    inv().items.authority = -1;
    // Only wool is in store: the event happens when the draw picks it.
    ASSERT_TRUE(happensWithin(&EventScript::theft, 500, "Missing goods"));
    // Half of 5 is rounded down: 2 are taken and 3 stay.
    EXPECT_EQ(inv().items.woolStockpile, 3);
    EXPECT_EQ(message("Missing goods")["effect"].asString().rfind("-2 wool ", 0), 0u);
    // Half of 1 rounds down to 0, so there is nothing to steal and no event.
    inv().items.woolStockpile = 1;
    inv().items.currentStockpile = 1;
    EXPECT_FALSE(happensWithin(&EventScript::theft, 500, "Missing goods"));
}

TEST_F(Events, ImpressedVisitorsReportsRealOpinionsAndStopsAtTen) {
    argos().opinion = 3;
    EXPECT_FALSE(happensWithin(&EventScript::impressedVisitors, 300, "Impressed visitors"))
        << "needs a theatre";
    setBuilt(22, 1, 1);
    // Argos is the only foreign city, so with it at 10 no opinion is left to raise.
    argos().opinion = 10;
    EXPECT_FALSE(happensWithin(&EventScript::impressedVisitors, 500, "Impressed visitors"));
    argos().opinion = 3;
    ASSERT_TRUE(happensWithin(&EventScript::impressedVisitors, 500, "Impressed visitors"));
    EXPECT_EQ(argos().opinion, 4);
    EXPECT_EQ(message("Impressed visitors")["effect"].asString(),
              "Argosn opinion increased by 1\n<color=#969696>3  -->  4");
}

TEST_F(Events, TheatreEvents) {
    EXPECT_FALSE(happensWithin(&EventScript::theatreContest, 300, "A great spectacle"));
    EXPECT_FALSE(happensWithin(&EventScript::generousDonation, 300, "A generous donation"));
    // Standing but unfinished: the contest needs a completed theatre.
    setBuilt(22, 1, 0);
    EXPECT_FALSE(happensWithin(&EventScript::theatreContest, 300, "A great spectacle"))
        << "not yet completed";
    setBuilt(22, 1, 1);
    inv().items.authority = 5;
    ASSERT_TRUE(happensWithin(&EventScript::theatreContest, 300, "A great spectacle"));
    EXPECT_EQ(inv().items.authority, 8);
    EXPECT_EQ(message("A great spectacle")["effect"].asString(),
              "+3 authority <sprite=10>\n<color=#969696>5  -->  8");
    ASSERT_TRUE(happensWithin(&EventScript::generousDonation, 300, "A generous donation"));
    EXPECT_EQ(inv().items.sculptureStockpile, 1);
    // The sculpture just received already fills a capacity of 1.
    inv().items.stockpileCapacity = 1;
    EXPECT_FALSE(happensWithin(&EventScript::generousDonation, 300, "A generous donation")) << "no room";
}

TEST_F(Events, SlumsAndLosingFace) {
    struct Case {
        int shacks, authority, treasury;
        bool happens;
    } cases[] = {{2, -1, 40, true}, {1, -1, 40, false}, {2, 0, 40, false}, {2, -1, 39, false}};
    // The first row meets the limits exactly: 2 shacks, authority below 0 and a treasury of 40.
    // The others miss one each. happensWithin stops at the first success, so the cost of 20 is
    // paid once, 40 to 20.
    for (const Case& k : cases) {
        setBuilt(0, k.shacks, k.shacks);
        inv().items.authority = static_cast<int16_t>(k.authority);
        inv().items.treasury = k.treasury;
        EXPECT_EQ(happensWithin(&EventScript::slums, 200, "Slums"), k.happens) << k.shacks << k.authority;
        if (k.happens) {
            EXPECT_EQ(inv().items.treasury, k.treasury - 20);
        }
    }
    inv().items.authority = -1;
    // At -6 the event no longer applies, while -5 is the last value that can still drop, to -6.
    argos().opinion = -6;
    EXPECT_FALSE(happensWithin(&EventScript::losingFace, 200, "Losing face"));
    argos().opinion = -5;
    ASSERT_TRUE(happensWithin(&EventScript::losingFace, 200, "Losing face"));
    EXPECT_EQ(argos().opinion, -6);
}

TEST_F(Events, ReliefComesOncePerCampaign) {
    inv().items.treasury = 5;
    inv().items.treasuryLowMonths = 2;
    // Called directly without repeated draws, so relief must follow from its conditions alone. Two
    // low months are too few; the third brings 20 silver, 5 to 25.
    events().financialRelief();
    EXPECT_EQ(inv().items.treasury, 5);
    inv().items.treasuryLowMonths = 3;
    events().financialRelief();
    EXPECT_EQ(inv().items.treasury, 25);
    EXPECT_TRUE(GlobalScript::r->currentCampaign.gottenSilverHelp);
    // The low-month count was not reset by the test, so the campaign flag is what has to hold back
    // a second payment.
    events().financialRelief();
    EXPECT_EQ(inv().items.treasury, 25);
    inv().items.authority = 1;
    inv().items.authorityLowMonths = 3;
    // Two calls in a row must add 3 just once: 1 becomes 4, not 7.
    events().authorityRelief();
    events().authorityRelief();
    EXPECT_EQ(inv().items.authority, 4);
    EXPECT_EQ(message("Renewed trust")["effect"].asString(),
              "+3 authority <sprite=10>\n<color=#969696>1  -->  4");
}

TEST_F(Events, HelpInDebtAndSlotSixNeverHappen) {
    // Deep and long debt together with a friendly city, so that a lack of need cannot explain the
    // silence.
    inv().items.treasury = -100;
    inv().items.treasuryDefMonths = 50;
    argos().opinion = 10;
    for (int t = 0; t < 100; ++t) {
        events().tryEvent(2);
        events().tryEvent(6);
    }
    EXPECT_TRUE(titles().empty());
    EXPECT_EQ(inv().items.treasury, -100);
}

TEST_F(Events, TutorialAllowsOnlyItsMarbleGift) {
    TutorialScript::r->tutorialActive = true;
    TutorialScript::r->currentStep = 20;
    // Every ordinary event would be likely here.
    inv().items.authority = -5;
    inv().items.treasuryLowMonths = 10;
    inv().items.authorityLowMonths = 10;
    setCities({worldtest::makeCity("Home", cityStatus::own, 0), worldtest::makeCity("Abydos", 1, 10),
               worldtest::makeCity("Sestos", 1, 10)});
    city(2).sellTypeA = "marble";
    // Notices pile up over the 200 calls, so comparing the whole list proves that one gift came
    // and nothing else did.
    for (int t = 0; t < 200; ++t) events().chooseRandomEvent();
    ASSERT_EQ(titles(), std::vector<std::string>{"A gift from Sestos"})
        << "the gift comes once and nothing else";
    EXPECT_TRUE(TutorialScript::r->hasGottenMarbleGift);
    EXPECT_EQ(inv().items.marbleStockpile, 20);
    EXPECT_EQ(inv().items.treasury, 0) << "no financial relief during the tutorial";
    EXPECT_NE(message("A gift from Sestos")["effect"].asString().find("+20 marble "), std::string::npos);
}

// The first row meets the conditions; each later one changes a single thing: an earlier step,
// marble in store, a temple, or a gift already given.
TEST_F(Events, TutorialGiftConditions) {
    TutorialScript::r->tutorialActive = true;
    struct Case {
        int step, marble, temples;
        bool given;
        bool happens;
    } cases[] = {
        {20, 0, 0, false, true},  {19, 0, 0, false, false}, {20, 20, 0, false, false},
        {20, 0, 1, false, false}, {20, 0, 0, true, false},
    };
    for (const Case& k : cases) {
        TutorialScript::r->currentStep = k.step;
        TutorialScript::r->hasGottenMarbleGift = k.given;
        inv().items = Items();
        inv().items.stockpileCapacity = 100;
        inv().items.marbleStockpile = static_cast<int16_t>(k.marble);
        inv().items.currentStockpile = static_cast<int16_t>(k.marble);
        // Completed stays 0, so a temple that merely stands unfinished is enough to stop the gift.
        setBuilt(11, k.temples, 0);
        // Rebuilt for each row, so no row inherits changes to the cities. The giver is the third
        // city, B.
        setCities({worldtest::makeCity("Home", 0, 0), worldtest::makeCity("A", 1, 0),
                   worldtest::makeCity("B", 1, 0)});
        EXPECT_EQ(happensWithin(&EventScript::chooseRandomEvent, 100, "A gift from B"), k.happens) << k.step;
    }
}

TEST_F(Events, GodReminderAfterFourQuartersInARow) {
    setBuilt(11, 1, 1);
    for (int q = 0; q < 3; ++q) events().checkReminders();
    EXPECT_TRUE(titles().empty());
    ConstructionScript::r->choosenGod = 2;  // a god chosen in between resets the count
    events().checkReminders();
    EXPECT_EQ(events().godReminderWait, 0);
    // 99 stands for no god chosen.
    ConstructionScript::r->choosenGod = 99;
    // Three more silent quarters show that the count restarted at 0. Had the earlier three still
    // counted, the reminder would come here.
    for (int q = 0; q < 3; ++q) events().checkReminders();
    EXPECT_TRUE(titles().empty());
    events().checkReminders();
    ASSERT_EQ(titles().size(), 1u);
    EXPECT_EQ(titles()[0], "Impatient populace");
    // -1 marks the reminder as given, which stops further counting.
    EXPECT_EQ(events().godReminderWait, -1);
    // Eight quarters are two full waits of four, enough for a repeat to show.
    for (int q = 0; q < 8; ++q) events().checkReminders();
    EXPECT_EQ(titles().size(), 1u) << "only once";
}

TEST_F(Events, AdvisorReminderByPalaceLevel) {
    auto& hired = ConstructionScript::r->hiredAdvisors;
    setBuilt(4, 1, 1);
    hired = {5, 99, 99};  // level 1 uses position 0 only: nothing is open
    // Six quarters exceed the wait of four, so silence means that no position is open rather than
    // that it is too early.
    for (int q = 0; q < 6; ++q) events().checkReminders();
    EXPECT_TRUE(titles().empty());
    // Removes the level 1 palace so that only the level 2 one, kind 26, decides which positions
    // exist. The advisors stay the same, and 99 at position 1 now counts as vacant.
    setBuilt(4, 0, 0);
    setBuilt(26, 1, 1);  // level 2: position 1 is open
    for (int q = 0; q < 4; ++q) events().checkReminders();
    ASSERT_EQ(titles().size(), 1u);
    EXPECT_EQ(titles()[0], "Vacant position in the palace");
}

}  // namespace
