#include "frontend/ui/DrawList.h"

#include <algorithm>

namespace frontend::ui {

uint32_t fade(uint32_t rgba, float a) {
    float al = static_cast<float>(rgba & 255) * std::clamp(a, 0.0f, 1.0f);
    return (rgba & 0xFFFFFF00u) | static_cast<uint32_t>(al + 0.5f);
}

void DrawList::clear() {
    vertices.clear();
    commands.clear();
    clip = Rect{-1e6f, -1e6f, 2e6f, 2e6f};
}

void DrawList::quad(const Rect& r, float u0, float v0, float u1, float v1, uint32_t rgba, Mode mode,
                    int picture, const Stretch& stretch) {
    if ((rgba & 255) == 0 || r.w <= 0 || r.h <= 0) return;
    float x0 = r.x, y0 = r.y, x1 = r.right(), y1 = r.bottom();
    float cx0 = std::max(x0, clip.x), cy0 = std::max(y0, clip.y);
    float cx1 = std::min(x1, clip.right()), cy1 = std::min(y1, clip.bottom());
    if (cx0 >= cx1 || cy0 >= cy1) return;
    if (cx0 != x0 || cy0 != y0 || cx1 != x1 || cy1 != y1) {
        float du = (u1 - u0) / (x1 - x0), dv = (v1 - v0) / (y1 - y0);
        float nu0 = u0 + (cx0 - x0) * du, nu1 = u0 + (cx1 - x0) * du;
        float nv0 = v0 + (cy0 - y0) * dv, nv1 = v0 + (cy1 - y0) * dv;
        u0 = nu0;
        u1 = nu1;
        v0 = nv0;
        v1 = nv1;
        x0 = cx0;
        y0 = cy0;
        x1 = cx1;
        y1 = cy1;
    }
    // Plain fills and glyphs do not depend on the bound picture: they join any batch.
    int tex = mode == Mode::texel ? picture : (commands.empty() ? -1 : commands.back().picture);
    if (commands.empty() || commands.back().picture != tex)
        commands.push_back({tex, static_cast<uint32_t>(quads() * 6), 0});
    commands.back().count += 6;
    float m = static_cast<float>(static_cast<int>(mode));
    // The vertex holds the bytes in memory order R, G, B, A.
    uint32_t c =
        ((rgba >> 24) & 0xFFu) | ((rgba >> 8) & 0xFF00u) | ((rgba << 8) & 0xFF0000u) | ((rgba & 0xFFu) << 24);
    rgba = c;
    // Cutting at the clip moves only the corners: the stretch stays in window pixels.
    vertices.push_back({x0, y0, u0, v0, rgba, m, stretch});
    vertices.push_back({x1, y0, u1, v0, rgba, m, stretch});
    vertices.push_back({x1, y1, u1, v1, rgba, m, stretch});
    vertices.push_back({x0, y1, u0, v1, rgba, m, stretch});
}

void DrawList::gradient(const Rect& r, uint32_t top, uint32_t bottom) {
    quad(r, 0, 0, 0, 0, top | 0xFFu, Mode::plain);
    if (vertices.size() < 4) return;
    auto bytes = [](uint32_t c) {
        return ((c >> 24) & 0xFFu) | ((c >> 8) & 0xFF00u) | ((c << 8) & 0xFF0000u) | ((c & 0xFFu) << 24);
    };
    // The quad just added: its two lower corners take the bottom colour.
    vertices[vertices.size() - 1].rgba = bytes(bottom);
    vertices[vertices.size() - 2].rgba = bytes(bottom);
    vertices[vertices.size() - 3].rgba = bytes(top);
    vertices[vertices.size() - 4].rgba = bytes(top);
}

}  // namespace frontend::ui
