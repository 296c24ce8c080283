/*
 * Checks the map painting tool through its public state. Each test starts from a small square
 * texture with the tool switched on, then taps at texture coordinates between 0 and 1, zooms or
 * saves, and reads back pixels, settings or the saved file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TempRoot.h"
#include "engine/Files.h"
#include "frontend/MapTool.h"

namespace {

// startEndReg is a toggle: this one call leaves the tool on, and a second call switches it off.
frontend::RegistrationScript fresh(int n) {
    frontend::RegistrationScript r;
    r.regTexture = eng::Image(n, n);
    r.imgSize = n;
    r.resetImg();
    r.startEndReg();
    return r;
}

}  // namespace

TEST(MapTool, PaintsTheKindsColourAtTheTextureCoordinate) {
    auto r = fresh(64);
    r.setTileType("fish");
    // Scaled by 64 the coordinates are 10.5 and 3.2, which fall in column 10, row 3.
    r.check(10.5f / 64, 3.2f / 64, true);
    const uint8_t* p = r.regTexture.pixel(10, 3);
    EXPECT_EQ(p[0], 40);
    EXPECT_EQ(p[1], 150);
    EXPECT_EQ(p[2], 250);
    EXPECT_EQ(p[3], 255);
    r.setTileType("not a kind");
    EXPECT_EQ(r.currentType, "not a kind");
    EXPECT_EQ(r.currentCol, Color32(40, 150, 250, 255)) << "an unknown kind keeps the colour";
}

TEST(MapTool, EdgeHitsStayInsideAndMissesOrInactiveToolPaintNothing) {
    auto r = fresh(16);
    r.setTileType("block");
    r.check(1.0f, 1.0f, true);  // the far corner clamps to the last pixel
    EXPECT_EQ(r.regTexture.pixel(15, 15)[0], 200);
    auto before = r.regTexture.rgba;
    r.check(0.5f, 0.5f, false);
    EXPECT_EQ(r.regTexture.rgba, before);
    r.startEndReg();  // off
    r.check(0.5f, 0.5f, true);
    EXPECT_EQ(r.regTexture.rgba, before);
}

TEST(MapTool, ZoomNeverDropsBelowOne) {
    auto r = fresh(8);
    for (int i = 0; i < 100; ++i) r.zoom(-1);
    EXPECT_EQ(r.orthoSize, 1.0f);
}

TEST(MapTool, SavesWholeToItsOwnFolderAndRefusesShippedMapsAndOddNames) {
    namespace fs = std::filesystem;
    auto r = fresh(8);
    r.setTileType("nothing");
    // The tap lands in corner pixel (0, 0); a vertical flip would move it to row 7.
    r.check(0.3f / 8, 0.3f / 8, true);
    std::string dir = testutil::tempFolder("maptool") + "/maps";
    std::string why;
    ASSERT_TRUE(r.saveImg(dir, "Testia", false, &why)) << why;
    frontend::RegistrationScript back;
    ASSERT_TRUE(back.open(dir + "/Testia.png", &why)) << why;
    EXPECT_EQ(back.regTexture.rgba, r.regTexture.rgba) << "rows come back the same way up";
    // Each refusal has one cause: here the folder, below the name.
    EXPECT_FALSE(r.saveImg(eng::Files::assetDir() + "/city maps", "Testia", false, &why));
    EXPECT_FALSE(r.saveImg(dir, "../escape", false, &why));
}
