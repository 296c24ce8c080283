// What the interface hands the GPU: every quad samples the layer of its kind (icons, glyphs,
// the solid block for fills) or its picture, with its texture coordinates moved into that layer,
// in runs that never draw a glyph or a fill with a picture bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "engine/Png.h"
#include "frontend/ui/Batch.h"
#include "frontend/ui/DrawList.h"
#include "frontend/ui/Font.h"
#include "frontend/ui/Skin.h"

using namespace frontend::ui;

TEST(InterfaceStaging, EachQuadSamplesItsOwnLayerOrPicture) {
    // An icon atlas wider and lower than the glyph atlas: the layers are 2048 × 1024, so icon
    // coordinates shrink in v and glyph coordinates in u.
    const int atlasW = 2048, atlasH = 512;
    const std::vector<unsigned> pictureTex = {7, 0};  // slot 1 has no texture yet
    DrawList d;
    d.quad({0, 0, 10, 10}, 0.25f, 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, Mode::texel);     // icon
    d.quad({10, 0, 10, 10}, 0.2f, 0.4f, 0.6f, 0.8f, 0x102030FFu, Mode::glyph);     // glyph
    d.fill({20, 0, 10, 10}, 0x808080FFu);                                          // plain
    d.quad({0, 10, 10, 10}, 0.1f, 0.2f, 0.9f, 0.8f, 0xFFFFFFFFu, Mode::texel, 0);  // picture 0
    d.quad({10, 10, 10, 10}, 0.2f, 0.4f, 0.6f, 0.8f, 0x102030FFu, Mode::glyph);    // words on it
    d.quad({0, 20, 10, 10}, 0, 0, 1, 1, 0xFFFFFFFFu, Mode::texel, DrawList::externalTexture(42));
    d.quad({0, 30, 10, 10}, 0, 0, 1, 1, 0xFFFFFFFFu, Mode::texel, 1);  // not uploaded: the atlas
    std::vector<Vertex> v;
    std::vector<GpuRun> runs;
    stage(d, atlasW, atlasH, pictureTex, v, runs);
    ASSERT_EQ(v.size(), d.vertices.size());

    const float solid = Font::kSolidCentre;
    struct Case {
        const char* what;
        float layer, u0, v0, u1, v1;  // layer < 0: a picture's own coordinates
    } cases[] = {
        {"icon", 0, 0.25f, 0.25f, 0.5f, 0.5f},
        {"glyph", 1, 0.1f, 0.4f, 0.3f, 0.8f},
        {"fill", 1, solid / 2, solid, solid / 2, solid},
        {"picture", -1, 0.1f, 0.2f, 0.9f, 0.8f},
        {"glyph over a picture", 1, 0.1f, 0.4f, 0.3f, 0.8f},
        {"outside texture", -1, 0, 0, 1, 1},
        {"picture still loading", 0, 0, 0, 1, 0.5f},
    };
    for (size_t q = 0; q < std::size(cases); ++q) {
        const Case& c = cases[q];
        const Vertex* a = &v[q * 4];
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(a[0].u, c.u0);
        EXPECT_FLOAT_EQ(a[0].v, c.v0);
        EXPECT_FLOAT_EQ(a[2].u, c.u1);
        EXPECT_FLOAT_EQ(a[2].v, c.v1);
        if (c.layer >= 0) {
            for (int k = 0; k < 4; ++k) EXPECT_EQ(a[k].mode, c.layer);
        }
        // Position and colour pass through.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(a[k].x, d.vertices[q * 4 + k].x);
            EXPECT_EQ(a[k].rgba, d.vertices[q * 4 + k].rgba);
        }
    }

    struct Run {
        Pass pass;
        unsigned texture;
        uint32_t first, count;
    } want[] = {{Pass::atlas, 0, 0, 18},
                {Pass::picture, 7, 18, 6},
                {Pass::atlas, 0, 24, 6},
                {Pass::picture, 42, 30, 6},
                {Pass::atlas, 0, 36, 6}};
    ASSERT_EQ(runs.size(), std::size(want));
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].pass, want[i].pass);
        EXPECT_EQ(runs[i].texture, want[i].texture);
        EXPECT_EQ(runs[i].first, want[i].first);
        EXPECT_EQ(runs[i].count, want[i].count);
    }
}

TEST(InterfaceStaging, OnlyGradientsGoToTheProgramThatShadesColours) {
    // Everything else has one colour a quad, which the cheaper program draws flat.
    DrawList d;
    d.fill({0, 0, 100, 50}, 0x28406EFFu);
    d.gradient({0, 50, 100, 50}, 0x28406EFFu, 0xDC965AFFu);
    d.gradient({0, 100, 100, 50}, 0x1E4678FFu, 0x0F2346FFu);
    d.quad({0, 150, 10, 10}, 0, 0, 1, 1, 0x102030FFu, Mode::glyph);
    std::vector<Vertex> v;
    std::vector<GpuRun> runs;
    stage(d, 1024, 1024, {}, v, runs);
    ASSERT_EQ(v.size(), 16u);
    for (size_t k = 0; k < v.size(); ++k) EXPECT_EQ(v[k].rgba, d.vertices[k].rgba) << k;
    EXPECT_NE(v[4].rgba, v[7].rgba);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].pass, Pass::atlas);
    EXPECT_EQ(runs[0].count, 6u);
    EXPECT_EQ(runs[1].pass, Pass::shaded);
    EXPECT_EQ(runs[1].count, 12u);
    EXPECT_EQ(runs[2].pass, Pass::atlas);
}

TEST(GlyphAtlas, KeepsTheSolidBlockApartFromGlyphsAndReportsTheRowsThatChanged) {
    const char* body = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(body)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    Font font;
    ASSERT_TRUE(font.load({body}, {body}, {body}));
    auto solidIntact = [&] {
        for (int y = 0; y < Font::kSolid; ++y)
            for (int x = 0; x < Font::kSolid; ++x)
                if (font.pixels()[static_cast<size_t>(y) * Font::kAtlasSize + x] != 255) return false;
        return true;
    };
    EXPECT_TRUE(solidIntact());
    font.markUploaded();
    EXPECT_FALSE(font.dirty());
    const Glyph& g = font.glyph(Face::body, 40, 'W');
    ASSERT_GT(g.h, 0);
    EXPECT_TRUE(font.dirty());
    EXPECT_LE(font.dirtyTop(), g.y);
    EXPECT_GE(font.dirtyBottom(), g.y + g.h);
    EXPECT_LT(font.dirtyBottom(), Font::kAtlasSize) << "one new glyph sends its rows, not the atlas";
    // Big glyphs until the atlas wipes: the block survives and no glyph ever covers its texels.
    uint32_t generation = font.generation();
    for (uint32_t cp = 'A'; cp <= 'z' && font.generation() == generation; ++cp) {
        const Glyph& big = font.glyph(Face::body, 200, cp);
        EXPECT_FALSE(big.x < Font::kSolid && big.y < Font::kSolid && big.w > 0) << cp;
    }
    EXPECT_NE(font.generation(), generation) << "the atlas never filled up";
    EXPECT_TRUE(solidIntact());
    const Glyph& after = font.glyph(Face::body, 200, 'Q');
    EXPECT_TRUE(after.x >= Font::kSolid || after.y >= Font::kSolid);
}

TEST(IconInk, AnIconCoversOnlyWhatItShowsWithTheSameTexelUnderEachPixel) {
    // A 16 × 8 atlas: "dot" (0,0 8×8) has ink at texels x 3..4, y 2..5; "blank" (8,0 8×8) has none.
    const std::string dir = testutil::tempFolder("icon-ink");
    std::filesystem::create_directories(dir + "/ui");
    eng::Image atlas(16, 8);
    for (int y = 2; y <= 5; ++y)
        for (int x = 3; x <= 4; ++x) atlas.set(x, y, 200, 100, 50, 255);
    std::string png;
    ASSERT_TRUE(eng::encodePng(atlas, png));
    std::ofstream(dir + "/ui/atlas.png", std::ios::binary) << png;
    std::ofstream(dir + "/ui/atlas.json") << R"({"width": 16, "height": 8, "sprites": {
        "dot": {"rect": [0, 0, 8, 8]}, "blank": {"rect": [8, 0, 8, 8]}}})";
    Skin skin;
    skin.load(dir);
    ASSERT_NE(skin.sprite("dot"), nullptr);

    DrawList d;
    // Drawn at 4 window pixels a texel into a box 40 wide: centred, so 4 pixels of margin.
    ASSERT_TRUE(skin.icon(d, "dot", {100, 200, 40, 32}));
    ASSERT_EQ(d.quads(), 1u);
    const Vertex& a = d.vertices[0];
    const Vertex& b = d.vertices[2];
    // One texel of margin round the ink (texels x 2..5, y 1..6) for the filter to fade out in.
    EXPECT_FLOAT_EQ(a.x, 104 + 2 * 4);
    EXPECT_FLOAT_EQ(b.x, 104 + 6 * 4);
    EXPECT_FLOAT_EQ(a.y, 200 + 1 * 4);
    EXPECT_FLOAT_EQ(b.y, 200 + 7 * 4);
    // The texture coordinates follow the same map as the whole sprite's quad would.
    auto uAt = [](float x) { return (x - 104) / 32 * 0.5f; };
    auto vAt = [](float y) { return (y - 200) / 32; };
    EXPECT_FLOAT_EQ(a.u, uAt(a.x));
    EXPECT_FLOAT_EQ(b.u, uAt(b.x));
    EXPECT_FLOAT_EQ(a.v, vAt(a.y));
    EXPECT_FLOAT_EQ(b.v, vAt(b.y));

    // Nothing to show: no quad, but the icon exists (no stand-in).
    DrawList e;
    EXPECT_TRUE(skin.icon(e, "blank", {0, 0, 32, 32}));
    EXPECT_EQ(e.quads(), 0u);
    std::filesystem::remove_all(dir);
}
