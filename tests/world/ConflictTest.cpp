// Expeditions, attacks on the player and the outcome of each kind of battle.
#include "WorldFixture.h"

using worldtest::WorldFixture;

namespace {

// Drives the world's conflict record from dispatch or attack, through the pre-battle announcement,
// to outcome and homecoming, without playing a battle. The tests share world().conflictData:
// attackedBy() fills in a conflict, battleResult() stands in for the battlefield, and city status,
// opinion, army, treasury and messages are read afterwards. Battle types 0 to 3 are the player's
// expeditions (raid, conquest, quelling, breaking free); 4 to 6 are a raid, a conquest and an
// ouster aimed at the player. 99 as city or type means no conflict. Tests start in month 40, with
// Argos as city 1 at military strength 3.
class Conflicts : public WorldFixture {
  protected:
    // A battle as the battlefield reports it when the player leaves.
    void battleResult(bool won, int losses) {
        // A reference, so the writes below land in the world's own record, which
        // handleBattleOutcome() then works from.
        ConflictData& cd = world().conflictData;
        cd.playerWon = won;
        cd.playerLosses = losses;
        cd.battleMonth = -1;
        // Types 4 to 6 are fought at home: there is no march back, so returnMonth is -1 and the
        // losses leave the army at once. An expedition's soldiers already left the army at
        // dispatch, and its losses only show when the survivors return two months later.
        bool defending = cd.battleType >= 4;
        cd.returnMonth = defending ? -1 : time().totalMonths + 2;
        if (defending) inv().changeCurrentArmySize(-losses, false, false);
        // Has to run before handleBattleOutcome(), because a finished defence resets enemyCity to
        // 99 and the city to weaken would be lost. Argos at strength 3 ends at 1 either way: 3 - 2
        // after a defeat of the player, and 3 - 3 held at 1 after a victory.
        world().changeMilStr(cd.enemyCity, won ? -3 : -2);
        world().handleBattleOutcome();
    }
    // Serves the player's own expeditions too, with types 0 to 3. It leaves soldier counts,
    // armyHome and playerWon untouched, so a test that depends on those sets them itself.
    void attackedBy(int city, uint8_t type) {
        world().conflictData.enemyCity = static_cast<uint8_t>(city);
        world().conflictData.battleType = type;
        world().conflictData.battleMonth = time().totalMonths;
    }
};

TEST_F(Conflicts, DispatchPanelRefusalsAndTitle) {
    select(1);
    world().displayDispatchPanel(1);
    EXPECT_TRUE(sawInfoBox("No soldiers available!"));
    inv().items.currentArmySize = 30;
    inv().items.maxArmySize = 30;
    inv().items.authority = 3;
    world().displayDispatchPanel(1);
    EXPECT_TRUE(sawInfoBox("Not enough authority!"));
    EXPECT_FALSE(game->engine->ui.shown("dispatchPanel"));
    inv().items.authority = 10;
    city(1).towers = 2;
    // A leftover from an earlier visit to the panel; opening it must discard this number.
    world().soldiersToDispatch = 12;
    world().displayDispatchPanel(1);
    EXPECT_TRUE(game->engine->ui.shown("dispatchPanel"));
    EXPECT_EQ(world().soldiersToDispatch, 0) << "the panel starts from zero";
    // Opening the panel already enters the target city in the conflict record, before a soldier is
    // sent. That is why cancelDispatch() has to put 99 back, or the world would go on seeing a
    // conflict.
    EXPECT_EQ(world().conflictData.enemyCity, 1);
    EXPECT_EQ(world().tempType, 1);
    // The range is strength times 5 to strength times 7, here 3 x 5 = 15 and 3 x 7 = 21.
    EXPECT_EQ(label("dispatchPanel", "title"),
              "Conquer Argos<color=#7D7D7D>\n<size=30>They will have between  15  and  21  soldiers\nand two "
              "towers");
    EXPECT_EQ(label("dispatchPanel", "soldiers"), "Soldiers to send:  <size=53>0");
    EXPECT_FALSE(time().play);
    world().cancelDispatch();
    EXPECT_EQ(world().conflictData.enemyCity, 99);
    EXPECT_FALSE(game->engine->ui.shown("dispatchPanel"));
}

// The type is derived from the target's status when the panel opens: a rebel colony gives 2, an
// overlord gives 3, and the independent Argos of the previous test gives 1. Each panel is
// cancelled before the next opens, so no target carries over.
TEST_F(Conflicts, ExpeditionTypeFollowsTheCitysStatus) {
    inv().items.currentArmySize = 10;
    inv().items.authority = 10;
    city(2).status = cityStatus::rebelColony;
    select(2);
    world().displayDispatchPanel(1);
    EXPECT_EQ(world().tempType, 2);
    EXPECT_EQ(label("dispatchPanel", "title").rfind("Quell rebellion in Thera", 0), 0u);
    world().cancelDispatch();
    city(1).status = cityStatus::overlord;
    select(1);
    world().displayDispatchPanel(1);
    EXPECT_EQ(world().tempType, 3);
}

TEST_F(Conflicts, DispatchSendsNoMoreThanTheArmy) {
    inv().items.currentArmySize = 10;
    inv().items.maxArmySize = 10;
    inv().items.authority = 10;
    select(1);
    world().displayDispatchPanel(1);
    // The panel has just set the number to zero, so this dispatch is refused and the army stays at
    // home.
    world().dispatch();
    EXPECT_TRUE(sawInfoBox("Not enough soldiers!"));
    // The slider delivers a float, and the fraction is cut off rather than rounded: 7.9 gives 7,
    // so a soldier who is not fully selected is not sent.
    game->engine->ui.panel("dispatchPanel").slider("soldiers").value = 7.9f;
    world().getNrSoldiers();
    EXPECT_EQ(world().soldiersToDispatch, 7);
    // Bypasses the slider to show that dispatch() does its own limiting: 50 is cut to the 10
    // soldiers there are, and the army at home drops to 0 instead of going negative.
    world().soldiersToDispatch = 50;  // more than there are
    world().dispatch();
    const ConflictData& cd = world().conflictData;
    EXPECT_EQ(cd.playerSoldiers, 10);
    EXPECT_EQ(inv().items.currentArmySize, 0);
    EXPECT_FALSE(cd.armyHome);
    EXPECT_EQ(cd.battleType, 1);
    // The march takes three to five months, counted from month 40.
    EXPECT_GE(cd.battleMonth, 43);
    EXPECT_LE(cd.battleMonth, 45);
    EXPECT_GE(cd.enemySoldiers, 15);
    EXPECT_LE(cd.enemySoldiers, 21);
    // Sending an army costs 4 authority, 10 - 4 = 6, which is why 3 was too little in the panel
    // test.
    EXPECT_EQ(inv().items.authority, 6);
    EXPECT_TRUE(sawAnnouncement("Army is marching!"));
}

TEST_F(Conflicts, DefenceAnnouncementAndBribePrice) {
    inv().items.currentArmySize = 12;
    attackedBy(1, 5);
    world().beforeBattle(true);
    // Being a reference, cd also shows the enemy count after the second beforeBattle() call, so
    // both price checks use the count that belongs to their own announcement.
    const ConflictData& cd = world().conflictData;
    EXPECT_EQ(cd.playerSoldiers, 12);
    EXPECT_EQ(world().bribeAmount, cd.enemySoldiers * 3 + 5);
    EXPECT_EQ(button("battleAnnouncement", "bribe").label,
              std::to_string(world().bribeAmount) + "  <sprite=8>");
    EXPECT_TRUE(button("battleAnnouncement", "fight").visible);
    EXPECT_NE(label("battleAnnouncement", "text").find("what should we do?!"), std::string::npos);
    // A former overlord asks 20 silver more on top of the 3 per soldier, raising the fixed part
    // from 5 to 25. With no army left, the fight button disappears as well and the text changes.
    city(1).status = cityStatus::formerOverlord;
    inv().items.currentArmySize = 0;
    world().beforeBattle(true);
    EXPECT_EQ(world().bribeAmount, cd.enemySoldiers * 3 + 25);
    EXPECT_FALSE(button("battleAnnouncement", "fight").visible);
    EXPECT_NE(label("battleAnnouncement", "text").find("without an army we stand defenseless!"),
              std::string::npos);
}

TEST_F(Conflicts, OusterArmyAboveFifteenFightsWithThreeFewer) {
    // Equal bounds make the army size certain: strength x soldiers per point.
    city(1).status = cityStatus::overlord;
    // Each row gives soldiers per strength point, strength and the expected count. 8 x 2 = 16
    // becomes 13 and 7 x 3 = 21 becomes 18, while 5 x 3 = 15 stays 15, so the limit itself is not
    // reduced. 16 appears twice to show that the product counts, not its factors.
    struct Case {
        int perPoint, str, fights;
    } cases[] = {{8, 2, 13}, {5, 3, 15}, {4, 4, 13}, {7, 3, 18}};
    for (const Case& k : cases) {
        world().minNrAiSoldiers = world().maxNrAiSoldiers = k.perPoint;
        city(1).militaryStr = static_cast<int8_t>(k.str);
        attackedBy(1, 6);
        world().beforeBattle(true);
        EXPECT_EQ(world().conflictData.enemySoldiers, k.fights) << k.perPoint * k.str;
        // Clears the finished case so that the next row starts without a conflict in progress.
        world().resetConflict();
    }
    // A conquest army is never reduced.
    world().minNrAiSoldiers = world().maxNrAiSoldiers = 8;
    city(1).status = cityStatus::independent;
    city(1).militaryStr = 2;
    attackedBy(1, 5);
    world().beforeBattle(true);
    EXPECT_EQ(world().conflictData.enemySoldiers, 16);
}

// Type 1 is the player's own march on Argos, so there is nobody to pay off or surrender to, and
// the announcement leaves only the fight.
TEST_F(Conflicts, ExpeditionAnnouncementOffersOnlyTheFight) {
    attackedBy(1, 1);
    world().beforeBattle(true);
    EXPECT_TRUE(world().conflictData.northernBattle);
    EXPECT_FALSE(button("battleAnnouncement", "surrender").visible);
    EXPECT_FALSE(button("battleAnnouncement", "bribe").visible);
    EXPECT_TRUE(button("battleAnnouncement", "fight").visible);
    EXPECT_NE(label("battleAnnouncement", "text").find("Argos is now only a short march away."),
              std::string::npos);
}

TEST_F(Conflicts, BribeNeedsTheSilverAndEndsTheConflict) {
    attackedBy(1, 4);
    world().beforeBattle(true);
    // One silver short of the price: the refusal must leave both the treasury and the conflict
    // alone, so type 4 is still there for the second attempt.
    inv().items.treasury = world().bribeAmount - 1;
    world().bribe();
    EXPECT_TRUE(sawInfoBox("Not enough silver!"));
    EXPECT_EQ(world().conflictData.battleType, 4);
    inv().items.treasury = world().bribeAmount + 3;
    world().bribe();
    EXPECT_EQ(inv().items.treasury, 3);
    EXPECT_EQ(world().conflictData.battleType, 99);
    EXPECT_EQ(world().conflictData.enemyCity, 99);
    EXPECT_EQ(message("Enemy bribed!")["text"].asString(), "Our deep coffers have saved the day!");
}

TEST_F(Conflicts, SurrenderToARaidLosesSilverAndTheBestGood) {
    // The candidates are tried in the order food, wool, oil, and the weighted amount of each is
    // held against the plain amount of the best so far. The last row shows it: wool takes the lead
    // with 11 against 10 food, then oil needs to beat only 10, not 11, and does so with 10.8.
    struct Case {
        int treasury, food, wool, oil;
        const char* good;
        int silverTaken;
    } cases[] = {
        {50, 10, 10, 0, "wool", 50},  // 10 x 1.1 = 11 beats 10 food
        {-5, 10, 9, 0, "food", 0},    // 9.9 does not; a debt is not taken
        {0, 0, 0, 0, "nothing", 0},
        {10, 10, 10, 9, "oil", 10},  // 9 x 1.2 = 10.8 beats 10 wool
    };
    for (const Case& k : cases) {
        // Fresh items for each row, so that what the previous raid left behind cannot decide which
        // good is best.
        inv().items = Items();
        inv().items.stockpileCapacity = 100;
        inv().items.treasury = k.treasury;
        inv().items.foodStockpile = static_cast<int16_t>(k.food);
        inv().items.woolStockpile = static_cast<int16_t>(k.wool);
        inv().items.oilStockpile = static_cast<int16_t>(k.oil);
        inv().items.currentStockpile = static_cast<int16_t>(k.food + k.wool + k.oil);
        attackedBy(1, 4);
        world().surrender();
        EXPECT_EQ(world().conflictData.battleType, 99);
        std::string text = message("Raid!")["text"].asString();
        EXPECT_NE(text.find("stealing " + std::to_string(k.silverTaken) + " silver and "), std::string::npos)
            << text;
        EXPECT_NE(text.find(std::string(" ") + k.good + " from us!"), std::string::npos) << text;
        // The chosen good is taken completely, not in part. In the empty case the name is
        // "nothing", for which checkItem() gives 0 too.
        EXPECT_EQ(inv().checkItem(k.good), 0) << k.good;
        EXPECT_EQ(inv().items.treasury, k.treasury - k.silverTaken);
    }
}

// Runs the whole path of an expedition: panel, dispatch, battle, then the monthly events that
// bring the army home. The opinion is set to 1 outright, so the former -6 has no influence on it.
TEST_F(Conflicts, ConquestWonMakesATributaryAtOpinionOne) {
    inv().items.currentArmySize = 20;
    inv().items.authority = 10;
    city(1).opinion = -6;
    select(1);
    world().displayDispatchPanel(1);
    world().soldiersToDispatch = 20;
    world().dispatch();
    battleResult(true, 4);
    EXPECT_EQ(city(1).status, cityStatus::tributary);
    EXPECT_EQ(city(1).opinion, 1);
    EXPECT_EQ(city(1).militaryStr, 1);
    EXPECT_EQ(label("cityPanel", "opinion"), "Opinion  <size=36>1</size>       Military  <size=36>1")
        << "a direct setting refreshes the panel";
    EXPECT_NE(message("Argos conquered!")["text"].asString().find("Argos must now pay us an annual tribute"),
              std::string::npos);
    EXPECT_EQ(world().conflictData.enemyCity, 1) << "the expedition lives on until the army is home";
    // Two months later the survivors come home.
    time().totalMonths += 2;
    // The month now equals the returnMonth set by battleResult(), so the monthly events bring the
    // army in: 20 sent less 4 lost gives 16. Only this arrival frees the conflict record for a new
    // one.
    world().monthlyEvents();
    EXPECT_EQ(inv().items.currentArmySize, 16);
    EXPECT_TRUE(world().conflictData.armyHome);
    EXPECT_EQ(world().conflictData.enemyCity, 99);
    EXPECT_EQ(message("Victorious soldiers return!")["text"].asString(),
              "Our glorious army is back. It suffered 4 casualties in the great battle, so 16 out of the "
              "original 20 "
              "soldiers have returned.");
}

// The capacity does not hold back returning soldiers: 8 at home plus 6 - 1 = 5 survivors make 13,
// although the limit is 10. The lost conquest has also taken 5 points from an opinion that started
// at 0.
TEST_F(Conflicts, SurvivorsComeHomeBeyondTheArmysCapacity) {
    inv().items.maxArmySize = 10;
    inv().items.currentArmySize = 8;
    attackedBy(1, 1);
    world().conflictData.playerSoldiers = 6;
    world().conflictData.armyHome = false;
    battleResult(false, 1);
    EXPECT_EQ(city(1).opinion, -5);
    world().armyReturns();
    EXPECT_EQ(inv().items.currentArmySize, 13);
    EXPECT_NE(message("Defeated soldiers return!")["text"].asString().find("so 5 out of the original 6"),
              std::string::npos);
}

// A failed attempt takes 2 points of opinion and leaves the rebellion running, so the same city
// can be attacked again. Success sets the opinion to 1 whatever it was, and clears the months of
// rebellion along with the status.
TEST_F(Conflicts, QuellWonAndLost) {
    city(2).status = cityStatus::rebelColony;
    city(2).rebellionMonths = 12;
    city(2).opinion = -4;
    attackedBy(2, 2);
    battleResult(false, 0);
    EXPECT_EQ(city(2).status, cityStatus::rebelColony);
    EXPECT_EQ(city(2).opinion, -6);
    EXPECT_EQ(message("Rebellion in Thera continues!")["indicator"].asInt(), 2);
    attackedBy(2, 2);
    battleResult(true, 0);
    EXPECT_EQ(city(2).status, cityStatus::colony);
    EXPECT_EQ(city(2).opinion, 1);
    EXPECT_EQ(city(2).rebellionMonths, 0);
    EXPECT_FALSE(message("Rebellion in Thera quelled!").find("title") == nullptr);
}

// Opinion falls in both outcomes, by 5 after a defeat and by 1 after a victory. Only the victory
// changes the status.
TEST_F(Conflicts, BreakFreeExpedition) {
    city(1).status = cityStatus::overlord;
    city(1).opinion = 0;
    attackedBy(1, 3);
    battleResult(false, 0);
    EXPECT_EQ(city(1).opinion, -5);
    EXPECT_EQ(city(1).status, cityStatus::overlord);
    attackedBy(1, 3);
    battleResult(true, 0);
    EXPECT_EQ(city(1).opinion, -6);
    EXPECT_EQ(city(1).status, cityStatus::independent);
    EXPECT_EQ(message("Independance!")["text"].asString(), "");
}

TEST_F(Conflicts, RaidExpeditionCostsOpinionAndBringsLoot) {
    city(1).opinion = 3;
    city(1).sellTypeB = "oil";
    attackedBy(1, 0);
    world().conflictData.playerSoldiers = 10;
    battleResult(true, 2);
    // A raid costs 5 points of opinion even when it is won: 3 - 5 = -2. The loot is not credited
    // until armyReturns().
    EXPECT_EQ(city(1).opinion, -2);
    world().armyReturns();
    int wool = inv().items.woolStockpile;
    int oil = inv().items.oilStockpile;
    EXPECT_GE(wool, 5);
    EXPECT_LE(wool, 14);
    EXPECT_GE(oil, 5);
    EXPECT_LE(oil, 14);
    int silver = inv().items.treasury;
    EXPECT_GE(silver, 20);
    EXPECT_LE(silver, 49);
    EXPECT_EQ(message("Raided loot arrives!")["text"].asString(),
              "Our triumphant army has brought with them " + std::to_string(wool) + " wool, " +
                  std::to_string(oil) + " oil, and " + std::to_string(silver) +
                  " silver which was taken by force from Argos.");
}

TEST_F(Conflicts, SmallLootTriplesTheSilver) {
    // Room for 5 units only: 5 wool, nothing more; then with room for 3, 3 wool and the silver tripled.
    int capacities[] = {5, 3, 0};
    // The smallest wool haul is 5, so each capacity here fills up and fixes the amount. Untripled
    // silver runs from 20 to 49 and tripled silver from 60 upwards; the ranges do not overlap,
    // which lets the amount alone show whether tripling took place.
    for (int cap : capacities) {
        inv().items = Items();
        inv().items.stockpileCapacity = static_cast<int16_t>(cap);
        attackedBy(1, 0);
        world().conflictData.playerWon = true;
        world().armyReturns();
        int silver = inv().items.treasury;
        std::string text = message("Raided loot arrives!")["text"].asString();
        if (cap == 5) {
            EXPECT_LE(silver, 49);
            EXPECT_NE(text.find("5 wool and " + std::to_string(silver) + " silver"), std::string::npos)
                << text;
        } else if (cap == 3) {
            EXPECT_GE(silver, 60);
            EXPECT_EQ(silver % 3, 0);
            EXPECT_NE(text.find("3 wool and "), std::string::npos) << text;
        } else {
            EXPECT_GE(silver, 60);
            EXPECT_NE(text.find("with them " + std::to_string(silver) + " silver which"), std::string::npos)
                << text;
        }
    }
}

// A defence is settled within handleBattleOutcome(): 10 - 6 = 4 soldiers remain, the silver is
// gone and the record is free again, with no return journey to wait for.
TEST_F(Conflicts, LostRaidDefenceTakesLossesAtOnce) {
    inv().items.currentArmySize = 10;
    inv().items.treasury = 30;
    attackedBy(1, 4);
    world().beforeBattle(true);
    battleResult(false, 6);
    EXPECT_EQ(inv().items.currentArmySize, 4);
    EXPECT_EQ(inv().items.treasury, 0);
    EXPECT_EQ(world().conflictData.battleType, 99);
    EXPECT_EQ(city(1).militaryStr, 1);
}

TEST_F(Conflicts, ConquestOfThePlayer) {
    // An overlord already in place, to show that a new conqueror replaces it: city 3 becomes a
    // former overlord, so the player does not end up with two.
    city(3).status = cityStatus::overlord;
    city(1).opinion = -4;
    attackedBy(1, 5);
    battleResult(false, 0);
    EXPECT_EQ(city(1).status, cityStatus::overlord);
    EXPECT_EQ(city(1).opinion, 1);
    EXPECT_EQ(city(3).status, cityStatus::formerOverlord);
    EXPECT_EQ(
        message("Defeat!")["text"].asString().rfind(
            "The army from Argos has conquered our city! We must now pay them an annual tribute of 4 oil ",
            0),
        0u);
    // The first defence has closed its conflict, so a second can be entered. Beating it off leaves
    // the attacker's status as it was.
    attackedBy(2, 5);
    battleResult(true, 0);
    EXPECT_NE(message("Conquest averted!")["text"].asString().find("halting Thera's ambition"),
              std::string::npos);
    EXPECT_EQ(city(2).status, cityStatus::colony);
}

// Giving in to an ouster ends the game, whereas giving in to a raid costs only goods and silver.
// The conflict record is still cleared.
TEST_F(Conflicts, SurrenderingToAnOusterEndsTheGame) {
    city(1).status = cityStatus::overlord;
    attackedBy(1, 6);
    world().beforeBattle(false);
    world().surrender();
    EXPECT_TRUE(game->engine->ui.shown("gameOverPanel"));
    EXPECT_FALSE(time().play) << "the game-over panel keeps the clock stopped";
    EXPECT_EQ(world().conflictData.battleType, 99);
}

TEST_F(Conflicts, RaidOnThePlayerRepelled) {
    inv().items.treasury = 30;
    inv().items.currentArmySize = 10;
    attackedBy(1, 4);
    world().beforeBattle(true);
    battleResult(true, 3);
    EXPECT_EQ(inv().items.treasury, 30);
    EXPECT_EQ(inv().items.currentArmySize, 7);
    EXPECT_EQ(city(1).militaryStr, 1) << "3 - 3, never below 1";
    EXPECT_EQ(
        message("Raid averted!")["text"].asString(),
        "Our city has been spared! The enemy army was turned back, getting none of our valuable resources!");
    EXPECT_EQ(world().conflictData.battleType, 99);
}

TEST_F(Conflicts, OusterWonFreesThePlayer) {
    city(1).status = cityStatus::overlord;
    city(1).opinion = -3;
    attackedBy(1, 6);
    battleResult(true, 0);
    EXPECT_EQ(city(1).status, cityStatus::independent);
    // Unlike a won conquest or quelling, which set the opinion to 1, a repelled ouster leaves the
    // overlord's opinion alone.
    EXPECT_EQ(city(1).opinion, -3);
    EXPECT_FALSE(message("Independance gained!").find("title") == nullptr);
}

TEST_F(Conflicts, ArmyEntryOfTheCityPanel) {
    attackedBy(1, 5);
    // Index 100 selects the marching army instead of a city.
    select(100);
    EXPECT_EQ(label("cityPanel", "title"),
              "<size=50><b><color=#646464>Argosn army</color></b><size=32>\nMarching towards our city!");
    world().resetConflict();
    // The return month is what turns the entry into a homecoming. Once it is back at -1 the text
    // falls to the plain form, even though playerWon is still set, and the place after "towards"
    // stays empty because the reset left no target city.
    world().conflictData.returnMonth = 42;
    world().conflictData.playerWon = true;
    world().updateCityPanel(100);
    EXPECT_NE(label("cityPanel", "title").find("Marching triumphantly back home"), std::string::npos);
    world().conflictData.returnMonth = -1;
    world().updateCityPanel(100);
    EXPECT_EQ(label("cityPanel", "title"),
              "<size=50><b><color=#646464>Our army</color></b><size=32>\nMarching towards ");
    // A conflict ending under the army entry returns the selection to our city.
    attackedBy(1, 4);
    select(100);
    world().surrender();
    EXPECT_EQ(world().currentCityIndex, 0);
}

// The first raid is set for month 43 and queues its second warning for 42, one month before the
// battle. The second call, for city 2, finds a conflict under way and must not overwrite it.
TEST_F(Conflicts, ScriptedRaidWaitsForNoConflict) {
    world().customRaid(2, 1);
    EXPECT_EQ(world().conflictData.battleType, 4);
    EXPECT_EQ(world().conflictData.battleMonth, 43);
    EXPECT_EQ(world().lastAiAttack, 43);
    ASSERT_EQ(world().waitingInterractions.size(), 1u);
    EXPECT_EQ(world().waitingInterractions[0].arrivalMonth, 42);
    EXPECT_NE(message("Raiders from Argos")["text"].asString().find("a group of Argosns is preparing"),
              std::string::npos);
    world().customRaid(2, 2);
    EXPECT_EQ(world().conflictData.enemyCity, 1);
}

TEST_F(Conflicts, EnemyArmySize) {
    city(1).militaryStr = 3;
    // The first flag asks for the largest army, 3 x 7 = 21, and the second for the smallest, 3 x 5
    // = 15. With neither, the size is random between the two, hence the repeated draws. 99, the
    // mark for no enemy, gives 0 soldiers.
    EXPECT_EQ(world().getEnemySoldiers(1, true, false), 21);
    EXPECT_EQ(world().getEnemySoldiers(1, false, true), 15);
    for (int k = 0; k < 50; ++k) {
        int n = world().getEnemySoldiers(1);
        EXPECT_GE(n, 15);
        EXPECT_LE(n, 21);
    }
    EXPECT_EQ(world().getEnemySoldiers(99), 0);
}

}  // namespace
