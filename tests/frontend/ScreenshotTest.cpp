// Real screenshots of the windowed game under Xvfb: the game runs a console script, draws,
// saves the frame and exits. The PNGs stay in the build's artifacts/ folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "TempRoot.h"
#include "engine/Files.h"
#include "engine/Png.h"

namespace fs = std::filesystem;

namespace {

// The shell's exit status gives the answer: command -v returns 0 only when it finds the program.
bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Runs the script in the window and returns the decoded frame (empty on failure).
eng::Image shoot(const std::string& name, const std::string& script) {
    fs::create_directories(OIKIST_ARTIFACT_DIR);
    // The name picks both the temporary folder and the PNG's file name, so two shots under one
    // name would overwrite each other. The F12 test also finds its data folder by this "shot-"
    // prefix.
    std::string dir = testutil::tempFolder("shot-" + name);
    std::string scriptFile = dir + "/script.txt";
    std::ofstream(scriptFile) << script;
    std::string out = std::string(OIKIST_ARTIFACT_DIR) + "/" + name + ".png";
    // A picture from an earlier run must go first, or a game that wrote nothing would be judged by
    // the old one.
    fs::remove(out);
    // No sound server for a picture: it would leave its runtime folder in /tmp for a user without one.
    std::string cmd = "SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -s '-screen 0 1280x720x24' '" +
                      std::string(OIKIST_BINARY) + "' --data-dir '" + dir + "/data' --seed 3 --script '" +
                      scriptFile + "' --screenshot '" + out + "' --exit > '" + dir + "/out.txt' 2>&1";
    // Parallel runs may race for a display number: one retry covers that.
    int rc = std::system(cmd.c_str());
    if (rc != 0) rc = std::system(cmd.c_str());
    // Not fatal: the command and the game's own output go into the report, and the picture is
    // still tried below.
    EXPECT_EQ(rc, 0) << cmd << "\n" << eng::Files::readAbsolute(dir + "/out.txt").value_or("");
    eng::Image img;
    auto bytes = eng::Files::readAbsolute(out);
    std::string why;
    // Also not fatal, so the caller carries on with the image it gets. That is why the tests
    // assert that their images are not empty before they measure them.
    if (!bytes || !eng::decodePng(*bytes, img, &why)) ADD_FAILURE() << "no screenshot " << out << " " << why;
    return img;
}

// Looks at every seventh pixel and packs its red, green and blue into one 24-bit key, leaving
// alpha out. A 1280x720 frame gives 131658 samples, so the result is a lower bound on the colours
// in the frame.
size_t distinctColours(const eng::Image& img) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4 * 7)
        seen.insert(uint32_t(img.rgba[i]) << 16 | uint32_t(img.rgba[i + 1]) << 8 | img.rgba[i + 2]);
    return seen.size();
}

// Share of sampled pixels within a box (x0..x1, y0..y1 as fractions, y from the top) that pass a test.
template <class F>
double share(const eng::Image& img, float x0, float y0, float x1, float y1, F test) {
    // Samples every third pixel both ways, about a ninth of the box. The whole of a 1280x720 frame
    // gives 427 * 240 = 102480 samples, the figure to keep in mind when reading the very small
    // thresholds below.
    int n = 0, hit = 0;
    for (int y = int(y0 * img.height); y < int(y1 * img.height); y += 3)
        for (int x = int(x0 * img.width); x < int(x1 * img.width); x += 3) {
            const uint8_t* p = img.pixel(x, y);
            ++n;
            if (test(p[0], p[1], p[2])) ++hit;
        }
    // An empty box or image gives 0 instead of a division by zero. A failed shot would therefore
    // pass any "less than" check.
    return n ? double(hit) / n : 0;
}

// Warm, light ground: 200, 170, 120 passes, while a pale grey such as 200, 190, 180 fails because
// red leads blue by only 20.
bool sandy(int r, int g, int b) { return r > 150 && g > 130 && b > 80 && r > b + 30; }

}  // namespace

// Marble and parchment surfaces of the interface's panels.
bool panelLight(int r, int g, int b) { return r > 200 && g > 185 && b > 150 && r >= b && r - b < 70; }

// Share of sampled pixels in a box that differ clearly between two frames of the same view.
double changedShare(const eng::Image& a, const eng::Image& b, float x0, float y0, float x1, float y1) {
    // Frames of different sizes count as unchanged. That fails a check for a large change but
    // would pass a check for a small one.
    if (a.width != b.width || a.height != b.height) return 0;
    int n = 0, hit = 0;
    for (int y = int(y0 * a.height); y < int(y1 * a.height); y += 3)
        for (int x = int(x0 * a.width); x < int(x1 * a.width); x += 3) {
            const uint8_t *p = a.pixel(x, y), *q = b.pixel(x, y);
            ++n;
            // The three channel differences are added up: 25 + 25 + 15 = 65 counts as changed, 25
            // + 20 + 10 = 55 does not.
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60) ++hit;
        }
    return n ? double(hit) / n : 0;
}
// Blue below 70 keeps this apart from sandy, which needs blue above 80; no pixel can pass both.
bool zoneYellow(int r, int g, int b) { return r > 150 && g > 120 && b < 70; }
// Blue has to lead red by more than green, so greenish water still passes: 40, 90, 130 does.
bool sea(int r, int g, int b) { return b > 100 && b > r + 50 && b > g + 20; }
// Blue is measured as a multiple of red, so a uniform in shade still counts: 30, 50, 85 passes.
bool soldierBlue(int r, int g, int b) { return b > 70 && b > 2 * r && b > g + 30; }
// The same idea for red: a dark 80, 30, 30 passes, while brown earth such as 120, 80, 50 fails on
// green.
bool soldierRed(int r, int g, int b) { return r > 70 && r > 2 * b && r > 2 * g; }

// A small city out of the tutorial: a Market and two Shacks, finished.
const char* kCity =
    "press tutorialLarge close\npress tutorialLarge close\npress tutorialLarge close\n"
    "call TutorialScript.leaveTutorial\nplace 3 44 44\nplace 0 47 44\nplace 0 44 47\nmonths 3\n"
    "view 45 45\n";

class Screenshot : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
    }
};

// Looks at the frame alone first, then against a second game whose script differs only in the
// three place lines, so what changes in the middle comes from what was placed.
TEST_F(Screenshot, CityViewShowsTerrainAndThePlacedBuildings) {
    eng::Image img = shoot("city", kCity);
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    EXPECT_GT(distinctColours(img), 50u) << "the frame is not blank";
    EXPECT_GT(share(img, 0.2f, 0.3f, 0.8f, 0.9f, sandy), 0.2) << "open land fills the middle of the view";
    // The same view without the buildings: the buildings change a patch of the middle.
    eng::Image empty =
        shoot("city-empty",
              "press tutorialLarge close\npress tutorialLarge close\npress tutorialLarge close\n"
              "call TutorialScript.leaveTutorial\nmonths 3\nview 45 45\n");
    // The loop below reads both images at the same coordinates, so they must be equally large.
    ASSERT_EQ(empty.rgba.size(), img.rgba.size());
    int changed = 0;
    // Covers the middle half each way, 640 * 360 = 230400 pixels, without skipping any. The 1500
    // asked for below are about 0.65 percent of them.
    for (int y = img.height / 4; y < img.height * 3 / 4; ++y)
        for (int x = img.width / 4; x < img.width * 3 / 4; ++x) {
            const uint8_t *a = img.pixel(x, y), *b = empty.pixel(x, y);
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 40) ++changed;
        }
    EXPECT_GT(changed, 1500) << "the Market and the Shacks stand in the middle of the view";
}

TEST_F(Screenshot, ZoneOverlayTintsTheGround) {
    eng::Image img =
        shoot("zone", std::string(kCity) + "call ConstructionScript.displayZone 6 false true\ntick 1\n");
    ASSERT_FALSE(img.empty());
    EXPECT_GT(share(img, 0.1f, 0.1f, 0.9f, 0.9f, zoneYellow), 0.01) << "the market zone is drawn";
    // The ground might hold a few yellowish pixels by itself, so the overlay must also beat the
    // same city without it.
    eng::Image plain = shoot("zone-off", kCity);
    EXPECT_LT(share(plain, 0.1f, 0.1f, 0.9f, 0.9f, zoneYellow),
              share(img, 0.1f, 0.1f, 0.9f, 0.9f, zoneYellow));
}

TEST_F(Screenshot, BuildingPanelAndConstructionMenuOpenOverTheCity) {
    // All three frames start from this script, so they differ only in the one panel opened at its
    // end.
    std::string closed = std::string(kCity) + "call ConstructionScript.closeBldCatPanel\n";
    eng::Image city = shoot("city-plain", closed);
    // Tile 44 44 is where kCity places its first building, so the tap hits a building and not open
    // ground.
    eng::Image panel = shoot("building-panel", closed + "tap 44 44\n");
    eng::Image menu =
        shoot("construction-menu", closed + "press cornerButtons b2\ncall ConstructionScript.openCat 0\n");
    // changedShare gives 0 when the sizes differ, so a failed shot would slip through the last
    // check, which wants little change.
    ASSERT_FALSE(city.empty() || panel.empty() || menu.empty());
    // The panels dock at the left: they change that side of the frame and leave the city's middle alone.
    EXPECT_GT(changedShare(panel, city, 0, 0.1f, 0.28f, 0.4f), 0.3)
        << "the building panel stands at the left";
    EXPECT_GT(changedShare(menu, city, 0, 0.1f, 0.28f, 0.8f), 0.4)
        << "the menu and its cards stand at the left";
    EXPECT_LT(changedShare(menu, city, 0.6f, 0.3f, 0.8f, 0.7f), 0.05) << "the city's middle stays in view";
}

TEST_F(Screenshot, TutorialPanelAndMainMenu) {
    // Nothing closes the opening panel here, unlike in the other scripts, so it is still up when
    // the frame is taken.
    eng::Image tut = shoot("tutorial-panel", "tick 1\n");
    ASSERT_FALSE(tut.empty());
    EXPECT_GT(share(tut, 0.3f, 0.4f, 0.7f, 0.6f, panelLight), 0.3)
        << "the large tutorial panel stands in the middle, over the dimmed city";
    eng::Image menu = shoot("main-menu", "press tutorialLarge close\ncall GlobalScript.openMainMenu\n");
    ASSERT_FALSE(menu.empty());
    EXPECT_GT(share(menu, 0.35f, 0.4f, 0.65f, 0.7f, panelLight), 0.2)
        << "the menu's page stands in the middle";
    // The box runs to the right edge and lies mostly outside the page, where nine samples in ten
    // must be bluish.
    EXPECT_GT(share(menu, 0.2f, 0.65f, 1, 0.9f, [](int r, int g, int b) { return b > r + 30 && b > g + 20; }),
              0.9)
        << "the menu's backdrop covers the city";
}

TEST_F(Screenshot, WorldMapWithASelectedCity) {
    eng::Image img = shoot("world-map",
                           "press tutorialLarge close\npress tutorialLarge close\npress tutorialLarge close\n"
                           "call TutorialScript.leaveTutorial\ncall WorldScript.openWorld\nwait 1\n"
                           "call WorldScript.pressCityIcon 1\nwait 1\n");
    ASSERT_FALSE(img.empty());
    // Both shares cover the whole frame. The highlight is small: 0.0002 of 102480 samples means at
    // least 21 golden ones, while the sea has to fill a quarter.
    EXPECT_GT(share(img, 0, 0, 1, 1, sea), 0.25) << "the sea of the world map";
    EXPECT_GT(share(img, 0, 0, 1, 1,
                    [](int r, int g, int b) { return r > 220 && g > 180 && b < 120 && r > b + 100; }),
              0.0002)
        << "the selected city's golden highlight";
}

TEST_F(Screenshot, BattleInProgressShowsBothArmies) {
    // The script plays the whole way to a fight: it raises the army limit before the army, sends
    // 20 of the 25 soldiers, lets six months pass and then answers the battle's panels in turn. A
    // step left out would leave the later presses without their panel.
    eng::Image img = shoot(
        "battle",
        "seed 9\npress tutorialLarge close\npress tutorialLarge close\npress tutorialLarge close\n"
        "call TutorialScript.leaveTutorial\ncall InventoryScript.changeMaxArmySize 40 false\n"
        "call InventoryScript.changeCurrentArmySize 25 false true\ncall WorldScript.openWorld\n"
        "call WorldScript.pressCityIcon 1\ncall WorldScript.displayDispatchPanel 1\n"
        "call WorldScript.setSoldiersToDispatch 20\ncall WorldScript.dispatch\ncall WorldScript.openCity\n"
        "months 6\npress battleAnnouncement fight\nwait 1\npress battlePanel start\nwait 2\n"
        "press battleExplanation next\npress battleExplanation close\nwait 1\n");
    ASSERT_FALSE(img.empty());
    // Soldiers are tiny in the frame, so 0.0001 of 102480 samples is enough: at least 11 of the
    // right colour.
    EXPECT_GT(share(img, 0, 0, 1, 1, soldierBlue), 0.0001) << "our soldiers";
    EXPECT_GT(share(img, 0, 0, 1, 1, soldierRed), 0.0001) << "the enemy's soldiers";
    EXPECT_GT(share(img, 0, 0, 1, 1, [](int r, int g, int b) { return g > r + 10 && g > b + 15 && g < 150; }),
              0.02)
        << "woods around the field";
    EXPECT_GT(distinctColours(img), 300u) << "a field of the enemy's country, not a bare plane";
}

// ---- The city drawn as a place -----------------------------------------------------------------

namespace {

// A town around a market: houses of all three levels, temples, the palace, warehouses,
// workshops, a park and monuments, grown for a few months.
const std::string kTown =
    std::string(
        "press tutorialLarge close\npress tutorialLarge close\npress tutorialLarge close\n"
        "call TutorialScript.leaveTutorial\n") +
    "call InventoryScript.changeTreasury 20000\ncall InventoryScript.changeStockpileCap 4000\ncall "
    "InventoryScript.changeStockpile lumber 900\ncall InventoryScript.changeStockpile marble 900\nplace 3 44 "
    "44\nplace 0 47 44\nplace 0 44 47\nplace 1 41 44\nplace 1 47 47\nplace 2 41 47\nplace 0 50 44\nplace 1 "
    "50 47\nplace 2 44 41\nplace 0 47 41\nplace 1 41 41\nplace 0 50 41\nplace 2 53 44\nplace 1 53 47\nplace "
    "0 53 41\nplace 0 38 44\nplace 1 38 47\nplace 2 38 41\nplace 10 44 50\nplace 11 48 51\nplace 4 54 "
    "50\nplace 21 41 51\nplace 12 36 51\nplace 25 44 38\nplace 29 47 38\nplace 28 49 38\nplace 9 51 "
    "38\nplace 22 57 42\nplace 30 40 37\nplace 8 35 38\nplace 10 44 55\nplace 5 60 48\nplace 5 60 49\nplace "
    "5 61 48\nplace 24 12 60\nplace 20 58 37\nmonths 8\n";

// Tiles such as 180, 100, 70 pass. Green above 40 shuts out pure reds, like the red of a soldier
// at 180, 30, 30.
bool roofRed(int r, int g, int b) { return r > 140 && r > g + 50 && g > 40 && b < 90 && r > b + 70; }
bool whitewash(int r, int g, int b) { return r > 200 && g > 195 && b > 175; }
// Orange such as 240, 140, 40 passes. So would a very bright tile at 225, 100, 60, so a count of
// flames means little without a frame of the same town not burning.
bool flame(int r, int g, int b) { return r > 220 && g > 70 && g < 200 && b < 70; }
bool forestGreen(int r, int g, int b) { return g > r + 10 && g > b + 15 && g < 150; }
// Mid-bright stone with a slight warm cast: 140, 135, 120 passes, while a neutral grey fails
// because red must lead blue by more than 5.
bool rubbleStone(int r, int g, int b) {
    return r > 90 && r < 200 && r - b > 5 && r - b < 45 && std::abs(r - g) < 18;
}
bool beachSand(int r, int g, int b) { return r > 180 && g > 160 && b > 110 && r > b + 25; }

// Every byte has to match, with no tolerance. Two empty images also match, so callers assert
// separately that a frame was drawn.
bool sameImage(const eng::Image& a, const eng::Image& b) {
    return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

// Builds one key line per notch, Plus for positive and Minus for negative: zoom(-1) gives a single
// "key Minus", and zoom(0) gives an empty string.
std::string zoom(int notches) {
    std::string s;
    for (int i = 0; i < std::abs(notches); ++i) s += notches > 0 ? "key Plus\n" : "key Minus\n";
    return s;
}
const char* kCloseMessages =
    "press messageList card0.close\npress messageList card0.close\npress messageList card0.close\n";

}  // namespace

// Shoots the same town twice with one script to prove that drawing repeats exactly, then once more
// four notches closer. The exact match matters to the other tests here, which put differences
// between two frames down to differences between their scripts.
TEST_F(Screenshot, GrownTownFromAboveAndCloseUp) {
    eng::Image above = shoot("town-above", kTown + "view 46 46\n" + zoom(-1));
    eng::Image again = shoot("town-above-again", kTown + "view 46 46\n" + zoom(-1));
    eng::Image close = shoot("town-close", kTown + "view 46 45\n" + zoom(4));
    ASSERT_FALSE(above.empty() || close.empty());
    EXPECT_GT(distinctColours(above), 200u) << "not a blank frame";
    EXPECT_TRUE(sameImage(above, again)) << "the same script and seed draw the same frame";
    EXPECT_GT(share(above, 0.25f, 0.25f, 0.75f, 0.75f, roofRed), 0.02) << "terracotta roofs in the middle";
    EXPECT_GT(share(above, 0.25f, 0.25f, 0.75f, 0.75f, whitewash), 0.01) << "whitewashed walls";
    // The box is the same fraction of both frames, so a larger share means larger roofs on screen.
    EXPECT_GT(share(close, 0.2f, 0.2f, 0.8f, 0.8f, roofRed), share(above, 0.2f, 0.2f, 0.8f, 0.8f, roofRed))
        << "closer, the roofs fill more of the view";
}

TEST_F(Screenshot, ConstructionRisesFromFoundationThroughScaffoldingToRoof) {
    // A Residence takes four months: after one only its foundation is laid, after two its
    // walls stand half high in scaffolding, after three its roof is a timber frame, after five
    // it is finished with its roof.
    const std::string start =
        "press tutorialLarge close\npress tutorialLarge close\npress tutorialLarge close\n"
        "call TutorialScript.leaveTutorial\ncall InventoryScript.changeTreasury 500\n"
        "call InventoryScript.changeStockpile lumber 50\ncall InventoryScript.changeStockpile marble 50\n";
    // Only the number of months varies. Place, view and zoom stay fixed, so the same box covers
    // the same site at every stage.
    auto after = [&](int months) {
        return start + "place 2 44 44\nmonths " + std::to_string(months) + "\nview 45 45\n" + zoom(4);
    };
    // The bare site is the baseline: it shows that the ground itself does not pass for laid stone
    // or timber.
    eng::Image empty = shoot("site-empty", start + "view 45 45\n" + zoom(4));
    eng::Image foundation = shoot("site-foundation", after(1));
    eng::Image again = shoot("site-foundation-again", after(1));
    eng::Image walls = shoot("site-walls", after(2));
    eng::Image frame = shoot("site-roof-frame", after(3));
    eng::Image done = shoot("site-finished", after(5));
    ASSERT_FALSE(empty.empty() || foundation.empty() || walls.empty() || frame.empty() || done.empty());
    EXPECT_GT(distinctColours(foundation), 200u) << "not a blank frame";
    EXPECT_TRUE(sameImage(foundation, again)) << "the same script and seed draw the same frame";
    // Laid stone of the foundation, scaffolding poles of timber, and light walls, in the middle.
    auto slab = [](int r, int g, int b) {
        // Light stone with a faint warm cast: 190, 185, 165 passes, with red 25 above blue.
        return r > 150 && r < 225 && std::abs(r - g) < 20 && r - b > 12 && r - b < 50;
    };
    // Brown in falling steps from red to blue: 110, 75, 50 passes. The cap of 150 on red keeps out
    // sunlit sand.
    auto timber = [](int r, int g, int b) { return r > 50 && r < 150 && r > g + 20 && g > b + 8; };
    // Light and nearly grey, with less than 45 between the strongest and weakest channel. The
    // foundation's 190, 185, 165 passes as well, so walls can only be judged by how much this
    // share grows between stages.
    auto wall = [](int r, int g, int b) { return r > 150 && std::max({r, g, b}) - std::min({r, g, b}) < 45; };
    auto mid = [](const eng::Image& img, auto test) { return share(img, 0.4f, 0.3f, 0.6f, 0.65f, test); };
    EXPECT_LT(mid(empty, slab), 0.01) << "nothing built on the open land";
    EXPECT_LT(mid(empty, timber), 0.0005);
    // Stage one: the foundation, with the scaffolding's poles at its corners and no roof.
    EXPECT_GT(mid(foundation, slab), 0.04) << "the foundation's stone";
    EXPECT_GT(mid(foundation, timber), 0.001) << "the scaffolding's poles";
    EXPECT_LT(mid(foundation, roofRed), 0.002) << "no roof on a foundation";
    // Stage two: walls stand on the foundation in their scaffolding, still without a roof.
    EXPECT_LT(mid(walls, slab), mid(foundation, slab) / 2) << "the walls cover the foundation";
    EXPECT_GT(mid(walls, wall), mid(foundation, wall) + 0.01) << "the walls rise";
    EXPECT_GT(mid(walls, timber), mid(foundation, timber)) << "poles and planks of the scaffolding";
    EXPECT_LT(mid(walls, roofRed), 0.002) << "no roof on walls in scaffolding";
    // Stage three: the roof's trusses and ridge in timber over the finished walls.
    EXPECT_GT(mid(frame, timber), 2 * mid(walls, timber)) << "the roof's timber frame";
    EXPECT_LT(mid(frame, roofRed), 0.002) << "no tiles on the roof's frame yet";
    // Finished: the terracotta roof is on.
    EXPECT_GT(mid(done, roofRed), 0.02);
}

TEST_F(Screenshot, FireBurnsWithFlamesAndSmoke) {
    std::string town = kTown;
    // Swaps the growing time of 8 months for 37. The 8 passed here is the length of the text
    // replaced; if kTown no longer held that text, find would return npos and replace would throw.
    town.replace(town.find("months 8"), 8, "months 37");
    // The seed is set after the town has grown and right before the twenty attempts, so they start
    // from the same random state in both runs.
    std::string fire = town + "seed 1\n";
    for (int i = 0; i < 20; ++i) fire += "call ConstructionScript.attemptFire\n";
    fire += std::string(kCloseMessages) + "view 51 48\nwait 1\n" + zoom(3);
    eng::Image img = shoot("fire", fire);
    eng::Image again = shoot("fire-again", fire);
    ASSERT_FALSE(img.empty());
    EXPECT_TRUE(sameImage(img, again)) << "flames flicker on the game's clock, not the wall clock";
    EXPECT_GT(share(img, 0.3f, 0.2f, 0.7f, 0.7f, flame), 0.002) << "flames over the burning house";
    // The same town, closed messages, view and zoom, but no attempts at fire, so bright roofs
    // alone must stay under the limit.
    eng::Image calm = shoot("fire-none", town + kCloseMessages + "view 51 48\nwait 1\n" + zoom(3));
    EXPECT_LT(share(calm, 0.3f, 0.2f, 0.7f, 0.7f, flame), 0.0005) << "no flames where nothing burns";
}

TEST_F(Screenshot, RuinLeavesRubble) {
    // The two tiles are those where kTown places houses, at 47 44 and 47 47. Each is quoted
    // because it is one argument with a space in it.
    std::string ruin = kTown +
                       "call ConstructionScript.bldDestruction \"47 44\"\ncall "
                       "ConstructionScript.bldDestruction \"47 47\"\nwait 1\nview 48 46\n" +
                       zoom(3);
    eng::Image img = shoot("ruin", ruin);
    eng::Image whole = shoot("ruin-none", kTown + "view 48 46\n" + zoom(3));
    ASSERT_FALSE(img.empty() || whole.empty());
    ASSERT_EQ(img.rgba.size(), whole.rgba.size());
    // Where the two frames differ in the middle, the ruined one shows stone.
    int changed = 0, stone = 0;
    // Every second pixel of the middle 40 percent each way: 256 * 144 = 36864 samples. The 800
    // changed ones asked for below are about 2 percent.
    for (int y = img.height * 3 / 10; y < img.height * 7 / 10; y += 2)
        for (int x = img.width * 3 / 10; x < img.width * 7 / 10; x += 2) {
            const uint8_t *a = img.pixel(x, y), *b = whole.pixel(x, y);
            // Pixels alike in both frames are left out, so stone that was already in view, such as
            // paving or walls, cannot pass for rubble.
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 40) continue;
            ++changed;
            if (rubbleStone(a[0], a[1], a[2])) ++stone;
        }
    EXPECT_GT(changed, 800) << "the houses are gone";
    // Measured against the changed pixels, not the box, so the check holds however large a patch
    // the ruins cover.
    EXPECT_GT(stone, changed / 4) << "rubble piles where the houses stood";
}

TEST_F(Screenshot, ForestCoastAndFishingWaters) {
    std::string start =
        "press tutorialLarge close\npress tutorialLarge close\npress tutorialLarge close\n"
        "call TutorialScript.leaveTutorial\n";
    eng::Image forest = shoot("forest", start + "view 12 30\n");
    eng::Image coast = shoot("coast", start + "view 40 16\n");
    ASSERT_FALSE(forest.empty() || coast.empty());
    // A tight box around the viewed spot, more than half of it green, so a few scattered trees
    // would not do.
    EXPECT_GT(share(forest, 0.35f, 0.4f, 0.55f, 0.7f, forestGreen), 0.5) << "trees stand on the forest tiles";
    EXPECT_GT(share(coast, 0, 0.6f, 1, 1, sea), 0.3) << "the sea in front";
    EXPECT_GT(share(coast, 0, 0, 1, 1, beachSand), 0.01) << "a beach where land meets water";
    // Glints close to white, needing green and blue above 210, which beach sand at 220, 190, 140
    // does not reach. They are tiny, hence the low threshold.
    EXPECT_GT(share(coast, 0.2f, 0.35f, 0.5f, 0.6f,
                    [](int r, int g, int b) { return r > 200 && g > 210 && b > 210; }),
              0.0008)
        << "fish flicking in the fishing waters";
}

TEST_F(Screenshot, F12WritesAPngFromAWorkerThread) {
    // The key asks for a shot; the frame is read back later and encoded off the render thread,
    // and the file is whole by the time the game exits.
    eng::Image frame = shoot("f12", "press tutorialLarge close\nkey F12\n");
    ASSERT_FALSE(frame.empty());
    // shoot passes the data folder inside its temporary folder, so this path must follow its
    // naming. The frame returned above is the command line's own screenshot, a different file from
    // the one the key writes.
    std::string dir = testutil::tempRoot() + "/shot-f12/data/screenshots";
    int pngs = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".png") continue;
        ++pngs;
        eng::Image img;
        auto bytes = eng::Files::readAbsolute(e.path().string());
        std::string why;
        // Decoding the file shows it is complete: one cut short when the game exited would fail
        // here.
        ASSERT_TRUE(bytes && eng::decodePng(*bytes, img, &why)) << why;
        EXPECT_EQ(img.width, 1280);
        EXPECT_EQ(img.height, 720);
        EXPECT_GT(distinctColours(img), 50u);
    }
    // Exactly one: none means the key or the worker wrote nothing, two that one press was taken
    // twice. It also catches an empty folder, over which the loop above checks nothing.
    EXPECT_EQ(pngs, 1);
}

TEST_F(Screenshot, PlacementPreviewIsTintedByWhetherItCanBeBuilt) {
    // A warehouse held over open land, then over the sea: green, then red, with its footprint
    // and the access tile in front of it marked on the ground.
    std::string start =
        "press tutorialLarge close\npress tutorialLarge close\npress tutorialLarge close\n"
        "call TutorialScript.leaveTutorial\ncall InventoryScript.changeTreasury 500\n";
    // Selects and builds but never places, so the building is still held, as a preview, when the
    // frame is taken.
    std::string hold = "call ConstructionScript.selectBld 10\ncall ConstructionScript.build\n";
    eng::Image good = shoot("preview-good", start + hold + "view 36 46\ntick 2\n");
    // Only the view differs from the good shot, which moves the held building from land to sea.
    eng::Image bad = shoot("preview-bad", start + hold + "view 40 4\ntick 2\n");
    ASSERT_FALSE(good.empty() || bad.empty());
    // Green has to lead both other channels by more than 30 and be fairly bright: 90, 160, 100
    // passes, a dark wood at 50, 90, 45 does not.
    auto green = [](int r, int g, int b) { return g > r + 30 && g > b + 30 && g > 120; };
    auto red = [](int r, int g, int b) { return r > g + 60 && r > b + 60 && r > 140; };
    // Strong yellow such as 220, 180, 90 passes; pale sand at 220, 190, 140 fails on blue.
    auto access = [](int r, int g, int b) { return r > 180 && g > 150 && b < 110 && r > b + 80; };
    const double goodGreen = share(good, 0.3f, 0.3f, 0.7f, 0.7f, green),
                 badGreen = share(bad, 0.3f, 0.3f, 0.7f, 0.7f, green);
    const double goodRed = share(good, 0.3f, 0.3f, 0.7f, 0.7f, red),
                 badRed = share(bad, 0.3f, 0.3f, 0.7f, 0.7f, red);
    EXPECT_GT(goodGreen, 0.01) << "a green footprint on open land";
    // The plain check proves there is a tint; this ratio proves it comes from the spot and not
    // from greenery or roofs that both views might show.
    EXPECT_GT(goodGreen, 5 * badGreen);
    EXPECT_GT(badRed, 0.01) << "a red footprint over the sea";
    EXPECT_GT(badRed, 5 * goodRed);
    EXPECT_GT(share(good, 0.3f, 0.3f, 0.7f, 0.7f, access), 0.001) << "the access tile";
}
