// What the interface hands the GPU: every quad samples the layer of its kind (icons, glyphs,
// the solid block for fills) or its picture, with its texture coordinates moved into that layer,
// in runs that never draw a glyph or a fill with a picture bound.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// A 24 × 16 atlas holding one 12 × 12 frame at (8, 2) with insets 3, 4, 5, 2 (left, top, right,
// bottom); no pixels are needed for the coordinates, only the table.
Skin frameSkin(const std::string& dir) {
    std::filesystem::create_directories(dir + "/ui");
    eng::Image atlas(24, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) atlas.set(x, y, 90, 80, 70, 255);
    std::string png;
    EXPECT_TRUE(eng::encodePng(atlas, png));
    std::ofstream(dir + "/ui/atlas.png", std::ios::binary) << png;
    std::ofstream(dir + "/ui/atlas.json") << R"({"width": 24, "height": 16, "sprites": {
        "frame": {"rect": [8, 2, 12, 12], "slice": [3, 4, 5, 2]}}})";
    Skin skin;
    skin.load(dir);
    return skin;
}

// The texture coordinate the shader computes at window position p along one axis.
float sampleAt(float p, float p0, float p1, float t0, float t1, float start, float span, float extra) {
    return t0 + (p - p0) * (t1 - t0) / (p1 - p0) + extra * std::clamp(p - start, 0.0f, span);
}

}  // namespace

TEST(NineSlice, OneQuadMapsEachSliceOntoItsOwnTexelsAtAnySizeAndScale) {
    const std::string dir = testutil::tempFolder("nine-slice");
    Skin skin = frameSkin(dir);
    ASSERT_NE(skin.sprite("frame"), nullptr);
    // Atlas texel edges of the frame: x 8 | 11 | 15 | 20, y 2 | 6 | 12 | 14 (in 24ths and 16ths).
    const float tx[4] = {8, 11, 15, 20}, ty[4] = {2, 6, 12, 14};
    struct Case {
        const char* what;
        Rect r;
        float unit;
        float px;  // window pixels an atlas texel at the corners
    } cases[] = {
        {"wide, unit 2", {10, 20, 60, 30}, 2, 1},
        {"tall, unit 4", {5.5f, 7.25f, 30, 70}, 4, 2},
        {"fractional unit", {0, 0, 41, 17}, 1.5f, 0.75f},
        {"too narrow for its corners", {3, 3, 4, 40}, 2, 0.5f},  // 8 texels across into 4 pixels
        {"too low for its corners", {3, 3, 40, 3}, 2, 0.5f},     // 6 texels down into 3 pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList d;
        skin.frame(d, "frame", c.r, 0xFFFFFFFFu, c.unit, 0x808080FFu);
        ASSERT_EQ(d.quads(), 1u);
        const Vertex& a = d.vertices[0];
        const Vertex& b = d.vertices[2];
        EXPECT_EQ(a.x, c.r.x);
        EXPECT_EQ(b.x, c.r.right());
        EXPECT_EQ(a.y, c.r.y);
        EXPECT_EQ(b.y, c.r.bottom());
        const Stretch& s = a.stretch;
        auto u = [&](float x) { return sampleAt(x, a.x, b.x, a.u, b.u, s.x, s.w, s.du) * 24; };
        auto v = [&](float y) { return sampleAt(y, a.y, b.y, a.v, b.v, s.y, s.h, s.dv) * 16; };
        // Each slice boundary on screen lands on its texel edge; the far edges on the sprite's.
        const float xs[4] = {c.r.x, c.r.x + 3 * c.px, c.r.right() - 5 * c.px, c.r.right()};
        const float ys[4] = {c.r.y, c.r.y + 4 * c.px, c.r.bottom() - 2 * c.px, c.r.bottom()};
        for (int i = 0; i < 4; ++i) {
            if (i == 2 && xs[2] <= xs[1]) continue;  // no middle: the right corner starts at once
            EXPECT_NEAR(u(xs[i]), tx[i], 0.02f) << "x edge " << i;
        }
        for (int i = 0; i < 4; ++i) {
            if (i == 2 && ys[2] <= ys[1]) continue;
            EXPECT_NEAR(v(ys[i]), ty[i], 0.02f) << "y edge " << i;
        }
        // Without a middle the right corner still shows its own texels, not the middle's.
        if (xs[2] <= xs[1]) {
            EXPECT_NEAR(u(xs[1] + 0.01f), tx[2], 0.05f);
        }
        if (ys[2] <= ys[1]) {
            EXPECT_NEAR(v(ys[1] + 0.01f), ty[2], 0.05f);
        }
        // Corners keep the art's scale: half a corner in is half its texels in.
        EXPECT_NEAR(u(c.r.x + 1.5f * c.px), tx[0] + 1.5f, 0.02f);
        EXPECT_NEAR(v(c.r.bottom() - 1 * c.px), ty[3] - 1, 0.02f);
    }

    // Cut by the clip: the visible part keeps the whole frame's map.
    DrawList whole, cut;
    const Rect r{10, 10, 50, 30};
    skin.frame(whole, "frame", r, 0xFFFFFFFFu, 2, 0x808080FFu);
    cut.clip = {30, 0, 100, 100};
    skin.frame(cut, "frame", r, 0xFFFFFFFFu, 2, 0x808080FFu);
    ASSERT_EQ(cut.quads(), 1u);
    const Vertex &w0 = whole.vertices[0], &w2 = whole.vertices[2], &c0 = cut.vertices[0],
                 &c2 = cut.vertices[2];
    EXPECT_EQ(c0.x, 30);
    for (float x : {30.5f, 45.0f, 57.5f, 60.0f})
        EXPECT_NEAR(sampleAt(x, c0.x, c2.x, c0.u, c2.u, c0.stretch.x, c0.stretch.w, c0.stretch.du),
                    sampleAt(x, w0.x, w2.x, w0.u, w2.u, w0.stretch.x, w0.stretch.w, w0.stretch.du), 1e-5f)
            << x;
    std::filesystem::remove_all(dir);
}
