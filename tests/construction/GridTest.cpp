/*
 * Checks how ConstructionScript turns a city map image into its square tile grid, and how the
 * terrain supplies a ground height for those tiles. Most tests paint a small image, pass it to
 * readGridImg, then inspect gridSize, tileGrid, the site counters and the captured log lines.
 * gridSetup takes the longer path: it reads the grid from cityMap and then probes terrain, so both
 * have to be in place before it is called. The last tests cover the terrain's own probes and JSON
 * form, and the loading of a map by city name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../TestUtil.h"
#include "construction/ConstructionScript.h"
#include "engine/Log.h"
#include "engine/Png.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};
// Every red value here differs from the others, which the reader depends on because it tells
// colours apart by red alone.
constexpr Rgb land{50, 200, 50}, water{60, 50, 200}, block{200, 5, 50}, fertile{10, 100, 10},
    marble{210, 200, 200}, lumber{90, 70, 0}, copper{190, 150, 20}, fish{40, 150, 250}, tower{220, 220, 10};

// An image of w x h pixels of one colour, row 0 the bottom row (as the grid reads it).
eng::Image filled(int w, int h, Rgb c) {
    eng::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.set(x, y, c.r, c.g, c.b);
    return img;
}

class GridTest : public ::testing::Test {
  protected:
    // Members are initialised in declaration order, so the game is constructed before cs
    // dereferences the static pointer. Swapping the two would bind cs too early.
    testutil::ConsoleGame g{"grid", 1, false};
    ConstructionScript& cs = *ConstructionScript::r;
    // Lines pile up over a whole test, so a test that counts the lines of one particular read has
    // to clear this first.
    std::vector<std::string> logLines;

    void SetUp() override {
        eng::setLogSink([this](const std::string& l) { logLines.push_back(l); });
    }
    // The sink captures this fixture, so it is removed before the fixture is destroyed; a later
    // log call would otherwise write into a dead vector.
    void TearDown() override { eng::setLogSink(nullptr); }

    std::vector<int> counters() const {
        // The order must match the want vectors in the tests: fertile, fish, lumber, marble,
        // bronze, tower. Copper tiles are counted in bronzeAccess.
        return {cs.fertileAccess, cs.fishAccess,   cs.lumberAccess,
                cs.marbleAccess,  cs.bronzeAccess, cs.towerAccess};
    }
};

TEST_F(GridTest, EachMapColourMakesItsKindOfTile) {
    // Resource 99 stands for a tile without a resource. Blocking is separate from it: fish tiles
    // carry resource 4 and are blocked too.
    const struct {
        const char* name;
        Rgb colour;
        bool blocked;
        uint8_t resource;
    } cases[] = {
        {"land", land, false, 99},
        {"water", water, true, 99},
        {"blocked", block, true, 99},
        {"fertile", fertile, false, 0},
        {"lumber", lumber, false, 1},
        {"marble", marble, false, 2},
        {"copper", copper, false, 3},
        {"fish", fish, true, 4},
        {"tower", tower, false, 5},
        // Only the red channel identifies a colour.
        {"fish by red alone", {40, 1, 2}, true, 4},
        {"water by red alone", {60, 255, 255}, true, 99},
    };
    for (const auto& c : cases) {
        eng::Image img = filled(3, 3, land);
        // The last argument gives the pixel an alpha of 7, showing that transparency has no
        // influence on the kind of tile.
        img.set(1, 2, c.colour.r, c.colour.g, c.colour.b, 7);
        cs.readGridImg(img);
        // Asserted rather than expected, since the tile lookups below need a grid of this size.
        ASSERT_EQ(cs.gridSize, 3) << c.name;
        const Tile& t = cs.tileGrid(1, 2);
        EXPECT_EQ(t.alwaysBlocked, c.blocked) << c.name;
        EXPECT_EQ(t.resource, c.resource) << c.name;
        EXPECT_TRUE(t.clear) << c.name;
        EXPECT_EQ(cs.tileGrid(2, 1).resource, 99) << c.name;  // x is the first index
        EXPECT_FALSE(cs.tileGrid(2, 1).alwaysBlocked) << c.name;
    }
    EXPECT_TRUE(logLines.empty());
}

TEST_F(GridTest, AnUnknownColourIsPlainLandWithALogLine) {
    eng::Image img = filled(4, 4, land);
    // Red 123 belongs to no known colour, so the tile falls back to land and its position is
    // logged.
    img.set(3, 1, 123, 0, 0);
    cs.readGridImg(img);
    EXPECT_EQ(cs.gridSize, 4);
    EXPECT_FALSE(cs.tileGrid(3, 1).alwaysBlocked);
    EXPECT_EQ(cs.tileGrid(3, 1).resource, 99);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], "unidentified color in pixel x3 z1");
}

// A counter is the number of tiles divided by the tiles one building takes, rounded down: 16 for
// fertile land, 4 for the other kinds. So 15 fertile tiles give 0 and 32 give 2, while 7 lumber
// tiles give 1.
TEST_F(GridTest, SiteCountersAreWholeBuildingsWorthOfTiles) {
    // {colour, tiles of it} -> counters {fertile, fish, lumber, marble, bronze, tower}
    const struct {
        Rgb colour;
        int tiles;
        std::vector<int> want;
    } cases[] = {
        {fertile, 16, {1, 0, 0, 0, 0, 0}}, {fertile, 15, {0, 0, 0, 0, 0, 0}},
        {fertile, 32, {2, 0, 0, 0, 0, 0}}, {lumber, 3, {0, 0, 0, 0, 0, 0}},
        {lumber, 4, {0, 0, 1, 0, 0, 0}},   {lumber, 7, {0, 0, 1, 0, 0, 0}},
        {fish, 8, {0, 2, 0, 0, 0, 0}},     {marble, 5, {0, 0, 0, 1, 0, 0}},
        {copper, 12, {0, 0, 0, 0, 3, 0}},  {tower, 4, {0, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        eng::Image img = filled(8, 8, land);
        // Fills row by row from the bottom left: tile 8 lands at (0, 1), and the largest case, 32
        // tiles, covers four of the eight rows.
        for (int i = 0; i < c.tiles; ++i) img.set(i % 8, i / 8, c.colour.r, c.colour.g, c.colour.b);
        cs.readGridImg(img);
        EXPECT_EQ(counters(), c.want) << int(c.colour.r) << " x " << c.tiles;
    }
    // Recounted from nothing on every read.
    cs.readGridImg(filled(8, 8, land));
    EXPECT_EQ(counters(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

TEST_F(GridTest, TheGridEndsAtTheFirstBlackPixelOfTheBottomRow) {
    eng::Image img = filled(120, 120, land);
    // The black pixel at x = 100 sets the size to 100; the one at 110 must not override it. The
    // stray pixels painted next have an unknown red, so reading even one of them would leave a log
    // line.
    img.set(100, 0, 0, 0, 0);
    img.set(110, 0, 0, 0, 0);
    // Beyond the grid in both directions: never read.
    for (int i = 0; i < 120; ++i) {
        img.set(105, i, 123, 1, 1);
        img.set(i, 110, 123, 1, 1);
    }
    cs.readGridImg(img);
    EXPECT_EQ(cs.gridSize, 100);
    EXPECT_EQ(cs.tileGrid.size(), 100);
    EXPECT_TRUE(logLines.empty());

    // Black only counts in the bottom row.
    eng::Image img2 = filled(6, 6, land);
    img2.set(2, 3, 0, 0, 0);
    cs.readGridImg(img2);
    EXPECT_EQ(cs.gridSize, 6);
    EXPECT_EQ(logLines.size(), 1u);  // black inside the grid is an unknown colour

    // A black bottom-left pixel leaves no grid and no sites.
    eng::Image img3 = filled(5, 5, fertile);
    img3.set(0, 0, 0, 0, 0);
    cs.readGridImg(img3);
    EXPECT_EQ(cs.gridSize, 0);
    EXPECT_TRUE(cs.tileGrid.empty());
    EXPECT_EQ(counters(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

TEST_F(GridTest, ImagesThatWouldBeReadOutOfBoundsAreRefused) {
    eng::Image broken = filled(4, 4, land);
    // Sixteen RGBA pixels need 64 bytes; cutting the buffer to 20 leaves the stated width and
    // height promising more than is there.
    broken.rgba.resize(20);
    // Without a black pixel in the bottom row the width decides the grid size: 300 exceeds the
    // limit of 256, and a 10 x 5 image would need ten rows but has five.
    const struct {
        const char* name;
        eng::Image img;
    } cases[] = {
        {"wider than 256 tiles", filled(300, 300, fertile)},
        {"grid taller than the image", filled(10, 5, fertile)},
        {"no pixels", eng::Image()},
        {"pixels missing", broken},
    };
    for (const auto& c : cases) {
        // A valid read comes first, leaving 16 lumber tiles and a lumber counter of 4, so the
        // zeros checked below prove that a refusal also wipes the previous grid and counters.
        cs.readGridImg(filled(4, 4, lumber));
        ASSERT_EQ(cs.gridSize, 4);
        logLines.clear();
        cs.readGridImg(c.img);
        EXPECT_EQ(cs.gridSize, 0) << c.name;
        EXPECT_TRUE(cs.tileGrid.empty()) << c.name;
        EXPECT_EQ(counters(), (std::vector<int>{0, 0, 0, 0, 0, 0})) << c.name;
        ASSERT_EQ(logLines.size(), 1u) << c.name;
        EXPECT_NE(logLines[0].find("map image refused"), std::string::npos) << c.name;
    }
    // The largest grid allowed, and a black pixel that brings a wide image within it.
    cs.readGridImg(filled(256, 256, land));
    EXPECT_EQ(cs.gridSize, 256);
    eng::Image wide = filled(400, 200, land);
    // The limits apply to the grid and not to the image: black at x = 200 cuts the 400 wide image
    // to 200, which its 200 rows just cover.
    wide.set(200, 0, 0, 0, 0);
    cs.readGridImg(wide);
    EXPECT_EQ(cs.gridSize, 200);
}

TEST_F(GridTest, AReadReplacesEveryTileOfThePreviousGrid) {
    cs.readGridImg(filled(5, 5, land));
    Tile& t = cs.tileGrid(2, 2);
    t.clear = false;
    t.hasRoad = true;
    t.roadVal = 10;
    t.building = true;
    t.marketAccess = 2;
    t.height = 3;
    cs.readGridImg(filled(5, 5, land));
    // Looked up afresh, because a reference taken before the second read may point into storage
    // that the read has replaced.
    const Tile& u = cs.tileGrid(2, 2);
    EXPECT_TRUE(u.clear);
    EXPECT_FALSE(u.hasRoad);
    EXPECT_EQ(u.roadVal, 0);
    EXPECT_FALSE(u.building);
    EXPECT_EQ(u.marketAccess, 0);
    EXPECT_EQ(u.height, 0);
}

TEST_F(GridTest, MapImagesAreReadWithTheirBottomRowAsRowZero) {
    // Picture as stored in the file: the top row first.
    eng::Image file = filled(3, 3, land);
    file.set(0, 0, fertile.r, fertile.g, fertile.b);  // top-left of the picture
    file.set(2, 2, water.r, water.g, water.b);        // bottom-right of the picture
    std::string bytes;
    ASSERT_TRUE(eng::encodePng(file, bytes));
    eng::Image img;
    ASSERT_TRUE(eng::decodePng(bytes, img));
    // Decoding keeps the file's row order, so the caller has to flip. In this 3 x 3 image row y
    // becomes row 2 - y, which moves the fertile pixel from (0, 0) to (0, 2) and the water from
    // (2, 2) to (2, 0).
    img.flipRows();
    cs.readGridImg(img);
    EXPECT_EQ(cs.tileGrid(0, 2).resource, 0);  // top of the picture is the far row
    EXPECT_TRUE(cs.tileGrid(2, 0).alwaysBlocked);
    EXPECT_EQ(cs.tileGrid(0, 0).resource, 99);
}

TEST_F(GridTest, GridSetupGivesEachTileTheProbedHeight) {
    eng::Image img = filled(6, 6, land);
    img.set(1, 1, water.r, water.g, water.b);
    img.set(2, 1, fish.r, fish.g, fish.b);
    img.set(3, 1, block.r, block.g, block.b);
    cs.cityMap = img;
    // The ground spans -4 to 4 on both axes and tiles are probed at their centre, so tile 3 is hit
    // at 3.5 while tile 4 is missed at 4.5.
    cs.terrain = Terrain::flat(1.0f, 4.0f);  // tiles with a centre beyond 4 are missed
    // The fields are x0, z0, x1, z1 and height, so this strip raises the tiles with z = 3.
    cs.terrain.rects.push_back({0, 3, 6, 4, 0.5f});
    cs.terrain.rects.push_back({0, 2, 1, 3, 0.2f});
    cs.terrain.rects.push_back({0, 0, 6, 1, 0.442f});
    cs.gridSetup();
    ASSERT_EQ(cs.gridSize, 6);
    // A tile is stored 0.01 below the ground it hits, hence 1.0 becomes 0.99. A miss stays at 0,
    // the value a fresh read gives.
    EXPECT_FLOAT_EQ(cs.tileGrid(0, 1).height, 0.99f);   // hit at 1.0
    EXPECT_FLOAT_EQ(cs.tileGrid(1, 3).height, 0.49f);   // hit at 0.5
    EXPECT_FLOAT_EQ(cs.tileGrid(0, 2).height, 0.19f);   // hit at 0.2
    EXPECT_FLOAT_EQ(cs.tileGrid(2, 0).height, 0.432f);  // hit at 0.442
    EXPECT_EQ(cs.tileGrid(1, 1).height, 0.0f);          // water: never probed
    EXPECT_EQ(cs.tileGrid(2, 1).height, 0.0f);          // fishing water
    EXPECT_EQ(cs.tileGrid(3, 1).height, 0.0f);          // blocked ground
    EXPECT_EQ(cs.tileGrid(4, 4).height, 0.0f);          // centre 4.5 beyond the ground: missed
    EXPECT_FLOAT_EQ(cs.tileGrid(3, 3).height, 0.49f);
    // Heights are stored to 3 decimals.
    cs.terrain = Terrain::flat(0.12345f, 100);
    cs.gridSetup();
    // 0.12345 less 0.01 is 0.11345, kept as 0.113.
    EXPECT_FLOAT_EQ(cs.tileGrid(0, 0).height, 0.113f);
}

TEST_F(GridTest, TerrainProbesTellAMissFromAHit) {
    Terrain t = Terrain::flat(0.2f, 10);
    t.rects.push_back({0, 0, 4, 4, 0.7f});
    t.rects.push_back({2, 2, 6, 6, 1.2f});  // the later rectangle lies over the earlier one
    EXPECT_EQ(t.heightAt(1, 1), 0.7f);
    EXPECT_EQ(t.heightAt(3, 3), 1.2f);
    EXPECT_EQ(t.heightAt(4, 1), 0.2f);  // rectangles end before their far edge
    // Unlike the rectangles, the base ground includes its far edge: 10 is still a hit, 10.01 is a
    // miss.
    EXPECT_EQ(t.heightAt(-10, 10), 0.2f);
    EXPECT_FALSE(t.heightAt(-10.5f, 0).has_value());
    EXPECT_FALSE(t.heightAt(0, 10.01f).has_value());
    // A probe at height 0 is still a hit.
    Terrain low = Terrain::flat(0, 1);
    // The result is an optional, so a miss is an empty value and cannot be confused with ground at
    // height 0.
    ASSERT_TRUE(low.heightAt(0, 0).has_value());
    EXPECT_EQ(*low.heightAt(0, 0), 0.0f);
}

TEST_F(GridTest, TerrainDescriptionsRoundTripAndBadOnesAreRefused) {
    Terrain t = Terrain::flat(0.2f, 50);
    t.rects.push_back({-20, -20, 1, 1, 0.442f});
    Terrain back;
    ASSERT_TRUE(back.fromJson(t.toJson()));
    // Comparing the JSON text covers the base ground and the rectangles together; the probe after
    // it shows the restored rectangle is also in use.
    EXPECT_EQ(back.toJson(), t.toJson());
    EXPECT_EQ(back.heightAt(-5, -5), 0.442f);

    // In order: no text, not an object, bounds missing, maxX below minX, rects not an array, and a
    // rectangle lacking most of its fields.
    const char* bad[] = {
        "",
        "[]",
        "{\"baseHeight\":0.2}",
        "{\"baseHeight\":0.2,\"minX\":0,\"minZ\":0,\"maxX\":-1,\"maxZ\":5}",
        "{\"baseHeight\":0.2,\"minX\":0,\"minZ\":0,\"maxX\":5,\"maxZ\":5,\"rects\":{}}",
        "{\"baseHeight\":0.2,\"minX\":0,\"minZ\":0,\"maxX\":5,\"maxZ\":5,\"rects\":[{\"x0\":1}]}",
    };
    for (const char* b : bad) {
        Terrain keep = t;
        std::string why;
        EXPECT_FALSE(keep.fromJson(b, &why)) << b;
        EXPECT_FALSE(why.empty()) << b;
        // A refused description must leave the terrain as it was, so fromJson may not apply part
        // of its input before finding the error.
        EXPECT_EQ(keep.toJson(), t.toJson()) << b;
    }
}

TEST_F(GridTest, SandboxCitiesUseTheirCitysMap) {
    // The suffix goes together with its leading space, so a city called just "sandbox" keeps its
    // name.
    EXPECT_EQ(ConstructionScript::mapCityName("Neapolis sandbox"), "Neapolis");
    EXPECT_EQ(ConstructionScript::mapCityName("Neapolis"), "Neapolis");
    EXPECT_EQ(ConstructionScript::mapCityName("sandbox"), "sandbox");
}

TEST_F(GridTest, ACityNameThatLeavesTheAssetFoldersIsNeverRead) {
    // "../city maps/Neapolis" would find a real map through the terrain folder.
    for (const char* name : {"../city maps/Neapolis", "..\\Neapolis", "/etc/passwd", ""}) {
        logLines.clear();
        EXPECT_FALSE(cs.loadCityMap(name)) << name;
        EXPECT_TRUE(cs.cityMap.empty()) << name;
        EXPECT_EQ(logLines.size(), 1u) << name;
    }
    EXPECT_TRUE(cs.loadCityMap("Neapolis"));
}

TEST_F(GridTest, AMissingMapImageLeavesNoGrid) {
    EXPECT_FALSE(cs.loadCityMap("Atlantis"));
    EXPECT_TRUE(cs.cityMap.empty());
    // Setting up with an empty map image is allowed and gives a grid of size 0, while ground
    // probes still find a height.
    cs.gridSetup();
    EXPECT_EQ(cs.gridSize, 0);
    EXPECT_TRUE(cs.groundHeight(5, 5).has_value());  // flat ground stands in for a missing terrain
}

}  // namespace
