// The tactical battle: field, morale, melee, ranks, towers, stances, flight and the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../TestUtil.h"
#include "battle/BattleScript.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "world/WorldScript.h"

namespace {

// Tests the battle by driving BattleScript inside a started console game. SetUp swaps the
// campaign's cities for three small ones, setup writes a conflict and hands it to setupBattle, and
// a test then places soldiers with field, calls single steps or ticks whole turns, and reads back
// the grid, soldiers, arrows and panels. On the grid 0 is empty, 1 the player's soldier, 2 the
// enemy's and 3 one who has fallen but is not yet cleared by moveSoldiers. The game's objects are
// reached through static pointers, so they are usable only while g is alive.
class BattleTest : public ::testing::Test {
  protected:
    std::unique_ptr<testutil::ConsoleGame> g;
    // The campaign's own cities, kept so that TearDown can put them back.
    std::vector<City> oldCities;
    // Looked up anew on each call, and usable only once SetUp has built the game.
    std::vector<City>& cities() { return GlobalScript::r->currentCampaign.cities; }
    City& city(int i) { return cities()[i]; }
    BattleScript* b = nullptr;

    void SetUp() override {
        // The test's name gives each test its own data folder, and the fixed seed 7 makes the
        // random rolls repeatable.
        g = std::make_unique<testutil::ConsoleGame>(
            std::string("battle-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), 7);
        // Must be copied before the assign below, which overwrites the campaign's array in place.
        oldCities = cities();
        cities().assign(3, City{});
        city(0).index = 0;
        city(0).name = "Neapolis";
        city(0).status = cityStatus::own;
        city(1).index = 1;
        city(1).name = "Athens";
        city(1).adjective = "Athenian";
        city(1).status = cityStatus::independent;
        city(1).militaryStr = 5;
        city(2).index = 2;
        city(2).name = "Abydos";
        b = BattleScript::r;
        // 99 means no god and no advisor, so morale carries no bonus unless a test sets one.
        if (ConstructionScript::r) {
            ConstructionScript::r->choosenGod = 99;
            ConstructionScript::r->hiredAdvisors = {99, 99, 99};
        }
        // No turn routine may be left running, or turns would pass beside the ones a test plays
        // itself.
        eng::Engine::r->scheduler.stopAll("BattleScript.battleTurns");
        // The calendar stands still, as it does through every battle.
        TimeScript::r->play = false;
    }
    // Runs before the members are destroyed, so the game that owns the array still exists.
    void TearDown() override { cities() = oldCities; }

    // Fills the world's live conflict record from defaults and returns a reference to it, so a
    // test can change one more field before setupBattle reads it. The enemy is city 1, Athens.
    ConflictData& conflict(int32_t player, int32_t enemy, uint8_t type, bool northern) {
        ConflictData& cd = WorldScript::r->conflictData;
        cd = ConflictData{};
        cd.enemyCity = 1;
        cd.playerSoldiers = player;
        cd.enemySoldiers = enemy;
        cd.battleType = type;
        cd.northernBattle = northern;
        return cd;
    }

    // The defaults describe an attack on Athens with the player in the south and the enemy in the
    // north.
    bool setup(int32_t player, int32_t enemy, uint8_t type = 1, bool northern = true) {
        return b->setupBattle(conflict(player, enemy, type, northern));
    }

    int count(uint8_t v) const {
        int n = 0;
        for (auto& col : b->tileGrid)
            for (uint8_t t : col) n += t == v;
        return n;
    }
    int countRow(int z, uint8_t v) const {
        int n = 0;
        for (int x = 0; x < b->gridWidth; ++x) n += b->tile(x, z) == v;
        return n;
    }
    // Replaces the field with soldiers on exactly these tiles.
    void field(const std::vector<std::tuple<int, int, uint8_t>>& tiles) {
        // The nodes go first, while the lists still hold their handles.
        for (const Soldier& s : b->soldiers) eng::Engine::r->scene.destroy(s.g);
        for (const Arrow& a : b->arrows) eng::Engine::r->scene.destroy(a.g);
        b->soldiers.clear();
        b->arrows.clear();
        // createSoldiers builds its soldiers from the tiles, so the grid is written before it is
        // called. Army sizes and morale keep the values from setup: after setup(10, 10), a field
        // of two soldiers still counts ten a side.
        b->tileGrid.assign(b->gridWidth, std::vector<uint8_t>(b->gridDepth, 0));
        for (auto [x, z, v] : tiles) b->tileGrid[x][z] = v;
        b->createSoldiers();
    }
    // Skips the dead, unlike soldierById. Both return pointers into b->soldiers, which go stale
    // when that list changes, so tests keep ids instead.
    const Soldier* soldierOn(int x, int z) const {
        for (const Soldier& s : b->soldiers)
            if (!s.dead && s.locX == x && s.locZ == z) return &s;
        return nullptr;
    }
    const Soldier* soldierById(int id) const {
        for (const Soldier& s : b->soldiers)
            if (s.id == id) return &s;
        return nullptr;
    }
    // Ticks until the next turn has been played.
    void playTurnByTicks() {
        // The limit of 200 ticks keeps a stuck battle from hanging the test, and a battle that
        // ends stops the loop too.
        int turn = b->turnCount;
        for (int i = 0; i < 200 && b->turnCount == turn && !b->battleHasEnded; ++i) b->tick();
    }
    eng::UiPanel& panel(const char* name) { return eng::Engine::r->ui.panel(name); }
};

// ---------------------------------------------------------------- field and formation

TEST_F(BattleTest, FieldSizeAndFormationFollowTheLargerArmy) {
    struct Case {
        int32_t player, enemy;
        bool northern;
        int columns, firstCol;
        int32_t pTaken, eTaken;
    };
    // Each side has at most 21 columns of 5 rows, so 200 and 120 soldiers both enter as 105. The
    // used columns are centred on column 10: ten of them start at 6, six at 8 and a single one at
    // 10.
    const Case cases[] = {
        {25, 30, false, 10, 6, 25, 30},   {30, 25, true, 10, 6, 30, 25}, {12, 4, true, 6, 8, 12, 4},
        {3, 1, false, 1, 10, 3, 1},       {1, 3, true, 1, 10, 1, 3},     {200, 10, true, 21, 0, 105, 10},
        {120, 90, false, 21, 0, 105, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.player) + " v " + std::to_string(c.enemy));
        // Each case sets up a new battle over the last one, so nothing of the earlier field may
        // remain.
        ASSERT_TRUE(setup(c.player, c.enemy, 1, c.northern));
        EXPECT_EQ(b->pOrigArmySize, c.pTaken);
        EXPECT_EQ(b->eOrigArmySize, c.eTaken);
        EXPECT_EQ(b->pArmySize, c.pTaken);
        EXPECT_EQ(count(1), c.pTaken);
        EXPECT_EQ(count(2), c.eTaken);
        EXPECT_EQ(b->northSide, c.northern ? 2 : 1);
        EXPECT_EQ(b->southSide, c.northern ? 1 : 2);
        // Only the used columns hold soldiers, and each half fills from its front row back.
        for (int x = 0; x < 21; ++x)
            for (int z = 0; z < 10; ++z) {
                bool used = x >= c.firstCol && x < c.firstCol + c.columns;
                if (!used) {
                    EXPECT_EQ(b->tile(x, z), 0) << x << "," << z;
                }
            }
        // northern means that the enemy holds the north, so the two numbers swap sides with it.
        int32_t south = c.northern ? c.pTaken : c.eTaken, north = c.northern ? c.eTaken : c.pTaken;
        // k counts rows back from the front, which is row 4 in the south and row 5 in the north.
        // With 25 soldiers on 10 columns the clamp gives 10, 10, 5, 0 and 0.
        for (int k = 0; k < 5; ++k) {
            int fullS = std::clamp(south - k * c.columns, 0, c.columns);
            int fullN = std::clamp(north - k * c.columns, 0, c.columns);
            EXPECT_EQ(countRow(4 - k, b->southSide), fullS) << "south row " << 4 - k;
            EXPECT_EQ(countRow(5 + k, b->northSide), fullN) << "north row " << 5 + k;
            // A part-filled row starts at the first used column.
            if (fullS > 0) {
                EXPECT_EQ(b->tile(c.firstCol, 4 - k), b->southSide);
            }
        }
        EXPECT_EQ(b->soldiers.size(), size_t(c.pTaken + c.eTaken));
    }
}

TEST_F(BattleTest, ThirtyAgainstTwentyFiveFillsThreeRowsAndTwoAndAHalf) {
    ASSERT_TRUE(setup(25, 30, 1, false));  // the player holds the north
    for (int x = 6; x <= 15; ++x) {
        // 30 enemies on 10 columns fill rows 4, 3 and 2.
        for (int z : {2, 3, 4}) EXPECT_EQ(b->tile(x, z), 2);
        for (int z : {5, 6}) EXPECT_EQ(b->tile(x, z), 1);
        // The player's 25 fill rows 5 and 6, and the remaining 5 stand on columns 6 to 10 of row
        // 7.
        EXPECT_EQ(b->tile(x, 7), x <= 10 ? 1 : 0);
    }
}

TEST_F(BattleTest, SoldiersAreCreatedColumnByColumnOnTheField) {
    ASSERT_TRUE(setup(3, 1, 4, true));  // a defence: the episode's battle location
    ASSERT_EQ(b->soldiers.size(), 4u);
    // Column 10 only: rows 2, 3, 4 hold the player's three, row 5 the enemy's one.
    int expectZ[] = {2, 3, 4, 5};
    // Ids follow the order of creation. With one column in use they run from south to north across
    // both armies, so ids 0 to 2 are the player's and 3 is the enemy's.
    for (int i = 0; i < 4; ++i) {
        const Soldier& s = b->soldiers[i];
        EXPECT_EQ(s.id, i);
        EXPECT_EQ(s.locX, 10);
        EXPECT_EQ(s.locZ, expectZ[i]);
        EXPECT_TRUE(s.hasArrived);
        const eng::SceneNode* n = eng::Engine::r->scene.get(s.g);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->layer, "battle");
        EXPECT_EQ(n->model, i < 3 ? "soldierPlayer" : "soldierEnemy");
        EXPECT_FLOAT_EQ(n->pos.x, b->battleLocation.x + 10);
        EXPECT_FLOAT_EQ(n->pos.z, b->battleLocation.z + expectZ[i]);
        // The two sides face each other: the southern soldiers keep rotation 0 and the northern
        // ones are turned by 180.
        EXPECT_FLOAT_EQ(n->rot.y, i < 3 ? 0.f : 180.f);
    }
    EXPECT_FALSE(b->playerAttacks);
    // The camera glides to the middle of the grid and stays there.
    const Episode& ep = GlobalScript::r->currentEpisode();
    EXPECT_EQ(CameraScript::r->moveLoc,
              (eng::Vec3{ep.battleLocX + 10.f, ep.battleLocY, ep.battleLocZ + 5.f}));
    EXPECT_TRUE(CameraScript::r->dontMove);
    EXPECT_TRUE(eng::Engine::r->ui.shown("battlePanel"));
    // A defence is named after our own city; the next test shows an attack named after the
    // enemy's.
    EXPECT_EQ(panel("battlePanel").label("title").text, "Battle of Neapolis");
    EXPECT_EQ(
        panel("battlePanel").label("text").text,
        "1 Athenian soldiers are marching towards the city. Our army stand ready to repell the invaders!");
    EXPECT_TRUE(panel("battlePanel").button("start").visible);
    EXPECT_FALSE(panel("battlePanel").button("return").visible);
}

TEST_F(BattleTest, AttackPanelNamesTheEnemyCity) {
    ASSERT_TRUE(setup(10, 12));
    EXPECT_TRUE(b->playerAttacks);
    EXPECT_EQ(panel("battlePanel").label("title").text, "Battle of Athens");
    EXPECT_EQ(panel("battlePanel").label("text").text,
              "Our army has reached Athens, the enemy has mustered 12 soldiers to defend their city!");
    // An attack is fought at the fixed foreign field, not at the episode's battle location.
    EXPECT_FLOAT_EQ(b->battleLocation.x, BattleScript::foreignFieldX);
    EXPECT_FLOAT_EQ(b->battleLocation.z, BattleScript::foreignFieldZ);
}

TEST_F(BattleTest, NoEnemyCityIsRefusedAndTheConflictReset) {
    ConflictData& cd = conflict(10, 10, 1, true);
    // 99 is no city. cd refers to the live record, so the change is what setupBattle sees.
    cd.enemyCity = 99;
    std::vector<std::string> lines;
    eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
    EXPECT_FALSE(b->setupBattle(cd));
    // The sink holds a reference to the local lines, so it must be taken off before they go out of
    // scope.
    eng::setLogSink(nullptr);
    EXPECT_FALSE(b->inBattle);
    // 99 in both fields is the cleared state, which shows that the refusal also reset the
    // conflict.
    EXPECT_EQ(WorldScript::r->conflictData.battleType, 99);
    EXPECT_EQ(WorldScript::r->conflictData.enemyCity, 99);
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(), [](auto& l) { return l.find("no enemy city") != l.npos; }));
    // A fade started for the refused battle leaves the view in the city.
    b->startFade();
    // 1.2 seconds outlasts the whole fade, including the point where a valid battle would switch
    // to the foreign field.
    g->game->advance(1.2);
    EXPECT_FALSE(b->onForeignField);
}

// ---------------------------------------------------------------- morale

TEST_F(BattleTest, MoraleFromSizeWithAresAndTheGeneral) {
    struct Case {
        int32_t soldiers;
        uint8_t god;
        std::array<uint8_t, 3> advisors;
        int32_t morale;
        std::string label;
    };
    // Base morale is a third of the soldiers, rounded down, plus one: 30 gives 11 and 1 gives 1.
    // God 6 adds 2 and advisor 1 adds 1 in whichever slot he stands, so both together give 14. The
    // other god and advisors listed add nothing.
    const Case cases[] = {
        {30, 99, {99, 99, 99}, 11, "11"},    {30, 6, {99, 99, 99}, 13, "11 + 2"},
        {30, 99, {99, 99, 1}, 12, "11 + 1"}, {30, 6, {1, 99, 99}, 14, "11 + 3"},
        {30, 3, {2, 0, 99}, 11, "11"},       {1, 99, {99, 99, 99}, 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ConstructionScript::r->choosenGod = c.god;
        ConstructionScript::r->hiredAdvisors = c.advisors;
        ASSERT_TRUE(setup(c.soldiers, 30));
        EXPECT_EQ(b->pMorale, c.morale);
        EXPECT_EQ(b->pOrigMorale, c.morale);
        EXPECT_EQ(b->eMorale, 11);  // the enemy never has a bonus
        EXPECT_EQ(panel("battleHud").label("pMorale").text, c.label);
        // The bar's maximum includes the bonus, so it starts full.
        EXPECT_FLOAT_EQ(panel("battleHud").slider("pMoraleBar").max, float(c.morale));
    }
    // The last case is still set up, with one soldier and no bonus, hence the expected "1".
    b->startBattle();
    EXPECT_EQ(panel("battleHud").label("pMorale").text, "1");  // the start redraws the bar
}

TEST_F(BattleTest, ASingleLossEndsABattleOfOne) {
    ASSERT_TRUE(setup(1, 3, 1, true));
    b->startBattle();
    // A death made by hand needs three changes: the tile, the army size and the morale. With three
    // as the larger army there is a single column, number 10.
    b->tileGrid[10][b->playerFrontRow()] = 3;  // the player's only soldier falls
    b->pArmySize--;
    b->pMorale--;
    // One loss takes both size and morale from 1 to 0, so the side is beaten.
    EXPECT_TRUE(b->decide());
    EXPECT_FALSE(b->playerWon);
}

// ---------------------------------------------------------------- melee

TEST_F(BattleTest, MeleeGivesEachFacingPairTenPercentEachWay) {
    ASSERT_TRUE(setup(10, 10, 1, true));
    // With 20000 trials a rate of 0.10 has a standard deviation of about 0.002, so the tolerance
    // of 0.01 leaves ample room for chance.
    const int trials = 20000;
    int enemyFell = 0, playerFell = 0;
    for (int i = 0; i < trials; ++i) {
        // The pair is rebuilt each time because a fallen soldier's tile stays 3 until the ranks
        // move.
        field({{10, 4, 1}, {10, 5, 2}});  // player south, enemy north
        b->attack();
        uint8_t pt = b->tile(10, 4), et = b->tile(10, 5);
        ASSERT_FALSE(pt == 3 && et == 3);  // never both in one exchange
        enemyFell += et == 3;
        playerFell += pt == 3;
    }
    EXPECT_NEAR(enemyFell / double(trials), 0.10, 0.01);
    EXPECT_NEAR(playerFell / double(trials), 0.10, 0.01);
    // field does not restore the army sizes, so the losses of all the trials add up and the count
    // runs far below zero.
    EXPECT_EQ(b->pArmySize, 10 - playerFell);
    EXPECT_EQ(b->eArmySize, 10 - enemyFell);
    // 10 / 3 + 1 = 4 is the starting morale, and each fallen soldier takes one off.
    EXPECT_EQ(b->eMorale, 10 / 3 + 1 - enemyFell);
}

TEST_F(BattleTest, MeleeOnlyWhereTheFrontRowsFaceEachOther) {
    ASSERT_TRUE(setup(10, 10, 1, false));  // the player holds the north
    std::vector<std::string> lines;
    eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
    // Column 3 has just the enemy's front tile and column 4 just the player's. Column 6 has both
    // sides, but the enemy stands in row 3, one behind his front.
    field({{3, 4, 2}, {4, 5, 1}, {6, 3, 2}, {6, 5, 1}});  // no column has both front tiles
    int32_t p = b->pArmySize, e = b->eArmySize;
    // A facing pair strikes with a small chance only, so one quiet round would prove little; fifty
    // make a wrong hit likely to show.
    for (int i = 0; i < 50; ++i) b->attack();
    eng::setLogSink(nullptr);
    EXPECT_EQ(b->pArmySize, p);
    EXPECT_EQ(b->eArmySize, e);
    // The message comes once per call of attack, not once per column.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "no enemy!"), 50);
}

TEST_F(BattleTest, AStanceStrikeHitsOnlyTheFirstFacingColumn) {
    ASSERT_TRUE(setup(10, 10, 1, true));
    b->startBattle();
    // Columns 9 and 12 hold facing pairs, while the player's soldier in column 3 has nobody before
    // him. The strike must pass over 3 and take 9.
    field({{12, 4, 1}, {12, 5, 2}, {9, 4, 1}, {9, 5, 2}, {3, 4, 1}});
    // The ids are read before the strike, because soldierOn no longer finds a soldier once he is
    // dead.
    int enemyAt9 = soldierOn(9, 5)->id, enemyAt12 = soldierOn(12, 5)->id;
    int32_t e = b->eArmySize, em = b->eMorale;
    // true strikes the enemy and false the player, and with a pair facing the hit is certain.
    b->attackInter(true);
    EXPECT_EQ(b->eArmySize, e - 1);
    EXPECT_EQ(b->eMorale, em - 1);
    EXPECT_TRUE(soldierById(enemyAt9)->dead);
    EXPECT_FALSE(soldierById(enemyAt12)->dead);
    // With no pair left facing, a strike fells nobody.
    field({{3, 4, 1}, {12, 5, 2}});
    int32_t p = b->pArmySize;
    e = b->eArmySize;
    // Both directions are tried, since each side has a front soldier but in a different column.
    b->attackInter(false);
    b->attackInter(true);
    EXPECT_EQ(b->pArmySize, p);
    EXPECT_EQ(b->eArmySize, e);
}

// ---------------------------------------------------------------- ranks

TEST_F(BattleTest, AFallenFrontSoldierIsReplacedFromItsColumn) {
    ASSERT_TRUE(setup(10, 10, 1, true));
    // Row 2 is left empty on purpose, so the rear soldier has a gap to cross as well as a place to
    // fill.
    field({{10, 4, 1}, {10, 3, 1}, {10, 1, 1}, {10, 5, 2}, {10, 6, 2}});
    int frontId = soldierOn(10, 4)->id, secondId = soldierOn(10, 3)->id, thirdId = soldierOn(10, 1)->id;
    // 3 marks the soldier as fallen; moveSoldiers turns that into a death and closes the ranks.
    b->tileGrid[10][4] = 3;
    b->moveSoldiers();
    const Soldier* fallen = soldierById(frontId);
    ASSERT_NE(fallen, nullptr);
    EXPECT_TRUE(fallen->dead);
    // Off the grid, so that no search by tile can find the dead soldier.
    EXPECT_EQ(fallen->locX, -100);
    EXPECT_FALSE(fallen->hasArrived);
    // The place he sinks to lies 3 below the field.
    EXPECT_FLOAT_EQ(fallen->exactLoc.y, b->battleLocation.y - 3);
    EXPECT_EQ(soldierById(secondId)->locZ, 4);
    // Row 1 stepped into row 2 with its column, then filled the gap left in row 3.
    EXPECT_EQ(soldierById(thirdId)->locZ, 3);
    EXPECT_EQ(soldierById(thirdId)->locX, 10);
    EXPECT_EQ(b->tile(10, 4), 1);
    EXPECT_EQ(b->tile(10, 3), 1);
    // The column ends without gaps: two soldiers in rows 4 and 3, nothing behind them.
    EXPECT_EQ(b->tile(10, 2), 0);
    EXPECT_EQ(b->tile(10, 1), 0);
    EXPECT_EQ(b->tile(10, 5), 2);
    // The fallen figure is laid flat.
    EXPECT_EQ(eng::Engine::r->scene.get(fallen->g)->rot.x, 90.f);
}

TEST_F(BattleTest, GapsAreFilledFromBehindStraightThenRightThenLeft) {
    ASSERT_TRUE(setup(10, 10, 1, true));
    // (10,4) is empty with an enemy facing it; row 3 holds soldiers at 11 and 9: 11 (x + 1) comes first.
    field({{10, 5, 2}, {11, 3, 1}, {9, 3, 1}, {9, 4, 1}, {11, 4, 1}});
    int right = soldierOn(11, 3)->id, left = soldierOn(9, 3)->id;
    b->moveSoldiers();
    EXPECT_EQ(soldierById(right)->locX, 10);
    EXPECT_EQ(soldierById(right)->locZ, 4);
    // The soldier not chosen has to stay where he was.
    EXPECT_EQ(soldierById(left)->locX, 9);
    EXPECT_EQ(soldierById(left)->locZ, 3);
    EXPECT_EQ(b->tile(10, 4), 1);
    EXPECT_EQ(b->tile(11, 3), 0);

    // Straight behind beats both neighbours.
    field({{10, 5, 2}, {11, 3, 1}, {10, 3, 1}, {9, 3, 1}, {9, 4, 1}, {11, 4, 1}});
    // field made new soldiers, so the earlier ids no longer apply.
    int straight = soldierOn(10, 3)->id;
    b->moveSoldiers();
    EXPECT_EQ(soldierById(straight)->locZ, 4);

    // Two columns away when nobody is nearer; the north fills its gaps the same way.
    field({{10, 4, 1}, {10, 6, 2}, {12, 7, 2}});
    int far = soldierOn(12, 7)->id;
    b->moveSoldiers();
    // (10,5) was empty with (10,4) held: the soldier at (10,6) stepped up.
    EXPECT_EQ(b->tile(10, 5), 2);
    // (10,6) then stood empty behind (10,5): filled from row 7 two columns to the right.
    EXPECT_EQ(soldierById(far)->locX, 10);
    EXPECT_EQ(soldierById(far)->locZ, 6);
}

TEST_F(BattleTest, FrontRowsCloseTowardsTheMiddle) {
    ASSERT_TRUE(setup(10, 10, 1, true));
    // The enemy at (10,5) marks the middle column, towards which both lone soldiers have to close.
    field({{14, 4, 1}, {3, 4, 1}, {10, 5, 2}});
    b->moveSoldiers();
    // Right of the middle soldiers step left until blocked, left of it they step right.
    EXPECT_EQ(b->tile(14, 4), 0);
    EXPECT_EQ(b->tile(13, 4), 1);  // one step per sweep
    EXPECT_EQ(b->tile(3, 4), 0);
    EXPECT_EQ(b->tile(4, 4), 1);
    // Given time, both meet at the middle column side by side.
    for (int i = 0; i < 20; ++i) b->moveSoldiers();
    EXPECT_EQ(b->tile(10, 4), 1);
    // One soldier takes the middle and the other stops beside him. The sum accepts either side, as
    // long as it is one and not both.
    EXPECT_EQ(b->tile(9, 4) + b->tile(11, 4), 1);
    EXPECT_EQ(b->tile(10, 5), 2);
    // Closing up moves soldiers but must neither lose nor double one.
    EXPECT_EQ(count(1), 2);
}

TEST_F(BattleTest, AMoveWithNobodyOnTheTileIsLoggedAndSkipped) {
    ASSERT_TRUE(setup(10, 10, 1, true));
    field({{5, 4, 1}});
    std::vector<std::string> lines;
    eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
    // Asks for a move from (6,3) to (6,4), while the only soldier stands at (5,4).
    b->moveSoldier(6, 3, 6, 4, 1, true);
    eng::setLogSink(nullptr);
    // The destination must not be claimed when nobody could be moved there, or the grid would
    // count a soldier who does not exist.
    EXPECT_EQ(b->tile(6, 4), 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "soldier not found on X6 Z3");
}

// ---------------------------------------------------------------- towers and arrows

TEST_F(BattleTest, TowersShootOnEvenTurnsOnlyAndNeverAtTheSameSoldier) {
    // The towers have to be set before setup, which builds b->towers from the city.
    city(1).towers = 2;
    ASSERT_TRUE(setup(30, 30, 1, true));  // attack: the enemy's towers shoot at the player (south)
    ASSERT_EQ(b->towers.size(), 2u);
    EXPECT_FLOAT_EQ(b->towers[0].y, b->foreignTowerPos[0].y + 1.9f);
    b->startBattle();
    // The first turn counts as 0 and is even, so the volleys fall on turns 0, 2 and 4.
    for (int turn = 0; turn < 6 && !b->battleHasEnded; ++turn) {
        for (const Arrow& a : b->arrows) eng::Engine::r->scene.destroy(a.g);
        b->arrows.clear();  // count only this turn's volley
        playTurnByTicks();
        if (turn % 2 == 0) {
            ASSERT_EQ(b->arrows.size(), 2u) << "turn " << turn;
            // Two towers firing in one volley must pick different soldiers, or one of the arrows
            // would be wasted.
            EXPECT_NE(b->arrows[0].targetId, b->arrows[1].targetId);
            // Both aim at the player's rear row, the south half's row 0 side.
            for (const Arrow& a : b->arrows) {
                const Soldier* s = soldierById(a.targetId);
                ASSERT_NE(s, nullptr);
                EXPECT_LE(s->locZ, 4);
            }
        } else {
            EXPECT_TRUE(b->arrows.empty()) << "turn " << turn;
        }
    }
}

TEST_F(BattleTest, SecondTowerTakesTheNextRowWhenTheRearRowHoldsOne) {
    city(1).towers = 2;
    ASSERT_TRUE(setup(10, 10, 1, true));
    // Row 0 holds a single soldier. The first tower takes him, so the second has to look in row 1.
    field({{10, 0, 1}, {9, 1, 1}, {11, 1, 1}, {10, 4, 1}, {10, 5, 2}});
    b->towerActions();
    ASSERT_EQ(b->arrows.size(), 2u);
    const Soldier* first = soldierById(b->arrows[0].targetId);
    const Soldier* second = soldierById(b->arrows[1].targetId);
    EXPECT_EQ(first->locZ, 0);
    EXPECT_EQ(second->locZ, 1);
    EXPECT_TRUE(b->arrows[0].targetIsAlive);
    const eng::SceneNode* an = eng::Engine::r->scene.get(b->arrows[0].g);
    // An arrow starts one unit off the tower in both x and z.
    EXPECT_FLOAT_EQ(an->pos.x, b->towers[0].x + 1);
    EXPECT_FLOAT_EQ(an->pos.z, b->towers[0].z + 1);
    // It aims half a unit above the ground of the field.
    EXPECT_FLOAT_EQ(b->arrows[0].target.y, b->battleLocation.y + 0.5f);
}

TEST_F(BattleTest, TowersAimByWorldDistanceAndSkipBeyondRange) {
    city(1).towers = 1;
    ASSERT_TRUE(setup(10, 10, 1, true));
    // The field starts at world x 22; a tower at x 20 is nearest to column 0, not column 20.
    b->towers = {{20, 2, 5}};
    // If the grid column were compared with the tower's world x, column 20 would seem to match x
    // 20. With the field's start added, column 0 lies at 22 and column 20 at 42, so column 0 is
    // the nearer.
    field({{0, 0, 1}, {20, 0, 1}, {10, 4, 1}, {10, 5, 2}});
    b->towerActions();
    ASSERT_EQ(b->arrows.size(), 1u);
    EXPECT_EQ(soldierById(b->arrows[0].targetId)->locX, 0);

    b->arrows.clear();
    // The offset is measured from column 20, the occupied column closest to this tower, so every
    // other soldier is farther off still.
    b->towers = {{b->battleLocation.x + 20 + 46, 2, 5}};  // 46 from the nearest soldier
    b->towerActions();
    EXPECT_TRUE(b->arrows.empty());
    // The limit itself counts as in range; 45 and 46 test both sides of it.
    b->towers = {{b->battleLocation.x + 20 + 45, 2, 5}};  // exactly 45 still shoots
    b->towerActions();
    EXPECT_EQ(b->arrows.size(), 1u);
}

TEST_F(BattleTest, AnArrowKillsItsTargetWhenItLands) {
    city(1).towers = 1;
    ASSERT_TRUE(setup(10, 10, 1, true));
    b->startBattle();
    // Called directly, so an arrow is in the air without waiting for a turn.
    b->towerActions();
    ASSERT_EQ(b->arrows.size(), 1u);
    int target = b->arrows[0].targetId;
    // Read before the hit, since a dead soldier's place is moved off the grid.
    int x = soldierById(target)->locX, z = soldierById(target)->locZ;
    int32_t p = b->pArmySize, m = b->pMorale;
    // A tick is 0.05 seconds, so this allows 2 seconds of flight.
    for (int i = 0; i < 40 && !b->arrows.empty(); ++i) b->tick();
    EXPECT_TRUE(b->arrows.empty());
    EXPECT_EQ(b->pArmySize, p - 1);
    EXPECT_EQ(b->pMorale, m - 1);
    // The tile is already 0 and not 3, so nothing is left for the next move of the ranks to clear.
    EXPECT_EQ(b->tile(x, z), 0);
    const Soldier* s = soldierById(target);
    // He may have sunk and been removed from the list by now, which is as good as being marked
    // dead.
    if (s) {
        EXPECT_TRUE(s->dead);
    }
}

TEST_F(BattleTest, TheHudCountsEachSidesSoldiersOnBarsThatCannotBeDragged) {
    city(1).towers = 1;
    ASSERT_TRUE(setup(10, 12, 1, true));
    auto& hud = panel("battleHud");
    EXPECT_EQ(hud.label("pSoldiers").text, "10");
    EXPECT_EQ(hud.label("eSoldiers").text, "12");
    for (const char* bar : {"pSoldiersBar", "eSoldiersBar", "pMoraleBar", "eMoraleBar"})
        EXPECT_FALSE(panel("battleHud").slider(bar).enabled) << bar;
    // The bar's maximum is the size at the start of the battle.
    EXPECT_FLOAT_EQ(panel("battleHud").slider("eSoldiersBar").max, 12.0f);
    b->startBattle();
    b->towerActions();  // an arrow at the attacker: the player's side loses one
    for (int i = 0; i < 40 && !b->arrows.empty(); ++i) b->tick();
    // Exactly one arrow and one loss; the numbers below depend on it.
    ASSERT_EQ(b->pArmySize, 9);
    EXPECT_EQ(panel("battleHud").label("pSoldiers").text, "9");
    EXPECT_FLOAT_EQ(panel("battleHud").slider("pSoldiersBar").value, 9.0f);
    // The maximum stays at 10 while the value drops to 9, so the bar shows the share still
    // standing.
    EXPECT_FLOAT_EQ(panel("battleHud").slider("pSoldiersBar").max, 10.0f);
    EXPECT_EQ(panel("battleHud").label("eSoldiers").text, "12");
}

TEST_F(BattleTest, AnArrowWhoseTargetFellDoesNoHarm) {
    city(1).towers = 2;
    ASSERT_TRUE(setup(10, 10, 1, true));
    b->startBattle();
    // Two arrows on the same front soldier (two volleys), then it falls in melee.
    field({{10, 4, 1}, {10, 5, 2}, {11, 4, 1}, {11, 5, 2}});
    // One tower replaces the two from setup. Both volleys then make the same choice, which two
    // towers firing together would avoid.
    b->towers = {{32, 2, 10}};
    b->towerActions();
    b->towerActions();
    ASSERT_EQ(b->arrows.size(), 2u);
    int target = b->arrows[0].targetId;
    ASSERT_EQ(b->arrows[1].targetId, target);
    const Soldier* s = soldierById(target);
    // Made to fall by hand, as a melee would do it: tile, size and morale together.
    b->tileGrid[s->locX][s->locZ] = 3;
    b->pArmySize--;
    b->pMorale--;
    b->moveSoldiers();
    EXPECT_FALSE(b->arrows[0].targetIsAlive);  // the first arrow at it is disarmed
    int32_t p = b->pArmySize;
    for (int i = 0; i < 40 && !b->arrows.empty(); ++i) b->tick();
    EXPECT_TRUE(b->arrows.empty());
    EXPECT_EQ(b->pArmySize, p);  // neither arrow struck anyone
    // The soldier at (11,4) is the one left standing.
    EXPECT_EQ(count(1), 1);
}

TEST_F(BattleTest, FallenSoldiersSinkAndAreRemovedWithoutSkippingOthers) {
    ASSERT_TRUE(setup(10, 10, 1, true));
    b->startBattle();
    // Three neighbours fall at once; every one must go once sunk.
    field({{9, 4, 1}, {10, 4, 1}, {11, 4, 1}, {9, 5, 2}, {10, 5, 2}, {11, 5, 2}});
    // The army sizes are not lowered here, since this test looks only at the list of soldiers.
    for (int x : {9, 10, 11}) b->tileGrid[x][4] = 3;
    b->moveSoldiers();
    for (int i = 0; i < 40; ++i) b->tick();  // 2 s: sinking 3 units at 2.5 per second takes 1.2 s
    // The three enemies remain. Had the removal passed over a neighbour, a dead soldier would
    // still be in the list.
    EXPECT_EQ(b->soldiers.size(), 3u);
    for (const Soldier& s : b->soldiers) EXPECT_FALSE(s.dead);
}

// ---------------------------------------------------------------- stances

TEST_F(BattleTest, StancesAnsweredRightWrongAndNotAtAll) {
    struct Case {
        const char* stance;
        const char* answer;  // nullptr: left to the countdown
        int playerLoss, enemyLoss;
        bool success;
    };
    // Against "attack" any answer but "defend", or none, costs the player one soldier. Against
    // "open" just "attack" gains anything, and the other answers cost nobody but still count as a
    // failure.
    const Case cases[] = {
        {"attack", "defend", 0, 0, true}, {"attack", "hold", 1, 0, false}, {"attack", "attack", 1, 0, false},
        {"attack", nullptr, 1, 0, false}, {"open", "attack", 0, 1, true},  {"open", "defend", 0, 0, false},
        {"open", "retreat", 0, 0, false}, {"open", nullptr, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stance) + " / " + (c.answer ? c.answer : "none"));
        ASSERT_TRUE(setup(15, 15, 1, true));
        b->startBattle();
        // The stance is set by hand instead of rolled, with the full countdown of 50 ticks.
        b->currentEnemyStance = c.stance;
        b->timeRemaining = 50;
        // Shown first, so that the later check proves the answer hid it.
        eng::Engine::r->ui.show("responseGroup");
        int32_t p = b->pArmySize, e = b->eArmySize;
        if (c.answer) {
            b->playerResponse(c.answer);
        } else {
            // 49 ticks leave the countdown at 1, and the fiftieth settles the stance as
            // unanswered.
            for (int i = 0; i < 49; ++i) b->tick();
            EXPECT_EQ(b->pArmySize, p);  // still waiting
            EXPECT_EQ(b->timeRemaining, 1);
            b->tick();
        }
        EXPECT_EQ(b->timeRemaining, 0);
        EXPECT_EQ(b->pArmySize, p - c.playerLoss);
        EXPECT_EQ(b->eArmySize, e - c.enemyLoss);
        EXPECT_EQ(count(1), p - c.playerLoss);  // the fallen left the grid at once
        EXPECT_FALSE(eng::Engine::r->ui.shown("responseGroup"));
        EXPECT_TRUE(eng::Engine::r->ui.shown("battleFeedback"));
        EXPECT_EQ(panel("battleFeedback").image("success").visible, c.success);
        EXPECT_EQ(panel("battleFeedback").image("failure").visible, !c.success);
        // A second answer to the same stance strikes nobody.
        p = b->pArmySize;
        e = b->eArmySize;
        // Between them the two answers would cost one side a soldier if they were still heard:
        // "attack" strikes an open enemy, and "hold" loses one to an attacking enemy.
        b->playerResponse("attack");
        b->playerResponse("hold");
        EXPECT_EQ(b->pArmySize, p);
        EXPECT_EQ(b->eArmySize, e);
        // Hidden again, or the next case would find the feedback already showing.
        eng::Engine::r->ui.hide("battleFeedback");
    }
}

TEST_F(BattleTest, StanceShuffleKeepsEveryWordAndTheButtonsAnswerTheirWord) {
    ASSERT_TRUE(setup(15, 15, 1, true));
    b->startBattle();
    std::set<std::vector<int32_t>> orders;
    for (int i = 0; i < 30; ++i) {
        b->randomizeButtons();
        std::vector<int32_t> o(b->responseOrder.begin(), b->responseOrder.end());
        std::vector<int32_t> sorted = o;
        std::sort(sorted.begin(), sorted.end());
        // Sorted, the order must be 0 to 4 again, so no word is lost or doubled by the shuffle.
        EXPECT_EQ(sorted, (std::vector<int32_t>{0, 1, 2, 3, 4}));
        orders.insert(o);
    }
    // Five words have 120 orders, so 30 shuffles that gave five or fewer different ones would
    // point to a shuffle that hardly works.
    EXPECT_GT(orders.size(), 5u);
    // Press whichever button now reads "Defend" against an attack stance: a right answer.
    b->currentEnemyStance = "attack";
    b->timeRemaining = 50;
    eng::Engine::r->ui.show("responseGroup");
    std::string pos;
    for (auto& [name, btn] : panel("responseGroup").buttons)
        if (btn.label == "Defend") pos = name;
    ASSERT_FALSE(pos.empty());
    int32_t p = b->pArmySize;
    // Pressed through the UI by the button's name, so the test covers the link from the shuffled
    // label to the answer.
    EXPECT_TRUE(eng::Engine::r->ui.press("responseGroup", pos));
    EXPECT_EQ(b->pArmySize, p);
    EXPECT_TRUE(panel("battleFeedback").image("success").visible);
}

TEST_F(BattleTest, EnemyStancesAppearAboutFourTurnsInFive) {
    ASSERT_TRUE(setup(100, 100, 1, true));
    int stances = 0, trials = 4000, attacks = 0;
    for (int i = 0; i < trials; ++i) {
        // Cleared each time, because a stance still waiting would block the new roll.
        b->timeRemaining = 0;
        b->setEnemyStance();
        // A countdown of 50 shows that this call has just set a stance.
        if (b->timeRemaining == 50) {
            ++stances;
            attacks += b->currentEnemyStance == "attack";
        } else {
            EXPECT_EQ(b->currentEnemyStance, "nothing");
        }
    }
    // At 4000 trials the standard deviation is about 0.006, so 0.03 is a wide margin. The split
    // below rests on about 3200 stances, with about 0.009.
    EXPECT_NEAR(stances / double(trials), 0.8, 0.03);
    EXPECT_NEAR(attacks / double(stances), 0.5, 0.04);
    // A stance still waiting is never replaced.
    b->currentEnemyStance = "open";
    b->timeRemaining = 10;
    b->setEnemyStance();
    EXPECT_EQ(b->currentEnemyStance, "open");
    EXPECT_EQ(b->timeRemaining, 10);
}

// ---------------------------------------------------------------- the end and the return

TEST_F(BattleTest, FleeingBeforeAnyLossIsADefeatWithNoLosses) {
    ASSERT_TRUE(setup(20, 25, 0, true));
    b->startBattle();
    // The strength before the battle, to compare with after the return.
    int8_t str = city(1).militaryStr;
    TimeScript::r->totalMonths = 40;
    b->flee(true);
    EXPECT_TRUE(b->battleHasEnded);
    EXPECT_FALSE(b->playerWon);
    // The end counter begins at 1, grows with the ticks and stops at 20, which is why 25 ticks are
    // enough below.
    EXPECT_EQ(b->battleEndTime, 1);
    EXPECT_EQ(panel("battlePanel").label("text").text, "We lost 0 soldiers while attacking the enemy.");
    EXPECT_NE(
        panel("battlePanel").label("title").text.find("Defeat!</color><size=28>\nIn the battle of Athens"),
        std::string::npos);
    EXPECT_TRUE(panel("battlePanel").button("return").visible);
    EXPECT_FALSE(panel("battlePanel").button("start").visible);
    // The player's soldiers run away south without touching the grid.
    for (int i = 0; i < 25; ++i) b->tick();
    EXPECT_EQ(b->battleEndTime, 20);
    for (const Soldier& s : b->soldiers)
        if (s.locZ < 0) {
            // A soldier who has run off the south edge gets -1000 as his row, well clear of every
            // tile.
            EXPECT_EQ(s.locZ, -1000);
        }
    // The grid still counts all 20, since running away is not a loss.
    EXPECT_EQ(count(1), 20);
    b->flee(true);  // ignored once decided
    // The result is written back when the player presses the button, not when the battle is
    // decided.
    EXPECT_TRUE(eng::Engine::r->ui.press("battlePanel", "return"));
    const ConflictData& cd = WorldScript::r->conflictData;
    EXPECT_EQ(cd.playerLosses, 0);
    EXPECT_EQ(cd.enemyLosses, 0);
    EXPECT_FALSE(cd.playerWon);
    EXPECT_EQ(cd.battleMonth, -1);
    // A defeat costs the enemy city 2 strength even though no soldier fell: 5 becomes 3.
    EXPECT_EQ(city(1).militaryStr, str - 2);
    EXPECT_FALSE(b->inBattle);
    EXPECT_TRUE(b->soldiers.empty());
    EXPECT_EQ(eng::Engine::r->scheduler.countRunning("BattleScript.battleTurns"), 0);
}

TEST_F(BattleTest, AWholeBattleRunsOnTheClockAndWritesItsResultBack) {
    // Reseeded after the setup work, so the course of the battle does not depend on how many rolls
    // came before.
    eng::Engine::r->random.reseed(11);
    city(1).towers = 1;
    ASSERT_TRUE(setup(40, 30, 0, true));
    TimeScript::r->totalMonths = 12;
    b->startBattle();
    int8_t str = city(1).militaryStr;
    // Let turns pass on the engine's clock, answering every stance correctly.
    for (int s = 0; s < 600 && !b->battleHasEnded; ++s) {
        // Half-second steps, 600 at most, give the battle up to 300 seconds.
        g->game->advance(0.5);
        // These are the right answers from the stance test, so no stance costs the player a
        // soldier.
        if (b->timeRemaining > 0) b->playerResponse(b->currentEnemyStance == "attack" ? "defend" : "attack");
        // Between turns the grid holds exactly the soldiers still standing.
        ASSERT_EQ(count(3), 0);
        ASSERT_EQ(count(1), b->pArmySize);
        ASSERT_EQ(count(2), b->eArmySize);
    }
    ASSERT_TRUE(b->battleHasEnded);
    // The player has won when the enemy is out of soldiers or out of morale; any other ending is a
    // defeat.
    EXPECT_EQ(b->playerWon, b->eArmySize <= 0 || b->eMorale <= 0);
    // Worked out before the return, from the battle's own counts, to compare with the record it
    // writes.
    int32_t pLost = b->pOrigArmySize - b->pArmySize, eLost = b->eOrigArmySize - b->eArmySize;
    EXPECT_GT(b->turnCount, 0);
    g->game->advance(2);
    EXPECT_EQ(b->battleEndTime, 20);
    b->startReturnFromBattle();
    const ConflictData& cd = WorldScript::r->conflictData;
    EXPECT_EQ(cd.playerLosses, pLost);
    EXPECT_EQ(cd.enemyLosses, eLost);
    EXPECT_EQ(cd.playerWon, b->playerWon);
    // The army is home two months after the battle: 12 + 2 = 14.
    EXPECT_EQ(cd.returnMonth, 14);
    // A win takes 3 from the city's strength and a defeat 2, never going below 1. From 5 that
    // leaves 2 or 3.
    EXPECT_EQ(city(1).militaryStr, std::max(1, str + (b->playerWon ? -3 : -2)));
}

TEST_F(BattleTest, ADefenceTakesItsDeadOffTheArmyAtOnce) {
    ASSERT_TRUE(setup(20, 20, 4, false));
    InventoryScript::r->items.maxArmySize = 50;
    // The stored army must match the 20 sent into the battle for the subtraction below to make
    // sense.
    InventoryScript::r->items.currentArmySize = 20;
    b->startBattle();
    // Six of the player's soldiers fall at the front, one after another.
    for (int i = 0; i < 6; ++i) b->attackInter(false);
    // Six certain strikes, with no chance involved: 20 - 6 = 14.
    EXPECT_EQ(b->pArmySize, 14);
    b->flee(true);
    b->startReturnFromBattle();
    // The losses reach the stored army at the return itself, with no march home to wait for.
    EXPECT_EQ(InventoryScript::r->items.currentArmySize, 14);
    // A defence's record is settled at once: the conflict is over.
    EXPECT_FALSE(WorldScript::r->conflictData.running());
    EXPECT_FALSE(eng::Engine::r->ui.shown("battlePanel"));
}

TEST_F(BattleTest, TheForeignFieldSwitchShowsTheExplanationOncePerInstallation) {
    // The mark is kept in the preferences, so one left from before would suppress the explanation
    // this test expects.
    eng::Engine::r->prefs.deleteKey("battleExpl");
    ASSERT_TRUE(setup(10, 10, 1, true));
    b->startFade();
    EXPECT_TRUE(eng::Engine::r->ui.shown("fade"));
    // Just past the middle of the fade: the view has already switched while the fade panel is
    // still up.
    g->game->advance(0.6);
    EXPECT_TRUE(b->onForeignField);
    // The middle of the foreign field, 10 along x and 5 along z from its corner.
    EXPECT_EQ(CameraScript::r->trans.pos, (eng::Vec3{32, 0, 21}));
    EXPECT_TRUE(eng::Engine::r->ui.shown("battleExplanation"));
    EXPECT_EQ(eng::Engine::r->prefs.getString("battleExpl"), "yes");
    g->game->advance(0.6);
    EXPECT_FALSE(eng::Engine::r->ui.shown("fade"));
    b->flee(true);
    b->startReturnFromBattle();  // the fade back
    // Closed by hand, so that the last check sees just what the second battle does.
    eng::Engine::r->ui.hide("battleExplanation");
    g->game->advance(1.2);
    EXPECT_FALSE(b->onForeignField);
    // The camera is free again once the view is back in the city.
    EXPECT_FALSE(CameraScript::r->dontMove);
    // The second battle does not explain again.
    ASSERT_TRUE(setup(10, 10, 1, true));
    b->startFade();
    g->game->advance(1.2);
    EXPECT_TRUE(b->onForeignField);
    EXPECT_FALSE(eng::Engine::r->ui.shown("battleExplanation"));
}

}  // namespace
