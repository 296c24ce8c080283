/*
 * Draws the city view and converts between canvas pixels and world points. Each draw first brings
 * the terrain source up to date with ConstructionScript, then gives the renderer a camera built
 * from CameraScript, and picks the scene layers by whether a battle is on a foreign field. Drawing
 * and both conversions share the matrix from viewProj, so a pixel and the point drawn there agree
 * only while they are given the same canvas size.
 */
#include "web/WebView.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleScript.h"
#include "construction/ConstructionScript.h"
#include "presentation/CameraScript.h"

namespace web {

using frontend::M4;
using frontend::V3;

namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

// The painted colour of a tile, from its kind in the city's map image.
uint32_t paintedColor(const ConstructionScript& c, const uint8_t* px, int x, int z) {
    Color32 col(px[0], px[1], px[2], px[3]);
    // Blocks of four by four tiles alternate like a chessboard: with the 6 taken off in shade, a
    // channel moves by +2 or -1. At tile (4, 0) the sum 1 + 0 is odd, so water 0x2F6FA8 becomes
    // 0x3171AA.
    uint32_t jitter = (((x / 4) + (z / 4)) & 1) ? 8 : 5;
    auto shade = [&](uint32_t rgb) {
        int r = static_cast<int>((rgb >> 16) & 255) - 6 + static_cast<int>(jitter);
        int g = static_cast<int>((rgb >> 8) & 255) - 6 + static_cast<int>(jitter);
        int b = static_cast<int>(rgb & 255) - 6 + static_cast<int>(jitter);
        return (static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16) |
               (static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8) |
               static_cast<uint32_t>(std::clamp(b, 0, 255));
    };
    if (col == c.waterCol) return shade(0x2F6FA8);
    if (col == c.fishCol) return shade(0x3C86C0);
    if (col == c.fertileCol) return shade(0x8FA84A);
    if (col == c.lumberCol) return shade(0x3E6B2E);
    if (col == c.marbleCol) return shade(0xD8D4CC);
    if (col == c.copperCol) return shade(0xB07040);
    if (col == c.blockCol) return shade(0x7A7468);
    if (col == c.towerCol) return shade(0xC8A060);
    if (col == c.landCol) return shade(0xB8A878);
    return shade((static_cast<uint32_t>(px[0]) << 16) | (static_cast<uint32_t>(px[1]) << 8) | px[2]);
}

}  // namespace

V3 WebView::eyePos() const {
    CameraScript* cam = CameraScript::r;
    if (!cam) return {32, 40, 0};
    // Turns the camera's side offset about the vertical axis by the yaw. At 90 degrees an offset
    // of z = -10 becomes x = -10.
    float a = cam->trans.yaw * kDeg, c = std::cos(a), sn = std::sin(a);
    return V3{cam->trans.pos.x + c * cam->sideCam.x + sn * cam->sideCam.z, cam->trans.pos.y + cam->sideCam.y,
              cam->trans.pos.z - sn * cam->sideCam.x + c * cam->sideCam.z};
}

M4 WebView::viewProj(int w, int h) const {
    float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 16.0f / 9.0f;
    V3 at{32, 0, 32};
    if (CameraScript* cam = CameraScript::r) at = {cam->trans.pos.x, cam->trans.pos.y, cam->trans.pos.z};
    // The world is left-handed (looking along +z, +x is to the right): mirror x on screen.
    return frontend::perspective(45.0f, aspect, 0.5f, 3000.0f) * frontend::scale({-1, 1, 1}) *
           frontend::lookAt(eyePos(), at, {0, 1, 0});
}

bool WebView::screenToGround(float sx, float sy, int w, int h, float groundY, V3& out) const {
    M4 inv;
    if (!frontend::invert(viewProj(w, h), inv)) return false;
    // Pixel to clip space, with y turned over: on an 800 by 600 canvas (0, 0) gives (-1, 1) and
    // (400, 300) gives (0, 0). Neither size may be zero.
    float nx = 2.0f * sx / static_cast<float>(w) - 1.0f, ny = 1.0f - 2.0f * sy / static_cast<float>(h);
    auto unproject = [&](float z) {
        float v[4] = {nx, ny, z, 1};
        float r[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) r[i] += inv(i, k) * v[k];
        return V3{r[0] / r[3], r[1] / r[3], r[2] / r[3]};
    };
    V3 a = unproject(-1), b = unproject(1);
    V3 d = b - a;
    // A nearly level ray has no usable crossing, and a negative t puts it behind the start; both
    // leave out untouched. From a.y = 40 with d.y = -80, ground 0 gives t = 0.5.
    if (std::fabs(d.y) < 1e-6f) return false;
    float t = (groundY - a.y) / d.y;
    if (t < 0) return false;
    out = a + d * t;
    return true;
}

bool WebView::worldToScreen(V3 p, int w, int h, float& sx, float& sy) const {
    M4 vp = viewProj(w, h);
    float v[4] = {p.x, p.y, p.z, 1}, r[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) r[i] += vp(i, k) * v[k];
    // At or behind the eye the divide would give a false position. Points beyond the canvas edges
    // still return true, so callers must test the range themselves.
    if (r[3] <= 0.01f) return false;
    sx = (r[0] / r[3] * 0.5f + 0.5f) * static_cast<float>(w);
    sy = (0.5f - r[1] / r[3] * 0.5f) * static_cast<float>(h);
    return true;
}

void WebView::syncTerrain() {
    ConstructionScript* c = ConstructionScript::r;
    if (!c) return;
    int n = c->tileGrid.size();
    uint64_t fp = static_cast<uint64_t>(n) * 1000003u + c->cityMap.rgba.size();
    // Samples the map instead of reading it whole, as this runs on every draw. Pixels are four
    // bytes and 97 leaves a remainder of 1, so the samples move through all four channels.
    for (size_t i = 0; i < c->cityMap.rgba.size(); i += 97) fp = fp * 31 + c->cityMap.rgba[i];
    if (fp == terrain_.revision && terrain_.size == n) return;
    terrain_.size = n;
    terrain_.revision = fp;
    // Both lambdas look the ConstructionScript up when called instead of capturing it, so they
    // hold no pointer that could outlive it.
    terrain_.color = [](int x, int z) -> uint32_t {
        ConstructionScript* cs = ConstructionScript::r;
        if (!cs || !cs->cityMap.inside(x, z)) return 0xB8A878;
        return paintedColor(*cs, cs->cityMap.pixel(x, z), x, z);
    };
    terrain_.height = [](int x, int z) -> float {
        ConstructionScript* cs = ConstructionScript::r;
        if (!cs) return 0;
        int n2 = cs->tileGrid.size();
        int cx = std::clamp(x, 0, n2 - 1), cz = std::clamp(z, 0, n2 - 1);
        return n2 > 0 ? cs->tileGrid(cx, cz).height : 0.0f;
    };
}

void WebView::draw(eng::Engine& e, int w, int h) {
    syncTerrain();
    renderer_.beginFrame(w, h, 0x87B5D8);
    renderer_.setViewProj(viewProj(w, h), {-0.4f, -1.0f, -0.3f}, eyePos());
    if (BattleScript::r && BattleScript::r->onForeignField) {
        renderer_.drawScene(e.scene, {"battle"});
        return;
    }
    renderer_.drawTerrain(terrain_);
    float n = static_cast<float>(std::max(terrain_.size, 1));
    renderer_.addBox({n / 2, -0.35f, n / 2}, {n * 30, 0.05f, n * 30}, 0x2F6FA8);
    renderer_.drawScene(e.scene, {"", "city", "overlay", "battle"});
}

}  // namespace web
