// The eight challenges: one won per check, in slot order; none in free mode; the panel.
#include "CampaignTestUtil.h"

namespace {

// Drives the challenge checks by hand and reads the outcome from the preference store, the
// announcement notices and the panels. A won challenge is a preference key carrying its name, so a
// test can seed a win by setting the key and undo it by deleting it. State builds up inside a
// test: cities, buildings and keys left by one step are the starting point of the next, so the
// order of steps matters.
class Challenges : public testutil::CampaignFixture {
  public:
    Challenges() : CampaignFixture("challenges") {}
    Items& items() { return InventoryScript::r->items; }
    bool won(const char* key) { return eng::Engine::r->prefs.hasKey(key); }
};

}  // namespace

TEST_F(Challenges, OneChallengePerCheckInSlotOrder) {
    useEpisode({Goal(GoalType::endless, 0, "")});
    // All three conditions hold before the first check, so only the limit of one win per call can
    // spread the wins over three calls.
    items().treasury = 1000;
    items().authority = 100;
    items().workerSupply = 20;
    gs.checkChallenges();
    EXPECT_TRUE(won("Midas"));
    EXPECT_FALSE(won("Autocrat"));
    EXPECT_EQ(noticesOf("announcement"), std::vector<std::string>{"'Midas'  challenge completed!"});
    gs.checkChallenges();
    EXPECT_TRUE(won("Autocrat"));
    EXPECT_FALSE(won("Megalopolis"));
    gs.checkChallenges();
    EXPECT_TRUE(won("Megalopolis"));
    gs.checkChallenges();  // nothing left that holds
    EXPECT_EQ(noticesOf("announcement").size(), 3u);
    EXPECT_EQ(noticesOf("announcement").back(), "'Megalopolis'  challenge completed!");
}

TEST_F(Challenges, BuildingAndWorldChallenges) {
    useEpisode({Goal(GoalType::endless, 0, "")});
    setCompleted(12, 3);
    gs.checkChallenges();
    EXPECT_TRUE(won("Devout"));

    // Nine standing buildings and a ruin make ten in all, but only nine that count; the next
    // standing one wins.
    for (int i = 0; i < 9; ++i) addBuilding(2, true);
    addBuilding(2, true, true);  // a ruin does not count
    gs.checkChallenges();
    EXPECT_FALSE(won("Fancy living"));
    addBuilding(2, true);
    gs.checkChallenges();
    EXPECT_TRUE(won("Fancy living"));

    auto& cities = gs.currentCampaign.cities;
    // Cities at status 0, 9 and 2 do not block Hegemon beside those at 4, which leaves city 6 at
    // status 5 as the one obstacle.
    for (auto& c : cities) c.status = 4;
    cities[0].status = 0;
    cities[3].status = 9;
    cities[5].status = 2;
    cities[6].status = 5;  // a rebelling colony is not ruled
    gs.checkChallenges();
    EXPECT_FALSE(won("Hegemon"));
    cities[6].status = 2;
    gs.checkChallenges();
    EXPECT_TRUE(won("Hegemon"));

    // Beloved: every city not at 10 opinion is our own or closed.
    for (auto& c : cities) c.opinion = 10;
    // The statuses set for Hegemon still apply: city 0 is at 0 and city 3 at 9, so their low
    // opinions are ignored, while city 4 is at 4 and its opinion of 9 falls one short.
    cities[0].opinion = 3;
    cities[3].opinion = -4;
    cities[4].opinion = 9;
    gs.checkChallenges();
    EXPECT_FALSE(won("Beloved"));
    cities[4].opinion = 10;
    gs.checkChallenges();
    EXPECT_TRUE(won("Beloved"));
}

TEST_F(Challenges, NothingIsWonInFreeMode) {
    useEpisode({Goal(GoalType::endless, 0, "")});
    gs.freeMode = true;
    items().treasury = 5000;
    gs.checkChallenges();
    EXPECT_FALSE(won("Midas"));
    for (const char* c : {"Neapolis", "Athens", "Sparta", "Corinth", "Naxos", "Miletos"})
        eng::Engine::r->prefs.setInt(std::string(c) + " done", 1);
    gs.checkHeroChallange();
    EXPECT_FALSE(won("Hero"));
}

TEST_F(Challenges, HeroNeedsEveryCampaign) {
    useEpisode({Goal(GoalType::endless, 0, "")});
    for (const char* c : {"Neapolis", "Athens", "Sparta", "Corinth", "Naxos"})
        eng::Engine::r->prefs.setInt(std::string(c) + " done", 1);
    // This makes six done keys, yet Miletos is missing: the check asks for particular names, not
    // for a number of keys.
    eng::Engine::r->prefs.setInt("Histiaia done", 1);
    gs.checkHeroChallange();
    EXPECT_FALSE(won("Hero"));
    eng::Engine::r->prefs.setInt("Miletos done", 1);
    gs.checkHeroChallange();
    EXPECT_TRUE(won("Hero"));
    EXPECT_EQ(noticesOf("announcement"), std::vector<std::string>{"'Hero'  challenge achieved!"});
    gs.checkHeroChallange();
    EXPECT_EQ(noticesOf("announcement").size(), 1u);
    // The monthly check never hands out Hero.
    eng::Engine::r->prefs.deleteKey("Hero");
    // The six done keys are still set and the Hero key is gone, so a check that looked at Hero
    // would award it again.
    gs.checkChallenges();
    EXPECT_FALSE(won("Hero"));
}

TEST_F(Challenges, PanelPaintsWonChallengesInTheirColours) {
    eng::Engine::r->prefs.setInt("Midas", 1);
    gs.openChallenges();
    auto& p = panel("challengePanel");
    EXPECT_TRUE(eng::Engine::r->ui.shown("challengePanel"));
    EXPECT_EQ(p.label("desc").text, "");
    // Tints are packed as red, green, blue, alpha. Midas sits in slot 1 and is opaque; slots not
    // won are grey with alpha 0x64, 100 of 255.
    EXPECT_EQ(p.image("frame1").tint, 0xFFFFFFFFu);
    EXPECT_EQ(p.image("icon1").tint, 0xB1C8D4FFu);  // 177, 200, 212
    EXPECT_EQ(p.image("frame0").tint, 0xAFAFAF64u);
    EXPECT_EQ(p.image("icon7").tint, 0xAFAFAF64u);
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(p.image("select" + std::to_string(i)).visible);

    const std::string grey = StandardColors::r->lightGreyTxt;
    gs.openChallenge("Midas");
    EXPECT_EQ(p.label("desc").text, "Midas\n" + grey + "<size=38>Have 1000 silver" +
                                        StandardColors::r->goodGreenTxt + "\n<size=32>Completed!");
    EXPECT_TRUE(p.image("select1").visible);
    gs.openChallenge("Beloved");
    EXPECT_EQ(p.label("desc").text, "Beloved\n" + grey + "<size=38>Have 10 opinion with all cities");
    EXPECT_FALSE(p.image("select1").visible);
}

TEST_F(Challenges, CampaignMenuMarksFollowTheDoneKeys) {
    eng::Engine::r->prefs.setInt("Corinth done", 1);
    eng::Engine::r->prefs.setInt("Histiaia done", 1);  // not a campaign's own city
    gs.setComplInds();
    auto& page = panel("campPage");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(page.image("complInd" + std::to_string(i)).visible, i == 3) << i;
}
