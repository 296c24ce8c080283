#pragma once
// What one interface frame draws: quads in window pixels (origin top left), in batches that
// share a texture. Built on the CPU; the GL side (Batch) only uploads and draws it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace frontend::ui {

// A nine-slice frame drawn as one quad: its texture coordinate runs at the corners' rate over
// the whole quad (u, v at the corners) and, inside the stretch (window pixels from x, y over
// w × h), gains du, dv a pixel more, so the middle spreads over what the corners leave.
struct Stretch {
    float x = 0, y = 0, w = 0, h = 0;
    float du = 0, dv = 0;
};

struct Vertex {
    float x, y, u, v;
    uint32_t rgba;    // bytes R, G, B, A in memory order, straight alpha
    float mode;       // 0 atlas or picture texel × colour, 1 glyph coverage × colour, 2 plain colour
    Stretch stretch;  // the same on the quad's four corners; all zero for a plain quad
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    bool overlaps(const Rect& o) const {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    Rect inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

enum class Mode : int { texel = 0, glyph = 1, plain = 2 };

struct DrawCommand {
    int picture = -1;  // -1: the atlas, ≥ 0 a picture's slot, ≤ -2 an outside GL texture (externalTexture)
    uint32_t first = 0, count = 0;  // indices
};

class DrawList {
  public:
    std::vector<Vertex> vertices;
    std::vector<DrawCommand> commands;
    // Quads outside the clip are dropped and those across it cut (with their texture coordinates).
    Rect clip{-1e6f, -1e6f, 2e6f, 2e6f};

    void clear();
    void quad(const Rect& r, float u0, float v0, float u1, float v1, uint32_t rgba, Mode mode,
              int picture = -1, const Stretch& stretch = {});
    void fill(const Rect& r, uint32_t rgba) { quad(r, 0, 0, 0, 0, rgba, Mode::plain); }
    // A plain fill shading from its top colour to its bottom one (skies, the sea); not clipped.
    void gradient(const Rect& r, uint32_t top, uint32_t bottom);
    size_t quads() const { return vertices.size() / 4; }
    // A GL texture of someone else's (a world map picture) as a `picture` argument.
    static int externalTexture(unsigned glTexture) { return -2 - static_cast<int>(glTexture); }
};

// 0xRRGGBBAA with its alpha multiplied by a (0..1).
uint32_t fade(uint32_t rgba, float a);

}  // namespace frontend::ui
