// Every shipped city map: its size and site counters, and proof that each city offers the
// sites its campaign's goals and the tutorial need, with room for more, a buildable start
// view, flat battle fields and ship routes that stay at sea.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../TestUtil.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "gameflow/GlobalScript.h"
#include "ledger/InventoryScript.h"
#include "tutorial/TutorialScript.h"

namespace {

const char* const cities[] = {"Neapolis",   "Athens", "Histiaia", "Sparta", "Corinth",
                              "Anaktorion", "Naxos",  "Miletos",  "Abydos"};

// Resource building kinds of the catalogue and the counter that bounds each.
enum Site { farmLand, lumberMill, quarry, smelter, fishery, tower };
const char* const siteNames[] = {"fertile", "lumber", "marble", "copper", "fish", "tower"};
const int siteKind[] = {6, 13, 14, 15, 16, 24};  // Farm stands for every fertile-land kind

// What each city's goals ask for ("1 Olive grove", "2 Farms", "1 Quarry", ...) and, for
// Neapolis, what the tutorial has the player build (a fishery, two lumber mills).
const std::map<std::string, std::map<Site, int>> needs = {
    {"Neapolis", {{fishery, 1}, {lumberMill, 2}}},
    {"Athens", {{farmLand, 1}, {tower, 1}}},
    {"Histiaia", {{farmLand, 4}}},
    {"Sparta", {}},
    {"Corinth", {}},
    {"Anaktorion", {{smelter, 1}, {quarry, 1}}},
    {"Naxos", {{quarry, 1}}},
    {"Miletos", {{tower, 1}}},
    {"Abydos", {{tower, 1}, {quarry, 1}}},
};

// Where the camera starts in each city.
const std::map<std::string, std::pair<float, float>> startViews = {
    {"Abydos", {10.9f, 16.7f}},  {"Miletos", {18.3f, 9.5f}},   {"Naxos", {19.4f, 18.3f}},
    {"Anaktorion", {13, 23.5f}}, {"Corinth", {28, 18}},        {"Sparta", {23.7f, 16.1f}},
    {"Athens", {27.2f, 14.2f}},  {"Histiaia", {20.2f, 23.9f}}, {"Neapolis", {29.7f, 23.4f}},
};

struct Battle {
    const char* city;
    int x, z;
    float h;
};
// Every battle location of every episode, sandbox cities included (they reuse these).
const Battle battles[] = {
    {"Neapolis", 63, 46, 0.2f}, {"Athens", 10, 52, 0.2f},    {"Histiaia", -58, -10, 0.2f},
    {"Sparta", 11, -11, 0.2f},  {"Corinth", -4, -10, 0.2f},  {"Anaktorion", 0, 71, 0.2f},
    {"Naxos", -49, 10, 0.44f},  {"Miletos", 30, 48, 0.442f}, {"Abydos", 1, -9, 0.442f},
};

class MapsTest : public ::testing::Test {
  protected:
    testutil::ConsoleGame g{"maps", 1, false};
    ConstructionScript& cs = *ConstructionScript::r;

    void SetUp() override { cs.defineBuildingTypes(); }

    void open(const std::string& city) {
        ASSERT_TRUE(cs.loadCityMap(city)) << city;
        cs.gridSetup();
        ASSERT_GE(cs.gridSize, 64) << city;
        ASSERT_LE(cs.gridSize, 128) << city;
    }

    int counter(Site s) const {
        const int32_t c[] = {cs.fertileAccess, cs.lumberAccess, cs.marbleAccess,
                             cs.bronzeAccess,  cs.fishAccess,   cs.towerAccess};
        return c[s];
    }

    // Where a building may stand by the placement rules: inside the border, on land.
    bool buildable(int x, int z) const {
        const int n = cs.gridSize;
        return x >= 1 && z >= 1 && x <= n - 2 && z <= n - 2 && !cs.tileGrid(x, z).alwaysBlocked;
    }

    struct Spot {
        int x, z, rot;
    };
    // Where buildings of a resource kind fit on the map side by side, found greedily with the
    // catalogue's footprint and the placement rules' resource test.
    std::vector<Spot> spots(Site s) const {
        const Building& b = cs.bldTypes[siteKind[s]];
        const int n = cs.gridSize;
        std::set<std::pair<int, int>> used;
        std::vector<Spot> found;
        for (int x = 1; x < n - 1; ++x)
            for (int z = 1; z < n - 1; ++z)
                for (int rot = 0; rot < (b.coastal ? 4 : 1); ++rot) {
                    const int w = rot % 2 ? b.depth : b.width, d = rot % 2 ? b.width : b.depth;
                    bool ok = w > 0 && d > 0;
                    for (int i = 0; ok && i < w; ++i)
                        for (int k = 0; ok && k < d; ++k) {
                            ok = buildable(x + i, z + k) && !used.count({x + i, z + k});
                            if (ok && !b.coastal) ok = cs.tileGrid(x + i, z + k).resource == b.zoneReq;
                        }
                    if (ok && b.coastal) {
                        const int sx[] = {0, -1, 0, 1}, sz[] = {-1, 0, 1, 0};
                        for (int i = 0; ok && i < w; ++i)
                            for (int k = 0; ok && k < d; ++k) {
                                const Tile* t = cs.tileGrid.at(x + i + sx[rot], z + k + sz[rot]);
                                ok = t && t->resource == b.zoneReq;
                            }
                    }
                    if (!ok) continue;
                    for (int i = 0; i < w; ++i)
                        for (int k = 0; k < d; ++k) used.insert({x + i, z + k});
                    found.push_back({x, z, rot});
                    break;
                }
        return found;
    }
    int placeable(Site s) const { return static_cast<int>(spots(s).size()); }

    // Sites the player can really use: what the counter allows and the land can hold.
    int sites(Site s) const { return std::min(counter(s), placeable(s)); }

    // The map pixel of tile (x, z), for telling water from blocked ground.
    uint8_t red(int x, int z) const { return cs.cityMap.pixel(x, z)[0]; }
};

TEST_F(MapsTest, EveryCityOffersTheSitesItsGoalsNeedWithRoomForMore) {
    for (const char* city : cities) {
        open(city);
        for (const auto& [site, count] : needs.at(city)) {
            EXPECT_GT(sites(site), count)
                << city << " needs " << count << " " << siteNames[site] << " sites (counter " << counter(site)
                << ", placeable " << placeable(site) << ")";
        }
        // Every city can feed itself and, unless its story says it has no forest and must import
        // all its lumber, cut the lumber that every building costs.
        EXPECT_GE(sites(farmLand) + sites(fishery), 1) << city;
        const std::string c = city;
        if (c == "Anaktorion" || c == "Naxos" || c == "Abydos") {
            int forest = 0;
            for (int x = 0; x < cs.gridSize; ++x)
                for (int z = 0; z < cs.gridSize; ++z)
                    forest += cs.tileGrid(x, z).resource == TileResource::lumber;
            EXPECT_EQ(forest, 0) << city << " has no forest";
            EXPECT_EQ(sites(lumberMill), 0) << city;
        } else {
            EXPECT_GE(sites(lumberMill), 1) << city;
        }
    }
}

TEST_F(MapsTest, CitiesLookLikeTheirStories) {
    // Athens grows olives, not grain, and feeds itself from the sea.
    open("Athens");
    EXPECT_GE(sites(farmLand), 4);
    EXPECT_GE(sites(fishery), 6);
    // Histiaia is farmland.
    open("Histiaia");
    EXPECT_GE(sites(farmLand), 12);
    // Sparta: a fertile valley far from the sea.
    open("Sparta");
    EXPECT_GE(sites(farmLand), 12);
    EXPECT_EQ(cs.fishAccess, 0);
    // Corinth: a poor isthmus with fishing water on both of its seas.
    open("Corinth");
    const int corinthRaw = sites(farmLand) + sites(lumberMill) + sites(quarry) + sites(smelter);
    EXPECT_LE(corinthRaw, 8);
    int southFish = 0, northFish = 0;
    for (int x = 0; x < cs.gridSize; ++x)
        for (int z = 0; z < cs.gridSize; ++z)
            if (cs.tileGrid(x, z).resource == TileResource::fish)
                ++(z < cs.gridSize / 2 ? southFish : northFish);
    EXPECT_GT(southFish, 0);
    EXPECT_GT(northFish, 0);
    // Anaktorion: rich in copper and marble, poor in food.
    open("Anaktorion");
    EXPECT_GE(sites(smelter), 6);
    EXPECT_GE(sites(quarry), 6);
    EXPECT_LE(sites(farmLand) + sites(fishery), 5);
    // Naxos: an island with marble and fish and poor soil.
    open("Naxos");
    EXPECT_GE(sites(quarry), 6);
    EXPECT_GE(sites(fishery), 6);
    EXPECT_LE(sites(farmLand), 2);
    for (int i = 0; i < cs.gridSize; ++i) {
        for (auto [x, z] : {std::pair{i, 0}, {i, cs.gridSize - 1}, {0, i}, {cs.gridSize - 1, i}})
            EXPECT_TRUE(cs.tileGrid(x, z).alwaysBlocked) << "Naxos shore at " << x << " " << z;
    }
}

TEST_F(MapsTest, MapsAreReadWithTheSeaOfNeapolisInTheBottomRows) {
    open("Neapolis");
    EXPECT_TRUE(cs.tileGrid(30, 0).alwaysBlocked);
    EXPECT_EQ(cs.tileGrid(30, 11).resource, TileResource::fish);
    EXPECT_FALSE(cs.tileGrid(30, 90).alwaysBlocked);
    EXPECT_FALSE(cs.tileGrid(30, 12).alwaysBlocked);
}

TEST_F(MapsTest, TheStartViewLooksAtBuildableLand) {
    for (const char* city : cities) {
        open(city);
        const auto [sx, sz] = startViews.at(city);
        const int cx = static_cast<int>(std::floor(sx)), cz = static_cast<int>(std::floor(sz));
        for (int x = cx - 3; x <= cx + 3; ++x)
            for (int z = cz - 3; z <= cz + 3; ++z)
                EXPECT_TRUE(buildable(x, z)) << city << " start view tile " << x << " " << z;
    }
}

TEST_F(MapsTest, TheNeapolisTutorialSitesLieNearTheStartView) {
    open("Neapolis");
    // A fishery spot and a forest within 20 tiles of where the camera starts.
    auto nearest = [&](uint8_t resource) {
        double best = 1e9;
        for (int x = 0; x < cs.gridSize; ++x)
            for (int z = 0; z < cs.gridSize; ++z)
                if (cs.tileGrid(x, z).resource == resource)
                    best = std::min(best, std::hypot(x - 29.7, z - 23.4));
        return best;
    };
    EXPECT_LT(nearest(TileResource::fish), 20);
    EXPECT_LT(nearest(TileResource::lumber), 20);
}

TEST_F(MapsTest, EveryBattleFieldIsFlatGroundAtItsBattleHeight) {
    for (const Battle& b : battles) {
        open(b.city);
        for (int x = 0; x <= 20; ++x)
            for (int z = 0; z <= 9; ++z)
                for (float dx : {-0.5f, 0.0f, 0.5f})
                    for (float dz : {-0.5f, 0.0f, 0.5f}) {
                        const float px = b.x + x + dx, pz = b.z + z + dz;
                        std::optional<float> h = cs.groundHeight(px, pz);
                        ASSERT_TRUE(h.has_value())
                            << b.city << " battle ground missing at " << px << " " << pz;
                        EXPECT_EQ(*h, b.h) << b.city << " battle ground at " << px << " " << pz;
                    }
        // Where the field lies on the grid, soldiers stand on land.
        for (int x = b.x; x <= b.x + 20; ++x)
            for (int z = b.z; z <= b.z + 9; ++z)
                if (cs.tileGrid.inside(x, z)) {
                    EXPECT_FALSE(cs.tileGrid(x, z).alwaysBlocked)
                        << b.city << " battle tile " << x << " " << z;
                }
    }
}

TEST_F(MapsTest, EveryCityHasTerracesAtSeveralLevels) {
    for (const char* city : cities) {
        open(city);
        std::set<float> levels;
        for (int x = 0; x < cs.gridSize; ++x)
            for (int z = 0; z < cs.gridSize; ++z)
                if (!cs.tileGrid(x, z).alwaysBlocked) levels.insert(cs.tileGrid(x, z).height);
        EXPECT_GE(levels.size(), 3u) << city;
        for (float h : levels) EXPECT_GT(h, 0.0f) << city;  // every land tile's probe hits the ground
    }
}

TEST_F(MapsTest, ShipsSailOnlyOverWater) {
    int coastal = 0;
    for (const char* city : cities) {
        open(city);
        cs.loadCityModel(city);
        const eng::Scene& scene = eng::Engine::r->scene;
        int container = 0;
        for (const auto& [id, node] : scene.nodes())
            if (node.name == "ship container" && node.parent == cs.cityModel) container = id;
        if (!container) {
            EXPECT_STREQ(city, "Sparta") << "a coastal city without ships";
            continue;
        }
        ++coastal;
        int ships = 0;
        for (const auto& [id, ship] : scene.nodes()) {
            if (ship.parent != container) continue;
            ++ships;
            std::vector<eng::Vec3> path{ship.pos};
            for (const auto& [mid, marker] : scene.nodes())
                if (marker.parent == id)
                    path.push_back(
                        {ship.pos.x + marker.pos.x, ship.pos.y + marker.pos.y, ship.pos.z + marker.pos.z});
            ASSERT_GE(path.size(), 2u) << city;
            for (size_t i = 0; i + 1 < path.size(); ++i) {
                const eng::Vec3 a = path[i], b = path[i + 1];
                const int steps = static_cast<int>(std::hypot(b.x - a.x, b.z - a.z) * 4) + 1;
                for (int s = 0; s <= steps; ++s) {
                    const float t = static_cast<float>(s) / steps;
                    const int x = static_cast<int>(std::floor(a.x + (b.x - a.x) * t));
                    const int z = static_cast<int>(std::floor(a.z + (b.z - a.z) * t));
                    if (!cs.tileGrid.inside(x, z)) continue;
                    const uint8_t r = red(x, z);
                    EXPECT_TRUE(r == cs.waterCol.r || r == cs.fishCol.r)
                        << city << " ship over land at " << x << " " << z;
                }
            }
        }
        EXPECT_GE(ships, 1) << city;
    }
    EXPECT_EQ(coastal, 8);
}

TEST_F(MapsTest, TerrainReachesFarBeyondTheGrid) {
    for (const char* city : cities) {
        open(city);
        const float n = static_cast<float>(cs.gridSize);
        for (auto [x, z] : {std::pair{-60.f, -60.f}, {n + 60, -60.f}, {-60.f, n + 60}, {n + 60, n + 60}})
            EXPECT_TRUE(cs.groundHeight(x, z).has_value()) << city << " " << x << " " << z;
        EXPECT_FALSE(cs.groundHeight(-500, 0).has_value()) << city;
    }
}

// The same sites taken by real buildings through the placement rules, in each city as its
// campaign opens it.
class MapsInPlay : public MapsTest {};

TEST_F(MapsInPlay, TheNeededSitesTakeRealBuildings) {
    const struct {
        const char* campaign;
        int episode;
        const char* city;
    } openings[] = {
        {"Neapolis campaign", 0, "Neapolis"}, {"Athens campaign", 0, "Athens"},
        {"Athens campaign", 2, "Histiaia"},   {"Sparta campaign", 0, "Sparta"},
        {"Corinth campaign", 0, "Corinth"},   {"Corinth campaign", 2, "Anaktorion"},
        {"Naxos campaign", 0, "Naxos"},       {"Miletos campaign", 0, "Miletos"},
        {"Miletos campaign", 2, "Abydos"},
    };
    g.game->start();
    for (const auto& o : openings) {
        GlobalScript::r->readCampaign(o.campaign, o.episode);
        if (TutorialScript::r->tutorialActive) TutorialScript::r->leaveTutorial();
        ASSERT_EQ(GlobalScript::r->currentEpisode().cityName, o.city);
        Items& items = InventoryScript::r->items;
        for (const auto& [site, count] : needs.at(o.city)) {
            // Athens grows olives: its episodes forbid farms.
            const int kind = site == farmLand && std::string(o.city) == "Athens" ? 7 : siteKind[site];
            const std::vector<Spot> where = spots(site);
            ASSERT_GE(static_cast<int>(where.size()), count) << o.city;
            const int before = cs.nrOfBlds[kind];
            for (int k = 0; k < count; ++k) {
                items.treasury = 1000;
                items.lumberStockpile = items.marbleStockpile = 100;
                g.run("");  // collect notices of this placement only
                cs.place(kind, where[k].x, where[k].z, where[k].rot);
                if (cs.constructing) cs.cancelBld();
                EXPECT_EQ(cs.nrOfBlds[kind], before + k + 1)
                    << o.city << ": kind " << kind << " at " << where[k].x << " " << where[k].z << " rot "
                    << where[k].rot << " refused: " << g.out.str();
            }
        }
    }
}

}  // namespace
