/*
 * Drives street walkers and ships on a small grid whose roads each test draws itself. A household
 * beside a road puts a figure on its access tile; the figure then gets one neighbouring road tile
 * after another as its destination, and a timed routine moves it there. Ships follow a route read
 * from markers in the city model and set sail after a yearly draw. Movement needs ws.start() and a
 * running clock, while tests of the choice itself call newDestination directly. Choices are
 * random, so some checks accept either direction or compare a share over thousands of draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "../TestUtil.h"
#include "citylife/WalkerScript.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "gameflow/TimeScript.h"

namespace {

using V2 = WalkerScript::V2;

class WalkerTest : public ::testing::Test {
  protected:
    // Has to stay the first member: members are initialised in the order they are declared, and
    // the references below bind to objects that exist only once the game is set up.
    testutil::ConsoleGame g{"walker", 7, false};
    WalkerScript& ws = *WalkerScript::r;
    ConstructionScript& cs = *ConstructionScript::r;
    eng::Scene& scene = eng::Engine::r->scene;

    void SetUp() override {
        // Must match the size of the grid made next, since layRoadPieces loops up to gridSize.
        cs.gridSize = 20;
        cs.tileGrid = TileGrid(20);
    }

    // Both ends are included, and on = false demolishes. Only the tile flags change; a test that
    // needs road models has to call layRoadPieces afterwards.
    void road(int x0, int z0, int x1, int z1, bool on = true) {
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) cs.tileGrid(x, z).hasRoad = on;
    }

    // The building stands one tile beyond its access tile in z, and its id is made from its own
    // position: house(6, 5) has the id "6 6" and opens onto 6, 5. The record is not added to the
    // city's list.
    std::shared_ptr<LocalBuilding> house(int ax, int az, float y = 0.19f) {
        auto lb = std::make_shared<LocalBuilding>();
        lb->xPos = static_cast<uint8_t>(ax);
        lb->zPos = static_cast<uint8_t>(az + 1);
        lb->id = std::to_string(ax) + " " + std::to_string(az + 1);
        lb->accessX = static_cast<uint8_t>(ax);
        lb->accessZ = static_cast<uint8_t>(az);
        lb->yPos = y;
        return lb;
    }

    // Road pieces as the road builder lays them: one model per road tile at its centre.
    void layRoadPieces() {
        // Drops only the ids; models from an earlier call would stay in the scene.
        cs.roadTiles.nodes.clear();
        for (int x = 0; x < cs.gridSize; ++x)
            for (int z = 0; z < cs.gridSize; ++z)
                if (cs.tileGrid(x, z).hasRoad) {
                    int id = scene.create("road", "simpleRoad");
                    scene.get(id)->pos = {x + 0.5f, 0.19f, z + 0.5f};
                    cs.roadTiles.nodes.push_back(id);
                }
        cs.roadTiles.used = cs.roadTiles.nodes.size();
    }

    // Returns a copy, so a stored start position does not move along with the figure.
    eng::Vec3 pos(size_t i) { return scene.get(ws.walkers[i].g)->pos; }
};

TEST_F(WalkerTest, AHouseholdOnTheRoadGetsAWalkerHeadingAlongIt) {
    road(2, 5, 12, 5);
    ws.newWalker(house(6, 5));
    ASSERT_EQ(ws.walkers.size(), 1u);
    const WalkerScript::Walker& w = ws.walkers[0];
    EXPECT_EQ(w.bldId, "6 6");
    const eng::SceneNode* n = scene.get(w.g);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->model, "walker:0");
    EXPECT_EQ(n->pos, (eng::Vec3{6, 0.19f, 5}));
    // Its first step goes to a road neighbour, at the figure's height.
    EXPECT_EQ(w.dest.y, 0.19f);
    EXPECT_EQ(w.dest.z, 5);
    // East and west are both open, so either is a valid first step.
    EXPECT_EQ(std::abs(w.dest.x - 6), 1);
    EXPECT_EQ(ws.walkerVariant, 1);
}

TEST_F(WalkerTest, NoWalkerWithoutARoadAndNoMoreThanTen) {
    // Access tile without road.
    ws.newWalker(house(3, 3));
    EXPECT_TRUE(ws.walkers.empty());
    EXPECT_EQ(ws.walkerVariant, 0);
    // Access tile on a lone road tile: the figure is made, finds no way, and is destroyed.
    road(8, 8, 8, 8);
    // Counted before the attempt, to show that the discarded figure leaves no node behind.
    const size_t nodes = scene.size();
    ws.newWalker(house(8, 8));
    EXPECT_TRUE(ws.walkers.empty());
    EXPECT_EQ(scene.size(), nodes);
    EXPECT_EQ(ws.walkerVariant, 1);

    road(0, 1, 19, 1);
    std::vector<std::shared_ptr<LocalBuilding>> homes;
    // Eleven homes for ten places: the last one, homes[10], is turned away and has to ask again
    // later.
    for (int i = 0; i < 11; ++i) homes.push_back(house(i + 2, 1));
    for (auto& h : homes) ws.newWalker(h);
    EXPECT_EQ(ws.walkers.size(), 10u);
    // Abandoning one frees a place, but only a new household event fills it.
    ws.removeWalker(homes[3]);
    EXPECT_EQ(ws.walkers.size(), 9u);
    for (auto& w : ws.walkers) EXPECT_NE(w.bldId, homes[3]->id);
    ws.newWalker(homes[10]);
    EXPECT_EQ(ws.walkers.size(), 10u);
    EXPECT_EQ(ws.walkers.back().bldId, homes[10]->id);
    // The figures cycle through the variants.
    std::set<std::string> models;
    for (auto& w : ws.walkers) models.insert(scene.get(w.g)->model);
    EXPECT_EQ(models.size(), ws.walkerObjs.size());
}

TEST_F(WalkerTest, RemovingTakesTheFirstWalkerOfThatHouseholdOnly) {
    road(0, 1, 19, 1);
    auto h = house(5, 1);
    ws.newWalker(h);
    ws.newWalker(h);  // a household completed twice (re-occupied) has two walkers
    ws.newWalker(house(9, 1));
    ASSERT_EQ(ws.walkers.size(), 3u);
    // Ids are copied first, because the removal shifts the second walker to index 0.
    const int first = ws.walkers[0].g, second = ws.walkers[1].g;
    ws.removeWalker(h);
    ASSERT_EQ(ws.walkers.size(), 2u);
    EXPECT_EQ(scene.get(first), nullptr);
    EXPECT_EQ(ws.walkers[0].g, second);
    ws.removeWalker(house(17, 1));  // no walker of its own: nothing happens
    EXPECT_EQ(ws.walkers.size(), 2u);
}

// The target index refers to the list after the entry has been taken out. For 0 -> 2, removing the
// first of A B C D leaves B C D, and inserting at 2 gives B C A D.
TEST_F(WalkerTest, MoveIndexTakesOutAndInserts) {
    const struct {
        int from, to;
        std::vector<V2> want;
    } cases[] = {
        {0, 2, {V2(0, 1), V2(-1, 0), V2(1, 0), V2(0, -1)}},
        {3, 0, {V2(0, -1), V2(1, 0), V2(0, 1), V2(-1, 0)}},
        {1, 2, {V2(1, 0), V2(-1, 0), V2(0, 1), V2(0, -1)}},
        {2, 2, {V2(1, 0), V2(0, 1), V2(-1, 0), V2(0, -1)}},
    };
    for (const auto& c : cases) {
        // Set anew for each case, or it would start from the order the previous one left.
        ws.options = {V2(1, 0), V2(0, 1), V2(-1, 0), V2(0, -1)};
        ws.moveIndex(c.from, c.to);
        EXPECT_EQ(ws.options, c.want) << c.from << " -> " << c.to;
    }
}

TEST_F(WalkerTest, ChoicesPutTheWayBackLastAndMostlyGoStraightOn) {
    road(1, 1, 18, 18);  // an open plaza: every neighbour is road
    ws.newWalker(house(9, 9));
    ASSERT_EQ(ws.walkers.size(), 1u);
    int straight = 0, total = 0;
    for (int k = 0; k < 3000; ++k) {
        WalkerScript::Walker& w = ws.walkers[0];
        // Keep the walker in the middle of the plaza so every choice is free.
        w.dest = {9, w.dest.y, 9};
        const V2 before = w.dir;
        ASSERT_TRUE(ws.newDestination(0));
        const V2 back{-before.x, -before.z};
        EXPECT_EQ(ws.options[3], back);
        // The old direction is either first choice or third, behind both side ways, so it is still
        // tried before turning back.
        EXPECT_TRUE(ws.options[0] == before || ws.options[2] == before);
        EXPECT_FALSE(ws.walkers[0].dir == back);
        straight += ws.walkers[0].dir == before;
        ++total;
        if (!(ws.walkers[0].dir == before)) {
            // A turn faces the corner point first: the new tile plus the old direction.
            EXPECT_EQ(ws.walkers[0].rot, 0);
            // Walking along +x from 9, 9 and turning to +z gives the destination 9, 10 and the
            // look point 10, 10, which lies diagonally ahead.
            EXPECT_EQ(ws.walkers[0].rotLook.x, ws.walkers[0].dest.x + before.x);
            EXPECT_EQ(ws.walkers[0].rotLook.z, ws.walkers[0].dest.z + before.z);
        }
    }
    // With 3000 draws the share has a standard deviation of about 0.007, so 0.03 leaves roughly
    // four of them.
    EXPECT_NEAR(static_cast<double>(straight) / total, 0.8, 0.03);
}

TEST_F(WalkerTest, AWalkerOnAStraightRoadTurnsBackOnlyAtItsEnds) {
    road(3, 4, 15, 4);
    ws.newWalker(house(9, 4));
    ASSERT_EQ(ws.walkers.size(), 1u);
    ws.start();
    int reversals = 0;
    V2 last = ws.walkers[0].dir;
    // At 1.3 / 30 units a tick, 4000 ticks cover about 173 units, or some fourteen lengths of this
    // 12 unit road.
    for (int k = 0; k < 4000; ++k) {
        g.game->advance(0.05);
        const WalkerScript::Walker& w = ws.walkers[0];
        EXPECT_EQ(w.dest.z, 4);
        EXPECT_GE(w.dest.x, 3);
        EXPECT_LE(w.dest.x, 15);
        if (w.dir == V2(-last.x, -last.z)) {
            ++reversals;
            // It turned back: the tile it left must be a road end.
            const int from = static_cast<int>(w.dest.x) - w.dir.x;
            EXPECT_TRUE(from == 3 || from == 15) << "turned back at " << from;
        }
        last = w.dir;
    }
    EXPECT_GT(reversals, 2);
}

TEST_F(WalkerTest, AStrandedWalkerJumpsToARoadOrDisappears) {
    road(2, 2, 8, 2);
    road(12, 10, 16, 10);
    ws.newWalker(house(5, 2));
    ASSERT_EQ(ws.walkers.size(), 1u);
    road(2, 2, 8, 2, false);  // its road is demolished under it
    // Laid after the demolition, so pieces exist only on the second road and the jump can end
    // nowhere else.
    layRoadPieces();
    ASSERT_TRUE(ws.newDestination(0));
    const WalkerScript::Walker& w = ws.walkers[0];
    const eng::Vec3 p = pos(0);
    EXPECT_GE(p.x, 12);
    EXPECT_LE(p.x, 16);
    // The pieces lie at tile centres, z = 10.5, but the walker is put on the whole tile
    // coordinate.
    EXPECT_EQ(p.z, 10);
    EXPECT_EQ(w.dest.z, 10);
    EXPECT_EQ(std::abs(w.dest.x - p.x), 1);
    EXPECT_EQ(w.rot, ws.maxRot);

    // No road left at all.
    road(12, 10, 16, 10, false);
    for (int id : cs.roadTiles.nodes) scene.destroy(id);
    cs.roadTiles.nodes.clear();
    cs.roadTiles.used = 0;
    // Copied now, because the next call removes the walker that w refers to.
    const int figure = w.g;
    EXPECT_FALSE(ws.newDestination(0));
    EXPECT_TRUE(ws.walkers.empty());
    EXPECT_EQ(scene.get(figure), nullptr);
}

TEST_F(WalkerTest, WalkersMoveByWalkSpeedTimesTheFrameOnlyWhileThePlayGoesOn) {
    road(1, 6, 18, 6);
    ws.newWalker(house(9, 6));
    ASSERT_EQ(ws.walkers.size(), 1u);
    ws.start();
    TimeScript::r->play = false;
    const eng::Vec3 start = pos(0);
    g.game->advance(2.0);
    EXPECT_EQ(pos(0), start);

    TimeScript::r->play = true;
    g.game->advance(0.05);  // one tick of the routine, in frames of 1/30 s
    const float moved = std::hypot(pos(0).x - start.x, pos(0).z - start.z);
    // The step is speed times the frame, 1.3 / 30 = 0.043, and not speed times the 0.05 s of the
    // tick, which would be 0.065.
    EXPECT_NEAR(moved, 1.3f / 30.0f, 1e-5);

    // The fast clock makes walkers four times as quick.
    const eng::Vec3 before = pos(0);
    const float destBefore = ws.walkers[0].dest.x;
    TimeScript::r->changeSpeed();
    EXPECT_FLOAT_EQ(ws.walkSpeed, 1.3f * 4);
    g.game->advance(0.05);
    // If the walker reached its tile in this tick, its path may have bent there, so the distance
    // is compared only within one leg.
    if (ws.walkers[0].dest.x == destBefore) {
        EXPECT_NEAR(std::hypot(pos(0).x - before.x, pos(0).z - before.z), 4 * 1.3f / 30.0f, 1e-4);
    }
}

TEST_F(WalkerTest, ACityWithoutAShipContainerHasNoShips) {
    ws.loadShips();
    EXPECT_TRUE(ws.ships.empty());
    ws.yearlyEvents();
    EXPECT_TRUE(ws.ships.empty());
}

TEST_F(WalkerTest, ShipsRestUntilTheYearlyDrawThenSailTheirRouteOnce) {
    const int city = scene.create("city model", "cities/Test");
    const int container = scene.create("ship container", "", city);
    const int ship = scene.create("ship", "ship", container);
    scene.get(ship)->pos = {-5, 0, 2};
    const int m1 = scene.create("marker", "", ship);
    scene.get(m1)->pos = {10, 0, 0};  // relative to the ship: (5, 0, 2)
    const int m2 = scene.create("marker", "", ship);
    scene.get(m2)->pos = {10, 0, 6};  // (5, 0, 8)
    ws.loadShips();
    ASSERT_EQ(ws.ships.size(), 1u);
    const WalkerScript::Ship& s = ws.ships[0];
    // The route starts at the ship's own position, and each marker is added to it: -5 + 10 = 5 and
    // 2 + 6 = 8.
    EXPECT_EQ(s.path, (std::vector<eng::Vec3>{{-5, 0, 2}, {5, 0, 2}, {5, 0, 8}}));
    EXPECT_EQ(s.nextNode, 1);
    EXPECT_FALSE(s.active);
    EXPECT_FALSE(scene.get(ship)->visible);
    EXPECT_EQ(scene.get(m1), nullptr);  // the markers are gone
    EXPECT_EQ(scene.get(m2), nullptr);
    EXPECT_FLOAT_EQ(scene.get(ship)->rot.y, 90);  // facing +x, toward its first point

    ws.start();
    g.game->advance(1.0);  // at rest it stays where it is
    EXPECT_EQ(scene.get(ship)->pos, (eng::Vec3{-5, 0, 2}));

    // Draw years until it sets sail; about four years in ten it does.
    int years = 0, sailed = 0;
    // The limit only prevents an endless loop; at four in ten, a hundred years without a sailing
    // is practically impossible.
    while (!ws.ships[0].active && years < 100) {
        ws.yearlyEvents();
        ++years;
    }
    ASSERT_TRUE(ws.ships[0].active);
    EXPECT_TRUE(scene.get(ship)->visible);
    // Each 0.05 s tick moves 3 x 1.3 x the 1/30 s frame: 0.13 units, so the 16 units of the
    // route take 124 ticks.
    g.game->advance(4.5);
    EXPECT_TRUE(ws.ships[0].active);
    EXPECT_EQ(ws.ships[0].nextNode, 2);
    EXPECT_FLOAT_EQ(scene.get(ship)->rot.y, 0);  // turned toward +z
    g.game->advance(2.0);
    EXPECT_FALSE(ws.ships[0].active);
    EXPECT_FALSE(scene.get(ship)->visible);
    EXPECT_EQ(ws.ships[0].nextNode, 1);
    EXPECT_EQ(scene.get(ship)->pos, (eng::Vec3{-5, 0, 2}));

    for (int k = 0; k < 2000; ++k) {
        // Put back to rest each time, so every round is a fresh draw.
        ws.ships[0].active = false;
        ws.yearlyEvents();
        sailed += ws.ships[0].active;
    }
    EXPECT_NEAR(sailed / 2000.0, 0.4, 0.04);
}

TEST_F(WalkerTest, ClearingForANewMapRemovesWalkersAndForgetsShipsButNotTheirModels) {
    road(0, 1, 19, 1);
    ws.newWalker(house(4, 1));
    ws.newWalker(house(8, 1));
    cs.loadCityModel("Neapolis");
    ws.loadShips();
    ASSERT_EQ(ws.ships.size(), 2u);
    // Both ids are read before the lists are emptied, as the nodes can be looked up only by id
    // afterwards.
    const int shipModel = ws.ships[0].g;
    const int figure = ws.walkers[0].g;
    ws.removeAllWalkers();
    EXPECT_TRUE(ws.walkers.empty());
    EXPECT_TRUE(ws.ships.empty());
    EXPECT_EQ(scene.get(figure), nullptr);
    EXPECT_NE(scene.get(shipModel), nullptr);
    // A new city's scenery takes its ships with it.
    cs.loadCityModel("Sparta");
    EXPECT_EQ(scene.get(shipModel), nullptr);
    ws.loadShips();
    EXPECT_TRUE(ws.ships.empty());
}

TEST_F(WalkerTest, ConsoleReachesTheWalkers) {
    road(0, 1, 19, 1);
    auto h = house(4, 1);
    // The console finds a building by its id in this list, which is why "4 2" works and "9 9"
    // gives an error.
    cs.placedLbs.push_back(h);
    std::string out = g.run("call WalkerScript.newWalker \"4 2\"\ndump WalkerScript\n");
    EXPECT_NE(out.find("\"bldId\":\"4 2\""), std::string::npos) << out;
    for (const char* field :
         {"walkers", "ships", "options", "walkerLimit", "walkSpeed", "maxRot", "walkerVariant", "walkerObjs"})
        EXPECT_NE(out.find(std::string("\"") + field + "\":"), std::string::npos) << field;
    out = g.run("call WalkerScript.newWalker \"9 9\"\n");
    EXPECT_NE(out.find("error"), std::string::npos);
    std::vector<V2> want = ws.options;
    // Moving entry 0 to the end, index 3, is the same as rotating the four options left by one.
    // Index 4 is already out of range.
    std::rotate(want.begin(), want.begin() + 1, want.end());
    g.run("call WalkerScript.moveIndex 0 3\n");
    EXPECT_EQ(ws.options, want);
    EXPECT_NE(g.run("call WalkerScript.moveIndex 0 4\n").find("error"), std::string::npos);
    out = g.run("call WalkerScript.removeWalker \"4 2\"\ndump WalkerScript.walkers\n");
    EXPECT_NE(out.find("\"value\":[]"), std::string::npos) << out;
}

}  // namespace
