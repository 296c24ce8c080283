// Zones, access counts, road values and roads, overlays, on flat land and on terraces.
#include "ConstructionFixture.h"
#include "engine/Engine.h"

namespace {

class ConstructionZones : public ConstructionFixture {
  public:
    // A record standing at a given origin and height, as placement would leave it.
    std::shared_ptr<LocalBuilding> record(int type, int x, int z, float y = 0) {
        auto lb = std::make_shared<LocalBuilding>();
        lb->type = static_cast<uint8_t>(type);
        lb->xPos = static_cast<uint8_t>(x);
        lb->zPos = static_cast<uint8_t>(z);
        lb->yPos = y;
        lb->width = c.bldTypes[type].width;
        lb->depth = c.bldTypes[type].depth;
        lb->placed = true;
        lb->id = std::to_string(x) + " " + std::to_string(z);
        return lb;
    }

    struct TileState {
        uint8_t roadVal;
        bool hasRoad, clear, building;
        int8_t market, inspector, fancy;
        bool operator==(const TileState&) const = default;
    };
    std::vector<TileState> snapshot() {
        std::vector<TileState> s;
        for (int x = 0; x < c.tileGrid.size(); ++x)
            for (int z = 0; z < c.tileGrid.size(); ++z) {
                const Tile& t = c.tileGrid(x, z);
                s.push_back({t.roadVal, t.hasRoad, t.clear, t.building, t.marketAccess, t.inspectorAccess,
                             t.fancyAccess});
            }
        return s;
    }

    // The road model shown on a tile, or "" for none.
    std::string road(int x, int z) {
        auto m = roadModels();
        auto it = m.find({x, z});
        return it == m.end() ? "" : it->second;
    }

    // Road models currently shown, by tile.
    std::map<std::pair<int, int>, std::string> roadModels() {
        std::map<std::pair<int, int>, std::string> m;
        for (size_t i = 0; i < c.roadTiles.used; ++i) {
            const eng::SceneNode* n = eng::Engine::r->scene.get(c.roadTiles.nodes[i]);
            m[{int(n->pos.x), int(n->pos.z)}] = n->model;
        }
        return m;
    }
};

TEST_F(ConstructionZones, MarketZoneCoversItsRectangleButNeverColumnZero) {
    auto lb = record(3, 3, 3);
    c.changeAccess(lb, 1);
    for (int x = 0; x < N; ++x)
        for (int z = 0; z < N; ++z) {
            const bool inside = x >= 1 && x <= 9 && z >= 1 && z <= 9;
            EXPECT_EQ(c.tileGrid(x, z).marketAccess, inside ? 1 : 0) << x << " " << z;
        }
    c.changeAccess(lb, -1);
    for (int x = 0; x < N; ++x)
        for (int z = 0; z < N; ++z) EXPECT_EQ(c.tileGrid(x, z).marketAccess, 0);
}

TEST_F(ConstructionZones, WaterInsideAFireStationZoneGetsNoCount) {
    setResource(10, 10, 3, 3, 99, true);
    auto lb = record(21, 6, 6);
    c.changeAccess(lb, 1);
    EXPECT_EQ(c.tileGrid(10, 10).inspectorAccess, 0);
    EXPECT_EQ(c.tileGrid(12, 12).inspectorAccess, 0);
    EXPECT_EQ(c.tileGrid(9, 9).inspectorAccess, 1);
    EXPECT_EQ(c.tileGrid(14, 14).inspectorAccess, 1);  // 6 + 2 + 7 - 1
    EXPECT_EQ(c.tileGrid(15, 14).inspectorAccess, 0);
}

TEST_F(ConstructionZones, CheckAccessLooksAtTheFootprintOnly) {
    c.tileGrid(6, 6).fancyAccess = 1;
    auto lb = record(2, 5, 5);  // covers 5..6
    EXPECT_TRUE(c.checkAccess(lb, "fancy"));
    EXPECT_FALSE(c.checkAccess(lb, "market"));
    auto away = record(2, 7, 7);
    EXPECT_FALSE(c.checkAccess(away, "fancy"));
    EXPECT_FALSE(c.checkAccess(lb, "temple"));  // unknown kind: logged, false
}

TEST_F(ConstructionZones, RoadValuesStayOnTheBuildingsLevel) {
    // The house stands at 1.0; its ring has tiles at 1.5 (a terrace above) and at 1.01.
    flatGrid(N, 1.0f);
    c.tileGrid(4, 5).height = 1.5f;
    c.tileGrid(7, 5).height = 1.01f;
    c.tileGrid(5, 4).height = 0.97f;
    auto lb = record(0, 5, 5, 1.0f);
    c.changeRoadVals(lb, true);
    EXPECT_EQ(c.tileGrid(4, 5).roadVal, 0);
    EXPECT_EQ(c.tileGrid(7, 5).roadVal, 10);
    EXPECT_EQ(c.tileGrid(5, 4).roadVal, 0);
    EXPECT_EQ(c.tileGrid(4, 4).roadVal, 10);  // diagonal corner of the ring
    EXPECT_EQ(c.tileGrid(8, 5).roadVal, 0);
    c.changeRoadVals(lb, false);
    EXPECT_EQ(c.tileGrid(7, 5).roadVal, 0);
}

TEST_F(ConstructionZones, TwoHousesPaveTheTilesTheyShare) {
    place(BldType::shack, 5, 5);
    place(BldType::shack, 8, 5);
    // Column 7 touches both; column 4 only the first.
    EXPECT_EQ(c.tileGrid(7, 6).roadVal, 20);
    EXPECT_EQ(c.tileGrid(4, 6).roadVal, 10);
    EXPECT_TRUE(c.tileGrid(7, 6).hasRoad);
    EXPECT_FALSE(c.tileGrid(5, 5).hasRoad);  // under the house
    EXPECT_EQ(road(7, 6), "properRoad");
    EXPECT_EQ(road(4, 6), "simpleRoad");
    EXPECT_EQ(road(5, 5), "");
}

TEST_F(ConstructionZones, AParkAloneMakesNoRoadButPavesAHousesRoad) {
    place(BldType::park, 5, 5);  // a 3 x 3 park
    EXPECT_EQ(c.roadTiles.used, 0u);
    EXPECT_FALSE(c.tileGrid(4, 4).hasRoad);
    place(BldType::shack, 9, 5);  // a house to its right; column 8 touches both
    EXPECT_EQ(c.tileGrid(8, 6).roadVal, 11);
    EXPECT_EQ(road(8, 6), "properRoad");
    EXPECT_EQ(road(11, 6), "simpleRoad");
}

TEST_F(ConstructionZones, ProductionBuildingsMakeNoRoads) {
    setResource(5, 5, 4, 4, 0);
    c.fertileAccess = 1;
    place(BldType::farm, 5, 5);
    ASSERT_EQ(c.placedLbs.size(), 1u);
    EXPECT_EQ(c.roadTiles.used, 0u);
}

TEST_F(ConstructionZones, RoadsOnATerraceStopAtItsEdge) {
    terrace(10, 0, 14, N, 1.0f);
    place(BldType::shack, 8, 8);  // below the step; its ring reaches column 10 on the terrace
    EXPECT_EQ(c.tileGrid(7, 8).roadVal, 10);
    EXPECT_EQ(c.tileGrid(10, 8).roadVal, 0);
    EXPECT_FALSE(c.tileGrid(10, 8).hasRoad);
    place(BldType::shack, 11, 8);  // on the terrace; its ring reaches column 10 too
    EXPECT_FLOAT_EQ(c.placedLbs.back()->yPos, 1.0f);
    EXPECT_EQ(c.tileGrid(10, 8).roadVal, 10);
    EXPECT_EQ(road(10, 8), "simpleRoad");
    EXPECT_FLOAT_EQ(eng::Engine::r->scene.get(c.roadTiles.nodes[0])->pos.y, 0.0f);
}

TEST_F(ConstructionZones, RemovingABuildingGivesBackTheRoadsItFound) {
    place(BldType::shack, 5, 5);
    place(BldType::market, 9, 5);
    complete(c.placedLbs[1]);
    const auto before = snapshot();
    const auto roadsBefore = roadModels();
    place(BldType::shack, 7, 8);
    ASSERT_EQ(c.placedLbs.size(), 3u);
    EXPECT_NE(snapshot(), before);
    c.currentLb = c.placedLbs[2];
    c.demolitionQuote(c.currentLb);
    c.demolishBld();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(roadModels(), roadsBefore);
}

TEST_F(ConstructionZones, OverlayMergesRunsOfEqualTilesAtEqualHeight) {
    // A market zone over a column split by a terrace step gives two overlay tiles per column.
    terrace(0, 10, N, 14, 0.5f);
    auto lb = record(3, 10, 8);
    c.changeAccess(lb, 1);  // x 5..16, z 3..14
    c.displayZone(6, false, false);
    EXPECT_EQ(c.zoneTiles.used, 12u * 2u);
    // The first tile of column 5 runs from z 3 to z 9: seven tiles long.
    const eng::SceneNode* first = eng::Engine::r->scene.get(c.zoneTiles.nodes[0]);
    EXPECT_EQ(first->model, "marketZone");
    EXPECT_EQ(first->pos.z, 3);
    EXPECT_FLOAT_EQ(first->pos.y, 0.06f);
    EXPECT_EQ(first->scale.z, 7);
    c.clearZone();
    EXPECT_EQ(c.zoneTiles.used, 0u);
    EXPECT_EQ(c.zoneFlash, 0);
}

TEST_F(ConstructionZones, CombinedOverlaySplitsWhereTheCombinationChanges) {
    auto market = record(3, 5, 5);
    c.changeAccess(market, 1);  // x 1..11, z 1..11
    auto fire = record(21, 5, 13);
    c.changeAccess(fire, 1);  // z 6..21 (cut at 22)
    c.displayZone(9, false, false);
    // Per column inside both: market only z 1..5, both z 6..11, fire only z 12..21.
    std::map<int, std::vector<std::string>> col;
    for (size_t i = 0; i < c.zoneTiles.used; ++i) {
        const eng::SceneNode* n = eng::Engine::r->scene.get(c.zoneTiles.nodes[i]);
        col[int(n->pos.x)].push_back(n->model);
    }
    EXPECT_EQ(col[5], (std::vector<std::string>{"marketZone", "marketFireStationZone", "fireStationZone"}));
    EXPECT_EQ(c.tintedBldMaterial.r, c.redColor.r);
}

TEST_F(ConstructionZones, ResourceOverlayBlinksTwentyStepsPerPhase) {
    setResource(4, 4, 2, 2, 1);
    c.displayZone(1, true, false);
    EXPECT_EQ(c.zoneTiles.used, 2u);
    const eng::SceneNode* container = eng::Engine::r->scene.get(c.zoneContainer);
    for (int i = 0; i < 19; ++i) c.fixedStep();
    EXPECT_TRUE(container->visible);
    c.fixedStep();  // the 20th step flips it
    EXPECT_FALSE(container->visible);
    for (int i = 0; i < 20; ++i) c.fixedStep();
    EXPECT_TRUE(container->visible);
}

TEST_F(ConstructionZones, LivePreviewStretchesOnlyTheTileJustBelowInItsColumn) {
    // Water splits the column: the run above it must start a new tile.
    setResource(6, 8, 1, 1, 99, true);
    c.selectedBld = 3;
    c.build();
    c.setViewCenter(7, 7);  // origin 6, 6: zone x 1..12, z 1..12
    g.game->frame(1.0 / 30);
    std::vector<const eng::SceneNode*> column6;
    for (size_t i = 0; i < c.zoneTilesB.used; ++i) {
        const eng::SceneNode* n = eng::Engine::r->scene.get(c.zoneTilesB.nodes[i]);
        if (n->pos.x == 6) column6.push_back(n);
    }
    ASSERT_EQ(column6.size(), 2u);
    EXPECT_EQ(column6[0]->pos.z, 1);
    EXPECT_EQ(column6[0]->scale.z, 7);  // z 1..7
    EXPECT_EQ(column6[1]->pos.z, 9);
    EXPECT_EQ(column6[1]->scale.z, 4);  // z 9..12
    EXPECT_FLOAT_EQ(column6[1]->pos.y, 0.1f);
    c.cancelBld();
    EXPECT_EQ(c.zoneTilesB.used, 0u);
}

TEST_F(ConstructionZones, AccessTextWhilePlacingAResidence) {
    c.tileGrid(6, 6).fancyAccess = 1;
    c.tileGrid(5, 5).marketAccess = 1;
    c.selectedBld = 2;
    c.build();
    c.setViewCenter(6, 6);  // origin 5, 5
    g.game->frame(1.0 / 30);
    EXPECT_EQ(eng::Engine::r->ui.panel("accessText").label("text").text,
              "Market <color=#188A11>Yes</color>\nFire<space=em10>station <color=#BF2623>No</color>"
              "\nFancy<space=em10>area <color=#188A11>Yes</color>");
    c.cancelBld();
    c.selectedBld = 3;
    c.build();
    g.game->frame(1.0 / 30);
    EXPECT_EQ(eng::Engine::r->ui.panel("accessText").label("text").text, "");
}

}  // namespace
