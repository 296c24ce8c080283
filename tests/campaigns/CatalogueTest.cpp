// The campaign catalogue: the tables' contents as the builders make them, and the sandbox
// cities derived from the campaigns.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "campaigns/CampaignMaker.h"

namespace {

// One expected row for a campaign. The key is both the name passed to the builder and the campName
// expected back; lastLine is just the tail of endText.
struct CampaignCase {
    const char* key;
    const char* kind;
    const char* map;
    size_t episodes;
    size_t cities;
    const char* lastLine;
};

const CampaignCase campaignCases[] = {
    {"Neapolis campaign", "campaign - tutorial", "neapolis", 1, 3,
     "<color=#67BA46>Neapolis is now available in sandbox mode"},
    {"Athens campaign", "campaign", "athens", 6, 7,
     "<color=#67BA46>Athens & Histiaia are now available in sandbox mode"},
    {"Sparta campaign", "campaign", "sparta", 4, 6, "<color=#67BA46>Sparta is now available in sandbox mode"},
    {"Corinth campaign", "campaign", "corinth", 5, 8,
     "<color=#67BA46>Corinth & Anaktorion are now available in sandbox mode"},
    {"Naxos campaign", "campaign", "naxos", 3, 6, "<color=#67BA46>Naxos is now available in sandbox mode"},
    {"Miletos campaign", "campaign", "miletos", 6, 8,
     "<color=#67BA46>Miletos & Abydos are now available in sandbox mode"},
};

// The size check must come first: the subtraction is unsigned, so a tail longer than s would wrap
// to a huge position and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Builds a campaign by key with a fresh maker. EXPECT is used because ASSERT cannot appear in a
// function that returns a value, so after a failed build the caller still receives a default
// Campaign. Tests that index into the result without a size check rely on the key being known.
Campaign build(const std::string& key) {
    CampaignMaker maker;
    Campaign c;
    EXPECT_TRUE(maker.build(key, c)) << key;
    return c;
}

}  // namespace

TEST(Catalogue, EveryCampaignHasItsKindMapEpisodesCitiesAndClosingLine) {
    for (const auto& t : campaignCases) {
        // Adds the campaign's key to any failure message inside the loop, since the assertions are
        // the same for each row.
        SCOPED_TRACE(t.key);
        Campaign c = build(t.key);
        EXPECT_EQ(c.campName, t.key);
        EXPECT_EQ(c.campDesc, t.kind);
        EXPECT_FALSE(c.sandbox);
        EXPECT_EQ(c.campaignColor, (std::vector<uint8_t>{95, 185, 255}));
        // ASSERT rather than EXPECT, here and for the cities: the lines below read element 0 of
        // both lists, which would be undefined on an empty one.
        ASSERT_EQ(c.episodes.size(), t.episodes);
        ASSERT_EQ(c.cities.size(), t.cities);
        // The closing line must be set off by exactly these three newlines before it and have
        // nothing after it, not even a final line break.
        EXPECT_TRUE(endsWith(c.endText, std::string("\n\n\n") + t.lastLine)) << c.endText;
        EXPECT_FALSE(c.completed);
        EXPECT_EQ(c.currentEpisodeIndex, 0);
        for (size_t i = 0; i < c.episodes.size(); ++i) {
            const Episode& e = c.episodes[i];
            EXPECT_EQ(e.index, i);
            EXPECT_EQ(e.worldMap, t.map);
            EXPECT_FALSE(e.goals.empty());
            EXPECT_FALSE(e.descText.empty());
            // An episode may found a city or return to one, but not both. Both flags false is
            // valid too, as in the second Athens episode, which carries on in the same city.
            EXPECT_FALSE(e.newCity && e.returnEpisode);
        }
        // The player's first city is world city 0, and every city knows its own number.
        EXPECT_EQ(c.cities[0].status, 0);
        for (size_t i = 0; i < c.cities.size(); ++i) EXPECT_EQ(c.cities[i].index, i);
        // The first episode always founds the city.
        EXPECT_TRUE(c.episodes[0].newCity);
    }
}

// Pins the tutorial's texts and numbers literally, so a change of wording or starting stock in the
// table must be repeated here.
TEST(Catalogue, TutorialEpisodeAsTabled) {
    Campaign c = build("Neapolis campaign");
    const Episode& e = c.episodes[0];
    EXPECT_EQ(e.cityName, "Neapolis");
    EXPECT_EQ(e.epName, "Tutorial");
    EXPECT_EQ(e.descText,
              "This is the Episode panel. Here you will see a description of your current episode and its "
              "goals.\n\n"
              "The game automatically saves your progress.");
    // The six stocks are compared as one vector, so a failure prints the whole set. The order is
    // silver, lumber, food, marble, wool, oil: 7 is marble and the 0 is wool.
    EXPECT_EQ(std::vector<int>({e.startingSilver, e.startingLumber, e.startingFood, e.startingMarble,
                                e.startingWool, e.startingOil}),
              std::vector<int>({255, 70, 50, 7, 0, 10}));
    ASSERT_EQ(e.goals.size(), 1u);
    EXPECT_EQ(e.goals[0].type, GoalType::finishTut);
    EXPECT_EQ(e.goals[0].desc, "Finish tutorial");
    EXPECT_TRUE(e.modifiers.empty());
    EXPECT_FALSE(e.canBeAttacked);
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test. The coloured closing line after the prefix is covered by the campaign table.
    EXPECT_TRUE(
        c.endText.rfind("Thank you for taking the tutorial!\n\nYou can now continue to a regular campaign by "
                        "pressing the button below.\n\nYou could also continue building Neapolis for a bit "
                        "longer if you wish.\n\n\n",
                        0) == 0);
    EXPECT_EQ(c.cities[1].adjective, "trikkian");
    EXPECT_EQ(c.cities[0].tributeAmount, 10);
    EXPECT_EQ(c.cities[0].sellTypeB, "wool");
}

// Where each episode fights: given by the tables, or, where a table leaves it out, the last
// earlier episode in the same city's.
TEST(Catalogue, BattleLocationsAndLayoutsPerEpisode) {
    // Expected battle site for one episode; ep counts from 0, as the episodes vector does.
    struct Loc {
        const char* key;
        size_t ep;
        const char* city;
        int x, z;
        float y;
        bool northern;
    };
    // The Athens rows show why the city matters for an omitted location: episodes 2 and 3 are
    // fought at Histiaia (-58, -10), yet episode 4, back in Athens, must give 10, 52 again.
    // Carrying over the directly preceding episode's values would fail there, and likewise at
    // Corinth episode 4 and Miletos episode 4.
    const Loc cases[] = {
        {"Neapolis campaign", 0, "Neapolis", 63, 46, 0.2f, true},
        {"Athens campaign", 0, "Athens", 10, 52, 0.2f, true},
        {"Athens campaign", 1, "Athens", 10, 52, 0.2f, true},
        {"Athens campaign", 2, "Histiaia", -58, -10, 0.2f, false},
        {"Athens campaign", 3, "Histiaia", -58, -10, 0.2f, false},
        {"Athens campaign", 4, "Athens", 10, 52, 0.2f, true},
        {"Athens campaign", 5, "Athens", 10, 52, 0.2f, true},
        {"Sparta campaign", 0, "Sparta", 11, -11, 0.2f, false},
        {"Sparta campaign", 3, "Sparta", 11, -11, 0.2f, false},
        {"Corinth campaign", 0, "Corinth", -4, -10, 0.2f, false},
        {"Corinth campaign", 1, "Corinth", -4, -10, 0.2f, false},
        {"Corinth campaign", 2, "Anaktorion", 0, 71, 0.2f, true},
        {"Corinth campaign", 3, "Anaktorion", 0, 71, 0.2f, true},
        {"Corinth campaign", 4, "Corinth", -4, -10, 0.2f, false},
        {"Naxos campaign", 0, "Naxos", -49, 10, 0.44f, true},
        {"Naxos campaign", 2, "Naxos", -49, 10, 0.44f, true},
        {"Miletos campaign", 0, "Miletos", 30, 48, 0.442f, true},
        {"Miletos campaign", 1, "Miletos", 30, 48, 0.442f, true},
        {"Miletos campaign", 2, "Abydos", 1, -9, 0.442f, false},
        {"Miletos campaign", 3, "Abydos", 1, -9, 0.442f, false},
        {"Miletos campaign", 4, "Miletos", 30, 48, 0.442f, true},
        {"Miletos campaign", 5, "Miletos", 30, 48, 0.442f, true},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.key) + " episode " + std::to_string(t.ep));
        Campaign c = build(t.key);
        // The checked access turns a wrong episode number in the table into an exception, which
        // fails the test instead of reading past the end.
        const Episode& e = c.episodes.at(t.ep);
        EXPECT_EQ(e.cityName, t.city);
        EXPECT_EQ(e.battleLocX, t.x);
        EXPECT_EQ(e.battleLocZ, t.z);
        // The heights are floats such as 0.442f, so they are compared with gtest's small rounding
        // tolerance; x and z are whole numbers and must match exactly.
        EXPECT_FLOAT_EQ(e.battleLocY, t.y);
        EXPECT_EQ(e.northernBattle, t.northern);
    }
}

TEST(Catalogue, EpisodeKindsAttackabilityAndFarms) {
    struct Kind {
        const char* key;
        size_t ep;
        bool newCity, returnEpisode, attackable, farms;
    };
    // A selection of episodes, not the full catalogue. In Athens it follows the city change:
    // episode 2 founds a city and allows farms, episode 4 returns and has none again, and episode
    // 5 is the first listed there as open to attack from its start.
    const Kind cases[] = {
        {"Athens campaign", 0, true, false, false, false}, {"Athens campaign", 1, false, false, false, false},
        {"Athens campaign", 2, true, false, false, true},  {"Athens campaign", 3, false, false, false, true},
        {"Athens campaign", 4, false, true, false, false}, {"Athens campaign", 5, false, false, true, false},
        {"Sparta campaign", 1, false, false, false, true}, {"Sparta campaign", 2, false, false, true, true},
        {"Corinth campaign", 1, false, false, true, true}, {"Corinth campaign", 2, true, false, false, true},
        {"Corinth campaign", 4, false, true, true, true},  {"Naxos campaign", 2, false, false, true, true},
        {"Miletos campaign", 3, false, false, true, true}, {"Miletos campaign", 4, false, true, false, true},
        {"Miletos campaign", 5, false, false, true, true},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.key) + " episode " + std::to_string(t.ep));
        // The campaign needs a named variable because e refers into it; taking the reference from
        // the temporary returned by build would leave it dangling.
        const Campaign camp = build(t.key);
        const Episode& e = camp.episodes.at(t.ep);
        EXPECT_EQ(e.newCity, t.newCity);
        EXPECT_EQ(e.returnEpisode, t.returnEpisode);
        EXPECT_EQ(e.canBeAttacked, t.attackable);
        EXPECT_EQ(e.canHaveFarms, t.farms);
    }
}

// Order is part of what is checked, since goals and modifiers are looked up by position. Inserting
// an entry in a table shifts the ones after it and fails here.
TEST(Catalogue, GoalsAndModifiersInTableOrder) {
    Campaign athens = build("Athens campaign");
    const Episode& e2 = athens.episodes[2];
    ASSERT_EQ(e2.goals.size(), 2u);
    EXPECT_EQ(e2.goals[1].type, GoalType::openTrade);
    // Target 3 is Lamia's position in the campaign's city list, which ties the goal to the city
    // named in its description.
    EXPECT_EQ(e2.goals[1].target, 3);
    EXPECT_EQ(e2.goals[1].desc, "Lamia - trade partner");
    // Type, month and id of the third episode's modifiers. Four entries have month -1 and come
    // ahead of those for months 6 and 24. Ids that name a city are positions in the city list: 5
    // is Histiaia, the city this episode is played in, and 3 is Lamia.
    const std::vector<std::tuple<EpModType, int, int>> mods = {
        {EpModType::setNewPlayerCity, -1, 5}, {EpModType::mainCityToMetr, -1, 0},
        {EpModType::cityAppearsG, -1, 3},     {EpModType::setHighOpinion, -1, 0},
        {EpModType::cityAppears, 6, 6},       {EpModType::insult, 24, 1}};
    // Stops the test when the counts differ, because the loop indexes both lists with the same i.
    ASSERT_EQ(e2.modifiers.size(), mods.size());
    for (size_t i = 0; i < mods.size(); ++i) {
        EXPECT_EQ(e2.modifiers[i].type, std::get<0>(mods[i]));
        EXPECT_EQ(e2.modifiers[i].month, std::get<1>(mods[i]));
        EXPECT_EQ(e2.modifiers[i].id, std::get<2>(mods[i]));
    }
    EXPECT_EQ(athens.episodes[4].modifiers[3].type, EpModType::changeTreasury);
    EXPECT_EQ(athens.episodes[4].modifiers[3].id, -70);
    // This episode has canBeAttacked false in its own flag, checked in the test above, and carries
    // the change as a modifier with month 72 at the end of its list.
    EXPECT_EQ(athens.episodes[4].modifiers.back().type, EpModType::canBeAttacked);
    EXPECT_EQ(athens.episodes[4].modifiers.back().month, 72);

    Campaign naxos = build("Naxos campaign");
    EXPECT_EQ(naxos.episodes[2].goals[0].type, GoalType::palaceLv);
    EXPECT_EQ(naxos.episodes[2].goals[0].target, 2);
    // The two spaces after the number are part of the expected text.
    EXPECT_EQ(naxos.episodes[1].goals[0].desc, "3  Monuments");

    Campaign miletos = build("Miletos campaign");
    EXPECT_EQ(miletos.episodes[3].modifiers[1].type, EpModType::aiRaid);
    EXPECT_EQ(miletos.episodes[3].modifiers[1].month, 90);
    EXPECT_EQ(miletos.episodes[3].modifiers[1].id, 7);
}

// Mixes fields set by the tables with fields expected to hold a new record's value, such as -1 for
// requestDeadline and lastInterraction. A changed default in City would therefore show up here as
// well as a changed table.
TEST(Catalogue, CitiesKeepNewRecordValuesWhereTheTableIsSilent) {
    Campaign athens = build("Athens campaign");
    const City& lamia = athens.cities[3];
    EXPECT_EQ(lamia.name, "Lamia");
    // Lamia starts hidden; the same episode whose goal is to trade with it also has a cityAppearsG
    // modifier with its id, 3.
    EXPECT_FALSE(lamia.visable);
    EXPECT_EQ(lamia.buyTypeB, "sculpture");
    EXPECT_EQ(lamia.requestDeadline, -1);
    EXPECT_EQ(lamia.lastInterraction, -1);
    EXPECT_EQ(lamia.culture, 0);
    EXPECT_TRUE(athens.cities[5].canTrade);  // Histiaia: hidden, open for trade
    EXPECT_EQ(athens.cities[1].towers, 1);
    EXPECT_EQ(athens.cities[1].opinion, -1);

    Campaign miletos = build("Miletos campaign");
    const City& thrace = miletos.cities[7];
    // Thrace is hidden and has status 9 in the campaign. The sandbox test further down expects the
    // same city visible with status 1.
    EXPECT_EQ(thrace.status, 9);
    EXPECT_FALSE(thrace.visable);
    EXPECT_FLOAT_EQ(thrace.yPos, 1000);
    EXPECT_EQ(miletos.cities[2].towers, 2);
    EXPECT_EQ(miletos.cities[2].tributeAmount, 20);
    EXPECT_TRUE(miletos.cities[2].sellTypeA.empty());

    Campaign corinth = build("Corinth campaign");
    EXPECT_EQ(corinth.cities[3].militaryStr, 6);
    EXPECT_EQ(corinth.cities[3].maxMilitaryStr, 7);
    EXPECT_EQ(corinth.cities[6].tributeAmount, 15);
}

// Changes one copy and checks that a second build from the same maker keeps the table's values. If
// records were shared between builds, playing one campaign would alter the next.
TEST(Catalogue, TwoBuildsAreIndependentRecords) {
    CampaignMaker maker;
    Campaign a = maker.athens();
    Campaign b = maker.athens();
    a.cities[1].opinion = 10;
    a.episodes[1].modifiers[0].month = 99;
    EXPECT_EQ(b.cities[1].opinion, -1);
    EXPECT_EQ(b.episodes[1].modifiers[0].month, 6);
    Campaign sandbox = maker.athensSandbox();
    // The table's -1 becomes 0 in a sandbox. The 10 written into a above would have come through
    // as 10, so this also shows that the sandbox does not start from the altered copy.
    EXPECT_EQ(sandbox.cities[1].opinion, 0);
}

// Keys must match exactly, including case: "athens campaign" is refused although "Athens campaign"
// exists. The name set beforehand shows that a refused key leaves the caller's campName as it was.
TEST(Catalogue, UnknownKeyBuildsNothing) {
    CampaignMaker maker;
    Campaign c;
    c.campName = "untouched";
    EXPECT_FALSE(maker.build("Atlantis campaign", c));
    EXPECT_FALSE(maker.build("athens campaign", c));
    EXPECT_EQ(c.campName, "untouched");
}

// Builds each sandbox next to the campaign it comes from. Battle site, map and city names are
// compared with the source, while starting stocks and farms are written out in the table.
TEST(Catalogue, SandboxCitiesAreDerivedFromTheirCampaigns) {
    struct SandboxCase {
        const char* city;
        const char* source;
        // Episode whose battle site and map the sandbox takes. For a campaign's second city it is
        // the one that founds that city, so Histiaia uses episode 2 of Athens and not episode 0.
        size_t sourceEp;
        // Position of the played city in the source's city list: 0 for a first city, 5 for
        // Histiaia, Anaktorion and Abydos.
        size_t playerCity;
        std::vector<int> start;  // silver, lumber, food, marble, wool, oil
        bool farms;
    };
    const SandboxCase cases[] = {
        {"Neapolis", "Neapolis campaign", 0, 0, {255, 70, 50, 7, 0, 10}, true},
        {"Athens", "Athens campaign", 0, 0, {110, 70, 16, 10, 4, 0}, false},
        {"Histiaia", "Athens campaign", 2, 5, {70, 60, 10, 10, 4, 0}, true},
        {"Sparta", "Sparta campaign", 0, 0, {100, 75, 10, 8, 5, 0}, true},
        {"Corinth", "Corinth campaign", 0, 0, {110, 75, 10, 8, 5, 0}, true},
        {"Anaktorion", "Corinth campaign", 2, 5, {80, 75, 10, 8, 5, 0}, true},
        {"Naxos", "Naxos campaign", 0, 0, {100, 75, 10, 8, 5, 0}, true},
        {"Miletos", "Miletos campaign", 0, 0, {100, 75, 10, 8, 5, 0}, true},
        {"Abydos", "Miletos campaign", 2, 5, {100, 75, 10, 8, 5, 0}, true},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.city);
        const std::string key = std::string(t.city) + " sandbox";
        Campaign s = build(key);
        Campaign src = build(t.source);
        EXPECT_EQ(s.campName, key);
        EXPECT_EQ(s.campDesc, "sandbox");
        EXPECT_EQ(s.campaignColor, (std::vector<uint8_t>{95, 185, 255}));
        EXPECT_TRUE(s.endText.empty());
        ASSERT_EQ(s.episodes.size(), 1u);
        const Episode& e = s.episodes[0];
        const Episode& se = src.episodes[t.sourceEp];
        EXPECT_EQ(e.index, 0);
        // The episode's cityName carries the full key, for example "Histiaia sandbox", while
        // epName has the bare city name. Code that needs the plain name from cityName has to
        // remove the suffix.
        EXPECT_EQ(e.cityName, key);
        EXPECT_EQ(e.epName, t.city);
        EXPECT_TRUE(e.descText.empty());
        ASSERT_EQ(e.goals.size(), 1u);
        // A sandbox has a single goal of type endless, with no target and no text, and no
        // modifiers.
        EXPECT_EQ(e.goals[0].type, GoalType::endless);
        EXPECT_EQ(e.goals[0].target, 0);
        EXPECT_TRUE(e.goals[0].desc.empty());
        EXPECT_TRUE(e.modifiers.empty());
        // True for each sandbox, even where the source episode says otherwise, as the Neapolis
        // tutorial does.
        EXPECT_TRUE(e.canBeAttacked);
        EXPECT_TRUE(e.newCity);
        EXPECT_EQ(std::vector<int>({e.startingSilver, e.startingLumber, e.startingFood, e.startingMarble,
                                    e.startingWool, e.startingOil}),
                  t.start);
        EXPECT_EQ(e.battleLocX, se.battleLocX);
        EXPECT_EQ(e.battleLocZ, se.battleLocZ);
        EXPECT_FLOAT_EQ(e.battleLocY, se.battleLocY);
        EXPECT_EQ(e.worldMap, se.worldMap);
        EXPECT_EQ(e.northernBattle, se.northernBattle);
        EXPECT_EQ(e.canHaveFarms, t.farms);

        // Every city of the campaign, visible, independent, none hostile; the player's own.
        ASSERT_EQ(s.cities.size(), src.cities.size());
        for (size_t i = 0; i < s.cities.size(); ++i) {
            const City& c = s.cities[i];
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.name, src.cities[i].name);
            EXPECT_TRUE(c.visable);
            // Exactly one city has status 0. In the Histiaia sandbox that is city 5, and Athens,
            // which is city 0, becomes 1 like the rest.
            EXPECT_EQ(c.status, i == t.playerCity ? 0 : 1);
            // Negative opinions are raised to 0 and others are kept: -1 gives 0, 6 stays 6.
            EXPECT_EQ(c.opinion, src.cities[i].opinion < 0 ? 0 : src.cities[i].opinion);
            EXPECT_EQ(c.index, i);
        }
    }
}

// Spells out a few results with literal values, independent of the comparison with the source
// campaigns above.
TEST(Catalogue, SandboxWorldsShowWhatTheCampaignHides) {
    Campaign histiaia = build("Histiaia sandbox");
    EXPECT_EQ(histiaia.cities[5].status, 0);
    EXPECT_EQ(histiaia.cities[0].name, "Athens");
    EXPECT_EQ(histiaia.cities[0].status, 1);
    // Both cities come from the Miletos campaign, so both sandboxes must show Thrace at position
    // 7.
    for (const char* key : {"Miletos sandbox", "Abydos sandbox"}) {
        Campaign s = build(key);
        EXPECT_EQ(s.cities[7].name, "Thrace");
        EXPECT_EQ(s.cities[7].status, 1) << key;
        EXPECT_TRUE(s.cities[7].visable) << key;
    }
    // Sparta's hostile neighbours start neutral.
    Campaign sparta = build("Sparta sandbox");
    EXPECT_EQ(sparta.cities[5].opinion, 0);
    // A positive opinion passes through unchanged, so the derivation does not simply reset them.
    EXPECT_EQ(sparta.cities[2].opinion, 6);
}

// The suffix is eight characters including its leading space. Text that merely contains it, as in
// "Sandbox sandbox city", comes back whole, and a string that is nothing but the suffix becomes
// empty.
TEST(Catalogue, SandboxSuffixComesOffOnlyAtTheEnd) {
    EXPECT_EQ(withoutSandboxSuffix("Athens sandbox"), "Athens");
    EXPECT_EQ(withoutSandboxSuffix("Athens"), "Athens");
    EXPECT_EQ(withoutSandboxSuffix("Naxos"), "Naxos");  // shorter than the suffix
    EXPECT_EQ(withoutSandboxSuffix("Sandbox sandbox city"), "Sandbox sandbox city");
    EXPECT_EQ(withoutSandboxSuffix(" sandbox"), "");
}
