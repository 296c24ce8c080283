// Scheduled episode modifiers: when they apply, what each kind does, and the kinds that
// postpone themselves.
#include "CampaignTestUtil.h"

namespace {

// Gives an episode a list of modifiers, each with a kind, a month and a value, then moves the
// clock to a chosen month end and looks at the ledger, the cities and the messages. A modifier
// that has to wait writes a later number into its own month field, so tests read that field to
// tell a postponement from an effect. An episode must be in place before monthEnd is called,
// because the month is counted from that episode's start.
class Modifiers : public testutil::CampaignFixture {
  public:
    Modifiers() : CampaignFixture("modifiers") {}
    Items& items() { return InventoryScript::r->items; }
    // The ledger is cleared after the base set-up, so a result shows the modifier alone:
    // changeFood of 4 must leave exactly 4.
    void SetUp() override {
        CampaignFixture::SetUp();
        InventoryScript::r->items = Items();  // not the tutorial city's starting goods
    }
    // Runs the month end `monthsIn` months after the episode began.
    void monthEnd(int32_t monthsIn) {
        // The clock is set, not advanced: with a start month of 5, monthEnd(3) puts it at 8.
        // Months in between are not run, so a test may jump straight to month 52.
        TimeScript::r->totalMonths = gs.currentEpisode().epStartMonth + monthsIn;
        gs.checkEpisodeModifiers();
    }
    EpisodeModifier& mod(size_t i) { return gs.currentEpisode().modifiers[i]; }
    City& city(size_t i) { return gs.currentCampaign.cities[i]; }
};

}  // namespace

TEST_F(Modifiers, ApplyAtTheirMonthEndCountedFromTheEpisodesStart) {
    Episode& ep = useEpisode({Goal(GoalType::endless, 0, "")}, {{EpModType::changeTreasury, 0, 1000},
                                                                {EpModType::changeTreasury, 1, 10},
                                                                {EpModType::changeTreasury, 3, 100},
                                                                {EpModType::changeTreasury, 3, 1}});
    ep.epStartMonth = 5;
    items().treasury = 0;
    // The month ends after the start are months 1, 2, ...: a modifier of month 0 never applies.
    for (int32_t m = 1; m <= 4; ++m) monthEnd(m);
    // Month 1 adds 10, months 2 and 4 add nothing, and month 3 adds 100 and 1, making 111.
    // Repeating month 3 adds another 101, hence 212 below.
    EXPECT_EQ(items().treasury, 111);
    monthEnd(3);  // a month end is seen once; here it is repeated by hand and applies again
    EXPECT_EQ(items().treasury, 212);
}

TEST_F(Modifiers, StatusOpinionAndAttackKinds) {
    useEpisode({Goal(GoalType::endless, 0, "")}, {{EpModType::setNewPlayerCity, 1, 5},
                                                  {EpModType::mainCityToMetr, 1, 0},
                                                  {EpModType::setColony, 2, 5},
                                                  {EpModType::returnToMainCity, 2, 0},
                                                  {EpModType::setHighOpinion, 1, 1},
                                                  {EpModType::canBeAttacked, 1, 1},
                                                  {EpModType::canBeAttacked, 2, 0},
                                                  {EpModType::cityAppearsG, 1, 6},
                                                  {EpModType::cityAppears, 1, 3}});
    // City 5 must start hidden, or its visibility after setNewPlayerCity would prove nothing.
    ASSERT_FALSE(city(5).visable);
    monthEnd(1);
    EXPECT_EQ(city(5).status, 0);
    EXPECT_TRUE(city(5).visable);
    EXPECT_EQ(city(0).status, 3);
    EXPECT_EQ(city(1).opinion, 8);
    EXPECT_TRUE(gs.currentEpisode().canBeAttacked);  // the campaign's own episode record
    EXPECT_TRUE(gs.currentCampaign.episodes[0].canBeAttacked);
    EXPECT_TRUE(city(6).visable);
    EXPECT_TRUE(city(3).visable);
    // Only the loud discovery tells the player.
    auto titles = messageTitles();
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Lamia discovered!"), 1);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Andros discovered!"), 0);
    // Month 2 turns parts of month 1 around: city 5 goes from status 0 to colony, city 0 returns
    // from 3 to 0, and the attack flag is cleared.
    monthEnd(2);
    EXPECT_EQ(city(5).status, 2);
    EXPECT_EQ(city(0).status, 0);
    EXPECT_FALSE(gs.currentEpisode().canBeAttacked);
}

TEST_F(Modifiers, GoodsKindsChangeTheLedger) {
    useEpisode({Goal(GoalType::endless, 0, "")}, {{EpModType::changeTreasury, 1, -70},
                                                  {EpModType::changeFood, 1, 4},
                                                  {EpModType::changeLumber, 1, 3},
                                                  {EpModType::changeMarble, 1, 2}});
    items().treasury = 100;
    monthEnd(1);
    EXPECT_EQ(items().treasury, 30);
    EXPECT_EQ(items().foodStockpile, 4);
    EXPECT_EQ(items().lumberStockpile, 3);
    EXPECT_EQ(items().marbleStockpile, 2);
}

TEST_F(Modifiers, InsultLowersOpinionAndSaysSo) {
    // The value 1 names the city, not the amount; the opinion drops by one, from -1 to -2.
    useEpisode({Goal(GoalType::endless, 0, "")}, {{EpModType::insult, 1, 1}});
    ASSERT_EQ(city(1).opinion, -1);
    monthEnd(1);
    EXPECT_EQ(city(1).opinion, -2);
    const eng::Json* m = lastMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ((*m)["title"].asString(), "Sparta insults us!");
    EXPECT_FALSE((*m)["text"].asString().empty());
    EXPECT_EQ((*m)["effect"].asString(),
              "spartan opinion lowered by 1\n" + StandardColors::r->lightGreyTxt + "-1  -->  -2");
    EXPECT_EQ((*m)["indicator"].asInt(), 0);
}

TEST_F(Modifiers, RaidWaitsWhileAConflictRuns) {
    useEpisode({Goal(GoalType::endless, 0, "")}, {{EpModType::aiRaid, 52, 6}});
    city(6).militaryStr = 2;
    // An enemy city in the conflict data counts as a running conflict. The raid moves on three
    // months at a time, 52 to 55 to 58; once the data is reset it keeps its month and starts a
    // conflict with city 6, the modifier's value.
    WorldScript::r->conflictData.enemyCity = 2;
    monthEnd(52);
    EXPECT_EQ(mod(0).month, 55);
    monthEnd(55);
    EXPECT_EQ(mod(0).month, 58);
    WorldScript::r->conflictData = ConflictData();
    monthEnd(58);
    EXPECT_EQ(mod(0).month, 58);
    EXPECT_EQ(WorldScript::r->conflictData.enemyCity, 6);
}

TEST_F(Modifiers, ColonyDeliveryWaitsForRoomUntilItsTenthMonth) {
    useEpisode({Goal(GoalType::endless, 0, "")}, {{EpModType::colonyDelivery, 3, 0}});
    items().stockpileCapacity = 50;
    // The delivery of 10 bronze and 10 marble needs 20 places, so 15 are too few and it slips from
    // month 3 to 6, 9 and 12.
    InventoryScript::r->changeStockpile("food", 35, false);  // 15 free places
    monthEnd(3);
    EXPECT_EQ(mod(0).month, 6);
    monthEnd(6);
    EXPECT_EQ(mod(0).month, 9);
    monthEnd(9);
    EXPECT_EQ(mod(0).month, 12);
    EXPECT_EQ(items().bronzeStockpile, 0);
    monthEnd(12);  // past month 9 it comes regardless
    EXPECT_EQ(mod(0).month, 12);
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ((*lastMessage())["title"].asString(), "Delivery from Anaktorion");
    EXPECT_EQ((*lastMessage())["effect"].asString(), "+10 Bronze  &  +10 Marble");
    // Only a positive amount is asked for, since 20 goods meet 15 free places; the message names
    // the full 10 and 10 all the same.
    EXPECT_GT(items().bronzeStockpile, 0);
}

TEST_F(Modifiers, ColonyDeliveryWithRoomComesAtOnce) {
    useEpisode({Goal(GoalType::endless, 0, "")}, {{EpModType::colonyDelivery, 3, 0}});
    items().stockpileCapacity = 50;
    monthEnd(3);
    EXPECT_EQ(items().bronzeStockpile, 10);
    EXPECT_EQ(items().marbleStockpile, 10);
}

TEST_F(Modifiers, BanditsNeedSomethingToSteal) {
    useEpisode({Goal(GoalType::endless, 0, "")}, {{EpModType::banditRaid, 20, 0}});
    // Four bronze are too little to raid, so the bandits wait twelve months, from 20 to 32. Three
    // more make 7, of which the raid takes 5 and leaves 2.
    InventoryScript::r->changeStockpile("bronze", 4, false);
    monthEnd(20);
    EXPECT_EQ(mod(0).month, 32);
    EXPECT_EQ(items().bronzeStockpile, 4);
    InventoryScript::r->changeStockpile("bronze", 3, false);
    monthEnd(32);
    EXPECT_EQ(items().bronzeStockpile, 2);
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ((*lastMessage())["title"].asString(), "Stockpile raided!");
    EXPECT_EQ((*lastMessage())["effect"].asString(),
              "-5 Bronze\n" + StandardColors::r->lightGreyTxt + "7  -->  2");
}

TEST_F(Modifiers, MesseneUnrestAndRebellion) {
    useEpisode({Goal(GoalType::endless, 0, "")},
               {{EpModType::messeneUprisingA, 14, 0}, {EpModType::messeneUprisingB, 20, 0}});
    // Unrest only in a Messene that we rule.
    city(4).status = 1;
    city(4).opinion = 6;
    // At status 1 the opinion stays at 6; the second run, at status 4, lowers it to 5. Month 14
    // can be repeated because this kind keeps its month even when it finds nothing to do.
    monthEnd(14);
    EXPECT_EQ(city(4).opinion, 6);
    city(4).status = 4;
    monthEnd(14);
    EXPECT_EQ(city(4).opinion, 5);
    EXPECT_EQ((*lastMessage())["title"].asString(), "Unrest in Messene");

    // Content enough: the rebellion waits a year.
    monthEnd(20);
    EXPECT_EQ(mod(1).month, 32);
    EXPECT_EQ(city(4).status, 4);
    // At opinion 5 the rebellion was put off from 20 to 32; at 3 it breaks out. The status goes
    // from 4 to 6, and the strength from 2 of 3 to 3 of 4.
    city(4).opinion = 3;
    city(4).militaryStr = 2;
    city(4).maxMilitaryStr = 3;
    monthEnd(32);
    EXPECT_EQ(city(4).status, 6);
    EXPECT_EQ(city(4).opinion, -2);
    EXPECT_EQ(city(4).militaryStr, 3);
    EXPECT_EQ(city(4).maxMilitaryStr, 4);
    EXPECT_EQ((*lastMessage())["title"].asString(), "Full rebellion in Messene");
    EXPECT_EQ((*lastMessage())["effect"].asString(), city(4).name + " revolts");
    EXPECT_EQ((*lastMessage())["indicator"].asInt(), 2);
    // Already rebelling: it moves on another year.
    monthEnd(32);
    EXPECT_EQ(mod(1).month, 44);
}

TEST_F(Modifiers, AuthorityStoriesAndReminders) {
    useEpisode({Goal(GoalType::endless, 0, "")}, {{EpModType::oracleBegins, 1, 0},
                                                  {EpModType::oracleFame, 2, 0},
                                                  {EpModType::scientificBreakthrough, 3, 0},
                                                  {EpModType::lumberReminder, 4, 0},
                                                  {EpModType::spartanTension, 5, 0}});
    items().authority = 10;
    const std::string grey = StandardColors::r->lightGreyTxt;
    // Authority carries over from month to month, 10, 13, 18, 23, so the months must be played in
    // order for the before and after figures in the messages to match.
    monthEnd(1);
    EXPECT_EQ(items().authority, 13);
    EXPECT_EQ((*lastMessage())["title"].asString(), "A divine message");
    EXPECT_EQ((*lastMessage())["effect"].asString(), "+3 Authority\n" + grey + "10  -->  13");
    monthEnd(2);
    EXPECT_EQ((*lastMessage())["title"].asString(), "A prominent oracle");
    EXPECT_EQ((*lastMessage())["effect"].asString(), "+5 Authority\n" + grey + "13  -->  18");
    monthEnd(3);
    EXPECT_EQ((*lastMessage())["title"].asString(), "Scientific breakthroughs");
    EXPECT_EQ(items().authority, 23);
    monthEnd(4);
    EXPECT_EQ((*lastMessage())["title"].asString(), "A helpful merchant");
    EXPECT_EQ((*lastMessage())["effect"].asString(), "");
    monthEnd(5);
    EXPECT_EQ((*lastMessage())["title"].asString(), "Spartan tension");
    EXPECT_FALSE((*lastMessage())["text"].asString().empty());
}

TEST_F(Modifiers, UnknownKindIsLoggedAndIgnored) {
    // The cast builds a kind that has no handler; the log line must be its only trace, with
    // treasury and messages untouched.
    useEpisode({Goal(GoalType::endless, 0, "")}, {{static_cast<EpModType>(77), 1, 5}});
    items().treasury = 40;
    monthEnd(1);
    EXPECT_TRUE(logged("can't find 77"));
    EXPECT_EQ(items().treasury, 40);
    EXPECT_TRUE(messageTitles().empty());
}

TEST_F(Modifiers, AModifierNamingNoCityChangesNothing) {
    useEpisode({Goal(GoalType::endless, 0, "")}, {{EpModType::insult, 1, 42}, {EpModType::setColony, 1, -3}});
    // This is a copy, not a reference, so it keeps the state from before the call. Index 42 lies
    // past the last city and -3 before the first; insult would alter an opinion and setColony a
    // status, hence the two fields compared.
    auto before = gs.currentCampaign.cities;
    monthEnd(1);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(city(i).opinion, before[i].opinion);
        EXPECT_EQ(city(i).status, before[i].status);
    }
    EXPECT_TRUE(messageTitles().empty());
}
