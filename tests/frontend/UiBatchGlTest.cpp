// The interface's quads drawn by the GPU side (Mesa's software GL through SDL's offscreen
// driver): each kind comes out in its own colour, so a quad sampling the wrong layer, the wrong
// texture unit or a picture where the atlas belongs shows as a wrong pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OffscreenGl.h"
#include "TempRoot.h"
#include "engine/Png.h"
#include "frontend/Gl.h"
#include "frontend/Texture.h"
#include "frontend/ui/Batch.h"
#include "frontend/ui/DrawList.h"
#include "frontend/ui/Font.h"
#include "frontend/ui/Skin.h"

using namespace frontend::ui;

namespace {

constexpr int kW = 160, kH = 120;

testutil::OffscreenGl& context() {
    static testutil::OffscreenGl c{kW, kH, "ui-batch-test"};
    return c;
}

struct Rgb {
    int r, g, b;
};

// The pixel at window position (x, y), origin top left as the interface counts.
Rgb at(const std::vector<uint8_t>& px, int x, int y) {
    const uint8_t* p = &px[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4];
    return {p[0], p[1], p[2]};
}

}  // namespace

TEST(InterfaceOnTheGpu, IconsGlyphsFillsGradientsAndPicturesEachShowTheirOwnColour) {
    const char* body = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(body)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    if (!context().open()) GTEST_SKIP() << "no OpenGL 3.3 context through SDL's offscreen driver";

    // An atlas whose one sprite is a solid orange square.
    const std::string dir = testutil::tempFolder("ui-batch-gl");
    std::filesystem::create_directories(dir + "/ui");
    eng::Image atlas(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) atlas.set(x, y, 200, 100, 50, 255);
    std::string png;
    ASSERT_TRUE(eng::encodePng(atlas, png));
    std::ofstream(dir + "/ui/atlas.png", std::ios::binary) << png;
    std::ofstream(dir + "/ui/atlas.json")
        << R"({"width": 8, "height": 8, "sprites": {"dot": {"rect": [0, 0, 8, 8]}}})";
    Skin skin;
    skin.load(dir);
    Font font;
    ASSERT_TRUE(font.load({body}, {body}, {body}));
    // A full block: coverage 1 in its middle.
    const Glyph& g = font.glyph(Face::body, 40, 0x2588);
    ASSERT_GT(g.w, 8);
    const float S = Font::kAtlasSize;
    auto glyph = [&](DrawList& d, const Rect& r, uint32_t colour) {
        d.quad(r, g.x / S, g.y / S, (g.x + g.w) / S, (g.y + g.h) / S, colour, Mode::glyph);
    };
    const uint32_t greenPixel = 0xFF00C000u;  // bytes R, G, B, A in memory: 00 C0 00 FF
    unsigned green = frontend::makeTexture(1, 1, GL_RGBA, &greenPixel);

    DrawList d;
    d.fill({0, 0, 40, 40}, 0xFF0000FFu);                // red fill
    ASSERT_TRUE(skin.icon(d, "dot", {40, 0, 40, 40}));  // orange icon
    glyph(d, {80, 0, 40, 40}, 0x0000FFFFu);             // blue glyph
    d.gradient({120, 0, 40, 100}, 0x000000FFu, 0xFFFFFFFFu);
    d.quad({0, 60, 80, 40}, 0, 0, 1, 1, 0xFFFFFFFFu, Mode::texel, DrawList::externalTexture(green));
    glyph(d, {40, 60, 40, 40}, 0xFFFF00FFu);  // yellow words over the picture
    d.fill({0, 100, 20, 20}, 0x00FFFFFFu);    // a fill after the picture: cyan

    Batch batch;
    ASSERT_TRUE(batch.init());
    glBindFramebuffer(GL_FRAMEBUFFER, context().fbo);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    batch.draw(d, font, skin, kW, kH);
    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glDeleteTextures(1, &green);

    struct Case {
        const char* what;
        int x, y;
        Rgb want;
    } cases[] = {
        {"fill", 20, 20, {255, 0, 0}},
        {"icon", 60, 20, {200, 100, 50}},
        {"glyph", 100, 20, {0, 0, 255}},
        {"picture", 20, 80, {0, 192, 0}},
        {"glyph on a picture", 60, 80, {255, 255, 0}},
        {"fill after a picture", 10, 110, {0, 255, 255}},
    };
    for (const Case& c : cases) {
        Rgb p = at(px, c.x, c.y);
        EXPECT_NEAR(p.r, c.want.r, 2) << c.what;
        EXPECT_NEAR(p.g, c.want.g, 2) << c.what;
        EXPECT_NEAR(p.b, c.want.b, 2) << c.what;
    }
    // The gradient shades from black at its top to white at its bottom.
    Rgb top = at(px, 140, 2), middle = at(px, 140, 50), bottom = at(px, 140, 97);
    EXPECT_LT(top.r, 16);
    EXPECT_NEAR(middle.r, 128, 12);
    EXPECT_GT(bottom.r, 240);
    EXPECT_GE(batch.drawCalls(), 4) << "the picture needs its own run between the atlas's";
    std::filesystem::remove_all(dir);
}

TEST(InterfaceOnTheGpu, ANineSliceFrameShowsEachSliceWhereItBelongsAtEachSizeAndScale) {
    if (!context().open()) GTEST_SKIP() << "no OpenGL 3.3 context through SDL's offscreen driver";
    const char* body = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(body)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // A 12 × 12 frame whose nine slices (insets 4 on each side) each have their own colour.
    const std::string dir = testutil::tempFolder("ui-nine-slice-gl");
    std::filesystem::create_directories(dir + "/ui");
    const Rgb colours[3][3] = {{{250, 0, 0}, {0, 250, 0}, {0, 0, 250}},
                               {{250, 250, 0}, {0, 250, 250}, {250, 0, 250}},
                               {{120, 60, 0}, {0, 120, 60}, {60, 0, 120}}};
    eng::Image atlas(16, 16);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const Rgb& c = colours[y / 4][x / 4];
            atlas.set(x + 2, y + 2, static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                      static_cast<uint8_t>(c.b));
        }
    std::string png;
    ASSERT_TRUE(eng::encodePng(atlas, png));
    std::ofstream(dir + "/ui/atlas.png", std::ios::binary) << png;
    std::ofstream(dir + "/ui/atlas.json") << R"({"width": 16, "height": 16, "sprites": {
        "frame": {"rect": [2, 2, 12, 12], "slice": [4, 4, 4, 4]}}})";
    Skin skin;
    skin.load(dir);
    Font font;
    ASSERT_TRUE(font.load({body}, {body}, {body}));
    Batch batch;
    ASSERT_TRUE(batch.init());

    struct Case {
        const char* what;
        Rect r;
        float unit;
        float inset;  // window pixels of each corner
    } cases[] = {
        {"wide at one pixel a texel", {10, 10, 120, 40}, 2, 4},
        {"tall at two pixels a texel", {20, 5, 50, 110}, 4, 8},
        {"small at three pixels a texel", {3, 20, 40, 36}, 6, 12},
        {"off the whole pixels", {10.5f, 30.25f, 90, 50}, 4, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList d;
        skin.frame(d, "frame", c.r, 0xFFFFFFFFu, c.unit, 0x808080FFu);
        glBindFramebuffer(GL_FRAMEBUFFER, context().fbo);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        batch.draw(d, font, skin, kW, kH);
        std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        // Pixels a pixel clear of every slice edge (where the filter blends neighbours): the
        // middle of each slice and the last pixel inside each corner.
        const float xs[4] = {c.r.x, c.r.x + c.inset, c.r.right() - c.inset, c.r.right()};
        const float ys[4] = {c.r.y, c.r.y + c.inset, c.r.bottom() - c.inset, c.r.bottom()};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const Rgb& want = colours[j][i];
                std::vector<std::pair<float, float>> probes = {
                    {(xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2}};
                if (i != 1 && j != 1 && c.inset >= 4)  // a corner's pixel nearest the middle
                    probes.push_back(
                        {i == 0 ? xs[1] - 1.5f : xs[2] + 1.5f, j == 0 ? ys[1] - 1.5f : ys[2] + 1.5f});
                for (auto [x, y] : probes) {
                    Rgb p = at(px, static_cast<int>(x), static_cast<int>(y));
                    EXPECT_NEAR(p.r, want.r, 3) << "slice " << i << "," << j << " at " << x << "," << y;
                    EXPECT_NEAR(p.g, want.g, 3) << "slice " << i << "," << j << " at " << x << "," << y;
                    EXPECT_NEAR(p.b, want.b, 3) << "slice " << i << "," << j << " at " << x << "," << y;
                }
            }
        // Nothing outside the frame.
        for (auto [x, y] : {std::pair{c.r.x - 1.5f, c.r.y + 20},
                            {c.r.right() + 1.5f, c.r.y + 20},
                            {c.r.x + 20, c.r.y - 1.5f},
                            {c.r.x + 20, c.r.bottom() + 1.5f}}) {
            if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
            Rgb p = at(px, static_cast<int>(x), static_cast<int>(y));
            EXPECT_EQ(p.r + p.g + p.b, 3 * 255) << "outside at " << x << "," << y;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(InterfaceOnTheGpu, SeeThroughIconsGlyphsFillsAndPicturesBlendOverWhatIsBelow) {
    const char* body = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(body)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    if (!context().open()) GTEST_SKIP() << "no OpenGL 3.3 context through SDL's offscreen driver";
    // Half-transparent texels, colours and picture texels over a mid grey: each comes out as
    // half its colour and half the grey, whether the alpha is the art's, the colour's or both.
    const std::string dir = testutil::tempFolder("ui-blend-gl");
    std::filesystem::create_directories(dir + "/ui");
    eng::Image atlas(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) atlas.set(x, y, 200, 100, 50, 128);
    std::string png;
    ASSERT_TRUE(eng::encodePng(atlas, png));
    std::ofstream(dir + "/ui/atlas.png", std::ios::binary) << png;
    std::ofstream(dir + "/ui/atlas.json")
        << R"({"width": 8, "height": 8, "sprites": {"half": {"rect": [0, 0, 8, 8]}}})";
    Skin skin;
    skin.load(dir);
    Font font;
    ASSERT_TRUE(font.load({body}, {body}, {body}));
    const Glyph& g = font.glyph(Face::body, 40, 0x2588);
    const float S = Font::kAtlasSize;
    const uint32_t halfGreen = 0x8000C000u;  // bytes 00 C0 00 80: green at half alpha
    unsigned picture = frontend::makeTexture(1, 1, GL_RGBA, &halfGreen);

    DrawList d;
    d.fill({0, 0, 40, 40}, 0xC8280080u);                            // (200, 40, 0) at half
    d.quad({40, 0, 40, 40}, 0, 0, 1, 1, 0xFFFFFFFFu, Mode::texel);  // the art's half alpha
    d.quad({80, 0, 40, 40}, 0, 0, 1, 1, 0xFFFFFF80u, Mode::texel);  // and a half colour on it
    d.quad({0, 60, 40, 40}, g.x / S, g.y / S, (g.x + g.w) / S, (g.y + g.h) / S, 0x0000C880u, Mode::glyph);
    d.quad({40, 60, 40, 40}, 0, 0, 1, 1, 0xFFFFFFFFu, Mode::texel, DrawList::externalTexture(picture));
    Batch batch;
    ASSERT_TRUE(batch.init());
    glBindFramebuffer(GL_FRAMEBUFFER, context().fbo);
    glClearColor(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    batch.draw(d, font, skin, kW, kH);
    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glDeleteTextures(1, &picture);

    auto over = [](double c, double a) { return static_cast<int>(c * a + 128 * (1 - a) + 0.5); };
    const double h = 128 / 255.0;
    struct Case {
        const char* what;
        int x, y;
        Rgb want;
    } cases[] = {
        {"fill", 20, 20, {over(200, h), over(40, h), over(0, h)}},
        {"icon", 60, 20, {over(200, h), over(100, h), over(50, h)}},
        {"icon at half", 100, 20, {over(200, h * h), over(100, h * h), over(50, h * h)}},
        {"glyph", 20, 80, {over(0, h), over(0, h), over(200, h)}},
        {"picture", 60, 80, {over(0, h), over(192, h), over(0, h)}},
    };
    for (const Case& c : cases) {
        Rgb p = at(px, c.x, c.y);
        EXPECT_NEAR(p.r, c.want.r, 3) << c.what;
        EXPECT_NEAR(p.g, c.want.g, 3) << c.what;
        EXPECT_NEAR(p.b, c.want.b, 3) << c.what;
    }
    std::filesystem::remove_all(dir);
}
