// Draws the interface's art: the icon and frame atlas (ui/atlas.png + ui/atlas.json, with the
// surface and text colours the renderer uses) and the pictures (ui/pictures/*.png, indexed by
// ui/pictures.json). Everything is painted in code from signed-distance shapes with analytic
// antialiasing, gradients and hashed noise, so every run writes the same bytes.
//   uiartgen [ASSET_DIR]   (default: the shipped assets folder)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Png.h"
#include "presentation/StandardColors.h"

namespace {

// ---------------------------------------------------------------- colours

struct Col {
    // Components run from 0 to 1 and are not multiplied by alpha. Canvas::blend multiplies colour
    // by alpha when it lays a colour down, so a Col must never be copied straight into canvas
    // memory, which holds premultiplied values.
    float r = 0, g = 0, b = 0, a = 1;
};

// Unpacks 0xRRGGBB: 0xD1A848 gives red 209/255 = 0.82, green 168/255 = 0.66 and blue 72/255 =
// 0.28. Bits above the lowest 24 are dropped, so opacity can only come from the second argument.
Col hex(uint32_t rgb, float a = 1) {
    return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f,
            a};
}
// Blends all four channels, alpha included. t is not clamped here: a value outside 0..1 would run
// past either colour, so the gradient paints clamp it before they call.
Col mix(Col a, Col b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Scales brightness and caps each channel at 1 on its own, so a bright colour loses some of its
// hue as it approaches white. There is no lower cap, so k must not be negative. Alpha stays as it
// was.
Col shade(Col c, float k) {
    return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
}
// Multiplies the existing opacity instead of replacing it: 0.5 applied to a colour that is already
// at 0.5 gives 0.25.
Col alpha(Col c, float a) { return {c.r, c.g, c.b, c.a * a}; }

float clamp01(float v) { return std::max(0.0f, std::min(1.0f, v)); }
// Eased step from 0 at e0 to 1 at e1, with zero slope at both ends; halfway between them it
// returns 0.5. The two edges must differ, because their distance is the divisor.
float smooth(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// The house palette. Surfaces and accents; the status colours come from StandardColors.
namespace pal {
// Several of these colours are also written out as text colours, and writeAtlas demands 4.5:1 for
// each listed text and surface pair. Changing ink, inkMuted, cream, creamMuted, gold or
// terracottaDark can therefore make the run report a pair and end with a failure status. ink is
// also the outline of the coloured icons.
const Col ink = hex(0x2B2118);          // text and outlines on light surfaces
const Col inkMuted = hex(0x5A4A3A);     // secondary text on light surfaces
const Col marble = hex(0xEEEAE2);       // marble panel
const Col marbleShade = hex(0xD9D2C6);  // its lower edge
const Col vein = hex(0xB9B0A2);
const Col parchment = hex(0xEBDDBB);
const Col parchmentEdge = hex(0xC9AF7E);
const Col dark = hex(0x22303C);  // dark HUD
const Col darkEdge = hex(0x111820);
const Col cream = hex(0xF5EFE2);  // text on dark surfaces, light glyphs
const Col creamMuted = hex(0xC9C0AE);
const Col terracotta = hex(0xB4532A);
const Col terracottaLight = hex(0xD06C3E);
const Col terracottaDark = hex(0x84381A);
const Col aegean = hex(0x1F5F8E);
const Col aegeanLight = hex(0x3F86BD);
const Col aegeanDark = hex(0x123E60);
const Col gold = hex(0xD1A848);
const Col goldDark = hex(0x8E6A22);
const Col bronze = hex(0xB87A3A);
const Col bronzeDark = hex(0x6E4420);
const Col silver = hex(0xD3D8DE);
const Col silverDark = hex(0x7C828A);
const Col wood = hex(0x9A6234);
const Col woodDark = hex(0x5E3A1E);
const Col leaf = hex(0x6E8F3A);
const Col leafDark = hex(0x3F5A22);
const Col green = hex(0x4E9A36);
const Col red = hex(0xC0392B);
const Col redDark = hex(0x7E1F16);
const Col white = hex(0xFFFFFF);
const Col black = hex(0x000000);
}  // namespace pal

// ---------------------------------------------------------------- noise (integer hash, deterministic)

uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
    // The arithmetic is unsigned on purpose: wrapping is well defined, and negative coordinates
    // convert to large values in the same way everywhere. The shifts fold high bits down into the
    // low ones, which matters because rnd keeps just the low 24 bits.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Returns 0 to 1 with both ends reachable. Twenty-four bits is the most a float holds exactly, so
// no two hash values collapse into one by rounding.
float rnd(int32_t x, int32_t y, uint32_t seed) {
    return float(hash3(x, y, seed) & 0xFFFFFF) / float(0xFFFFFF);
}

// Smooth noise: each whole-number grid point has a fixed random value, and points between are
// blended from the four corners around them. The result stays within the range of those corners,
// so within 0 to 1, and at a grid point it equals that point's own value.
float valueNoise(float x, float y, uint32_t seed) {
    // floor and not a plain cast: a cast cuts towards zero, so -0.5 would land in cell 0 with a
    // negative fraction and the noise would show a seam at the axes.
    float fx = std::floor(x), fy = std::floor(y);
    int32_t ix = int32_t(fx), iy = int32_t(fy);
    float tx = x - fx, ty = y - fy;
    // Easing the fractions gives the blend zero slope at the grid lines, so the borders between
    // cells do not show as creases.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = rnd(ix, iy, seed), b = rnd(ix + 1, iy, seed), c = rnd(ix, iy + 1, seed),
          d = rnd(ix + 1, iy + 1, seed);
    // Bilinear blend multiplied out. As a check, with tx = ty = 1 it becomes a + (b - a) + (c - a)
    // + (a - b - c + d) = d, the far corner.
    return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}
// Sums layers of finer and weaker noise. With four octaves the weights are 0.5, 0.25, 0.125 and
// 0.0625, together 0.9375; dividing by that sum keeps the result in 0..1 for whatever octave count
// is given. The count must be at least 1, or the division is 0 by 0.
float fbm(float x, float y, uint32_t seed, int octaves = 4) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(x, y, seed + uint32_t(i) * 101u);
        norm += amp;
        // The step is slightly more than 2 so the grid lines of successive octaves do not fall on
        // each other and add up to a visible lattice. The seed changes per octave for the same
        // reason.
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

// A tiny deterministic sequence for placing things in scenes.
struct Seq {
    // The whole state of the sequence. Copying a Seq therefore forks it, and both copies then give
    // the same numbers.
    uint32_t s;
    // Each call advances the state, so a picture depends on the number and order of the draws
    // before it. Adding or removing one draw in a scene moves everything placed after it.
    float next() {
        s = s * 1664525u + 1013904223u;
        // The low 8 bits are thrown away because in a generator that wraps at a power of two the
        // lowest bits repeat after very short cycles.
        return float((s >> 8) & 0xFFFFFF) / float(0xFFFFFF);
    }
    // Uses exactly one draw. A next() of 0.5 on range(90, 170) gives 130, and both ends can come
    // up.
    float range(float a, float b) { return a + (b - a) * next(); }
};

// ---------------------------------------------------------------- canvas

struct V {
    // A point or a direction. On a canvas y grows downwards; inside a Pen's local frame y grows
    // upwards, so the same angle turns the other way there.
    float x = 0, y = 0;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(V a, float k) { return {a.x * k, a.y * k}; }
float dot(V a, V b) { return a.x * b.x + a.y * b.y; }
float len(V a) { return std::sqrt(dot(a, a)); }

// Premultiplied float RGBA; drawing happens in design units mapped by scale and offset.
struct Canvas {
    int w = 0, h = 0;
    // Four floats for each pixel, row by row from the top: red, green and blue already multiplied
    // by alpha, then alpha. All zeros means fully transparent, which is how a new canvas starts.
    std::vector<float> p;
    // s is pixels per design unit, and ox, oy is the pixel position of the design origin: a design
    // x lands at ox + x * s. Drawing code stays in design units, so the same function can paint at
    // several sizes.
    float s = 1, ox = 0, oy = 0;

    Canvas() = default;
    Canvas(int w_, int h_) : w(w_), h(h_), p(size_t(w_) * h_ * 4, 0.0f) {}
    // There is no bounds check. Callers have to clip first, as fill does with its pixel range and
    // over with its test on each target pixel.
    float* at(int x, int y) { return &p[(size_t(y) * w + x) * 4]; }
    const float* at(int x, int y) const { return &p[(size_t(y) * w + x) * 4]; }
    // Lays an unmultiplied colour over the pixel; cov is the share of the pixel that the shape
    // covers. White at coverage 0.5 on an empty pixel stores 0.5 in all four channels, and toImage
    // later divides that back to pure white at half opacity.
    void blend(int x, int y, Col c, float cov) {
        float a = clamp01(c.a * cov);
        if (a <= 0) return;
        float* q = at(x, y);
        q[0] = c.r * a + q[0] * (1 - a);
        q[1] = c.g * a + q[1] * (1 - a);
        q[2] = c.b * a + q[2] * (1 - a);
        q[3] = a + q[3] * (1 - a);
    }
    // Pastes another canvas (premultiplied) over this one at a pixel offset.
    void over(const Canvas& o, int dx, int dy, float k = 1) {
        // k fades the pasted canvas as a whole. Pixels that fall outside this canvas are skipped,
        // so a paste may hang over an edge. The scales of both canvases are ignored: one source
        // pixel covers one target pixel.
        for (int y = 0; y < o.h; ++y)
            for (int x = 0; x < o.w; ++x) {
                int tx = x + dx, ty = y + dy;
                if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                // This local s hides the member s, the canvas scale, for the rest of the loop
                // body.
                const float* s = o.at(x, y);
                float a = s[3] * k;
                if (a <= 0) continue;
                float* q = at(tx, ty);
                // The source colour already carries its alpha, so it is scaled by k alone.
                // Multiplying by a as well would darken the soft edges.
                for (int i = 0; i < 3; ++i) q[i] = s[i] * k + q[i] * (1 - a);
                q[3] = a + q[3] * (1 - a);
            }
    }
};

using Sdf = std::function<float(V)>;
using Paint = std::function<Col(V)>;

// A signed distance (negative inside, in design units) and its bounding box.
struct Shape {
    // Several shapes return a value whose sign is right but whose size is only near the true
    // distance. That is enough for filling, where just the last half pixel on either side of the
    // edge counts; stroke and grow show the difference as uneven widths.
    Sdf d;
    // fill scans this box and nothing else, so it must hold the whole inside of the shape or the
    // rest is cut off. A box that is too large costs time but does no harm. x0, y0 is the upper
    // left corner in the frame the shape is defined in.
    float x0, y0, x1, y1;
};

Shape circle(V c, float r) {
    return {[c, r](V p) { return len(p - c) - r; }, c.x - r, c.y - r, c.x + r, c.y + r};
}
// The corner radius is taken out of the half size and added back through the distance, so the box
// keeps its size for every r. With half sizes 10, r = 2 and a point 13 to the right, qx is 5 and
// qy is -8, so the result is 5 - 2 = 3. Keep r at or below the smaller half size, or the corners
// stop being quarter circles.
Shape box(V c, V half, float r = 0) {
    return {[c, half, r](V p) {
                float qx = std::fabs(p.x - c.x) - half.x + r, qy = std::fabs(p.y - c.y) - half.y + r;
                float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
            },
            c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y};
}
// The corners must come in ascending order. A swapped pair makes a negative half size, for which
// no point counts as inside and nothing is drawn.
Shape rect(float x0, float y0, float x1, float y1, float r = 0) {
    return box({(x0 + x1) / 2, (y0 + y1) / 2}, {(x1 - x0) / 2, (y1 - y0) / 2}, r);
}
// A line with round ends; r is half its thickness. The point is projected on the line and held
// between its ends by the clamp. The tiny lower limit on the divisor lets a line of zero length
// come out as a plain disc.
Shape seg(V a, V b, float r) {
    return {[a, b, r](V p) {
                V pa = p - a, ba = b - a;
                float h = clamp01(dot(pa, ba) / std::max(1e-6f, dot(ba, ba)));
                return len(pa - ba * h) - r;
            },
            std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r};
}
// Needs at least one vertex, since the distance starts from the first one, and three to enclose an
// area. The outline closes itself from the last vertex to the first.
Shape poly(std::vector<V> v) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (V q : v) {
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    // The vertex list is captured by value because the returned function lives on after this call
    // and its argument are gone. Each sample walks all edges, so the cost per pixel grows with the
    // number of vertices.
    return {[v](V p) {
                float d = dot(p - v[0], p - v[0]);
                float sgn = 1;
                // d keeps the smallest squared distance to an edge, and the root is taken once at
                // the end. The sign flips with each edge that a ray from the point crosses, so the
                // direction in which the vertices are listed does not matter.
                for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
                    V e = v[j] - v[i], w = p - v[i];
                    V b = w - e * clamp01(dot(w, e) / std::max(1e-9f, dot(e, e)));
                    d = std::min(d, dot(b, b));
                    // The height test includes one end of the edge and excludes the other, so a
                    // ray passing exactly through a vertex is counted once and not twice.
                    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sgn = -sgn;
                }
                return sgn * std::sqrt(d);
            },
            x0, y0, x1, y1};
}
// Scales the point by the radii and corrects by the gradient. For equal radii this reduces to
// length minus radius, an exact circle; for flat ellipses the edge is exact but distances away
// from it are estimates. A positive angle turns clockwise on the canvas.
Shape ellipse(V c, V r, float angle = 0) {
    float ca = std::cos(angle), sa = std::sin(angle);
    // The box uses the larger radius in both directions, which holds the ellipse at any angle
    // without working out its turned extent.
    float ext = std::max(r.x, r.y);
    return {[c, r, ca, sa](V p) {
                V q = p - c;
                V l{q.x * ca + q.y * sa, -q.x * sa + q.y * ca};
                float k0 = len({l.x / r.x, l.y / r.y});
                float k1 = len({l.x / (r.x * r.x), l.y / (r.y * r.y)});
                // At the centre both k0 and k1 are zero and the quotient below would be undefined,
                // so the smaller radius stands in as the depth.
                if (k1 < 1e-6f) return -std::min(r.x, r.y);
                return k0 * (k0 - 1) / k1;
            },
            c.x - ext, c.y - ext, c.x + ext, c.y + ext};
}
// Union: a point is inside when it is inside either shape, so the smaller distance wins and the
// box spans both.
Shape operator|(const Shape& a, const Shape& b) {
    Sdf da = a.d, db = b.d;
    return {[da, db](V p) { return std::min(da(p), db(p)); }, std::min(a.x0, b.x0), std::min(a.y0, b.y0),
            std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// Intersection: a point must be inside both, so the larger distance wins and the box shrinks to
// the overlap. Shapes that do not meet give a box with its corners swapped, which leaves fill next
// to nothing to scan. Many drawings use this with a plain rect to cut a shape off at a line.
Shape operator&(const Shape& a, const Shape& b) {
    Sdf da = a.d, db = b.d;
    return {[da, db](V p) { return std::max(da(p), db(p)); }, std::max(a.x0, b.x0), std::max(a.y0, b.y0),
            std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
// Negating the second distance swaps its inside and outside, so this cuts b out of a. The result
// cannot be larger than a, hence a's box is kept.
Shape operator-(const Shape& a, const Shape& b) {
    Sdf da = a.d, db = b.d;
    return {[da, db](V p) { return std::max(da(p), -db(p)); }, a.x0, a.y0, a.x1, a.y1};
}
// Moves the edge outwards by r, or inwards for a negative r. Sharp corners of a polygon come out
// rounded, because outside the shape the distance to a corner spreads in circles; warnTriangle
// uses this for its soft corners.
Shape grow(const Shape& a, float r) {
    Sdf da = a.d;
    return {[da, r](V p) { return da(p) - r; }, a.x0 - r, a.y0 - r, a.x1 + r, a.y1 + r};
}
// The outline band of a shape, `w` wide.
Shape stroke(const Shape& a, float w) {
    // The band is centred on the edge, half of w inside and half outside. For a combined shape it
    // follows the combined outline, including lines made by a cut. The box grows by the full w, a
    // little more than the w / 2 needed.
    Sdf da = a.d;
    return {[da, w](V p) { return std::fabs(da(p)) - w / 2; }, a.x0 - w, a.y0 - w, a.x1 + w, a.y1 + w};
}
// r is the radius of the middle of the band: ring(e, 9.2, 1.8) reaches from 8.3 to 10.1.
Shape ring(V c, float r, float w) { return stroke(circle(c, r), w); }
// Half-plane: inside where the point lies left of a->b (y down: "left" means the side the
// normal (dy, -dx) points away from).
Shape halfPlane(V a, V b, float x0, float y0, float x1, float y1) {
    // For a = (0, 0) and b = (10, 0) the normal is (0, -1), so points with positive y, below the
    // line on the canvas, are inside. The division below turns it into unit length so the result
    // is a real distance; a and b must therefore differ.
    V n{b.y - a.y, a.x - b.x};
    float l = len(n);
    n = n * (1.0f / l);
    return {[a, n](V p) { return dot(p - a, n); }, x0, y0, x1, y1};
}
// Turning the shape by the angle is done by turning each sampled point back by it. The bounding
// box is rebuilt from its four turned corners, since a turned box is no longer aligned with the
// axes. Positive angles run clockwise on the canvas.
Shape rotated(const Shape& a, V c, float angle) {
    Sdf da = a.d;
    float ca = std::cos(angle), sa = std::sin(angle);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (V q : {V{a.x0, a.y0}, V{a.x1, a.y0}, V{a.x0, a.y1}, V{a.x1, a.y1}}) {
        V r = q - c;
        V t{c.x + r.x * ca - r.y * sa, c.y + r.x * sa + r.y * ca};
        x0 = std::min(x0, t.x);
        y0 = std::min(y0, t.y);
        x1 = std::max(x1, t.x);
        y1 = std::max(y1, t.y);
    }
    return {[da, c, ca, sa](V p) {
                V r = p - c;
                return da({c.x + r.x * ca + r.y * sa, c.y - r.x * sa + r.y * ca});
            },
            x0, y0, x1, y1};
}
// The sample moves by minus off while the box moves by plus off; both have to change together or
// fill would scan the wrong area.
Shape moved(const Shape& a, V off) {
    Sdf da = a.d;
    return {[da, off](V p) { return da(p - off); }, a.x0 + off.x, a.y0 + off.y, a.x1 + off.x, a.y1 + off.y};
}

// Paints.
Paint solid(Col c) {
    return [c](V) { return c; };
}
// The colour depends on how far along a to b a point lies and is constant across that direction.
// Before a and after b the end colours simply continue. The small lower limit keeps a gradient of
// zero length from dividing by zero.
Paint lin(V a, V b, Col c0, Col c1) {
    V ab = b - a;
    float l2 = std::max(1e-6f, dot(ab, ab));
    return [a, ab, l2, c0, c1](V p) { return mix(c0, c1, clamp01(dot(p - a, ab) / l2)); };
}
Paint vgrad(float y0, float y1, Col c0, Col c1) { return lin({0, y0}, {0, y1}, c0, c1); }
// c0 at the centre fades to c1 at distance r and stays c1 beyond; r must not be zero. Most callers
// set the centre up and to the left of the shape, so it looks lit from there.
Paint radial(V c, float r, Col c0, Col c1) {
    return [c, r, c0, c1](V p) { return mix(c0, c1, clamp01(len(p - c) / r)); };
}
// Adds soft grain to a paint (stone, parchment, wood).
Paint grain(Paint base, float scale, float amount, uint32_t seed) {
    // scale is the size of a noise cell in design units. The noise is shifted to run from -0.5 to
    // 0.5, so brightness varies by at most half of amount each way: 0.08 gives factors from 0.96
    // to 1.04. Two surfaces with the same seed and coordinates get the same pattern.
    return [base, scale, amount, seed](V p) {
        Col c = base(p);
        float n = fbm(p.x / scale, p.y / scale, seed) - 0.5f;
        return shade(c, 1 + n * amount);
    };
}

// Turns the shape's box into a pixel range, with two pixels of margin for the soft edge, and clips
// it to the canvas. Fills are painted in call order, so later ones cover earlier ones; that order
// is the only depth there is in these drawings.
void fill(Canvas& c, const Shape& sh, const Paint& paint) {
    int px0 = std::max(0, int(std::floor(c.ox + sh.x0 * c.s)) - 2);
    int py0 = std::max(0, int(std::floor(c.oy + sh.y0 * c.s)) - 2);
    int px1 = std::min(c.w - 1, int(std::ceil(c.ox + sh.x1 * c.s)) + 2);
    int py1 = std::min(c.h - 1, int(std::ceil(c.oy + sh.y1 * c.s)) + 2);
    for (int y = py0; y <= py1; ++y)
        for (int x = px0; x <= px1; ++x) {
            // The half pixel moves the sample to the pixel's centre. Without it the whole drawing
            // would sit half a pixel off and symmetric shapes would have unequal edges.
            V p{(float(x) + 0.5f - c.ox) / c.s, (float(y) + 0.5f - c.oy) / c.s};
            // Multiplying by the scale turns design units into pixels, so the soft edge below is
            // one pixel wide at any scale: fully covered from half a pixel inside, 0.5 on the edge
            // itself, nothing from half a pixel outside.
            float d = sh.d(p) * c.s;
            float cov = clamp01(0.5f - d);
            if (cov > 0) c.blend(x, y, paint(p), cov);
        }
}
void fill(Canvas& c, const Shape& sh, Col col) { fill(c, sh, solid(col)); }

// Whole-canvas gradient fill (backgrounds).
[[maybe_unused]] void fillAll(Canvas& c, const Paint& paint) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            c.blend(x, y, paint({(float(x) + 0.5f - c.ox) / c.s, (float(y) + 0.5f - c.oy) / c.s}), 1);
}

// A soft shadow of a shape: coverage blurred over `blur` design units.
void shadow(Canvas& c, const Shape& sh, Col col, float blur) {
    // The grown copy only supplies a larger box to scan; the distance itself is still measured
    // from the original shape. blur must be above zero, as it is part of a divisor in smooth.
    Shape g = grow(sh, blur);
    Sdf d = sh.d;
    int px0 = std::max(0, int(std::floor(c.ox + g.x0 * c.s)) - 1);
    int py0 = std::max(0, int(std::floor(c.oy + g.y0 * c.s)) - 1);
    int px1 = std::min(c.w - 1, int(std::ceil(c.ox + g.x1 * c.s)) + 1);
    int py1 = std::min(c.h - 1, int(std::ceil(c.oy + g.y1 * c.s)) + 1);
    for (int y = py0; y <= py1; ++y)
        for (int x = px0; x <= px1; ++x) {
            V p{(float(x) + 0.5f - c.ox) / c.s, (float(y) + 0.5f - c.oy) / c.s};
            // Full strength at blur units inside the edge, half strength on it and nothing at blur
            // units outside. Callers draw the shadow before the thing that casts it.
            float k = 1 - smooth(-blur, blur, d(p));
            if (k > 0) c.blend(x, y, col, k);
        }
}

// Icons: coloured parts drawn on their own layer, then a shared dark outline and a soft drop
// shadow are built from the layer's coverage, so every icon reads on marble and on dark.
Canvas outlined(const Canvas& fg, float radius, Col ink, float shadowAlpha = 0.35f) {
    // Builds three layers of the same size: the drawing, a line around it and a shadow of that
    // line. Whatever would fall beyond the canvas is lost, so a drawing needs some empty margin to
    // show its whole outline.
    Canvas out(fg.w, fg.h);
    Canvas line(fg.w, fg.h);
    // The search window has to reach past the outline's fading edge, which ends at radius + 0.5. A
    // radius of 3 searches 4 pixels each way, a 9 by 9 window for each pixel.
    int r = int(std::ceil(radius)) + 1;
    for (int y = 0; y < fg.h; ++y)
        for (int x = 0; x < fg.w; ++x) {
            float best = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= fg.w || sy >= fg.h) continue;
                    float a = fg.at(sx, sy)[3];
                    // The weight below is at most 1, so a neighbour with no more coverage than the
                    // best so far cannot improve it. Skipping it here saves the square root.
                    if (a <= best) continue;
                    // With radius 3 a neighbour at distance 2.5 or less counts fully, at 3 by half
                    // and from 3.5 not at all. That gives the outline the same one pixel of
                    // softness as a filled edge.
                    float k = clamp01(radius + 0.5f - std::sqrt(float(dx * dx + dy * dy)));
                    best = std::max(best, a * k);
                }
            float* q = line.at(x, y);
            // Stored premultiplied like all canvas memory, since this layer is written directly
            // and not through blend.
            q[0] = ink.r * best;
            q[1] = ink.g * best;
            q[2] = ink.b * best;
            q[3] = best;
        }
    // Shadow: the outline's coverage, blurred and moved down.
    Canvas sh(fg.w, fg.h);
    for (int y = 0; y < fg.h; ++y)
        for (int x = 0; x < fg.w; ++x) {
            float sum = 0;
            int n = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    // Reading two rows higher than the pixel makes the blurred copy fall two
                    // pixels lower.
                    int sx = x + dx, sy = y + dy - 2;
                    // Counted before the bounds test, so positions outside the canvas add nothing
                    // to the sum but still weigh in the average. The divisor is thus always 25,
                    // and the shadow thins out at the canvas border.
                    ++n;
                    if (sx < 0 || sy < 0 || sx >= fg.w || sy >= fg.h) continue;
                    sum += line.at(sx, sy)[3];
                }
            float a = sum / float(n) * shadowAlpha;
            float* q = sh.at(x, y);
            // Only alpha is written. With the colour channels left at zero this is premultiplied
            // black.
            q[3] = a;
        }
    // Pasted from back to front. The line layer also covers the area under the drawing, so it
    // shows around the drawing and through its transparent gaps.
    out.over(sh, 0, 0);
    out.over(line, 0, 0);
    out.over(fg, 0, 0);
    return out;
}

// Divides the colours by alpha again, as the image holds plain 8-bit RGBA, and rounds to the
// nearest step. A pixel of 0.5 in all four channels becomes 255, 255, 255 with alpha 128.
eng::Image toImage(const Canvas& c) {
    eng::Image img(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const float* q = c.at(x, y);
            float a = clamp01(q[3]);
            uint8_t* o = img.pixel(x, y);
            // Empty pixels are written as zeros, which also avoids dividing by a zero alpha.
            if (a <= 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            for (int i = 0; i < 3; ++i) o[i] = uint8_t(std::lround(clamp01(q[i] / a) * 255.0f));
            o[3] = uint8_t(std::lround(a * 255.0f));
        }
    return img;
}

// ---------------------------------------------------------------- icons (64 x 64 design units)

constexpr int kIcon = 64;
constexpr float kPi = 3.14159265f;

// At scale 1 a design unit is one pixel here. The draw functions must still work purely in design
// units, because iconAt runs the same ones on canvases of other scales. With ink set, the dark
// glyph gets a light rim that is a little thinner and a stronger shadow.
Canvas icon(const std::function<void(Canvas&)>& draw, bool ink = false) {
    Canvas fg(kIcon, kIcon);
    draw(fg);
    return ink ? outlined(fg, 2.5f, hex(0xFBF7EE), 0.5f) : outlined(fg, 3.0f, pal::ink);
}

// A light top-to-bottom body paint for a material colour.
Paint body(Col c, float y0, float y1, float lightK = 1.18f, float darkK = 0.78f) {
    return vgrad(y0, y1, shade(c, lightK), shade(c, darkK));
}

void drawFood(Canvas& c) {
    // A sheaf: three fat ears fanning from a tied bundle of stalks, bold enough for 16 px.
    const float angles[] = {-0.38f, 0.0f, 0.38f};
    for (float a : angles) {
        // The angle is measured from straight up: 0 gives (0, -1), and a positive one leans to the
        // right.
        V dir{std::sin(a), -std::cos(a)};
        fill(c, seg(V{32, 46} - dir * 13, V{32, 46} + dir * 20, 2.4f), hex(0xC8962E));
    }
    for (float a : angles) {
        V dir{std::sin(a), -std::cos(a)};
        V m = V{32, 44} + dir * 26;
        Shape ear = ellipse(m, {6.5f, 14}, a);
        fill(c, ear, lin(m - V{6, 8}, m + V{6, 8}, hex(0xF6D36A), hex(0xC48A22)));
        V side{-dir.y, dir.x};
        // Five pairs of bristles, 4.8 units apart along the ear and mirrored on its axis. The
        // whole pair is cut to the ear so no bristle sticks out.
        for (int k = -2; k <= 2; ++k) {
            V p = m + dir * (float(k) * 4.8f);
            fill(c, (seg(p - side * 6, p + dir * 2.5f, 0.7f) | seg(p + side * 6, p + dir * 2.5f, 0.7f)) & ear,
                 hex(0xA8741C));
        }
    }
    // Painted last, because the tie has to cover the place where the three stalks cross.
    fill(c, rotated(rect(22, 41, 42, 49, 2.5f), {32, 45}, 0.0f), body(pal::terracotta, 41, 49));
}

void drawWool(Canvas& c) {
    V m{31, 33};
    Shape ball = circle(m, 21);
    fill(c, ball, radial({25, 26}, 28, hex(0xFBF6EA), hex(0xD9CDB2)));
    // Wound strands: bands clipped to the ball.
    for (int i = 0; i < 5; ++i) {
        // Five ellipses turned from -0.9 to 0.78 radians, each rounder than the one before. They
        // are wider than the ball, so they are clipped to it; the stroke is then clipped a second
        // time, since half its width lies outside the edge it follows.
        float a = -0.9f + float(i) * 0.42f;
        Shape band = rotated(ellipse(m, {24, 9 + float(i) * 2.4f}), m, a) & ball;
        fill(c, stroke(band, 2.0f) & ball, hex(0xA8946A));
    }
    fill(c, stroke(rotated(ellipse(m, {9, 22}), m, 0.5f), 2.0f) & ball, hex(0xA8946A));
    // The loose end, curling under the ball.
    fill(c, stroke(circle({44, 52}, 6), 3.0f) & rect(38, 52, 64, 64), hex(0xE6DAC0));
}

void drawOil(Canvas& c) {
    // An amphora: belly, neck, lip, two handles and a foot; a black-figure band.
    Shape belly = ellipse({32, 36}, {15, 18});
    Shape neck = rect(26, 10, 38, 24, 2);
    Shape lip = rect(23, 7, 41, 12, 3);
    Shape foot = poly({{27, 52}, {37, 52}, {40, 59}, {24, 59}});
    Shape handles = (stroke(ellipse({22, 20}, {5, 8}), 3.4f) - rect(22, 0, 64, 64)) |
                    (stroke(ellipse({42, 20}, {5, 8}), 3.4f) - rect(0, 0, 42, 64));
    Shape all = belly | neck | lip | foot;
    // The handles are ellipse outlines with the half next to the neck cut away. They go down
    // before the body so that it covers their inner ends.
    fill(c, handles & rect(0, 13, 64, 30), pal::terracottaDark);
    fill(c, all, lin({18, 20}, {46, 50}, pal::terracottaLight, pal::terracottaDark));
    fill(c, rect(14, 31, 50, 37) & belly, hex(0x2A1A12));
    fill(c, rect(14, 33, 50, 35) & belly, pal::terracottaLight);
    fill(c, ellipse({25, 27}, {3, 6}, 0.3f), alpha(pal::white, 0.45f));
}

void drawLumber(Canvas& c) {
    // Three logs stacked, seen from their cut ends.
    const V ends[] = {{22, 46}, {42, 46}, {32, 28}};
    // The logs are drawn in two passes, all the bodies first and all the cut ends after, so no
    // body can cover a neighbour's end face.
    for (V e : ends) {
        fill(c, rect(e.x - 20, e.y - 9, e.x, e.y + 9, 3) & rect(2, 0, 64, 64),
             body(pal::wood, e.y - 9, e.y + 9));
    }
    for (V e : ends) {
        fill(c, circle(e, 10), hex(0xE0B880));
        fill(c, ring(e, 6.5f, 1.4f), hex(0xA8733F));
        fill(c, ring(e, 3.2f, 1.4f), hex(0xA8733F));
        fill(c, circle(e, 1.2f), hex(0x8A5A2E));
        fill(c, ring(e, 9.2f, 1.8f), pal::woodDark);
    }
}

void drawMarble(Canvas& c) {
    // A cut block in three faces with grey veins.
    Shape top = poly({{32, 8}, {58, 20}, {32, 32}, {6, 20}});
    Shape left = poly({{6, 20}, {32, 32}, {32, 58}, {6, 46}});
    Shape right = poly({{32, 32}, {58, 20}, {58, 46}, {32, 58}});
    // The three faces share their corner points exactly, so no gap opens between them. Each has
    // its own grain seed, or the same speckles would show up at matching places.
    fill(c, top, grain(solid(hex(0xFAF8F3)), 6, 0.08f, 11));
    fill(c, left, grain(solid(hex(0xDCD7CE)), 6, 0.1f, 12));
    fill(c, right, grain(solid(hex(0xBDB6AB)), 6, 0.1f, 13));
    fill(c, seg({12, 20}, {30, 14}, 0.8f) & top, pal::vein);
    fill(c, seg({30, 14}, {44, 22}, 0.7f) & top, pal::vein);
    fill(c, seg({10, 30}, {22, 44}, 0.8f) & left, hex(0xA39A8C));
    fill(c, seg({40, 40}, {52, 30}, 0.8f) & right, hex(0x8E867A));
    fill(c, seg({6, 20}, {32, 32}, 0.6f) | seg({32, 32}, {58, 20}, 0.6f) | seg({32, 32}, {32, 58}, 0.6f),
         alpha(pal::ink, 0.5f));
}

void drawBronze(Canvas& c) {
    // Two ingots, the top one offset.
    auto ingot = [&c](float x, float y) {
        Shape top = poly({{x + 6, y}, {x + 40, y}, {x + 46, y + 8}, {x, y + 8}});
        Shape front = rect(x, y + 8, x + 46, y + 18, 1);
        fill(c, front, body(pal::bronze, y + 8, y + 18, 1.0f, 0.7f));
        fill(c, top, lin({x, y}, {x + 46, y + 8}, hex(0xF0B870), pal::bronze));
        fill(c, seg({x + 9, y + 3}, {x + 30, y + 3}, 1.1f), alpha(pal::white, 0.6f));
    };
    ingot(12, 36);
    ingot(4, 16);
}

void drawWeapon(Canvas& c) {
    // A leaf-bladed short sword, point up and to the right.
    Shape blade = poly({{0, -30}, {5, -14}, {5.5f, -4}, {3.5f, 6}, {-3.5f, 6}, {-5.5f, -4}, {-5, -14}});
    Shape guard = rect(-11, 6, 11, 11, 2);
    Shape grip = rect(-2.6f, 11, 2.6f, 22, 1);
    Shape pommel = circle({0, 24}, 4.2f);
    // The sword is built upright around the origin, then shifted to the middle and turned by about
    // 45 degrees. The tip at (0, -30) moves to (32, 2) and ends near (53, 11), the upper right.
    // Only the shapes are turned: the gradients stay in plain icon coordinates.
    float a = 0.785f;
    V m{32, 32};
    auto place = [&](const Shape& s) { return rotated(moved(s, {32, 32}), m, a); };
    fill(c, place(blade), lin({-6 + 32, 0}, {6 + 32, 0}, hex(0xF2F4F6), hex(0x8D959E)));
    fill(c, place(seg({0, -26}, {0, 4}, 0.7f)), alpha(pal::white, 0.7f));
    fill(c, place(guard), body(pal::gold, 30, 44));
    fill(c, place(grip), pal::woodDark);
    fill(c, place(pommel), body(pal::gold, 50, 60));
}

// Painted from the base up, with head and hair last. The shoulders are an ellipse cut flat at y =
// 50, exactly where the plinth begins.
void drawBust(Canvas& c, Col stone, Col dark) {
    Shape plinth = rect(18, 50, 46, 59, 2);
    Shape shoulders = ellipse({32, 48}, {18, 10}) & rect(0, 0, 64, 50);
    Shape neck = rect(27, 30, 37, 42, 3);
    Shape head = ellipse({32, 22}, {10, 12});
    Shape hair =
        (ellipse({32, 18}, {11.5f, 10}) & rect(0, 0, 64, 19)) | circle({22, 21}, 3) | circle({42, 21}, 3);
    fill(c, plinth, body(dark, 50, 59, 1.1f, 0.8f));
    fill(c, shoulders, body(stone, 38, 50));
    fill(c, neck, body(stone, 30, 42, 1.0f, 0.8f));
    fill(c, head, radial({29, 18}, 16, shade(stone, 1.1f), shade(stone, 0.82f)));
    fill(c, hair, shade(stone, 0.86f));
    fill(c, seg({26, 45}, {30, 49}, 0.8f) | seg({38, 45}, {34, 49}, 0.8f), shade(stone, 0.7f));
}

void drawSculpture(Canvas& c) { drawBust(c, hex(0xEDEAE3), hex(0xB9B1A4)); }

// Works directly in canvas design units around m, also when it is called for a portrait. All the
// owl's measures were laid out for a radius of 22 and scale with k = r / 22, so the small coin
// beside the purse has the same proportions.
void drawCoin(Canvas& c, V m, float r, Col metal, Col metalDark) {
    fill(c, circle(m, r), radial(m - V{r * 0.4f, r * 0.4f}, r * 1.8f, shade(metal, 1.2f), metalDark));
    fill(c, ring(m, r - r * 0.14f, r * 0.1f), alpha(metalDark, 0.95f));
    // An owl: body, two eyes, ears.
    float k = r / 22;
    fill(c, ellipse(m + V{0, 4 * k}, {7.5f * k, 10 * k}), shade(metal, 0.62f));
    fill(c, circle(m + V{-3.4f * k, -1 * k}, 3 * k) | circle(m + V{3.4f * k, -1 * k}, 3 * k),
         shade(metal, 1.2f));
    fill(c, circle(m + V{-3.4f * k, -1 * k}, 1.3f * k) | circle(m + V{3.4f * k, -1 * k}, 1.3f * k),
         metalDark);
    fill(c,
         poly({m + V{-6 * k, -4 * k}, m + V{-4 * k, -9 * k}, m + V{-1.5f * k, -4.5f * k}}) |
             poly({m + V{6 * k, -4 * k}, m + V{4 * k, -9 * k}, m + V{1.5f * k, -4.5f * k}}),
         shade(metal, 0.8f));
}

void drawSilver(Canvas& c) { drawCoin(c, {32, 32}, 25, pal::silver, pal::silverDark); }

// P maps helmet coordinates, with the origin at m and y down, to the icon and scales them by k.
// The clip rectangles span 0 to 64, so this only works inside an icon-sized design area.
void drawHelmet(Canvas& c, V m, float k, Col crest) {
    // A crested helmet seen from the front: dome, cheek guards, T-shaped opening.
    auto P = [m, k](float x, float y) { return V{m.x + x * k, m.y + y * k}; };
    Shape crestS = ellipse(P(0, -17), {20 * k, 9 * k}) & rect(0, 0, 64, P(0, -15).y);
    Shape crestBase = rect(P(-3, -20).x, P(-3, -20).y, P(3, -10).x, P(3, -10).y);
    Shape dome = ellipse(P(0, -2), {19 * k, 17 * k}) & rect(0, 0, 64, P(0, 6).y);
    Shape cheeks = rect(P(-19, 2).x, P(-19, 2).y, P(19, 24).x, P(19, 24).y, 6 * k);
    Shape opening = rect(P(-12, 0).x, P(-12, 0).y, P(12, 7).x, P(12, 7).y, 2 * k) |
                    rect(P(-4, 0).x, P(-4, 0).y, P(4, 26).x, P(4, 26).y, 1 * k);
    fill(c, crestS, body(crest, P(0, -26).y, P(0, -15).y));
    for (int i = -4; i <= 4; ++i)
        fill(c,
             seg(P(float(i) * 4, -24.5f + float(std::abs(i)) * 0.6f), P(float(i) * 4.4f, -15), 0.5f * k) &
                 crestS,
             shade(crest, 0.7f));
    fill(c, crestBase, pal::goldDark);
    // The opening is cut out and not painted, so it is transparent in this layer. At this size its
    // slits are about 7 to 8 pixels wide, and the 3 pixel outline added afterwards from both sides
    // fills most of them with ink.
    fill(c, (dome | cheeks) - opening, lin(P(-18, -16), P(16, 24), hex(0xF1C27A), pal::bronzeDark));
    fill(c, stroke(ellipse(P(0, -2), {15 * k, 13 * k}), 1.2f * k) & rect(0, 0, 64, P(0, -8).y),
         alpha(pal::white, 0.5f));
}

void drawSoldier(Canvas& c) { drawHelmet(c, {32, 34}, 1.05f, pal::red); }

void drawLaurel(Canvas& c, V m, float r, Col leafCol, Col leafDarkCol) {
    // Two branches rising from the bottom round each side, leaves in pairs along them.
    for (float sgn : {-1.0f, 1.0f}) {
        const int n = 6;
        for (int i = 0; i < n; ++i) {
            float t = float(i) / float(n - 1);
            float a = kPi / 2 + sgn * (0.35f + t * 1.95f);  // angle from the bottom, y down
            V p{m.x + std::cos(a) * r, m.y + std::sin(a) * r};
            V tangent{-std::sin(a) * sgn, std::cos(a) * sgn};  // along the branch, towards the top
            tangent = tangent * -1.0f;
            float ta = std::atan2(tangent.y, tangent.x);
            float size = 1.0f - t * 0.3f;
            for (float o : {-0.75f, 0.75f}) {
                float la = ta + o;
                V q = p + V{std::cos(la), std::sin(la)} * (4.2f * size);
                fill(c, ellipse(q, {5.4f * size, 2.5f * size}, la),
                     lin(q - V{3, 3}, q + V{3, 3}, shade(leafCol, 1.2f), leafDarkCol));
            }
            V q = p + tangent * 4.5f;
            if (i == n - 1) fill(c, ellipse(q, {5.0f * size, 2.4f * size}, ta), shade(leafCol, 1.1f));
        }
        float a0 = kPi / 2 + sgn * 0.35f, a1 = kPi / 2 + sgn * 2.3f;
        Shape arc =
            stroke(circle(m, r), 1.6f) & halfPlane(m, m + V{std::cos(a0), std::sin(a0)}, 0, 0, 64, 64);
        (void)a1;
        fill(c,
             arc & (sgn < 0 ? rect(0, m.y - r * 0.7f, m.x - 3, 64) : rect(m.x + 3, m.y - r * 0.7f, 64, 64)),
             leafDarkCol);
    }
    fill(c,
         poly({m + V{-6, r - 1}, m + V{6, r - 1}, m + V{9, r + 6}, m + V{3, r + 2}, m + V{-3, r + 2},
               m + V{-9, r + 6}}),
         pal::terracotta);
}

void drawAuthority(Canvas& c) {
    // A marble column inside two gold laurel branches.
    for (float sgn : {-1.0f, 1.0f}) {
        // Four leaves on each side, 0.55 to 2.11 radians from the bottom, on a circle of radius
        // 23. The column is painted after them and so stands in front.
        for (int i = 0; i < 4; ++i) {
            float a = kPi / 2 + sgn * (0.55f + float(i) * 0.52f);
            V p{32 + std::cos(a) * 23, 34 + std::sin(a) * 23};
            float ta = a + sgn * kPi / 2 + kPi;
            fill(c, ellipse(p, {7.5f, 3.6f}, ta + sgn * 0.35f),
                 lin(p - V{4, 4}, p + V{4, 4}, hex(0xF3CF6A), pal::goldDark));
        }
    }
    fill(c, rect(20, 10, 44, 17, 2) | rect(18, 50, 46, 57, 2), body(pal::marble, 10, 57));
    fill(c, rect(24, 17, 40, 50), lin({24, 0}, {40, 0}, hex(0xFFFFFF), hex(0xB5AC9E)));
    fill(c, seg({29, 19}, {29, 48}, 0.8f) | seg({35, 19}, {35, 48}, 0.8f), alpha(hex(0x9A9082), 0.9f));
}

// A head and upper body: the torso is an ellipse cut flat at 14 * k below m. As with the helmet,
// the clip rectangles assume the 64 unit icon area.
void drawPerson(Canvas& c, V m, float k, Col tunic) {
    Shape head = circle({m.x, m.y - 13 * k}, 7 * k);
    Shape torso = ellipse({m.x, m.y + 10 * k}, {13 * k, 14 * k}) & rect(0, 0, 64, m.y + 14 * k);
    fill(c, torso, body(tunic, m.y - 2 * k, m.y + 14 * k));
    fill(c, head, radial({m.x - 2 * k, m.y - 16 * k}, 9 * k, hex(0xE8B98E), hex(0xB97E55)));
    fill(c, ellipse({m.x, m.y - 17 * k}, {7.4f * k, 4.2f * k}) & rect(0, 0, 64, m.y - 14 * k), hex(0x3A2A1E));
}

// The person further back is drawn first and the nearer, slightly larger one overlaps them.
void drawCitizens(Canvas& c) {
    drawPerson(c, {42, 36}, 1.0f, pal::terracotta);
    drawPerson(c, {24, 40}, 1.05f, pal::aegeanLight);
}

void drawWorkers(Canvas& c) {
    // A worker with a hammer over the shoulder.
    fill(c, seg({40, 44}, {52, 14}, 2.2f), pal::wood);
    fill(c, rotated(rect(42, 7, 62, 17, 2), {52, 12}, 0.38f), body(pal::silver, 7, 17));
    // Painted between the hammer and the hand, so the handle passes behind the shoulder while the
    // hand below still closes over it.
    drawPerson(c, {28, 38}, 1.1f, hex(0xA88444));
    fill(c, circle({39, 44}, 4), hex(0xD7A57A));
}

void drawStorage(Canvas& c) {
    // A crate with a sack leaning on it.
    Shape crate = rect(8, 22, 44, 58, 2);
    fill(c, crate, grain(body(hex(0xC08A50), 22, 58), 3, 0.15f, 21));
    fill(c, stroke(rect(11, 25, 41, 55, 1), 2.2f), pal::woodDark);
    fill(c, seg({12, 53}, {40, 27}, 1.6f), pal::woodDark);
    Shape sack = ellipse({46, 44}, {12, 14}) | poly({{40, 31}, {52, 31}, {48, 24}, {44, 24}});
    fill(c, sack, body(hex(0xE4D3A8), 24, 58));
    fill(c, rect(42, 27, 50, 30, 1), pal::terracotta);
}

void drawTime(Canvas& c) {
    // An hourglass in a wooden frame.
    Shape glass = poly({{20, 12}, {44, 12}, {34, 32}, {44, 52}, {20, 52}, {30, 32}});
    fill(c, glass, alpha(hex(0xE3F1F8), 0.95f));
    fill(c, poly({{24, 16}, {40, 16}, {33, 29}, {31, 29}}) & rect(0, 20, 64, 64), pal::gold);
    fill(c, poly({{22, 50}, {42, 50}, {32, 40}}), pal::gold);
    fill(c, seg({32, 30}, {32, 44}, 0.8f), pal::gold);
    fill(c, rect(14, 6, 50, 12, 2) | rect(14, 52, 50, 58, 2), body(pal::wood, 6, 58));
    fill(c, rect(15, 12, 19, 52) | rect(45, 12, 49, 52), body(pal::woodDark, 12, 52, 1.3f, 1.0f));
}

// Control glyphs: light marble fill, the shared dark outline, an accent where it helps.
const Paint glyph = vgrad(8, 56, hex(0xFFFDF8), hex(0xDCD4C6));
// Plain control glyphs are dark ink with a light rim: strong on marble buttons, still outlined
// on the dark HUD.
const Paint inkGlyph = vgrad(8, 56, hex(0x4E3A2A), hex(0x24180F));

// shaft is half the line's thickness; head is half the width of the point and, times 1.1, its
// length. drawArrow goes from 10 to 56 with a head of 15, so the point begins at 56 - 16.5 = 39.5.
// The two ends must differ, and lie further apart than the head is long.
Shape arrowShape(V from, V to, float shaft, float head) {
    V d = to - from;
    float l = len(d);
    V u = d * (1.0f / l), n{-u.y, u.x};
    V base = to - u * head * 1.1f;
    return seg(from, base, shaft) | poly({to, base + n * head, base - n * head});
}
// r is half the height. The triangle reaches from 0.7 r left of m to r right of it, so with r = 13
// it is about 22 wide and 26 high, and its visual weight stays near m.
Shape triangleRight(V m, float r) {
    return poly({{m.x - r * 0.7f, m.y - r}, {m.x + r, m.y}, {m.x - r * 0.7f, m.y + r}});
}
// Two thick strokes that share their lower corner point, so the round ends merge into one smooth
// bend. Thickness grows with k along with the length.
Shape tickShape(V m, float k) {
    return seg(m + V{-13 * k, 1 * k}, m + V{-4 * k, 10 * k}, 4.5f * k) |
           seg(m + V{-4 * k, 10 * k}, m + V{14 * k, -11 * k}, 4.5f * k);
}
Shape crossShape(V m, float k) {
    return seg(m + V{-11 * k, -11 * k}, m + V{11 * k, 11 * k}, 4.5f * k) |
           seg(m + V{11 * k, -11 * k}, m + V{-11 * k, 11 * k}, 4.5f * k);
}
Shape exclamation(V m, float k) {
    return seg(m + V{0, -12 * k}, m + V{0, 3 * k}, 3.6f * k) | circle(m + V{0, 11 * k}, 3.6f * k);
}
// Every tooth is the same small box, built to the right of m and turned into place. The teeth
// reach from 0.66 r to 1.06 r: they overlap the disc of 0.78 r, and the gear is slightly larger
// than r. The hole is cut last so it goes through the finished union.
Shape gear(V m, float r, int teeth) {
    Shape s = circle(m, r * 0.78f);
    for (int i = 0; i < teeth; ++i) {
        float a = 2 * kPi * float(i) / float(teeth);
        s = s | rotated(box(m + V{r * 0.86f, 0}, {r * 0.2f, r * 0.16f}, 1.5f), m, a);
    }
    return s - circle(m, r * 0.32f);
}

void drawPause(Canvas& c) { fill(c, rect(16, 12, 27, 52, 3) | rect(37, 12, 48, 52, 3), inkGlyph); }
void drawPlay(Canvas& c) {
    fill(c, circle({32, 32}, 25), body(pal::green, 7, 57));
    fill(c, triangleRight({34, 32}, 13), glyph);
}
void drawNormal(Canvas& c) { fill(c, triangleRight({33, 32}, 19), inkGlyph); }
void drawFast(Canvas& c) { fill(c, triangleRight({22, 32}, 16) | triangleRight({42, 32}, 16), inkGlyph); }
void drawBuild(Canvas& c) {
    // A hammer over a course of stones.
    fill(c, rect(6, 44, 30, 56, 2) | rect(34, 44, 58, 56, 2) | rect(18, 32, 46, 44, 2),
         grain(body(pal::marble, 32, 56), 4, 0.1f, 5));
    fill(c,
         stroke(rect(6, 44, 30, 56, 2), 1.2f) | stroke(rect(34, 44, 58, 56, 2), 1.2f) |
             stroke(rect(18, 32, 46, 44, 2), 1.2f),
         alpha(pal::ink, 0.6f));
    fill(c, seg({14, 36}, {42, 12}, 3.0f), pal::wood);
    fill(c, rotated(rect(34, 2, 54, 14, 2), {44, 8}, -0.7f), body(pal::silver, 2, 14));
}
void drawWorld(Canvas& c) {
    Shape g = circle({32, 32}, 25);
    fill(c, g, radial({24, 24}, 34, pal::aegeanLight, pal::aegeanDark));
    Shape land =
        (ellipse({24, 22}, {10, 7}, 0.4f) | ellipse({40, 38}, {9, 12}, -0.3f) | ellipse({20, 44}, {6, 4})) &
        g;
    fill(c, land, body(hex(0x9DB45A), 10, 54));
    fill(c, stroke(ellipse({32, 32}, {11, 25}), 1.1f) & g, alpha(pal::white, 0.35f));
    fill(c, stroke(ellipse({32, 32}, {25, 9}), 1.1f) & g, alpha(pal::white, 0.35f));
}
void drawCityIcon(Canvas& c) {
    // Houses around a temple front.
    fill(c, rect(4, 34, 22, 56), body(pal::marble, 34, 56));
    fill(c, poly({{2, 35}, {13, 26}, {24, 35}}), body(pal::terracotta, 26, 35));
    fill(c, rect(42, 36, 60, 56), body(pal::marble, 36, 56));
    fill(c, poly({{40, 37}, {51, 28}, {62, 37}}), body(pal::terracotta, 28, 37));
    fill(c, poly({{16, 24}, {32, 12}, {48, 24}}), body(pal::terracotta, 12, 24));
    fill(c, rect(18, 24, 46, 28), pal::marble);
    for (int i = 0; i < 4; ++i)
        fill(c, rect(20 + float(i) * 7, 28, 24 + float(i) * 7, 50), body(pal::marble, 28, 50));
    fill(c, rect(15, 50, 49, 56), body(pal::marbleShade, 50, 56));
}
void drawMenu(Canvas& c) {
    fill(c, rect(10, 13, 54, 21, 3) | rect(10, 28, 54, 36, 3) | rect(10, 43, 54, 51, 3), inkGlyph);
}
void drawScroll(Canvas& c) {
    // A papyrus roll, half open.
    fill(c, rect(14, 12, 50, 52, 1), grain(body(pal::parchment, 12, 52), 4, 0.12f, 7));
    // Lines of writing; every second one is 7 units shorter so the right edge looks ragged like
    // text.
    for (int i = 0; i < 4; ++i)
        fill(c, rect(19, 20 + float(i) * 7, 45 - float(i % 2) * 7, 22.5f + float(i) * 7, 1),
             alpha(pal::inkMuted, 0.8f));
    fill(c, rect(10, 6, 54, 14, 4), body(hex(0xD9C18C), 6, 14));
    fill(c, rect(10, 50, 54, 58, 4), body(hex(0xD9C18C), 50, 58));
    fill(c, circle({10, 10}, 4) | circle({54, 10}, 4) | circle({10, 54}, 4) | circle({54, 54}, 4),
         pal::woodDark);
}
void drawScreenshot(Canvas& c) {
    fill(c, rect(6, 18, 58, 52, 5), body(hex(0x59606A), 18, 52));
    fill(c, rect(20, 11, 36, 20, 2), hex(0x454B54));
    fill(c, circle({32, 35}, 12), hex(0x2A2F36));
    fill(c, circle({32, 35}, 8), radial({29, 32}, 10, pal::aegeanLight, pal::aegeanDark));
    fill(c, circle({29, 32}, 2.4f), alpha(pal::white, 0.8f));
    fill(c, rect(46, 22, 53, 26, 1), pal::gold);
}
void drawSettings(Canvas& c) {
    fill(c, gear({32, 32}, 26, 8), lin({10, 10}, {54, 54}, hex(0xF0F1F2), pal::silverDark));
}
void drawClose(Canvas& c) { fill(c, crossShape({32, 32}, 1.35f), inkGlyph); }
void drawRotate(Canvas& c) {
    // The ring is opened at the upper right by subtracting a wedge from its centre outwards. The
    // arrow head below fills that gap.
    Shape arc = stroke(circle({32, 32}, 18), 7) - poly({{32, 32}, {64, 14}, {64, 0}, {40, 0}});
    fill(c, arc, inkGlyph);
    fill(c, poly({{36, 4}, {52, 14}, {36, 22}}), inkGlyph);
}
void drawConfirm(Canvas& c) {
    fill(c, circle({32, 32}, 25), body(pal::green, 7, 57));
    fill(c, tickShape({32, 33}, 1.0f), glyph);
}
void drawCancel(Canvas& c) {
    fill(c, circle({32, 32}, 25), body(pal::red, 7, 57));
    fill(c, crossShape({32, 32}, 0.9f), glyph);
}
void drawDemolish(Canvas& c) {
    // A pick striking a cracked block.
    fill(c, rect(6, 38, 42, 58, 2), grain(body(pal::marble, 38, 58), 4, 0.1f, 9));
    fill(c, seg({24, 39}, {20, 47}, 1.1f) | seg({20, 47}, {26, 52}, 1.1f) | seg({26, 52}, {23, 57}, 1.1f),
         pal::ink);
    fill(c, seg({30, 46}, {50, 16}, 2.8f), pal::wood);
    // The head: a curved bar across the handle's end.
    Shape head = stroke(circle({56, 40}, 30), 5.5f) & rect(30, 0, 64, 30) & circle({48, 14}, 17);
    fill(c, head, body(pal::silver, 0, 30));
}
void drawTick(Canvas& c) { fill(c, tickShape({32, 33}, 1.3f), body(hex(0x5FB845), 12, 54)); }
void drawCross(Canvas& c) { fill(c, crossShape({32, 32}, 1.3f), body(hex(0xD9473A), 12, 54)); }
void drawDetails(Canvas& c) {
    fill(c, rect(10, 8, 54, 56, 4), grain(body(pal::parchment, 8, 56), 4, 0.1f, 3));
    for (int i = 0; i < 4; ++i) {
        float y = 17 + float(i) * 10;
        fill(c, circle({18, y}, 2.6f), pal::terracotta);
        fill(c, rect(24, y - 1.8f, 46, y + 1.8f, 1), pal::inkMuted);
    }
}
void drawInfo(Canvas& c) {
    fill(c, circle({32, 32}, 25), body(pal::aegeanLight, 7, 57));
    fill(c,
         circle({32, 19}, 4.2f) | rect(28, 27, 36, 47, 2) | rect(24, 44, 40, 49, 1.5f) |
             rect(24, 27, 34, 31, 1),
         glyph);
}
void drawUpgrade(Canvas& c) {
    fill(c, poly({{32, 6}, {56, 30}, {42, 30}, {42, 58}, {22, 58}, {22, 30}, {8, 30}}),
         body(pal::gold, 6, 58, 1.2f, 0.8f));
    fill(c, seg({32, 12}, {50, 28}, 1.0f), alpha(pal::white, 0.5f));
}
void drawMusic(Canvas& c) {
    fill(c, ellipse({20, 48}, {8, 6}, -0.4f) | ellipse({44, 42}, {8, 6}, -0.4f), inkGlyph);
    fill(c, rect(25, 14, 29, 48) | rect(49, 8, 53, 42), inkGlyph);
    fill(c, poly({{25, 14}, {53, 6}, {53, 15}, {25, 23}}), inkGlyph);
}
void drawSound(Canvas& c) {
    fill(c, poly({{6, 24}, {16, 24}, {30, 11}, {30, 53}, {16, 40}, {6, 40}}), inkGlyph);
    // The waves are two full rings around the speaker's mouth. The half plane and the triangle
    // opening to the right leave just the arcs in front of it.
    Shape right = rect(32, 0, 64, 64);
    fill(c,
         (stroke(circle({30, 32}, 12), 4.5f) | stroke(circle({30, 32}, 22), 4.5f)) & right &
             poly({{30, 32}, {64, 0}, {64, 64}}),
         inkGlyph);
}
void drawFlee(Canvas& c) {
    Shape chev = poly({{30, 10}, {40, 10}, {22, 32}, {40, 54}, {30, 54}, {12, 32}});
    // Both chevrons are joined before filling, so they share one gradient and their edges cannot
    // overlap twice.
    fill(c, chev | moved(chev, {18, 0}), body(pal::terracottaLight, 10, 54));
}
void drawArrow(Canvas& c, float angle) {
    // The arrow is drawn pointing right and then turned clockwise, so pi / 2 points down and pi
    // points left.
    Shape a = arrowShape({10, 32}, {56, 32}, 5.5f, 15);
    fill(c, rotated(a, {32, 32}, angle), inkGlyph);
}
void drawPlus(Canvas& c) { fill(c, rect(26, 8, 38, 56, 3) | rect(8, 26, 56, 38, 3), inkGlyph); }
void drawMinus(Canvas& c) { fill(c, rect(8, 26, 56, 38, 3), inkGlyph); }
void drawTrade(Canvas& c) {
    // Balance scales.
    fill(c, rect(30, 12, 34, 52), body(pal::bronze, 12, 52));
    fill(c, rect(20, 52, 44, 57, 2), body(pal::bronze, 52, 57));
    fill(c, rect(8, 13, 56, 17, 2), body(pal::gold, 13, 17));
    fill(c, circle({32, 11}, 4), pal::gold);
    for (float x : {14.0f, 50.0f}) {
        fill(c, seg({x, 16}, {x - 8, 34}, 0.9f) | seg({x, 16}, {x + 8, 34}, 0.9f), pal::bronzeDark);
        fill(c, ellipse({x, 35}, {11, 6}) & rect(0, 34, 64, 64), body(pal::gold, 34, 41));
        fill(c, rect(x - 11, 33, x + 11, 35.5f, 1), pal::goldDark);
    }
    fill(c, circle({14, 30}, 4), pal::silver);
    fill(c, ellipse({50, 30}, {3.2f, 4.5f}), pal::terracotta);
}
void drawGift(Canvas& c) {
    fill(c, rect(10, 26, 54, 56, 3), body(pal::terracotta, 26, 56));
    fill(c, rect(7, 20, 57, 30, 3), body(pal::terracottaLight, 20, 30));
    fill(c, rect(28, 20, 36, 56), body(pal::gold, 20, 56));
    fill(c,
         rotated(ellipse({24, 14}, {9, 5}), {24, 14}, 0.5f) |
             rotated(ellipse({40, 14}, {9, 5}), {40, 14}, -0.5f),
         body(pal::gold, 6, 22));
}
void drawFestival(Canvas& c) {
    // Grapes under a leaf.
    fill(c, poly({{30, 4}, {48, 8}, {52, 20}, {38, 18}}), body(pal::leaf, 4, 20));
    fill(c, seg({32, 8}, {32, 16}, 1.6f), pal::woodDark);
    const V g[] = {{22, 22}, {32, 21}, {42, 22}, {27, 31}, {37, 31}, {22, 40},
                   {32, 40}, {42, 39}, {27, 49}, {37, 49}, {32, 57}};
    // The list runs from the top row to the single lowest grape, so each row overlaps the one
    // above it.
    for (V p : g) fill(c, circle(p, 6.2f), radial(p - V{2, 2}, 8, hex(0xA674C4), hex(0x4D2766)));
}
void drawTax(Canvas& c) {
    // A coin purse with a coin beside it.
    Shape bag = ellipse({28, 40}, {19, 17}) | poly({{20, 26}, {36, 26}, {42, 12}, {14, 12}});
    fill(c, bag, body(hex(0xB88A52), 12, 58));
    fill(c, rect(17, 23, 39, 28, 2), pal::terracottaDark);
    drawCoin(c, {47, 45}, 13, pal::silver, pal::silverDark);
}
void drawPalaceIcon(Canvas& c) {
    fill(c, rect(4, 30, 60, 54), body(pal::marble, 30, 54));
    fill(c, poly({{2, 31}, {32, 10}, {62, 31}}), body(pal::terracotta, 10, 31));
    fill(c, poly({{14, 28}, {32, 16}, {50, 28}}), pal::marble);
    for (int i = 0; i < 5; ++i)
        fill(c, rect(9 + float(i) * 10.5f, 34, 13 + float(i) * 10.5f, 50), shade(pal::marbleShade, 0.9f));
    fill(c, rect(2, 52, 62, 58, 1), body(pal::marbleShade, 52, 58));
    fill(c, circle({32, 25}, 3), pal::gold);
}
void drawTempleIcon(Canvas& c) {
    fill(c, poly({{6, 22}, {32, 8}, {58, 22}}), body(pal::marble, 8, 22));
    fill(c, poly({{14, 20}, {32, 12}, {50, 20}}), pal::aegean);
    fill(c, rect(8, 22, 56, 27), pal::marble);
    for (int i = 0; i < 4; ++i)
        fill(c, rect(11 + float(i) * 12.3f, 27, 17 + float(i) * 12.3f, 48),
             lin({11 + float(i) * 12.3f, 0}, {17 + float(i) * 12.3f, 0}, hex(0xFFFFFF), hex(0xC4BCB0)));
    fill(c, rect(6, 48, 58, 52), pal::marbleShade);
    fill(c, rect(3, 52, 61, 57), shade(pal::marbleShade, 0.92f));
}
void drawAdvisorIcon(Canvas& c) {
    drawPerson(c, {28, 36}, 1.1f, pal::aegeanLight);
    fill(c, ellipse({28, 25}, {7, 3}) & rect(0, 24, 64, 64), hex(0xD8D0C0));  // a grey beard
    fill(c, rotated(rect(38, 30, 58, 40, 3), {48, 35}, -0.5f),
         grain(body(pal::parchment, 30, 40), 3, 0.1f, 2));
    fill(c, rotated(rect(37, 29, 41, 41, 2) | rect(55, 29, 59, 41, 2), {48, 35}, -0.5f), pal::woodDark);
}
void drawMessages(Canvas& c) {
    fill(c, rect(6, 14, 58, 50, 3), grain(body(pal::parchment, 14, 50), 4, 0.1f, 17));
    fill(c, stroke(poly({{6, 16}, {32, 36}, {58, 16}}), 2.2f) & rect(6, 14, 58, 50), pal::parchmentEdge);
    fill(c, circle({32, 36}, 7), radial({30, 34}, 8, hex(0xD0443A), pal::redDark));
}
void drawAttentionMarker(Canvas& c) {
    fill(c, circle({32, 32}, 25), body(hex(0xE8A23C), 7, 57));
    fill(c, exclamation({32, 32}, 1.25f), glyph);
}
Shape warnTriangle(float k) {
    // grow adds 4 units all round and rounds the corners. With k = 1 the base polygon spans x 8 to
    // 56 and y 10 to 52, so the sign comes out at roughly 6 to 56 in height, which the callers'
    // gradients match.
    return grow(poly({{32, 10 + (1 - k) * 20}, {32 + 24 * k, 52}, {32 - 24 * k, 52}}), 4);
}
void drawDangerMarker(Canvas& c) {
    fill(c, warnTriangle(1), body(hex(0xD8402F), 6, 56));
    fill(c, exclamation({32, 36}, 1.05f), glyph);
}
void drawAlertSign(Canvas& c) {
    fill(c, warnTriangle(1), pal::cream);
    fill(c, stroke(poly({{32, 13}, {55, 51}, {9, 51}}), 5), hex(0xD8402F));
    fill(c, exclamation({32, 37}, 0.95f), pal::ink);
}
void drawPlayingIndicator(Canvas& c) {
    fill(c, circle({32, 32}, 22), body(pal::green, 10, 54));
    fill(c, triangleRight({34, 32}, 11), glyph);
}
void drawPausedIndicator(Canvas& c) {
    fill(c, circle({32, 32}, 22), body(hex(0xE09A35), 10, 54));
    fill(c, rect(23, 21, 29, 43, 2) | rect(35, 21, 41, 43, 2), glyph);
}
void drawIndicatorArrow(Canvas& c) {
    // Points down, at the control the tutorial means.
    Shape a = poly({{20, 4}, {44, 4}, {44, 30}, {56, 30}, {32, 58}, {8, 30}, {20, 30}});
    fill(c, a, body(pal::gold, 4, 58, 1.25f, 0.85f));
    fill(c, seg({24, 8}, {24, 30}, 1.2f), alpha(pal::white, 0.6f));
}
void drawStanceAttack(Canvas& c) {
    // Two spears crossing, points up.
    for (float sgn : {-1.0f, 1.0f}) {
        // a is the butt and b the point where the shaft ends, on the opposite side, so the two
        // passes cross. d is the unit direction of the spear and n is square to it; the blade is
        // built from them and reaches 12 units beyond b.
        V a{32 - sgn * 22, 58}, b{32 + sgn * 16, 12};
        fill(c, seg(a, b, 2.2f), pal::wood);
        V d = (b - a) * (1.0f / len(b - a));
        V n{-d.y, d.x};
        fill(c, poly({b + d * 12, b + n * 5, b - d * 2, b - n * 5}), body(pal::silver, 0, 30));
    }
    fill(c, circle({32, 38}, 6), body(pal::red, 32, 44));
}
void drawStanceOpen(Canvas& c) {
    // Two round shields held apart: the line opens.
    for (float x : {17.0f, 47.0f}) {
        fill(c, circle({x, 32}, 15), radial({x - 4, 27}, 20, hex(0xF1C27A), pal::bronzeDark));
        fill(c, ring({x, 32}, 11, 1.6f), alpha(pal::ink, 0.5f));
        fill(c, circle({x, 32}, 4), pal::aegean);
    }
    fill(c, arrowShape({32, 54}, {32, 14}, 2.4f, 7), glyph);
}
void drawStanceSuccess(Canvas& c) {
    drawLaurel(c, {32, 33}, 21, pal::leaf, pal::leafDark);
    fill(c, tickShape({32, 32}, 0.85f), body(hex(0x6FCB52), 20, 44));
}
void drawStanceFailure(Canvas& c) {
    fill(c, circle({32, 32}, 25), body(pal::red, 7, 57));
    fill(c, crossShape({32, 32}, 0.95f), glyph);
}
void drawEmpty(Canvas& c) {
    // An empty slot: a faint dashed ring.
    for (int i = 0; i < 12; ++i) {
        // Twelve dashes of 0.3 radians in steps of about 0.52. With their round ends this leaves
        // gaps of roughly 1.3 units on the circle of radius 22.
        float a0 = 2 * kPi * float(i) / 12;
        V p{32 + std::cos(a0) * 22, 32 + std::sin(a0) * 22};
        V q{32 + std::cos(a0 + 0.3f) * 22, 32 + std::sin(a0 + 0.3f) * 22};
        fill(c, seg(p, q, 1.8f), alpha(pal::creamMuted, 0.8f));
    }
}
void drawLock(Canvas& c) {
    // The shackle is a rounded frame cut off below y = 30. The body starts at y = 28 and is
    // painted next, so it hides the cut.
    fill(c, stroke(rect(20, 8, 44, 40, 12), 5) & rect(0, 0, 64, 30), body(pal::silver, 8, 30));
    fill(c, rect(12, 28, 52, 58, 4), body(pal::gold, 28, 58));
    fill(c, circle({32, 40}, 4) | seg({32, 40}, {32, 50}, 2), pal::goldDark);
}
void drawMapMarker(Canvas& c, Col col) {
    // A disc joined with a triangle whose point is at (32, 60). Code that pins this icon to a
    // place on a map has to offset by that point and not by the icon's middle.
    Shape pin = circle({32, 24}, 17) | poly({{17, 30}, {47, 30}, {32, 60}});
    fill(c, pin, body(col, 6, 60));
    fill(c, circle({32, 24}, 7), pal::cream);
}
void drawCompleted(Canvas& c) {
    drawLaurel(c, {32, 33}, 21, pal::gold, pal::goldDark);
    fill(c, tickShape({32, 32}, 0.8f), body(hex(0x6FCB52), 20, 44));
}
void drawSelectionMark(Canvas& c) {
    fill(c, stroke(rect(6, 6, 58, 58, 10), 5), body(pal::gold, 6, 58, 1.25f, 0.85f));
}
// Starts right at the top edge of the canvas. There are no pixels above it for an outline, so no
// dark line separates the tail from the bubble it hangs from.
void drawBubbleTail(Canvas& c) { fill(c, poly({{18, 0}, {46, 0}, {32, 22}}), body(pal::marble, 0, 22)); }

// ---------------------------------------------------------------- frames (atlas pixels)

struct Frame {
    Canvas c;
    // Distances from the four edges, in atlas pixels. Corners inside them keep their size when the
    // frame is stretched. Opposite insets must leave some middle between them, since the contrast
    // check scans that middle; four zeros mark a frame that is not sliced.
    int l, t, r, b;  // nine-slice insets
};

// A panel: an outer border, the surface, and a thin decorative line inside the border.
Canvas panel(int w, int h, float radius, Col border, const Paint& surface, Col line, float lineInset = 6) {
    Canvas c(w, h);
    float W = float(w), H = float(h);
    // The border colour fills the whole rectangle and the surface goes on top, 2.5 pixels in. A
    // translucent surface therefore has the border behind it: 0.95 over 0.96 in panelDark gives
    // about 0.998 opacity, so nearly nothing shows through.
    fill(c, rect(0, 0, W, H, radius), border);
    fill(c, rect(2.5f, 2.5f, W - 2.5f, H - 2.5f, radius - 2), surface);
    // A line colour with zero alpha means no decorative line, as for the speech bubble. The corner
    // radius is reduced by the inset to run parallel to the outer corner, but is kept at 1 or
    // more.
    if (line.a > 0)
        fill(c,
             stroke(
                 rect(lineInset, lineInset, W - lineInset, H - lineInset, std::max(1.0f, radius - lineInset)),
                 1.4f),
             line);
    return c;
}

// h is the height over which the base gradient runs. The returned paint works out the veins again
// for each pixel from fixed seeds, so all marble faces share one pattern, starting at their upper
// left corner.
Paint marbleSurface(float h) {
    Paint base = grain(vgrad(0, h, hex(0xF4F1EB), pal::marbleShade), 14, 0.035f, 41);
    return [base](V p) {
        // Veins: where a warped noise field crosses its middle value.
        float u = (p.x + p.y * 0.6f) / 60, w = (p.y - p.x * 0.3f) / 110;
        // One noise field bends the coordinates of another, then the distance from 0.5 is taken.
        // It is zero along winding lines, and the next step turns everything closer than 0.03 into
        // a vein that is strongest in its middle.
        float v = std::fabs(fbm(u + fbm(u * 2, w * 2, 5) * 0.8f, w, 77) - 0.5f);
        float k = 1 - smooth(0.0f, 0.03f, v);
        // At most 16 percent of the vein colour is mixed in. Text sits on this surface, and darker
        // veins would lower the worst contrast that writeAtlas measures.
        return mix(base(p), pal::vein, k * 0.16f);
    };
}
Paint parchmentSurface(float h) { return grain(vgrad(0, h, hex(0xF0E4C6), hex(0xE2D0A6)), 10, 0.05f, 43); }

// A button face: gradient body, a darker lip at the bottom for depth.
Canvas buttonFace(Col top, Col bottom, Col border, Col lip, bool pressed, Col glow = {0, 0, 0, 0}) {
    const float W = 96, H = 96, r = 14;
    Canvas c(96, 96);
    fill(c, rect(0, 0, W, H, r), border);
    // When the button is up, the lip fills the whole inside and the face stops 4.5 pixels short of
    // its lower end, so a strip of lip stays visible and gives depth.
    if (!pressed) {
        fill(c, rect(2.5f, 2.5f, W - 2.5f, H - 2.5f, r - 2), lip);
        fill(c, rect(2.5f, 2.5f, W - 2.5f, H - 7, r - 2), vgrad(2, H - 7, top, bottom));
        fill(c, rect(6, 4.5f, W - 6, 7, 1.2f), alpha(pal::white, 0.35f));
    } else {
        // When pressed there is no lip, the two gradient colours change places and a thin shade
        // lies along the top edge, so the face seems to sink in.
        fill(c, rect(2.5f, 2.5f, W - 2.5f, H - 2.5f, r - 2), vgrad(2, H - 2, bottom, top));
        fill(c, rect(2.5f, 2.5f, W - 2.5f, 8, r - 2) & rect(0, 0, W, 8), alpha(pal::black, 0.12f));
    }
    // The glow is a line just inside the border. Its lower edge sits higher when the button is up,
    // 9 pixels instead of 4, to stay on the face and clear of the lip. Zero alpha, the default,
    // leaves it out.
    if (glow.a > 0) fill(c, stroke(rect(4, 4, W - 4, H - (pressed ? 4 : 9), r - 3), 2.0f), glow);
    return c;
}

// A rounded bar; `r` below half its thickness so the nine-slice centre stays straight.
Canvas capsule(int w, int h, const Paint& p, Col border, bool inset, float r) {
    Canvas c(w, h);
    float W = float(w), H = float(h);
    fill(c, rect(0, 0, W, H, r), border);
    fill(c, rect(2, 2, W - 2, H - 2, r - 2), p);
    // A track gets a dark strip in its top five pixels, as if sunk into the panel. A fill gets a
    // light streak instead, but only where it is at least as wide as it is high.
    if (inset)
        fill(c, rect(2, 2, W - 2, H / 2, r - 2) & rect(0, 0, W, 5), alpha(pal::black, 0.25f));
    else if (W >= H)
        fill(c, rect(r * 0.6f, 4, W - r * 0.6f, H * 0.38f, H * 0.15f), alpha(pal::white, 0.3f));
    return c;
}

Canvas tabFace(bool active) {
    const float W = 96, H = 72, r = 12;
    Canvas c(96, 72);
    // The rectangle runs r pixels below the canvas and is cut at its lower edge, so only the upper
    // corners are round. The inner shape does the same, which leaves no border along the bottom
    // where the tab meets its panel.
    Shape outer = rect(0, 0, W, H + r, r) & rect(0, 0, W, H);
    Shape inner = rect(2.5f, 2.5f, W - 2.5f, H + r, r - 2) & rect(0, 0, W, H);
    fill(c, outer, active ? hex(0x6B563F) : hex(0x7C6D5C));
    fill(c, inner, active ? marbleSurface(H) : vgrad(0, H, hex(0xD6CFC2), hex(0xBDB4A5)));
    if (active) fill(c, rect(8, 4, W - 8, 8, 2), pal::terracotta);
    return c;
}

Canvas toggleFace(bool on) {
    const float W = 96, H = 48;
    Canvas c(96, 48);
    fill(c, rect(0, 0, W, H, H / 2), on ? pal::aegeanDark : hex(0x6E6558));
    fill(c, rect(2.5f, 2.5f, W - 2.5f, H - 2.5f, H / 2 - 2.5f),
         on ? vgrad(0, H, pal::aegean, pal::aegeanLight) : vgrad(0, H, hex(0xA79E90), hex(0xC9C2B6)));
    // The knob's centre is 24 pixels from one end or the other. Its shadow is drawn first and two
    // pixels lower, so only the lower rim of it shows.
    float kx = on ? W - 24 : 24;
    shadow(c, circle({kx, 26}, 17), alpha(pal::black, 0.35f), 2.5f);
    fill(c, circle({kx, 24}, 18), pal::ink);
    fill(c, circle({kx, 24}, 16), radial({kx - 5, 18}, 22, hex(0xFFFFFF), hex(0xCFC7BA)));
    return c;
}

Canvas bannerFace() {
    const float W = 256;
    Canvas c(256, 80);
    // Folded ends behind, with swallowtail notches.
    for (float sgn : {-1.0f, 1.0f}) {
        // The left and right ends are built separately because the notch has to come at a
        // different place in the vertex list; polygon vertices must follow the outline.
        float x0 = sgn < 0 ? 0 : W - 56, x1 = sgn < 0 ? 56 : W;
        float notchX = sgn < 0 ? 14 : W - 14;
        Shape end = poly(sgn < 0 ? std::vector<V>{{x0, 16}, {x1, 16}, {x1, 72}, {x0, 72}, {notchX, 44}}
                                 : std::vector<V>{{x0, 16}, {x1, 16}, {notchX, 44}, {x1, 72}, {x0, 72}});
        fill(c, grow(end, 1.5f), pal::ink);
        fill(c, end, vgrad(16, 72, pal::terracottaDark, shade(pal::terracottaDark, 0.8f)));
        float fx = sgn < 0 ? 56 : W - 56;
        fill(c, poly({{fx, 64}, {fx + sgn * -0.0f, 72}, {sgn < 0 ? 40.0f : W - 40, 64}}),
             shade(pal::terracottaDark, 0.55f));
    }
    // Painted after the ends and folds, so it covers their inner parts. The side insets of this
    // frame are 72 pixels, more than the 56 of an end, which keeps the notched tails from being
    // stretched.
    Shape band = rect(36, 4, W - 36, 66, 3);
    fill(c, grow(band, 2), pal::ink);
    fill(c, band, vgrad(4, 66, hex(0xB4532A), hex(0x98401C)));
    fill(c, rect(40, 9, W - 40, 11.5f) | rect(40, 59, W - 40, 61.5f), pal::gold);
    return c;
}

Canvas cardFace(Col border, Col stripe) {
    const float W = 96, H = 96, r = 8;
    Canvas c(96, 96);
    fill(c, rect(0, 0, W, H, r), border);
    fill(c, rect(2.5f, 2.5f, W - 2.5f, H - 2.5f, r - 2), parchmentSurface(H));
    // The stripe joins a rounded strip with a square one over its right half: the left corners
    // follow the card while the right side stays straight. A stripe with zero alpha is left out.
    if (stripe.a > 0)
        fill(c, rect(2.5f, 2.5f, 12, H - 2.5f, r - 2) | rect(7, 2.5f, 12, H - 2.5f),
             vgrad(0, H, shade(stripe, 1.1f), shade(stripe, 0.85f)));
    return c;
}

Canvas solidSquare(Col col) {
    Canvas c(8, 8);
    // The square reaches beyond the canvas on all sides, so no softened edge falls inside and all
    // pixels are solid.
    fill(c, rect(-2, -2, 10, 10), col);
    return c;
}

// Draws all frames anew on each call. The names become sprite keys in the atlas file and are
// looked up again in writeAtlas, so a renamed frame has to be renamed there too. Among frames of
// equal size, the order here decides the order in the atlas.
std::vector<std::pair<std::string, Frame>> frames() {
    std::vector<std::pair<std::string, Frame>> f;
    auto add = [&f](const char* n, Canvas c, int l, int t, int r, int b) {
        f.push_back({n, Frame{std::move(c), l, t, r, b}});
    };
    add("panelMarble", panel(96, 96, 12, hex(0x6B563F), marbleSurface(96), alpha(pal::gold, 0.9f)), 24, 24,
        24, 24);
    add("panelParchment",
        panel(96, 96, 10, hex(0x7A5A34), parchmentSurface(96), alpha(pal::terracotta, 0.85f)), 24, 24, 24,
        24);
    // The two translucent gradient ends and the border are combined by panel. The contrast of text
    // on this frame is later measured against white behind it.
    add("panelDark",
        panel(96, 96, 12, alpha(pal::darkEdge, 0.96f),
              vgrad(0, 96, alpha(hex(0x2A3A49), 0.95f), alpha(pal::dark, 0.95f)), alpha(pal::gold, 0.55f)),
        24, 24, 24, 24);
    Col border = hex(0x5E4A36), lip = hex(0xA99A86);
    add("button", buttonFace(hex(0xFBF9F4), hex(0xE0D8CB), border, lip, false), 24, 24, 24, 24);
    add("buttonHover",
        buttonFace(hex(0xFFFFFF), hex(0xEDE3D0), hex(0x6E5536), lip, false, alpha(pal::gold, 0.95f)), 24, 24,
        24, 24);
    add("buttonPressed", buttonFace(hex(0xF1EDE5), hex(0xCFC5B5), border, lip, true), 24, 24, 24, 24);
    add("buttonDisabled", buttonFace(hex(0xDAD6CF), hex(0xCDC8C0), hex(0x9A938A), hex(0xB5AFA6), false), 24,
        24, 24, 24);
    add("buttonAccent", buttonFace(hex(0xB9532B), hex(0x9E4420), pal::terracottaDark, hex(0x6E2C12), false),
        24, 24, 24, 24);
    add("buttonAccentHover",
        buttonFace(hex(0xBC5A30), hex(0xA44822), pal::terracottaDark, hex(0x6E2C12), false,
                   alpha(pal::gold, 0.95f)),
        24, 24, 24, 24);
    add("tab", tabFace(false), 20, 20, 20, 8);
    add("tabActive", tabFace(true), 20, 20, 20, 8);
    add("sliderTrack", capsule(64, 32, vgrad(0, 32, hex(0x3E342B), hex(0x6A5D4F)), hex(0x2B2118), true, 12),
        14, 14, 14, 14);
    add("sliderFill",
        capsule(64, 32, vgrad(0, 32, pal::aegeanLight, pal::aegean), pal::aegeanDark, false, 12), 14, 14, 14,
        14);
    {
        Canvas k(48, 48);
        shadow(k, circle({24, 26}, 19), alpha(pal::black, 0.4f), 3);
        fill(k, circle({24, 24}, 20), pal::ink);
        fill(k, circle({24, 24}, 18), radial({18, 17}, 26, hex(0xFFFFFF), hex(0xCBC2B3)));
        fill(k, ring({24, 24}, 9, 2.5f), alpha(pal::gold, 0.9f));
        // Zero insets mark the knob as a whole picture, so no slice entry is written for it.
        add("sliderKnob", std::move(k), 0, 0, 0, 0);
    }
    add("barTrack", capsule(64, 36, vgrad(0, 36, hex(0x2E2721), hex(0x5A4E42)), hex(0x1E1712), true, 14), 16,
        16, 16, 16);
    add("barFill", capsule(64, 36, vgrad(0, 36, pal::aegeanLight, pal::aegean), pal::aegeanDark, false, 14),
        16, 16, 16, 16);
    add("barFillGreen", capsule(64, 36, vgrad(0, 36, hex(0x6DB552), hex(0x3F8A2C)), hex(0x24521A), false, 14),
        16, 16, 16, 16);
    add("barFillRed", capsule(64, 36, vgrad(0, 36, hex(0xD9594A), hex(0xA8342A)), pal::redDark, false, 14),
        16, 16, 16, 16);
    add("badge", capsule(40, 40, vgrad(0, 40, hex(0xC8452F), hex(0x9E2E1E)), pal::cream, false, 18), 18, 18,
        18, 18);
    add("bubble", panel(64, 64, 16, pal::ink, vgrad(0, 64, hex(0xFFFFFF), hex(0xE6DFD3)), {0, 0, 0, 0}), 20,
        20, 20, 20);
    add("tooltip",
        panel(64, 64, 8, alpha(pal::darkEdge, 0.97f),
              vgrad(0, 64, alpha(hex(0x2C3B48), 0.97f), alpha(hex(0x1E2A35), 0.97f)), alpha(pal::gold, 0.5f),
              4),
        16, 16, 16, 16);
    add("banner", bannerFace(), 72, 18, 72, 22);
    add("card", cardFace(hex(0x9C7F55), {0, 0, 0, 0}), 24, 24, 24, 24);
    add("cardAttention", cardFace(hex(0xB07A22), hex(0xE0A030)), 24, 24, 24, 24);
    add("cardDanger", cardFace(hex(0x9E2B22), hex(0xC8392B)), 24, 24, 24, 24);
    add("scrollTrack",
        capsule(28, 64, vgrad(0, 64, alpha(hex(0x3E342B), 0.5f), alpha(hex(0x5A4E42), 0.5f)),
                alpha(hex(0x2B2118), 0.6f), true, 10),
        12, 14, 12, 14);
    {
        Canvas t(28, 64);
        fill(t, rect(0, 0, 28, 64, 10), hex(0x5E4A36));
        fill(t, rect(2, 2, 26, 62, 8), lin({2, 0}, {26, 0}, hex(0xF4EFE6), hex(0xC7BCAA)));
        fill(t, rect(9, 28, 19, 29.5f) | rect(9, 31.5f, 19, 33) | rect(9, 35, 19, 36.5f),
             alpha(hex(0x8A7A66), 0.8f));
        add("scrollThumb", std::move(t), 12, 14, 12, 14);
    }
    add("toggleOff", toggleFace(false), 44, 22, 44, 22);
    add("toggleOn", toggleFace(true), 44, 22, 44, 22);
    add("white", solidSquare(pal::white), 2, 2, 2, 2);
    add("black", solidSquare(pal::black), 2, 2, 2, 2);
    return f;
}

// ---------------------------------------------------------------- the icon table

struct IconDef {
    const char* name;
    // A plain function pointer, so a drawing with extra parameters needs a small function of its
    // own that fills them in, as the four arrows and the two map markers have.
    void (*draw)(Canvas&);
    bool ink = false;  // a dark glyph with a light rim
};

void drawArrowLeft(Canvas& c) { drawArrow(c, kPi); }
void drawArrowRight(Canvas& c) { drawArrow(c, 0); }
void drawArrowUp(Canvas& c) { drawArrow(c, -kPi / 2); }
void drawArrowDown(Canvas& c) { drawArrow(c, kPi / 2); }
void drawMarker(Canvas& c) { drawMapMarker(c, pal::terracotta); }
void drawMarkerSelected(Canvas& c) { drawMapMarker(c, pal::aegeanLight); }

const IconDef kIcons[] = {
    {"food", drawFood},
    {"wool", drawWool},
    {"oil", drawOil},
    {"lumber", drawLumber},
    {"marble", drawMarble},
    {"bronze", drawBronze},
    {"weapon", drawWeapon},
    {"sculpture", drawSculpture},
    {"silver", drawSilver},
    {"soldier", drawSoldier},
    {"authority", drawAuthority},
    {"citizens", drawCitizens},
    {"workers", drawWorkers},
    {"storage", drawStorage},
    {"time", drawTime},
    {"pause", drawPause, true},
    {"play", drawPlay},
    {"fast", drawFast, true},
    {"normal", drawNormal, true},
    {"build", drawBuild},
    {"world", drawWorld},
    {"city", drawCityIcon},
    {"menu", drawMenu, true},
    {"episode", drawScroll},
    {"screenshot", drawScreenshot},
    {"settings", drawSettings},
    {"close", drawClose, true},
    {"rotate", drawRotate, true},
    {"confirm", drawConfirm},
    {"cancel", drawCancel},
    {"demolish", drawDemolish},
    {"tick", drawTick},
    {"cross", drawCross},
    {"details", drawDetails},
    {"info", drawInfo},
    {"upgrade", drawUpgrade},
    {"music", drawMusic, true},
    {"sound", drawSound, true},
    {"flee", drawFlee},
    {"arrowLeft", drawArrowLeft, true},
    {"arrowRight", drawArrowRight, true},
    {"arrowUp", drawArrowUp, true},
    {"arrowDown", drawArrowDown, true},
    {"plus", drawPlus, true},
    {"minus", drawMinus, true},
    {"trade", drawTrade},
    {"gift", drawGift},
    {"festival", drawFestival},
    {"tax", drawTax},
    {"palace", drawPalaceIcon},
    {"temple", drawTempleIcon},
    {"advisor", drawAdvisorIcon},
    {"messages", drawMessages},
    {"attentionMarker", drawAttentionMarker},
    {"dangerMarker", drawDangerMarker},
    {"alertSign", drawAlertSign},
    {"playingIndicator", drawPlayingIndicator},
    {"pausedIndicator", drawPausedIndicator},
    {"indicatorArrow", drawIndicatorArrow},
    {"stanceSuccess", drawStanceSuccess},
    {"stanceOpen", drawStanceOpen},
    {"stanceFailure", drawStanceFailure},
    {"stanceAttack", drawStanceAttack},
    {"empty", drawEmpty},
    {"lock", drawLock},
    {"marker", drawMarker},
    {"markerSelected", drawMarkerSelected},
    {"completed", drawCompleted},
    {"selectionMark", drawSelectionMark},
    {"bubbleTail", drawBubbleTail},
};

// Names that share another sprite's pixels: the rich-text numbers and the goods' words.
const std::pair<const char*, const char*> kAliases[] = {
    {"sprite0", "food"},   {"sprite1", "wool"},    {"sprite2", "oil"},        {"sprite3", "lumber"},
    {"sprite4", "marble"}, {"sprite5", "bronze"},  {"sprite6", "weapon"},     {"sprite7", "sculpture"},
    {"sprite8", "silver"}, {"sprite9", "soldier"}, {"sprite10", "authority"}, {"soldiers", "soldier"},
};

// ---------------------------------------------------------------- contrast

float channelLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
// Expects colours as they appear on screen and undoes the sRGB curve before weighting the
// channels. Alpha plays no part, so a translucent colour must be mixed with its background first.
float luminance(Col c) {
    return 0.2126f * channelLinear(c.r) + 0.7152f * channelLinear(c.g) + 0.0722f * channelLinear(c.b);
}
// The WCAG contrast ratio: 1 for equal colours up to 1.05 / 0.05 = 21 for white and black. The
// order of the two colours does not matter.
float contrast(Col a, Col b) {
    float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::string hexOf(Col c) {
    // Eight bytes hold the hash sign, six digits and the closing zero exactly. The clamp keeps
    // each channel within two digits, so the text cannot be cut short.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", int(std::lround(clamp01(c.r) * 255)),
                  int(std::lround(clamp01(c.g) * 255)), int(std::lround(clamp01(c.b) * 255)));
    return buf;
}
// Needs the form #RRGGBB. An empty string, which tagColour returns for a tag without a hash sign,
// makes substr throw, so the tags passed on have to contain a colour.
Col parseHex(const std::string& s) { return hex(uint32_t(std::stoul(s.substr(1, 6), nullptr, 16))); }
// The colour inside a "<color=#RRGGBB>" tag.
std::string tagColour(const std::string& tag) {
    // Takes the hash sign and the six digits after it; anything that follows, such as the closing
    // bracket, is left behind.
    auto p = tag.find('#');
    return p == std::string::npos ? std::string() : tag.substr(p, 7);
}

// ---------------------------------------------------------------- atlas

struct Sprite {
    std::string name;
    eng::Image img;
    bool sliced = false;
    int l = 0, t = 0, r = 0, b = 0;
    bool extrude = false;  // frames repeat their edge into the gap so filtering never sees the neighbour
    // Upper left corner of the sprite's own pixels in the atlas, set by packShelves. The gap
    // around it is not included.
    int x = 0, y = 0;
};

// The width is fixed and the height grows with the content. A sprite must be at most 1020 pixels
// wide to fit with its padding.
constexpr int kAtlasWidth = 1024;
// Empty pixels kept on each side of a sprite, so neighbours are four pixels apart. blit fills this
// margin for frames, so it must not copy further out than this.
constexpr int kPad = 2;

// Places sprites on shelves from left to right and writes the positions through the pointers.
// Sorting by height first means that the first sprite on a shelf sets its height and little room
// is wasted. The sort is stable so equal sizes keep their order and each run gives the same
// layout.
int packShelves(std::vector<Sprite*>& order) {
    std::stable_sort(order.begin(), order.end(), [](const Sprite* a, const Sprite* b) {
        if (a->img.height != b->img.height) return a->img.height > b->img.height;
        return a->img.width > b->img.width;
    });
    int x = kPad, y = kPad, shelf = 0;
    for (Sprite* s : order) {
        // Starts a new shelf when the sprite and its right margin no longer fit. Icons of 64
        // pixels advance by 68, so 15 fit in a row: the last starts at 954 and ends with its
        // margin at 1020.
        if (x + s->img.width + kPad > kAtlasWidth) {
            x = kPad;
            // Adds the tallest height on the finished shelf, its lower margin and the upper margin
            // of the next one.
            y += shelf + 2 * kPad;
            shelf = 0;
        }
        s->x = x;
        s->y = y;
        x += s->img.width + 2 * kPad;
        shelf = std::max(shelf, s->img.height);
    }
    int h = y + shelf + kPad;
    // The height is rounded up to a power of two, at least 64: a content height of 700 gives 1024.
    int p = 64;
    while (p < h) p *= 2;
    return p;
}

void blit(eng::Image& atlas, const Sprite& s) {
    // For frames the copy runs two pixels past each side, and the clamp below repeats the nearest
    // edge pixel there. Stretching with filtering then blends an edge with itself. Icons get no
    // such margin.
    int e = s.extrude ? kPad : 0;
    for (int y = -e; y < s.img.height + e; ++y)
        for (int x = -e; x < s.img.width + e; ++x) {
            int sx = std::clamp(x, 0, s.img.width - 1), sy = std::clamp(y, 0, s.img.height - 1);
            const uint8_t* src = s.img.pixel(sx, sy);
            uint8_t* dst = atlas.pixel(s.x + x, s.y + y);
            for (int i = 0; i < 4; ++i) dst[i] = src[i];
        }
}

// The worst contrast of a text colour over the middle (the nine-slice centre) of a surface,
// composited over `backdrop` where the surface is translucent.
float worstContrast(const Sprite& s, Col text, Col backdrop) {
    // Sliced frames are measured between their insets, where the text goes; others in the middle
    // half. If the insets left nothing between them the loops would not run and the huge start
    // value would pass any check.
    int x0 = s.sliced ? s.l : s.img.width / 4, x1 = s.sliced ? s.img.width - s.r : s.img.width * 3 / 4;
    int y0 = s.sliced ? s.t : s.img.height / 4, y1 = s.sliced ? s.img.height - s.b : s.img.height * 3 / 4;
    float worst = 1e9f;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = s.img.pixel(x, y);
            float a = p[3] / 255.0f;
            // The image holds unmultiplied colours, so mixing from the backdrop by alpha gives
            // what is seen on screen. An opaque pixel ignores the backdrop.
            Col c = mix(backdrop, hex((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]), a);
            worst = std::min(worst, contrast(text, c));
        }
    return worst;
}

// Moves a colour towards `target` until it reaches `ratio` against every given surface colour.
Col readable(Col c, Col target, const std::vector<Col>& surfaces, float ratio) {
    // Goes in steps of one percent and starts with the unchanged colour, so a colour that is
    // readable already is kept, and otherwise the nearest step that works is taken. If not even
    // the target reaches the ratio, the target is returned without meeting it.
    for (int i = 0; i <= 100; ++i) {
        Col t = mix(c, target, float(i) / 100.0f);
        bool ok = true;
        for (Col s : surfaces) ok = ok && contrast(t, s) >= ratio;
        if (ok) return t;
    }
    return target;
}

// Looks at one pixel in the very middle, a typical value for the colour lists. worstContrast scans
// the whole centre and is the real test.
Col centreColour(const Sprite& s, Col backdrop) {
    const uint8_t* p = s.img.pixel(s.img.width / 2, s.img.height / 2);
    return mix(backdrop, hex((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]), p[3] / 255.0f);
}

std::string fmt2(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}

bool writeFile(const std::filesystem::path& p, const std::string& bytes) {
    // Creates the missing folders first. Binary mode keeps line ends and PNG bytes unchanged on
    // each platform. The result is false when the file could not be opened or the write failed.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << bytes;
    return bool(f);
}

bool writePng(const std::filesystem::path& p, const Canvas& c) {
    std::string png, why;
    if (!eng::encodePng(toImage(c), png, &why)) {
        std::fprintf(stderr, "%s: %s\n", p.string().c_str(), why.c_str());
        return false;
    }
    return writeFile(p, png);
}

// Draws all icons and frames, packs them, then writes one image and one description file. The
// steps depend on each other: positions exist only after packing, and the colour tables read
// pixels of the finished sprites. The result is also false when a text colour is not readable
// enough.
bool writeAtlas(const std::filesystem::path& ui) {
    std::vector<Sprite> sprites;
    for (const IconDef& d : kIcons) {
        Sprite s;
        s.name = d.name;
        s.img = toImage(icon(d.draw, d.ink));
        sprites.push_back(std::move(s));
    }
    for (auto& [name, f] : frames()) {
        Sprite s;
        s.name = name;
        s.img = toImage(f.c);
        // Any nonzero inset makes the frame sliced, since insets are not negative.
        s.sliced = f.l + f.t + f.r + f.b > 0;
        s.l = f.l;
        s.t = f.t;
        s.r = f.r;
        s.b = f.b;
        s.extrude = true;
        sprites.push_back(std::move(s));
    }
    // The pointers are collected only now that the vector is complete: adding more sprites could
    // move them in memory. Sorting pointers also leaves the sprites themselves in table order,
    // which is the order used in the description file.
    std::vector<Sprite*> order;
    for (Sprite& s : sprites) order.push_back(&s);
    int height = packShelves(order);
    eng::Image atlas(kAtlasWidth, height);
    for (const Sprite& s : sprites) blit(atlas, s);
    std::map<std::string, const Sprite*> byName;
    // Names have to be unique across icons and frames. For a repeated name the later sprite would
    // win this lookup.
    for (const Sprite& s : sprites) byName[s.name] = &s;

    // Text colours and the surfaces they sit on.
    StandardColors sc;
    struct Named {
        const char* name;
        Col c;
    };
    const Named texts[] = {{"text", pal::ink},
                           {"textMuted", pal::inkMuted},
                           {"textOnDark", pal::cream},
                           {"textOnDarkMuted", pal::creamMuted},
                           {"textOnAccent", pal::white},
                           {"textDisabled", hex(0x564E45)},
                           {"title", pal::terracottaDark},
                           {"titleOnDark", pal::gold}};
    // Gives the pair table below access to these colours by name. The names are also written to
    // the file as keys.
    std::map<std::string, Col> textCol;
    for (const Named& n : texts) textCol[n.name] = n.c;
    struct Pair {
        // Must be one of the names in texts; an unknown one would silently be measured as black.
        const char* text;
        // Must be the name of an existing sprite, because the lookup result is dereferenced
        // without a test.
        const char* surface;
        Col backdrop;
    };
    const Col overCity = hex(0xFFFFFF);  // worst case behind a translucent dark panel
    const Pair pairs[] = {
        {"text", "panelMarble", overCity},
        {"text", "panelParchment", overCity},
        {"text", "button", overCity},
        {"text", "buttonHover", overCity},
        {"text", "buttonPressed", overCity},
        {"text", "card", overCity},
        {"text", "cardAttention", overCity},
        {"text", "cardDanger", overCity},
        {"text", "tab", overCity},
        {"text", "tabActive", overCity},
        {"text", "bubble", overCity},
        {"textMuted", "panelMarble", overCity},
        {"textMuted", "panelParchment", overCity},
        {"textMuted", "card", overCity},
        {"title", "panelMarble", overCity},
        {"title", "panelParchment", overCity},
        {"title", "card", overCity},
        {"textOnDark", "panelDark", overCity},
        {"textOnDark", "tooltip", overCity},
        {"textOnDarkMuted", "panelDark", overCity},
        {"textOnDarkMuted", "tooltip", overCity},
        {"titleOnDark", "panelDark", overCity},
        {"textOnAccent", "buttonAccent", overCity},
        {"textOnAccent", "buttonAccentHover", overCity},
        {"textOnAccent", "banner", overCity},
        {"textOnAccent", "badge", overCity},
        {"textDisabled", "buttonDisabled", overCity},
    };
    // Sample colours of the surfaces on which tagged words can stand. The tag colours below are
    // adjusted until they are readable on all members of one list.
    std::vector<Col> lightSurfaces, darkSurfaces;
    for (const char* n : {"panelMarble", "panelParchment", "button", "card", "bubble", "tabActive"})
        lightSurfaces.push_back(centreColour(*byName[n], overCity));
    for (const char* n : {"panelDark", "tooltip"}) darkSurfaces.push_back(centreColour(*byName[n], overCity));

    std::string j =
        "{\n  \"width\": " + std::to_string(kAtlasWidth) + ", \"height\": " + std::to_string(height) + ",\n";
    // The description is put together as plain text without escaping, so names must not contain
    // quotes or backslashes.
    j += "  \"colours\": {\n";
    j += "    \"surfaces\": {";
    bool first = true;
    for (const char* n : {"panelMarble", "panelParchment", "panelDark", "button", "buttonAccent", "card",
                          "tooltip", "bubble", "banner"}) {
        j += std::string(first ? "" : ", ") + "\"" + n + "\": \"" +
             hexOf(centreColour(*byName[n], overCity)) + "\"";
        first = false;
    }
    j += "},\n    \"text\": {";
    first = true;
    for (const Named& n : texts) {
        j += std::string(first ? "" : ", ") + "\"" + n.name + "\": \"" + hexOf(n.c) + "\"";
        first = false;
    }
    j += "},\n    \"accents\": {\"terracotta\": \"" + hexOf(pal::terracotta) + "\", \"terracottaDark\": \"" +
         hexOf(pal::terracottaDark) + "\", \"aegean\": \"" + hexOf(pal::aegean) + "\", \"aegeanLight\": \"" +
         hexOf(pal::aegeanLight) + "\", \"gold\": \"" + hexOf(pal::gold) +
         "\", \"dimmer\": \"#101820B0\"},\n";
    // The rules colour words with StandardColors' tags; these are the same hues made readable
    // on the light and on the dark surfaces.
    const std::string tags[] = {sc.greenOliveTxt, sc.redWarningTxt,   sc.badRedTxt,
                                sc.goodGreenTxt,  sc.standardGreyTxt, sc.mediumGreyTxt,
                                sc.lightGreyTxt,  sc.lightRedTxt,     sc.lightGreenTxt};
    // Two passes over the same tags: on light surfaces a colour is darkened towards ink, on dark
    // ones it is lightened towards white. The key stays the original colour of the tag, so the
    // adjusted colour can be found from the tag itself.
    for (int side = 0; side < 2; ++side) {
        j += side == 0 ? "    \"tagOnLight\": {" : "    \"tagOnDark\": {";
        first = true;
        for (const std::string& t : tags) {
            std::string h = tagColour(t);
            Col c = side == 0 ? readable(parseHex(h), pal::ink, lightSurfaces, 4.5f)
                              : readable(parseHex(h), pal::white, darkSurfaces, 4.5f);
            j += std::string(first ? "" : ", ") + "\"" + h + "\": \"" + hexOf(c) + "\"";
            first = false;
        }
        j += "},\n";
    }
    j += "    \"contrast\": [\n";
    bool ok = true;
    for (size_t i = 0; i < std::size(pairs); ++i) {
        const Pair& p = pairs[i];
        float r = worstContrast(*byName[p.surface], textCol[p.text], p.backdrop);
        // A pair below 4.5:1 is reported and makes the function return false, but the loop goes
        // on. All failing pairs show up in one run, and the files are still written with their
        // ratios.
        if (r < 4.5f) {
            std::fprintf(stderr, "uiartgen: %s on %s reaches only %.2f:1\n", p.text, p.surface, double(r));
            ok = false;
        }
        j += std::string("      {\"text\": \"") + p.text + "\", \"surface\": \"" + p.surface +
             "\", \"ratio\": " + fmt2(r) + "}" + (i + 1 < std::size(pairs) ? ",\n" : "\n");
    }
    j += "    ]\n  },\n  \"sprites\": {\n";
    std::vector<std::pair<std::string, const Sprite*>> entries;
    for (const Sprite& s : sprites) entries.push_back({s.name, &s});
    // An alias entry points to the sprite of its target, so both names get the same rectangle and
    // no pixels are stored twice. The target must exist.
    for (auto [alias, target] : kAliases) entries.push_back({alias, byName[target]});
    for (size_t i = 0; i < entries.size(); ++i) {
        const Sprite& s = *entries[i].second;
        j += "    \"" + entries[i].first + "\": {\"rect\": [" + std::to_string(s.x) + ", " +
             std::to_string(s.y) + ", " + std::to_string(s.img.width) + ", " + std::to_string(s.img.height) +
             "]";
        if (s.sliced)
            j += ", \"slice\": [" + std::to_string(s.l) + ", " + std::to_string(s.t) + ", " +
                 std::to_string(s.r) + ", " + std::to_string(s.b) + "]";
        j += std::string("}") + (i + 1 < entries.size() ? ",\n" : "\n");
    }
    j += "  }\n}\n";

    std::string png, why;
    if (!eng::encodePng(atlas, png, &why)) {
        std::fprintf(stderr, "atlas: %s\n", why.c_str());
        return false;
    }
    // The checks run from left to right: if the image cannot be written, the description is not
    // written either, so a new description is not left next to an old image.
    return writeFile(ui / "atlas.png", png) && writeFile(ui / "atlas.json", j) && ok;
}

// ---------------------------------------------------------------- pictures

// Draws in a local frame: x right, y up from a ground point, scaled by k.
struct Pen {
    // Held by reference, so the canvas has to outlive the pen. Pens are cheap and mostly made on
    // the spot for one building or figure.
    Canvas& c;
    V base;
    float k;

    // Moves a shape from the local frame to the canvas: with base (128, 184) and k = 2, the local
    // point (10, 20) lands at (148, 144). Since y flips, the local top y1 supplies the upper edge
    // of the new box.
    Shape T(const Shape& s) const {
        Sdf d = s.d;
        V b = base;
        float kk = k;
        // The sampled point is shrunk by k, so the distance found is in local units and has to be
        // multiplied by k again. Without that the soft edges would grow or shrink with the scale.
        return {[d, b, kk](V p) {
                    V q = p - b;
                    return d({q.x / kk, -q.y / kk}) * kk;
                },
                b.x + s.x0 * k, b.y - s.y1 * k, b.x + s.x1 * k, b.y - s.y0 * k};
    }
    // Applies the same inverse mapping to the paint, so gradients and grain are given in local
    // units and travel with the building.
    Paint L(const Paint& p) const {
        V b = base;
        float kk = k;
        return [p, b, kk](V q) { return p({(q.x - b.x) / kk, -(q.y - b.y) / kk}); };
    }
    void f(const Shape& s, const Paint& p) const { fill(c, T(s), L(p)); }
    void f(const Shape& s, Col col) const { fill(c, T(s), col); }
    // Filled with a thin dark edge, the way every picture's shapes are drawn.
    void o(const Shape& s, const Paint& p, Col edge = hex(0x3A2C20, 0.85f)) const {
        // The edge is the whole shape grown a little and painted underneath. Its width comes from
        // the canvas scale, about 1.05 pixels at scale 1 and 1.4 at scale 2, and not from k, so
        // small distant things keep a visible outline.
        fill(c, grow(T(s), (0.7f + 0.35f * c.s) / c.s), edge);
        f(s, p);
    }
    void o(const Shape& s, Col col) const { o(s, solid(col)); }
};

// Local rect with y up: x0..x1, from height y0 to y1.
Shape R(float x0, float y0, float x1, float y1, float r = 0) { return rect(x0, y0, x1, y1, r); }
// In the local frame the smaller y is the lower one, so the first colour belongs to the bottom.
Paint up(float y0, float y1, Col bottom, Col top) { return vgrad(y0, y1, bottom, top); }
// Walls lit from the left: lighter at x0, darker at x1.
Paint wall(Col c, float x0, float x1) {
    return grain(lin({x0, 0}, {x1, 0}, shade(c, 1.06f), shade(c, 0.86f)), 3, 0.06f, 91);
}

const Col kPlaster = hex(0xEDE3CF);
const Col kOchre = hex(0xD9B77E);
const Col kStone = hex(0xCBC2B0);
const Col kRoof = hex(0xB5532C);
const Col kShadowInk = hex(0x2A2018);

void gableRoof(const Pen& p, float x0, float x1, float y, float h, Col col = kRoof) {
    // y is the top of the wall and h the rise of the roof; the eaves stand out 4 units on either
    // side.
    Shape roof = poly({{x0 - 4, y}, {(x0 + x1) / 2, y + h}, {x1 + 4, y}});
    p.o(roof, up(y, y + h, shade(col, 0.8f), shade(col, 1.1f)));
    for (float t = 0.2f; t < 1.0f; t += 0.2f)
        p.f(seg({x0 - 4 + (x1 - x0 + 8) * t * 0.5f, y + h * t},
                {x1 + 4 - (x1 - x0 + 8) * t * 0.5f, y + h * t}, 0.35f) &
                roof,
            alpha(shade(col, 0.6f), 0.6f));
}
void hipRoof(const Pen& p, float x0, float x1, float y, float h, Col col = kRoof) {
    // The ridge is set in by 1.2 * h from each wall, so the building has to be wider than 2.4 * h
    // or its two ends would cross.
    Shape roof = poly({{x0 - 4, y}, {x0 + h * 1.2f, y + h}, {x1 - h * 1.2f, y + h}, {x1 + 4, y}});
    p.o(roof, up(y, y + h, shade(col, 0.8f), shade(col, 1.1f)));
    for (float x = x0; x < x1; x += 5)
        p.f(seg({x, y + 0.5f}, {x + (x < (x0 + x1) / 2 ? 1.0f : -1.0f) * 1.5f, y + h - 0.5f}, 0.3f) & roof,
            alpha(shade(col, 0.6f), 0.5f));
}
void houseBlock(const Pen& p, float x0, float x1, float h, Col col = kPlaster) {
    p.o(R(x0, 0, x1, h), wall(col, x0, x1));
}
void door(const Pen& p, float x, float w, float h) {
    p.o(R(x - w / 2, 0, x + w / 2, h, 1), up(0, h, hex(0x4A2E1A), hex(0x6E4628)));
}
void window(const Pen& p, float x, float y, float w, float h) {
    p.o(R(x - w / 2, y, x + w / 2, y + h), hex(0x3C2A1E));
}
// The capital is added above y1 and the base below y0, so the column takes up 0.45 w and 0.35 w
// more than the given span. Whatever rests on it has to allow for that or cover it.
void column(const Pen& p, float x, float y0, float y1, float w) {
    p.o(R(x - w / 2, y0, x + w / 2, y1), lin({x - w / 2, 0}, {x + w / 2, 0}, hex(0xFFFFFF), hex(0xBDB4A6)));
    p.f(seg({x - w * 0.15f, y0 + 1}, {x - w * 0.15f, y1 - 1}, 0.25f) |
            seg({x + w * 0.15f, y0 + 1}, {x + w * 0.15f, y1 - 1}, 0.25f),
        alpha(hex(0x9C9284), 0.8f));
    p.o(R(x - w * 0.8f, y1, x + w * 0.8f, y1 + w * 0.45f), hex(0xEEE9E0));
    p.o(R(x - w * 0.7f, y0 - w * 0.35f, x + w * 0.7f, y0), hex(0xE2DCD2));
}
void colonnade(const Pen& p, float x0, float x1, int n, float y0, float y1, float w) {
    // Each column stands in the middle of one of n equal bays: three columns from -18 to 18 come
    // to -12, 0 and 12.
    for (int i = 0; i < n; ++i) column(p, x0 + (x1 - x0) * (float(i) + 0.5f) / float(n), y0, y1, w);
}
void steps(const Pen& p, float x0, float x1, int n, float stepH, float inset) {
    // Built from the ground up, each step narrower by inset on both sides. The top is at n *
    // stepH, which is where callers start what stands on it.
    for (int i = 0; i < n; ++i)
        p.o(R(x0 + inset * float(i), stepH * float(i), x1 - inset * float(i), stepH * float(i + 1)),
            up(stepH * float(i), stepH * float(i + 1), hex(0xCFC8BC), hex(0xE9E4DB)));
}
void pediment(const Pen& p, float x0, float x1, float y, float h, Col tympanum) {
    // The beam takes 0.35 h and the gable above it another h, so the whole is 1.35 h high.
    p.o(R(x0, y, x1, y + h * 0.35f), hex(0xF1ECE3));
    float yb = y + h * 0.35f;
    p.o(poly({{x0 - 2, yb}, {(x0 + x1) / 2, yb + h}, {x1 + 2, yb}}), hex(0xF3EFE7));
    p.f(poly({{x0 + 6, yb + 1.5f}, {(x0 + x1) / 2, yb + h - 3}, {x1 - 6, yb + 1.5f}}), tympanum);
    for (float x = x0 + 3; x < x1 - 2; x += 5)
        p.f(R(x, y + h * 0.1f, x + 2, y + h * 0.28f), alpha(hex(0x8E8476), 0.7f));
}
void templeFront(const Pen& p, float x0, float x1, int cols, float h, Col tympanum) {
    steps(p, x0 - 8, x1 + 8, 3, 3.5f, 2.5f);
    // Three steps of 3.5 units put the floor at 10.5. The grey wall painted next is the shaded
    // hall that shows between the columns.
    float y0 = 10.5f;
    p.o(R(x0 + 4, y0, x1 - 4, y0 + h), hex(0x9F9586));
    colonnade(p, x0, x1, cols, y0, y0 + h, (x1 - x0) / float(cols) * 0.42f);
    // The columns are 0.42 of a bay wide and their capitals 0.45 of that high, which is 0.19 of a
    // bay. Raising the gable by just that much lets it rest on the capitals.
    pediment(p, x0 - 2, x1 + 2, y0 + h + (x1 - x0) / float(cols) * 0.19f, (x1 - x0) * 0.22f, tympanum);
}
void tree(const Pen& p, float x, float y, float size, int type) {
    // Type 1 is the cypress and returns early. The other types share one round form and differ by
    // colour: 2 is olive, anything else the darker green. x, y is the foot of the trunk.
    if (type == 1) {  // cypress
        p.o(R(x - 1.2f * size, y, x + 1.2f * size, y + 4 * size), pal::woodDark);
        p.o(ellipse({x, y + 16 * size}, {5 * size, 15 * size}),
            radial({x - 2 * size, y + 20 * size}, 18 * size, hex(0x4E7A3A), hex(0x1F3A1E)));
        return;
    }
    Col leaf = type == 2 ? hex(0x8A9E5E) : hex(0x5E8A3A);  // olive grey-green or pine green
    p.o(poly({{x - 2 * size, y},
              {x + 2 * size, y},
              {x + 1.2f * size, y + 10 * size},
              {x - 1.2f * size, y + 10 * size}}),
        pal::woodDark);
    // The third and highest ball is painted last and overlaps the two lower ones, so the crown
    // looks closed.
    for (auto [dx, dy, r] : {std::tuple{-5.0f, 12.0f, 7.0f}, {5.0f, 13.0f, 7.5f}, {0.0f, 18.0f, 8.0f}}) {
        V m{x + dx * size, y + dy * size};
        p.o(circle(m, r * size),
            radial(m + V{-3 * size, 3 * size}, r * size * 1.6f, shade(leaf, 1.25f), shade(leaf, 0.7f)));
    }
}
void amphora(const Pen& p, float x, float y, float s) {
    p.o(ellipse({x, y + 6 * s}, {3.6f * s, 5 * s}) | R(x - 1.4f * s, y + 9 * s, x + 1.4f * s, y + 13 * s) |
            R(x - 2.2f * s, y + 12.5f * s, x + 2.2f * s, y + 13.8f * s),
        lin({x - 4 * s, 0}, {x + 4 * s, 0}, pal::terracottaLight, pal::terracottaDark));
    p.f(R(x - 3.4f * s, y + 6 * s, x + 3.4f * s, y + 7.2f * s) & ellipse({x, y + 6 * s}, {3.6f * s, 5 * s}),
        hex(0x2A1A12));
}
void crate(const Pen& p, float x, float y, float s) {
    p.o(R(x - 5 * s, y, x + 5 * s, y + 9 * s), wall(hex(0xB9854E), x - 5 * s, x + 5 * s));
    p.f(seg({x - 4 * s, y + 1 * s}, {x + 4 * s, y + 8 * s}, 0.5f * s), pal::woodDark);
}
void logPile(const Pen& p, float x, float y, float s) {
    for (auto [dx, dy] :
         {std::pair{-6.0f, 3.0f}, {0.0f, 3.0f}, {6.0f, 3.0f}, {-3.0f, 8.5f}, {3.0f, 8.5f}, {0.0f, 14.0f}}) {
        V m{x + dx * s, y + dy * s};
        p.o(circle(m, 3 * s), hex(0xE0B880));
        p.f(ring(m, 1.6f * s, 0.5f * s), hex(0xA8733F));
    }
}
void marbleBlock(const Pen& p, float x, float y, float w, float h) {
    p.o(R(x - w / 2, y, x + w / 2, y + h),
        grain(lin({x - w / 2, 0}, {x + w / 2, 0}, hex(0xFAF8F3), hex(0xC9C2B6)), 3, 0.1f, 31));
    p.f(seg({x - w * 0.3f, y + h * 0.8f}, {x + w * 0.1f, y + h * 0.3f}, 0.3f), alpha(pal::vein, 0.8f));
}
void fire(const Pen& p, float x, float y, float s) {
    p.f(ellipse({x, y + 4 * s}, {4 * s, 6 * s}), hex(0xE8642A));
    p.f(ellipse({x, y + 3 * s}, {2.5f * s, 4 * s}), hex(0xF6C14A));
}
void smoke(const Pen& p, float x, float y, float s) {
    // Four puffs, each further up and to the right, larger and fainter than the last; opacity
    // falls from 0.55 to 0.25. They have no dark edge, unlike solid things.
    for (int i = 0; i < 4; ++i)
        p.f(circle({x + float(i) * 3 * s, y + float(i) * 6 * s}, (2.5f + float(i)) * s),
            alpha(hex(0xD8D4CE), 0.55f - float(i) * 0.1f));
}
void sheep(const Pen& p, float x, float y, float s) {
    p.o(R(x - 3 * s, y, x - 2 * s, y + 3 * s) | R(x + 2 * s, y, x + 3 * s, y + 3 * s), hex(0x3A2C20));
    p.o(ellipse({x, y + 4.5f * s}, {5 * s, 3.2f * s}),
        radial({x - 1, y + 6 * s}, 6 * s, hex(0xFFFFFF), hex(0xD8D0C0)));
    p.o(ellipse({x + 5 * s, y + 5.5f * s}, {1.8f * s, 1.4f * s}), hex(0x4A3A2E));
}
void boat(const Pen& p, float x, float y, float s, bool sail) {
    // The hull reaches one unit below y, so y works as the water line.
    p.o(poly({{x - 16 * s, y + 4 * s},
              {x + 16 * s, y + 4 * s},
              {x + 11 * s, y - 1 * s},
              {x - 12 * s, y - 1 * s}}),
        up(y, y + 4 * s, hex(0x5A3A22), hex(0x8A5A34)));
    p.f(R(x - 14 * s, y + 2.2f * s, x + 14 * s, y + 3 * s), pal::terracotta);
    if (!sail) return;
    p.o(R(x - 0.6f * s, y + 4 * s, x + 0.6f * s, y + 26 * s), pal::woodDark);
    p.o(poly({{x - 10 * s, y + 24 * s},
              {x + 10 * s, y + 24 * s},
              {x + 9 * s, y + 9 * s},
              {x - 9 * s, y + 9 * s}}),
        up(y + 9 * s, y + 24 * s, hex(0xE4D8BE), hex(0xF7F1E4)));
    p.f(R(x - 9.5f * s, y + 15 * s, x + 9.5f * s, y + 17 * s), alpha(pal::terracotta, 0.8f));
}
// x is the middle of the body and y the ground. The round shield comes last because it is carried
// in front of everything else; with the spear the figure is 34 * s high.
void hoplite(const Pen& p, float x, float y, float s, Col shield) {
    p.o(R(x - 2.5f * s, y, x - 0.8f * s, y + 8 * s) | R(x + 0.8f * s, y, x + 2.5f * s, y + 8 * s),
        hex(0xC8946A));
    p.o(R(x - 3.5f * s, y + 7 * s, x + 3.5f * s, y + 17 * s, 1), hex(0x9E3B22));
    p.o(R(x + 4 * s, y, x + 4.8f * s, y + 30 * s), pal::woodDark);
    p.o(poly({{x + 3.6f * s, y + 30 * s}, {x + 5.2f * s, y + 30 * s}, {x + 4.4f * s, y + 34 * s}}),
        pal::silver);
    p.o(circle({x, y + 20 * s}, 3 * s), lin({x - 3 * s, 0}, {x + 3 * s, 0}, hex(0xF1C27A), pal::bronzeDark));
    p.f(ellipse({x, y + 24 * s}, {4 * s, 2 * s}), pal::red);
    p.o(circle({x - 2 * s, y + 12 * s}, 6.5f * s),
        radial({x - 4 * s, y + 14 * s}, 9 * s, shade(shield, 1.2f), shade(shield, 0.7f)));
    p.f(ring({x - 2 * s, y + 12 * s}, 5.2f * s, 0.8f * s), alpha(pal::gold, 0.9f));
}
void person(const Pen& p, float x, float y, float s, Col tunic) {
    p.o(R(x - 2 * s, y, x - 0.6f * s, y + 6 * s) | R(x + 0.6f * s, y, x + 2 * s, y + 6 * s), hex(0xC8946A));
    p.o(poly({{x - 4 * s, y + 4 * s},
              {x + 4 * s, y + 4 * s},
              {x + 3 * s, y + 15 * s},
              {x - 3 * s, y + 15 * s}}),
        up(y + 4 * s, y + 15 * s, shade(tunic, 0.8f), tunic));
    p.o(circle({x, y + 18 * s}, 2.8f * s), hex(0xD7A57A));
    p.f(ellipse({x, y + 19.5f * s}, {2.9f * s, 1.5f * s}), hex(0x3A2A1E));
}

// Sky, far hills, optional sea and a ground band. `horizon` is a design y (down).
struct Scene {
    float w, h, horizon;
    int light;  // 0 day, 1 dawn, 2 dusk
    // Adds a strip of water below the horizon, 12 percent of the picture high, and moves the start
    // of the ground down by the same amount. Code that places things on the ground has to add it
    // as well.
    bool sea;
    uint32_t seed;
    bool peaks = false;  // high mountains behind (an inland valley)
};

// Paints the whole background from far to near: sky, clouds, sun, ridges, water, ground. It covers
// the canvas, so it has to run before anything else in a scene. Clouds and wave marks take their
// numbers from one sequence in that order.
void backdrop(Canvas& c, const Scene& sc) {
    Col skyTop = sc.light == 2 ? hex(0x4B5A8A) : (sc.light == 1 ? hex(0x7FA3C8) : hex(0x6FA6D6));
    Col skyLow = sc.light == 2 ? hex(0xF0B27A) : (sc.light == 1 ? hex(0xF6D9B0) : hex(0xDCEBF2));
    fill(c, rect(-1, -1, sc.w + 1, sc.horizon + 1), vgrad(0, sc.horizon, skyTop, skyLow));
    // Clouds.
    Seq q{sc.seed};
    for (int i = 0; i < 4; ++i) {
        // Each of these variables is initialised in turn from left to right, so the three draws
        // have a fixed order. Inside the argument list of a single call that order would be open.
        float x = q.range(0, sc.w), y = q.range(sc.horizon * 0.1f, sc.horizon * 0.5f), r = q.range(8, 16);
        for (int k = 0; k < 4; ++k)
            fill(c, ellipse({x + float(k) * r * 0.8f, y + (k % 2 ? -r * 0.2f : 0)}, {r, r * 0.45f}),
                 alpha(sc.light == 2 ? hex(0xF6D2B8) : pal::white, 0.5f));
    }
    // At dusk the sun sits just above the horizon, and the ridges drawn next may hide part of it.
    // In daylight it stands high; at dawn there is none.
    if (sc.light == 2) fill(c, circle({sc.w * 0.78f, sc.horizon - 6}, 10), alpha(hex(0xFFE3A0), 0.9f));
    if (sc.light == 0) fill(c, circle({sc.w * 0.85f, sc.horizon * 0.22f}, 8), alpha(hex(0xFFF6D8), 0.9f));
    // Far hills: two ridges from noise.
    for (int layer = 0; layer < 2; ++layer) {
        Col hc = layer == 0 ? mix(hex(0x8FA3B0), skyLow, 0.35f) : hex(0x8E9A68);
        if (sc.light == 2) hc = mix(hc, hex(0x7A5A6A), 0.4f);
        // The far ridge is 26 units high at most, or 58 with mountains; the near one 16. Noise
        // never exceeds 1, so base - amp is the highest possible point and the box top computed
        // below it is sufficient.
        float amp = layer == 0 ? (sc.peaks ? 58.0f : 26.0f) : 16, base = sc.horizon - (layer == 0 ? 2 : 0);
        uint32_t sd = sc.seed + 7 + uint32_t(layer);
        float top = base - amp - 4;
        // Not a true distance but the height difference to the skyline at this x, which is right
        // in sign and close enough for gentle slopes. The second noise coordinate is fixed for
        // each layer, so the skyline is one slice through the noise.
        Shape ridge{[=](V p) {
                        float hy = base - amp * fbm(p.x / 50, float(layer) * 3.1f, sd, 3) *
                                              (sc.sea && layer == 0 ? 0.8f : 1.0f);
                        return (hy - p.y);
                    },
                    -1, top, sc.w + 1, base + 1};
        // With a sea the near hills are left out, so the water lies directly in front of the far
        // ridge.
        if (sc.sea && layer == 1) continue;
        fill(c, ridge & rect(-1, top, sc.w + 1, base + 1),
             vgrad(top, base, shade(hc, 1.05f), shade(hc, 0.9f)));
    }
    float groundTop = sc.horizon;
    if (sc.sea) {
        fill(c, rect(-1, sc.horizon, sc.w + 1, sc.horizon + sc.h * 0.12f),
             vgrad(sc.horizon, sc.horizon + sc.h * 0.12f, hex(0x4F8FBF), hex(0x2C6A9A)));
        for (int i = 0; i < 14; ++i) {
            float x = q.range(0, sc.w), y = q.range(sc.horizon + 2, sc.horizon + sc.h * 0.11f);
            fill(c, seg({x, y}, {x + q.range(4, 10), y}, 0.45f), alpha(pal::white, 0.45f));
        }
        groundTop = sc.horizon + sc.h * 0.12f;
    }
    Col g0 = sc.light == 2 ? hex(0xA88A58) : hex(0xC2AE6E),
        g1 = sc.light == 2 ? hex(0x7E6A40) : hex(0x9C8A4E);
    Shape ground{[groundTop](V p) { return groundTop - p.y; }, -1, groundTop - 1, sc.w + 1, sc.h + 1};
    fill(c, ground, grain(vgrad(groundTop, sc.h, g0, g1), 5, 0.12f, sc.seed + 3));
}

// Darkens the colours already on the canvas and leaves alpha alone, so it must come after all
// other drawing. Strength is a share of brightness: 0.28 leaves 0.72 in the corners.
void vignette(Canvas& c, float strength = 0.28f) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            float dx = (float(x) + 0.5f) / float(c.w) * 2 - 1, dy = (float(y) + 0.5f) / float(c.h) * 2 - 1;
            // The squared distance from the middle is about 1 at the centre of an edge and 2 in a
            // corner. The middle up to 0.4 is unchanged, the edge centres lose half the strength
            // and the corners all of it.
            float k = 1 - strength * smooth(0.4f, 1.6f, dx * dx + dy * dy);
            float* q = c.at(x, y);
            for (int i = 0; i < 3; ++i) q[i] *= k;
        }
}

// Every building kind, standing on `p.base`, about 160 local units wide at most.
void building(const Pen& p, int kind) {
    // Ground shadow.
    p.f(ellipse({0, 0}, {78, 6}), alpha(kShadowInk, 0.22f));
    // The case number is the building kind, and it is also part of the picture's file name and
    // sprite key. Coordinates are local: x = 0 is the middle, y = 0 the ground and y goes up.
    // Within a case, parts are listed from back to front. An unknown number leaves just the ground
    // shadow.
    switch (kind) {
        case 0: {  // Shack: a mud-brick hut with a thatched roof
            houseBlock(p, -30, 30, 26, kOchre);
            p.o(poly({{-38, 24}, {0, 50}, {38, 24}}),
                grain(up(24, 50, hex(0x9E8040), hex(0xD6B86A)), 2, 0.25f, 5));
            door(p, -8, 12, 18);
            window(p, 16, 12, 8, 6);
            p.o(R(34, 0, 44, 8), hex(0xA08A60));
            break;
        }
        case 1: {  // Abode: a whitewashed house with a tiled roof and a low wall
            houseBlock(p, -40, 30, 34);
            gableRoof(p, -40, 30, 34, 18);
            door(p, -20, 12, 20);
            window(p, 8, 18, 9, 8);
            p.o(R(30, 0, 60, 12), wall(kStone, 30, 60));
            // Planted at y = 12, the top of the low wall, so it seems to stand behind it.
            tree(p, 48, 12, 0.8f, 2);
            break;
        }
        case 2: {  // Residence: two storeys, a portico
            houseBlock(p, -56, 56, 56);
            hipRoof(p, -56, 56, 56, 14);
            p.o(R(-56, 26, 56, 29), hex(0xE0D6C2));
            for (float x : {-40.0f, -20.0f, 20.0f, 40.0f}) window(p, x, 36, 8, 10);
            p.o(R(-18, 0, 18, 26), hex(0x9F9586));
            colonnade(p, -18, 18, 3, 0, 22, 4.5f);
            // The beam begins at the columns' tops and is painted after them, so it covers their
            // capitals.
            p.o(R(-21, 22, 21, 27), hex(0xF1ECE3));
            tree(p, -66, 0, 1.0f, 1);
            tree(p, 66, 0, 1.0f, 1);
            break;
        }
        case 3: {  // Market: stalls under striped awnings
            for (int i = 0; i < 3; ++i) {
                float x = -52 + float(i) * 52;
                p.o(R(x - 22, 0, x + 22, 16), wall(hex(0xC99A60), x - 22, x + 22));
                p.o(R(x - 22, 16, x - 20, 34) | R(x + 20, 16, x + 22, 34), pal::woodDark);
                Shape aw = poly({{x - 26, 28}, {x + 26, 28}, {x + 22, 38}, {x - 22, 38}});
                p.o(aw, hex(0xF3E8D2));
                // Only stripes 0, 2 and 4 of six are painted, with the cream awning showing
                // between them. Each is 8.7 wide, which spreads six over the 52 units of the lower
                // edge; the clip fits them to the slanted sides.
                for (int st = 0; st < 6; st += 2)
                    p.f(aw & R(x - 26 + float(st) * 8.7f, 0, x - 26 + float(st + 1) * 8.7f, 40),
                        i == 1 ? pal::aegean : pal::terracotta);
            }
            amphora(p, -60, 16, 1.0f);
            amphora(p, -46, 16, 0.9f);
            crate(p, 0, 16, 1.0f);
            p.o(circle({50, 19}, 3) | circle({56, 19}, 3) | circle({53, 23}, 3), hex(0xE8B94A));
            person(p, -20, 0, 1.1f, pal::aegeanLight);
            person(p, 28, 0, 1.1f, pal::terracotta);
            break;
        }
        case 4:
        case 26:
        case 27: {  // Palace, three sizes
            // One drawing serves all three sizes: the half width is 48, 60 or 72. Side towers
            // appear from the second size, gold ornaments and cypresses only at the third.
            int lvl = kind == 4 ? 0 : (kind == 26 ? 1 : 2);
            float half = 48 + float(lvl) * 12;
            steps(p, -half - 6, half + 6, 2, 3, 3);
            p.o(R(-half, 6, half, 44 + float(lvl) * 4), wall(kPlaster, -half, half));
            hipRoof(p, -half, half, 44 + float(lvl) * 4, 10);
            // Windows run along the whole front. The portico painted next covers the ones in the
            // middle.
            for (float x = -half + 10; x < half - 6; x += 14) window(p, x, 28, 6, 9);
            float ph = 40 + float(lvl) * 6;
            p.o(R(-22, 6, 22, ph), hex(0x9F9586));
            colonnade(p, -22, 22, 4, 6, ph, 5);
            pediment(p, -24, 24, ph, 16, pal::aegean);
            if (lvl >= 1)
                for (float sgn : {-1.0f, 1.0f}) {
                    p.o(R(sgn * half - 12, 6, sgn * half + 12, 64),
                        wall(kPlaster, sgn * half - 12, sgn * half + 12));
                    gableRoof(p, sgn * half - 12, sgn * half + 12, 64, 10);
                    window(p, sgn * half, 40, 6, 10);
                }
            if (lvl == 2) {
                p.o(circle({0, ph + 24}, 4), pal::gold);
                p.o(R(-3, ph + 16, 3, ph + 20), pal::gold);
                for (float x : {-half - 20, half + 20}) tree(p, x, 0, 1.0f, 1);
            }
            break;
        }
        case 5: {  // Tree: a great olive tree
            p.o(poly({{-6, 0}, {6, 0}, {3, 22}, {10, 34}, {4, 36}, {0, 26}, {-8, 36}, {-12, 33}, {-3, 22}}),
                wall(hex(0x7A5A3A), -8, 8));
            for (auto [dx, dy, r] : {std::tuple{-22.0f, 38.0f, 16.0f},
                                     {20.0f, 40.0f, 17.0f},
                                     {0.0f, 52.0f, 20.0f},
                                     {-8.0f, 36.0f, 12.0f},
                                     {10.0f, 58.0f, 13.0f}}) {
                V m{dx, dy};
                p.o(circle(m, r), radial(m + V{-5, 6}, r * 1.6f, hex(0xB3C28A), hex(0x5E7040)));
            }
            break;
        }
        case 6: {  // Farm: a granary behind strips of ripe grain, a sheaf stook in front
            // The barn stands at y = 16, and the field strips painted later rise in front of it
            // and hide its lower edge.
            p.o(R(20, 16, 62, 48), wall(kOchre, 20, 62));
            gableRoof(p, 20, 62, 48, 14);
            p.o(R(35, 16, 47, 36, 1), up(16, 36, hex(0x4A2E1A), hex(0x6E4628)));
            // Strips from the farthest to the nearest. The sides close in by 0.8 for each unit of
            // height, which gives the field its perspective: the last strip runs from 64 on either
            // side at y = 20 to 60 at y = 25.
            for (int i = 4; i >= 0; --i) {
                float y = float(i) * 5;
                p.o(poly({{-80 + y * 0.8f, y},
                          {80 - y * 0.8f, y},
                          {80 - (y + 5) * 0.8f, y + 5},
                          {-80 + (y + 5) * 0.8f, y + 5}}),
                    i % 2 ? hex(0xE0B84A) : hex(0xC89A3A));
            }
            for (float x = -72; x <= 72; x += 8)
                p.f(seg({x, 22}, {x + 1, 30}, 0.7f) | ellipse({x + 1, 31}, {1.6f, 3.4f}), hex(0xF0CC62));
            // A sheaf standing in the stubble: flared below and above its tie, ears on top.
            for (float a : {-0.5f, -0.2f, 0.1f, 0.4f}) {
                // The angle is measured from straight up. The ears are turned by -a because
                // positive angles run the other way in this frame, where y points up.
                V top{-46 + std::sin(a) * 18, 12 + std::cos(a) * 16};
                p.o(ellipse(top, {2.6f, 5}, -a), up(top.y - 5, top.y + 5, hex(0xC8962E), hex(0xF4D070)));
            }
            p.o(poly({{-56, 0}, {-36, 0}, {-43, 12}, {-49, 12}}) |
                    poly({{-49, 12}, {-43, 12}, {-37, 26}, {-55, 26}}),
                up(0, 26, hex(0xB8862E), hex(0xE8C25A)));
            p.o(R(-50, 10.5f, -42, 13.5f), pal::terracotta);
            break;
        }
        case 7: {  // Olive grove: rows of silver-green trees
            for (int row = 0; row < 2; ++row)
                for (int i = 0; i < 4; ++i)
                    tree(p, -54 + float(i) * 36 + float(row) * 18, float(row) * 14, 1.1f - float(row) * 0.15f,
                         2);
            amphora(p, 66, 0, 1.2f);
            break;
        }
        case 8: {  // Park: lawn, path, cypresses and a bench
            p.f(ellipse({0, 4}, {76, 10}), hex(0x7FA04A));
            p.f(poly({{-8, 0}, {8, 0}, {4, 14}, {-4, 14}}), hex(0xD8C8A0));
            for (float x : {-60.0f, -40.0f, 40.0f, 60.0f}) tree(p, x, 2, 1.0f, 1);
            tree(p, -18, 6, 0.9f, 0);
            tree(p, 20, 6, 0.9f, 0);
            p.o(R(-12, 6, 12, 8) | R(-10, 2, -8, 6) | R(8, 2, 10, 6), kStone);
            break;
        }
        case 9: {  // Monument: a statue on a tall plinth
            steps(p, -26, 26, 2, 4, 4);
            p.o(R(-12, 8, 12, 40), grain(wall(kStone, -12, 12), 3, 0.08f, 3));
            p.o(R(-15, 40, 15, 44), hex(0xE6E0D6));
            // The figure.
            p.o(poly({{-6, 44}, {6, 44}, {5, 66}, {-5, 66}}),
                lin({-6, 0}, {6, 0}, hex(0xFFFFFF), hex(0xB8B0A2)));
            p.o(circle({0, 71}, 5), hex(0xEEEAE2));
            p.o(seg({4, 62}, {12, 76}, 1.8f), hex(0xE6E0D6));
            break;
        }
        case 10: {  // Warehouse: a long store with big doors, goods outside
            p.o(R(-64, 0, 48, 40), wall(hex(0xD8C7A4), -64, 48));
            gableRoof(p, -64, 48, 40, 16);
            p.o(R(-36, 0, -14, 28, 1), up(0, 28, hex(0x5A3A22), hex(0x7A5230)));
            p.o(R(6, 0, 28, 28, 1), up(0, 28, hex(0x5A3A22), hex(0x7A5230)));
            crate(p, 58, 0, 1.2f);
            crate(p, 70, 0, 1.0f);
            // Placed at height 11, just above the top of the first crate at 9 * 1.2 = 10.8, so it
            // rests on the pile.
            crate(p, 62, 11, 1.0f);
            amphora(p, -72, 0, 1.1f);
            break;
        }
        case 11:
        case 12: {  // Temples
            bool grand = kind == 12;
            float half = grand ? 70 : 46;
            templeFront(p, -half, half, grand ? 8 : 4, grand ? 52 : 40,
                        grand ? pal::aegean : pal::terracotta);
            if (grand) {
                float top = 10.5f + 52 + 140 * 0.019f + 140 * 0.22f * 0.35f;
                (void)top;
                // Gold balls for the large temple only; the coordinates fit its half width of 70
                // and do not follow if that changes.
                p.o(circle({0, 100}, 4) | circle({-72, 77}, 3) | circle({72, 77}, 3), pal::gold);
            }
            break;
        }
        case 13: {  // Lumber mill: a shed, a saw trestle and a log pile
            tree(p, -70, 0, 1.2f, 0);
            tree(p, -58, 0, 1.0f, 0);
            p.o(R(-40, 0, 10, 30), wall(hex(0xB08050), -40, 10));
            gableRoof(p, -40, 10, 30, 14, hex(0x8A6A44));
            door(p, -15, 14, 20);
            p.o(R(18, 10, 56, 14), pal::wood);
            p.o(seg({22, 0}, {26, 10}, 1.5f) | seg({52, 0}, {48, 10}, 1.5f), pal::woodDark);
            p.o(poly({{30, 14}, {44, 14}, {44, 22}, {30, 18}}), pal::silver);
            logPile(p, 64, 0, 1.3f);
            break;
        }
        case 14: {  // Marble quarry: a white cliff with cut steps and blocks
            p.o(poly({{-78, 0}, {-70, 50}, {-40, 64}, {0, 60}, {30, 46}, {40, 20}, {30, 0}}),
                grain(lin({-70, 60}, {30, 0}, hex(0xF6F3EC), hex(0xB8B0A2)), 6, 0.12f, 8));
            p.f(R(-50, 20, 10, 22) | R(-40, 38, 0, 40), alpha(hex(0x9A9080), 0.8f));
            p.f(seg({-60, 10}, {-30, 50}, 0.6f) | seg({-10, 52}, {10, 30}, 0.6f), alpha(pal::vein, 0.9f));
            marbleBlock(p, 48, 0, 18, 12);
            marbleBlock(p, 68, 0, 16, 11);
            marbleBlock(p, 58, 12, 16, 10);
            person(p, 30, 0, 1.0f, hex(0xA88444));
            break;
        }
        case 15: {  // Bronze smelter: a furnace with a chimney and a glow
            p.o(R(-46, 0, 14, 30), wall(hex(0xB8A58A), -46, 14));
            gableRoof(p, -46, 14, 30, 12, hex(0x8A5A3A));
            p.o(poly({{20, 0}, {56, 0}, {50, 30}, {26, 30}}), wall(hex(0x9A6A4A), 20, 56));
            p.o(R(32, 30, 44, 60), wall(hex(0x8A5A3A), 32, 44));
            smoke(p, 38, 62, 1.2f);
            // The dark mouth goes down before the fire, which then burns inside it.
            p.o(R(30, 4, 46, 18, 6), hex(0x2A1A12));
            fire(p, 38, 5, 1.4f);
            p.o(R(-40, 0, -30, 6) | R(-26, 0, -16, 6),
                lin({-40, 0}, {-16, 6}, hex(0xF0B870), pal::bronzeDark));
            door(p, -8, 10, 18);
            break;
        }
        case 16: {  // Fishery: a hut on the shore, a boat and a net
            // An ellipse of water cut to the four units below the ground line, so it reads as a
            // shore and does not climb the building.
            p.f(R(-80, -4, 80, 0) & ellipse({60, -2}, {40, 6}), hex(0x3C86C0));
            p.o(R(-50, 0, -6, 28), wall(hex(0xD8C7A4), -50, -6));
            gableRoof(p, -50, -6, 28, 12, hex(0x8A7A5A));
            door(p, -28, 10, 18);
            boat(p, 44, -2, 1.2f, false);
            p.o(seg({4, 0}, {4, 34}, 1.2f) | seg({26, 0}, {26, 34}, 1.2f), pal::woodDark);
            for (float y = 8; y <= 32; y += 6) p.f(seg({4, y}, {26, y}, 0.35f), hex(0x6A5A3A));
            for (float x = 8; x <= 24; x += 5) p.f(seg({x, 6}, {x, 32}, 0.35f), hex(0x6A5A3A));
            p.o(ellipse({-62, 4}, {6, 2.5f}), hex(0x8FA7B8));
            break;
        }
        case 17: {  // Herder: sheep in a fenced pasture, a hut
            p.f(ellipse({0, 6}, {76, 10}), hex(0x8FAE55));
            p.o(R(-70, 0, -36, 24), wall(kOchre, -70, -36));
            p.o(poly({{-76, 22}, {-53, 40}, {-30, 22}}),
                grain(up(22, 40, hex(0x9E8040), hex(0xD6B86A)), 2, 0.25f, 5));
            // The fence stands in front of the pasture but is painted before the sheep, which
            // therefore appear on the near side of it.
            for (float x = -28; x <= 76; x += 13) p.o(R(x - 1, 0, x + 1, 12), pal::wood);
            p.o(R(-28, 8, 76, 9.5f), pal::wood);
            for (auto [x, y] :
                 {std::pair{-10.0f, 2.0f}, {10.0f, 6.0f}, {30.0f, 1.0f}, {50.0f, 5.0f}, {62.0f, 0.0f}})
                sheep(p, x, y, 1.3f);
            break;
        }
        case 18: {  // Sculptor: a workshop and a statue in progress
            p.o(R(-64, 0, -4, 32), wall(kPlaster, -64, -4));
            gableRoof(p, -64, -4, 32, 14);
            door(p, -34, 12, 20);
            marbleBlock(p, 30, 0, 30, 14);
            p.o(poly({{22, 14}, {38, 14}, {36, 40}, {24, 40}}),
                lin({22, 0}, {38, 0}, hex(0xFFFFFF), hex(0xB8B0A2)));
            p.o(circle({30, 45}, 5.5f), hex(0xEEEAE2));
            person(p, 58, 0, 1.1f, hex(0xA88444));
            p.o(seg({52, 18}, {44, 26}, 1.2f), pal::silver);
            break;
        }
        case 19: {  // Weaponsmith: a forge and a rack of spears and shields
            p.o(R(-60, 0, 0, 32), wall(hex(0xC9B48E), -60, 0));
            gableRoof(p, -60, 0, 32, 12, hex(0x8A5A3A));
            p.o(R(-40, 4, -20, 18, 5), hex(0x2A1A12));
            fire(p, -30, 5, 1.2f);
            p.o(R(-58, 32, -50, 48), wall(hex(0x8A5A3A), -58, -50));
            smoke(p, -54, 50, 1.0f);
            p.o(poly({{12, 8}, {30, 8}, {26, 12}, {16, 12}}) | R(18, 0, 24, 8), hex(0x4A4E56));
            for (float x = 40; x <= 70; x += 10) {
                p.o(R(x - 0.8f, 0, x + 0.8f, 46), pal::woodDark);
                p.o(poly({{x - 1.8f, 46}, {x + 1.8f, 46}, {x, 53}}), pal::silver);
            }
            p.o(circle({45, 18}, 8), radial({42, 21}, 11, hex(0xF1C27A), pal::bronzeDark));
            p.o(circle({65, 18}, 8), radial({62, 21}, 11, hex(0xE06040), pal::redDark));
            break;
        }
        case 20: {  // Trade station: a quay house, a ship at its side
            p.f(R(-80, -4, 80, 0) & ellipse({50, -2}, {50, 6}), hex(0x3C86C0));
            p.o(R(-66, 0, -6, 36), wall(kPlaster, -66, -6));
            gableRoof(p, -66, -6, 36, 14);
            p.o(R(-50, 0, -22, 24, 1), up(0, 24, hex(0x5A3A22), hex(0x7A5230)));
            boat(p, 40, -2, 1.4f, true);
            amphora(p, -76, 0, 1.0f);
            crate(p, 2, 0, 1.0f);
            break;
        }
        case 21: {  // Fire station: a house with water jars, buckets and a bell
            p.o(R(-50, 0, 30, 34), wall(kPlaster, -50, 30));
            gableRoof(p, -50, 30, 34, 14);
            door(p, -10, 16, 22);
            p.o(R(38, 0, 40, 44) | R(58, 0, 60, 44) | R(36, 44, 62, 47), pal::woodDark);
            p.o(poly({{43, 30}, {55, 30}, {53, 40}, {45, 40}}),
                lin({44, 0}, {54, 0}, hex(0xF0B870), pal::bronzeDark));
            for (float x : {-60.0f, 68.0f, 78.0f}) amphora(p, x, 0, 1.1f);
            p.f(ellipse({73, 14}, {5, 2}), alpha(hex(0x6FB0E0), 0.9f));
            break;
        }
        case 22: {  // Theatre: the cavea's curved rows and the stage building
            // Six half ellipses, each 8 units smaller than the last and laid on top of it. What
            // stays visible of each is a curved band, a row of seats.
            for (int i = 0; i < 6; ++i) {
                float r = 76 - float(i) * 8;
                p.o(ellipse({0, 10}, {r, r * 0.45f}) & R(-90, 10, 90, 80),
                    up(0, 40, hex(0xCFC6B6), hex(0xEDE8DF)));
            }
            p.f(ellipse({0, 10}, {26, 10}), hex(0xD8C8A0));
            // The stage building is painted after the seats and hides the lower middle of them.
            p.o(R(-34, 0, 34, 16), wall(kPlaster, -34, 34));
            colonnade(p, -30, 30, 6, 0, 14, 3);
            break;
        }
        case 23: {  // Barracks: a long hall with shields on the wall, a drill yard
            p.o(R(-70, 0, 40, 30), wall(hex(0xD8C7A4), -70, 40));
            gableRoof(p, -70, 40, 30, 12);
            for (float x = -56; x <= 28; x += 14)
                p.o(circle({x, 18}, 5.5f), radial({x - 2, 20}, 8, shade(pal::red, 1.2f), pal::redDark));
            door(p, -15, 12, 12);
            hoplite(p, 56, 0, 1.1f, pal::aegean);
            hoplite(p, 74, 0, 1.1f, pal::aegean);
            break;
        }
        case 24: {  // Tower: a tall stone watchtower
            p.o(R(-16, 0, 16, 86), grain(wall(kStone, -16, 16), 3, 0.1f, 4));
            for (float y = 8; y < 86; y += 8) p.f(R(-16, y, 16, y + 0.6f), alpha(hex(0x8E8476), 0.7f));
            p.o(R(-20, 86, 20, 92), wall(kStone, -20, 20));
            for (float x = -20; x < 20; x += 10) p.o(R(x, 92, x + 6, 99), wall(kStone, x, x + 6));
            window(p, 0, 60, 5, 10);
            door(p, 0, 10, 16);
            p.o(R(-0.6f, 99, 0.6f, 114), pal::woodDark);
            p.o(poly({{0.6f, 114}, {16, 110}, {0.6f, 106}}), pal::terracotta);
            break;
        }
        case 25: {  // Square: paving and a stoa along the back
            p.f(poly({{-80, 0}, {80, 0}, {62, 20}, {-62, 20}}), grain(solid(hex(0xD8CEBC)), 3, 0.15f, 6));
            // The joints run from x at the front to 0.78 x at the back, close to the 62 / 80 by
            // which the paving itself narrows, so they follow its sides.
            for (float x = -70; x <= 70; x += 14)
                p.f(seg({x, 0}, {x * 0.78f, 20}, 0.35f), alpha(hex(0x9E9484), 0.8f));
            for (float y = 5; y < 20; y += 5)
                p.f(seg({-80 + y * 0.9f, y}, {80 - y * 0.9f, y}, 0.35f), alpha(hex(0x9E9484), 0.8f));
            p.o(R(-60, 20, 60, 42), hex(0x9F9586));
            colonnade(p, -60, 60, 8, 20, 40, 4);
            p.o(R(-62, 40, 62, 46), hex(0xF1ECE3));
            gableRoof(p, -62, 62, 46, 6);
            break;
        }
        case 28: {  // Column: an honorific column with a capital and an urn
            steps(p, -18, 18, 2, 4, 3);
            // The shaft starts on top of two steps of 4 units. Its capital ends at 84 + 0.45 * 12
            // = 89.4, and the slab from 89 to 92 closes it off for the urn.
            column(p, 0, 8, 84, 12);
            p.o(R(-10, 89, 10, 92), hex(0xE6E0D6));
            amphora(p, 0, 92, 1.2f);
            break;
        }
        case 29: {  // Fountain: a basin with a spouting column
            p.o(ellipse({0, 8}, {42, 10}), wall(kStone, -42, 42));
            p.f(ellipse({0, 10}, {36, 6}), vgrad(4, 16, hex(0x6FB0E0), hex(0x3C86C0)));
            p.o(R(-5, 10, 5, 34), lin({-5, 0}, {5, 0}, hex(0xFFFFFF), hex(0xBDB4A6)));
            p.o(ellipse({0, 34}, {14, 3.5f}), hex(0xE6E0D6));
            for (float sgn : {-1.0f, 1.0f})
                p.f(stroke(ellipse({sgn * 12, 22}, {12, 12}), 1.4f) &
                        R(sgn < 0 ? -30 : 0, 10, sgn < 0 ? 0 : 30, 36) & R(-30, 12, 30, 34),
                    alpha(hex(0x9FD0F0), 0.9f));
            break;
        }
        case 30: {  // Mint: a strong house with a coin over the door
            p.o(R(-54, 0, 46, 38), grain(wall(kStone, -54, 46), 3, 0.08f, 5));
            gableRoof(p, -54, 46, 38, 12, hex(0x8A6A4A));
            door(p, -4, 14, 20);
            for (float x : {-38.0f, 30.0f}) window(p, x, 18, 6, 8);
            p.o(circle({-4, 29}, 6), radial({-6, 31}, 8, hex(0xF2F4F6), pal::silverDark));
            p.o(R(54, 0, 68, 16), wall(hex(0x8A5A3A), 54, 68));
            smoke(p, 61, 18, 0.9f);
            break;
        }
        // Numbers without a drawing are accepted and add nothing.
        default:
            break;
    }
}

// Portraits: a bust against a coloured ground with the figure's attribute beside it.
enum class Attr {
    none,
    bolt,
    wheat,
    trident,
    owl,
    lyre,
    dove,
    spear,
    hammer,
    grapes,
    scroll,
    coin,
    bag,
    compass,
    olive,
    axe
};
struct Portrait {
    // The tables below fill these fields by position, so a new field belongs at the end with a
    // default, or all rows have to change.
    Col ground, robe, hair, skin;
    // A helmet replaces the hair on the head: with it set, wreath, veil and curls are not drawn,
    // nor is the long hair behind the neck.
    bool beard, helmet, wreath, veil;
    Attr attr;
    // Only 2 changes the drawing, by adding wrinkles; 0 and 1 look alike.
    int age = 1;  // 0 young, 1 grown, 2 old
    bool female = false;
    bool curls = false;
};

void drawAttribute(Canvas& c, Attr a, V m, float k) {
    // The attribute is drawn around m in a frame with y up; most of them fit within about 38 units
    // either way, times k.
    Pen p{c, m, k};
    switch (a) {
        case Attr::bolt:
            p.o(poly({{4, 30}, {-8, 4}, {0, 4}, {-6, -30}, {10, 0}, {2, 0}, {10, 30}}),
                up(-30, 30, hex(0xE8A23C), hex(0xFFE680)));
            break;
        case Attr::wheat:
            for (float dx : {-5.0f, 0.0f, 5.0f}) {
                p.f(seg({dx * 0.4f, -30}, {dx, 16}, 0.9f), hex(0xC89A3A));
                for (int i = 0; i < 5; ++i)
                    for (float sg : {-1.0f, 1.0f})
                        p.o(ellipse({dx + sg * 2.2f, 14 + float(i) * 4.2f}, {1.8f, 3.0f}, sg * 0.4f),
                            hex(0xE8B94A));
            }
            break;
        case Attr::trident:
            p.o(R(-1.5f, -34, 1.5f, 20), pal::goldDark);
            p.o(R(-11, 16, 11, 20) | R(-11, 16, -8, 32) | R(8, 16, 11, 32) | R(-1.5f, 16, 1.5f, 36),
                body(pal::gold, -36, -16));
            break;
        case Attr::owl:
            p.o(ellipse({0, 0}, {10, 13}), radial({-3, 4}, 16, hex(0xC9B08A), hex(0x6E5638)));
            p.o(circle({-4, 5}, 4) | circle({4, 5}, 4), hex(0xF5E9C8));
            p.f(circle({-4, 5}, 1.8f) | circle({4, 5}, 1.8f), hex(0x2A2018));
            p.o(poly({{-9, 10}, {-6, 16}, {-3, 11}}) | poly({{9, 10}, {6, 16}, {3, 11}}), hex(0x8A7050));
            break;
        case Attr::lyre:
            p.o(stroke(ellipse({0, 4}, {12, 18}), 3) & R(-20, -4, 20, 30), body(pal::gold, -20, 20));
            p.o(R(-13, -8, 13, -4, 2), body(pal::gold, -8, -4));
            p.o(R(-13, 18, 13, 21, 1), pal::goldDark);
            for (float x = -6; x <= 6; x += 4) p.f(seg({x, -5}, {x, 19}, 0.4f), hex(0xF5EFE2));
            break;
        case Attr::dove:
            p.o(ellipse({0, 0}, {12, 6}, -0.2f) | circle({10, 4}, 4.5f) | poly({{-4, 2}, {-18, 16}, {2, 4}}),
                up(-6, 12, hex(0xD8D4CC), hex(0xFFFFFF)));
            p.f(circle({11, 5}, 1), hex(0x2A2018));
            break;
        case Attr::spear:
            p.o(R(-1.3f, -36, 1.3f, 24), pal::woodDark);
            p.o(poly({{-4, 24}, {4, 24}, {0, 38}}), pal::silver);
            break;
        case Attr::hammer:
            p.o(R(-1.8f, -26, 1.8f, 14), pal::wood);
            p.o(R(-11, 12, 11, 22, 2), body(pal::silver, -22, -12));
            break;
        case Attr::grapes:
            for (auto [x, y] : {std::pair{-6.0f, 10.0f},
                                {0.0f, 10.0f},
                                {6.0f, 10.0f},
                                {-3.0f, 4.0f},
                                {3.0f, 4.0f},
                                {0.0f, -2.0f},
                                {-6.0f, -1.0f},
                                {6.0f, -1.0f},
                                {0.0f, -8.0f}})
                p.o(circle({x, y}, 4.0f), radial({x - 1.5f, y + 1.5f}, 6, hex(0xA674C4), hex(0x4D2766)));
            p.o(poly({{0, 14}, {12, 22}, {4, 24}}), pal::leaf);
            break;
        case Attr::scroll:
            p.o(R(-12, -16, 12, 16, 1), grain(solid(pal::parchment), 3, 0.1f, 2));
            p.o(R(-14, 14, 14, 19, 2) | R(-14, -19, 14, -14, 2), hex(0xD9C18C));
            for (float y = -8; y <= 8; y += 5) p.f(R(-8, y, 8, y + 1.4f), alpha(pal::inkMuted, 0.8f));
            break;
        case Attr::coin:
            // drawCoin works in canvas units with y down, so it gets m and a scaled radius
            // directly and the pen is not used.
            drawCoin(c, m, 14 * k, pal::silver, pal::silverDark);
            break;
        case Attr::bag:
            p.o(ellipse({0, -6}, {13, 12}) | poly({{-6, 4}, {6, 4}, {10, 14}, {-10, 14}}),
                body(hex(0xB88A52), -18, 14));
            p.o(R(-8, 3, 8, 6, 1), pal::terracottaDark);
            break;
        case Attr::compass:
            p.o(seg({0, 20}, {-10, -18}, 1.6f) | seg({0, 20}, {10, -18}, 1.6f), pal::silver);
            p.o(circle({0, 20}, 3), pal::gold);
            p.o(R(-16, -26, 16, -20, 1), pal::wood);
            break;
        case Attr::olive:
            p.f(seg({-10, -20}, {10, 22}, 1.0f), pal::woodDark);
            for (int i = 0; i < 5; ++i) {
                V q{-8 + float(i) * 4, -14 + float(i) * 8};
                p.o(ellipse(q + V{-4, 1}, {5, 2}, 0.5f) | ellipse(q + V{4, 1}, {5, 2}, -0.5f), hex(0x8A9E5E));
            }
            p.o(ellipse({2, 0}, {2.4f, 3}), hex(0x3E4A2A));
            break;
        case Attr::axe:
            p.o(R(-1.6f, -26, 1.6f, 18), pal::wood);
            p.o(poly({{1, 10}, {14, 4}, {14, 24}, {1, 18}}), body(pal::silver, -24, -4));
            break;
        case Attr::none:
            break;
    }
}

// Paints a 192 by 192 portrait from back to front: ground, robe, long hair, neck, head, face,
// beard, hair or helmet, attribute. The order carries all overlaps. The seed only varies the grain
// in hair and beard.
void drawPortrait(Canvas& c, const Portrait& pt, uint32_t seed) {
    const float W = 192, H = 192;
    fill(c, rect(-1, -1, W + 1, H + 1),
         radial({96, 70}, 150, shade(pt.ground, 1.25f), shade(pt.ground, 0.6f)));
    // A meander band at the bottom edge, the frame's own pattern.
    Seq q{seed};
    (void)q;
    // The frame starts 14 units below the lower edge, so the bust is cut by the picture. The
    // middle of the head at local height 98 comes to about 206 - 129 = 77 from the top.
    Pen p{c, {96, 206}, 1.32f};  // local: x right, y up from below the picture
    // Shoulders and robe, folds.
    Shape robe = ellipse({0, 12}, {64, 52}) & R(-80, -10, 80, 58);
    p.o(robe, up(0, 60, shade(pt.robe, 0.75f), shade(pt.robe, 1.1f)));
    for (float x : {-30.0f, -12.0f, 14.0f, 34.0f})
        p.f(seg({x, 0}, {x * 0.7f, 48}, 1.2f) & robe, alpha(shade(pt.robe, 0.6f), 0.6f));
    p.o(poly({{-44, 44}, {-20, 62}, {40, 30}, {50, 40}, {0, 64}}) & robe,
        up(20, 64, shade(pt.robe, 0.95f), shade(pt.robe, 1.25f)));  // the mantle over one shoulder
    // Long hair falls behind the head and neck.
    if (pt.female && !pt.helmet)
        p.o(ellipse({0, 90}, {28, 38}) & R(-40, 52, 40, 140),
            grain(up(52, 128, shade(pt.hair, 0.7f), shade(pt.hair, 1.05f)), 2, 0.22f, seed + 3));
    // Neck and head.
    p.o(R(-11, 50, 11, 76, 4), up(50, 76, shade(pt.skin, 0.8f), pt.skin));
    Shape head = pt.female ? ellipse({0, 98}, {20, 26}) : ellipse({0, 98}, {22, 27});
    p.o(head, radial({-7, 106}, 34, shade(pt.skin, 1.1f), shade(pt.skin, 0.75f)));
    // Face: brows, eyes, nose, mouth.
    for (float sg : {-1.0f, 1.0f}) {
        p.f(ellipse({sg * 8.5f, 101}, {4, 2.2f}), hex(0xF6F0E6));
        p.f(circle({sg * 8.5f, 101}, 1.7f), hex(0x2A2018));
        p.f(seg({sg * 4, 106.5f}, {sg * 13, 106}, 1.1f), shade(pt.hair, 0.8f));
    }
    p.f(poly({{0, 103}, {-3.5f, 90}, {2, 90}}), alpha(shade(pt.skin, 0.7f), 0.7f));
    if (pt.female) {
        for (float sg : {-1.0f, 1.0f}) p.f(seg({sg * 5, 103.2f}, {sg * 12.5f, 102.6f}, 0.7f), hex(0x2A2018));
        p.f(ellipse({0, 83.5f}, {5.5f, 1.6f}), hex(0xB04A44));
        p.f(ellipse({0, 82}, {3.6f, 1.4f}), hex(0xC25E56));
    } else {
        p.f(seg({-5, 83}, {5, 83}, 1.1f), hex(0x8A4A3A));
    }
    if (pt.age == 2) {
        for (float y : {114.0f, 117.5f}) p.f(seg({-9, y}, {9, y}, 0.45f), alpha(shade(pt.skin, 0.6f), 0.8f));
        for (float sg : {-1.0f, 1.0f})
            p.f(seg({sg * 4, 91}, {sg * 8, 84}, 0.45f), alpha(shade(pt.skin, 0.6f), 0.8f));
    }
    if (pt.beard) {
        // An ellipse kept below local height 92, with an opening around the mouth that was painted
        // before.
        Shape beard = (ellipse({0, 82}, {21, 18}) & R(-30, 60, 30, 92)) - ellipse({0, 84}, {7, 3.2f});
        p.o(beard, grain(up(64, 92, shade(pt.hair, 0.8f), pt.hair), 2, 0.25f, seed + 1));
    }
    if (pt.helmet) {
        Shape dome = (ellipse({0, 108}, {25, 24}) & R(-40, 104, 40, 140));
        p.o(dome, lin({-20, 130}, {20, 100}, hex(0xF1C27A), pal::bronzeDark));
        p.o(R(-25, 100, -17, 112, 2) | R(17, 100, 25, 112, 2),
            lin({-20, 0}, {20, 0}, hex(0xE0AE66), pal::bronzeDark));
        Shape crest = ellipse({0, 134}, {9, 18}) & R(-40, 124, 40, 160);
        p.o(crest, up(124, 152, pal::redDark, pal::red));
    } else {
        // A cap of hair above height 104 and a tuft over each ear, minus a flat ellipse that frees
        // the forehead.
        Shape hair = ((ellipse({0, 106}, {24, 22}) & R(-40, 104, 40, 140)) | circle({-20, 98}, 6) |
                      circle({20, 98}, 6)) -
                     ellipse({0, 104}, {16, 6});
        // The veil is a band around the head, the larger ellipse less the smaller one, and it
        // takes the colour of the hair since it becomes part of the same shape.
        if (pt.veil) hair = hair | (ellipse({0, 100}, {28, 34}) - ellipse({0, 96}, {21, 28}));
        p.o(hair, grain(up(90, 130, shade(pt.hair, 0.8f), shade(pt.hair, 1.15f)), 2, 0.22f, seed + 2));
        if (pt.curls)
            for (int i = 0; i < 9; ++i) {
                // Nine curls from 0.05 to 0.95 of a half turn, so they run over the crown from one
                // ear to the other.
                float a = kPi * (0.05f + float(i) * 0.1125f);
                V m{std::cos(a) * 22, 104 + std::sin(a) * 17};
                p.o(circle(m, 4.6f),
                    radial(m + V{-1.5f, 1.5f}, 6, shade(pt.hair, 1.25f), shade(pt.hair, 0.75f)));
            }
        if (pt.wreath)
            for (int i = 0; i < 7; ++i) {
                // Seven leaves over the crown, from 0.15 to about 0.85 of a half turn, placed on a
                // flatter curve than the curls.
                float a = kPi * (0.15f + float(i) * 0.117f);
                V w{std::cos(a) * 24, 106 + std::sin(a) * 13};
                p.o(ellipse(w, {5, 2.4f}, -a + kPi / 2), hex(0x8FA84A));
            }
    }
    drawAttribute(c, pt.attr, {160, 146}, 1.1f);
    vignette(c, 0.22f);
}

// The position in this table is the number in the sprite name and file name, from god0 to god8.
// Reordering the rows would give the gods each other's pictures.
const Portrait kGods[9] = {
    {hex(0x3A5E8A), hex(0xF3EEE4), hex(0xE9E4DA), hex(0xE2B48A), true, false, true, false, Attr::bolt, 2,
     false, false},  // Zeus
    {hex(0x6E8A3A), hex(0xC9A448), hex(0x8A5A2E), hex(0xE8BE96), false, false, true, true, Attr::wheat, 1,
     true, false},  // Demeter
    {hex(0x1F6E8E), hex(0x2F7FA8), hex(0x3F5A6A), hex(0xD9A880), true, false, false, false, Attr::trident, 2,
     false, false},  // Poseidon
    {hex(0x5A6E8A), hex(0xEDE6D6), hex(0x4A3A2A), hex(0xE8BE96), false, true, false, false, Attr::owl, 1,
     true, false},  // Athena
    {hex(0xC9983A), hex(0xF6EEDA), hex(0xE0B05A), hex(0xEAC29A), false, false, true, false, Attr::lyre, 0,
     false, true},  // Apollo
    {hex(0xC06A7A), hex(0xF0C8C8), hex(0xC08A4A), hex(0xF0C8A4), false, false, false, true, Attr::dove, 0,
     true, false},  // Aphrodite
    {hex(0x8A2A22), hex(0x8A2A22), hex(0x2A1E18), hex(0xC99670), true, true, false, false, Attr::spear, 1,
     false, false},  // Ares
    {hex(0x8A4A22), hex(0x7A6A5A), hex(0x2E241C), hex(0xB98A62), true, false, false, false, Attr::hammer, 1,
     false, false},  // Hephaistos
    {hex(0x5E2E6E), hex(0x7A3A8A), hex(0x3A2418), hex(0xE0B08A), true, false, true, false, Attr::grapes, 0,
     false, true},  // Dionysos
};
// Minister, General, Merchant, Agronomist, Tax collector, Architect, Diplomat, Forester.
const Portrait kAdvisors[8] = {
    {hex(0x6A5A8A), hex(0xEDE6D6), hex(0xB8B0A4), hex(0xDDAE86), true, false, false, false, Attr::scroll, 2,
     false, false},
    {hex(0x4A5A6E), hex(0x3F5A7A), hex(0x6A5A4A), hex(0xC99670), true, true, false, false, Attr::spear, 1,
     false, false},
    {hex(0x2F6E8E), hex(0x3F86BD), hex(0x4A3424), hex(0xD9A880), true, false, false, false, Attr::coin, 1,
     false, false},
    {hex(0x6E8A3A), hex(0xA88444), hex(0x5A4030), hex(0xC99670), false, false, true, false, Attr::wheat, 0,
     false, true},
    {hex(0x8A6A2A), hex(0xC9A448), hex(0x2E241C), hex(0xE2B48A), false, false, false, false, Attr::bag, 1,
     false, false},
    {hex(0x5A6A7A), hex(0xD8CEBC), hex(0x6A5040), hex(0xE0B08A), true, false, false, false, Attr::compass, 2,
     false, false},
    {hex(0x3A7A6A), hex(0xF0E6D0), hex(0xC0A070), hex(0xEAC29A), false, false, true, false, Attr::olive, 0,
     false, false},
    {hex(0x3E5A2E), hex(0x6E5A3A), hex(0x7A4A2A), hex(0xC48E64), true, false, false, false, Attr::axe, 1,
     false, true},
};

// An icon painted into a picture at any size, with its outline.
void iconAt(Canvas& dst, void (*draw)(Canvas&), float x, float y, float size) {
    // size is in design units of the target: 44 at scale 2 makes an 88 pixel canvas with a scale
    // of 1.375 for the 64 unit drawing. The outline is scaled too, so it keeps its proportion. x,
    // y is the upper left corner.
    int n = int(size * dst.s);
    Canvas tmp(n, n);
    tmp.s = float(n) / float(kIcon);
    draw(tmp);
    dst.over(outlined(tmp, 3.0f * tmp.s, pal::ink, 0.3f), int(dst.ox + x * dst.s), int(dst.oy + y * dst.s));
}

// The building's drawn extent at scale 1 (ignoring its faint ground shadow), so every card
// can show its building as large as the card allows.
struct Extent {
    // In pixels of the scratch canvas, where y grows downwards, so y0 is the building's highest
    // point.
    float x0, y0, x1, y1;
};
Extent measure(int kind) {
    // Draws at scale 1 with the ground point at (300, 380). card uses the same two numbers to get
    // back to local units, so they have to change together.
    Canvas scratch(600, 400);
    building(Pen{scratch, {300, 380}, 1.0f}, kind);
    Extent e{1e9f, 1e9f, -1e9f, -1e9f};
    // Counts pixels of more than 0.3 opacity. The ground shadow has 0.22 and is skipped, or it
    // would set the width of most buildings. The far edges add one to cover the whole pixel.
    for (int y = 0; y < scratch.h; ++y)
        for (int x = 0; x < scratch.w; ++x)
            if (scratch.at(x, y)[3] > 0.3f) {
                e.x0 = std::min(e.x0, float(x));
                e.y0 = std::min(e.y0, float(y));
                e.x1 = std::max(e.x1, float(x + 1));
                e.y1 = std::max(e.y1, float(y + 1));
            }
    return e;
}

Canvas card(int kind) {
    Canvas c(256, 192);
    // Kinds 16 and 20, the ones drawn with a boat, get a sea behind them. The seed depends on the
    // kind, so each card has its own clouds and hills.
    bool sea = kind == 16 || kind == 20;
    backdrop(c, {256, 192, 92, 0, sea, 1000u + uint32_t(kind)});
    Extent e = measure(kind);
    // The palace's three sizes share one scale, as do the two temples, so the larger reads larger.
    int ref = kind == 4 || kind == 26 ? 27 : (kind == 11 ? 12 : kind);
    Extent s = ref == kind ? e : measure(ref);
    // The largest scale that keeps the building within 236 units of width and 152 above the
    // ground, but never over 2.3. One that is 118 wide and 76 high gets 2 from both limits.
    float k = std::min({2.3f, 236.0f / (s.x1 - s.x0), 152.0f / (380 - s.y0)});
    // Half-way between the drawn edges, relative to the ground point. Shifting by it centres
    // buildings that are lopsided in their own frame, and it uses this kind's extent even when the
    // scale came from another.
    float cx = (e.x0 + e.x1) / 2 - 300;
    building(Pen{c, {128 - cx * k, 184}, k}, kind);
    vignette(c);
    return c;
}

enum class Theme { plain, army, ships, grand, dusk };

// A city by the sea: an acropolis with its temple, houses on the slopes, boats, an army.
enum class Feature { none, peaks, strait, gate };

// A far shore across a narrow sea, with a fort on it.
void farShore(Canvas& c, float horizon, float depth, uint32_t seed) {
    const float W = 256;
    float top = horizon - 8, base = horizon + depth * 0.45f;
    // Like the ridges, a height difference to a noisy skyline and not a true distance. depth is
    // the height of the water strip; the shore covers its far 45 percent and leaves the rest as
    // the strait.
    Shape shore{[=](V p) { return (base - 6 - 10 * fbm(p.x / 30, 1.7f, seed, 3)) - p.y; }, -1, top - 4, W + 1,
                base};
    fill(c, shore & rect(-1, top - 4, W + 1, base),
         grain(vgrad(top, base, hex(0xA8A860), hex(0x74803E)), 4, 0.15f, seed));
    fill(c, rect(-1, base - 1.2f, W + 1, base), hex(0xE2D6A8));
    Pen p{c, {196, base - 10}, 0.25f};
    p.o(R(-40, 0, 40, 30), wall(kStone, -40, 40));
    for (float x = -40; x < 40; x += 10) p.o(R(x, 30, x + 6, 37), wall(kStone, x, x + 6));
    p.o(R(-12, 0, 12, 56), wall(kStone, -12, 12));
}

// A great marble doorway standing alone on an islet.
void islandGate(Canvas& c, float x, float y) {
    // The pen stands on the water line of the islet, and the islet is the upper half of an ellipse
    // cut at that line. The posts start at height 6, inside it.
    Pen p{c, {x, y}, 0.5f};
    p.o(ellipse({0, 0}, {46, 9}) & R(-50, 0, 50, 12), grain(solid(hex(0xA89A78)), 3, 0.2f, 8));
    p.o(R(-24, 6, -12, 70) | R(12, 6, 24, 70), grain(wall(hex(0xF0EBE0), -24, 24), 3, 0.08f, 9));
    p.o(R(-30, 70, 30, 82), grain(wall(hex(0xF0EBE0), -30, 30), 3, 0.08f, 10));
}

// Paints a city view on a design area of 256 by 160, from far to near: background, far shore, hill
// with path and temple, houses, gate, boats, then soldiers or trees in front. Everything is
// decided by the arguments, so the same seed gives the same city.
void vista(Canvas& c, Theme theme, int light, bool sea, uint32_t seed, Feature feature = Feature::none) {
    const float W = 256, H = 160, horizon = 84;
    Scene sc{W, H, horizon, light, sea, seed};
    sc.peaks = feature == Feature::peaks;
    backdrop(c, sc);
    if (feature == Feature::strait && sea) farShore(c, horizon, H * 0.12f, seed + 1);
    // A second sequence with its own start, so the choices here do not repeat the numbers used for
    // clouds and waves.
    Seq q{seed * 7 + 3};
    float hx = q.range(90, 170);
    float groundTop = sea ? horizon + H * 0.12f : horizon;
    // The hill.
    Shape hill = ellipse({hx, groundTop + 10}, {70, 38}) & rect(-1, 0, W + 1, groundTop + 6);
    // Lit from the upper left, rocky, with a path winding up to the temple.
    Paint hillPaint = [hx, groundTop, seed](V p) {
        // Light from the left: the factor is 1.12 up to 40 units left of the hill's middle and
        // falls to 0.82 at 70 units to the right.
        float lightK = 1.12f - 0.3f * clamp01((p.x - hx + 40) / 110);
        float n = fbm(p.x / 6, p.y / 6, seed + 9);
        Col base = mix(hex(0xB9AC72), hex(0x8E8C54), clamp01((p.y - groundTop + 28) / 34));
        if (n > 0.68f) base = mix(base, hex(0xBDB49E), 0.35f);  // bare rock
        return shade(base, lightK * (0.92f + 0.16f * n));
    };
    fill(c, hill, hillPaint);
    // Six pieces of path, each starting where the one before ended. They swing from side to side
    // by a sine whose width shrinks to nothing, and end 24 units above the ground line, next to
    // the temple's foot.
    for (int i = 0; i < 6; ++i) {
        float t = float(i) / 6;
        V a{hx + std::sin(t * 9) * 22 * (1 - t), groundTop + 6 - t * 30};
        V b{hx + std::sin((t + 1.0f / 6) * 9) * 22 * (1 - t - 1.0f / 6), groundTop + 6 - (t + 1.0f / 6) * 30};
        fill(c, seg(a, b, 1.1f) & hill, alpha(hex(0xE2D6B0), 0.8f));
    }
    for (int i = 0; i < 7; ++i) {
        float x = hx + q.range(-60, 60);
        // The upper edge of the hill at this x, from the same ellipse as above: 70 and 38 wide and
        // high, centred 10 below the ground line. If the hill changes, these numbers have to
        // change with it or the trees float.
        float yTop =
            groundTop + 10 - 38 * std::sqrt(std::max(0.0f, 1 - (x - hx) * (x - hx) / (70.0f * 70.0f)));
        // Keeps the middle free for the temple. The tree is dropped after one draw, so the next
        // one continues the sequence from there.
        if (std::fabs(x - hx) < 26) continue;
        // One draw at a time: the order of a call's arguments differs between compilers.
        const int kind = q.next() < 0.6f ? 1 : 2;
        const float dy = q.range(3, 10);
        tree(Pen{c, {x, yTop + dy}, 0.22f}, 0, 0, 1.0f, kind);
    }
    bool grand = theme == Theme::grand;
    Pen top{c, {hx, groundTop - 25}, grand ? 0.36f : 0.3f};
    templeFront(top, grand ? -70 : -46, grand ? 70 : 46, grand ? 8 : 6, grand ? 52 : 40,
                grand ? pal::aegean : pal::terracotta);
    // Houses: back rows first.
    struct H2 {
        float x, y, k;
        int kind;
    };
    std::vector<H2> houses;
    int n = theme == Theme::army ? 7 : 12;
    for (int i = 0; i < n; ++i) {
        float x = q.range(10, W - 10), y = q.range(groundTop + 4, groundTop + 30);
        // Houses that would stand on the foot of the hill are moved down to the flat ground in
        // front of it.
        if (std::fabs(x - hx) < 40 && y < groundTop + 12) y += 12;
        // The scale grows with the distance below the ground line, from about 0.18 to 0.34 at 30
        // units, so nearer houses are larger. A quarter are of kind 2, and the rest split evenly
        // between 1 and 0; the second draw only happens when the first one misses.
        houses.push_back(
            {x, y, 0.16f + (y - groundTop) * 0.006f, q.next() < 0.25f ? 2 : (q.next() < 0.5f ? 1 : 0)});
    }
    // Nearer houses have to be painted later to cover the ones behind. The stable sort keeps ties
    // in the order they were made, so the result does not depend on the sorting method.
    std::stable_sort(houses.begin(), houses.end(), [](const H2& a, const H2& b) { return a.y < b.y; });
    for (const H2& h : houses) {
        Pen p{c, {h.x, h.y}, h.k};
        if (h.kind == 2) {
            houseBlock(p, -40, 40, 34);
            hipRoof(p, -40, 40, 34, 12);
            for (float x : {-24.0f, 0.0f, 24.0f}) window(p, x, 14, 7, 9);
        } else {
            houseBlock(p, -30, 30, 30, h.kind ? kPlaster : kOchre);
            gableRoof(p, -30, 30, 30, 14);
            door(p, -8, 10, 16);
        }
        if (q.next() < 0.4f) tree(p, 42, 0, 1.0f, 1);
    }
    // Set on the side away from the hill, so that the hill and its houses do not hide it.
    if (feature == Feature::gate && sea) islandGate(c, hx < 128 ? 214 : 42, horizon + H * 0.1f);
    if (sea) {
        int boats = theme == Theme::ships ? 4 : 1;
        for (int i = 0; i < boats; ++i) {
            float x = q.range(20, W - 20), y = q.range(horizon + 4, horizon + H * 0.11f);
            // A boat that would lie within 78 units of the hill's middle is moved to exactly 78 on
            // its own side: for x below hx the expression comes to hx - 78. Those that then end up
            // too near the picture's edge are dropped.
            if (std::fabs(x - hx) < 78) x = x < hx ? x - 78 + std::fabs(x - hx) : x + 78 - std::fabs(x - hx);
            if (x < 10 || x > W - 10) continue;
            boat(Pen{c, {x, y}, 0.22f + (y - horizon) * 0.01f}, 0, 0, 1, true);
        }
    }
    if (theme == Theme::army)
        for (int i = 0; i < 9; ++i)
            hoplite(Pen{c, {24 + float(i) * 26, H - 6 + (i % 2) * 2.0f}, 1.05f}, 0, 0, 1,
                    i % 3 == 0 ? pal::red : pal::aegean);
    else
        for (int i = 0; i < 3; ++i) {
            const int kind = q.next() < 0.5f ? 1 : 2;
            // Values in braces are evaluated from left to right, so the position is drawn before
            // the size on every compiler.
            const Pen at{c, {q.range(0, W), H - 2}, q.range(0.9f, 1.3f)};
            tree(at, 0, 0, 1.0f, kind);
        }
}

Canvas wide() {
    // 512 by 320 pixels at scale 2, so the scenes work in 256 by 160 design units.
    Canvas c(512, 320);
    c.s = 2;
    return c;
}

// Chooses the scene by name. Names have to match kStepPictures exactly: one that is not handled
// here gives an empty, transparent picture without any message.
void scenePicture(Canvas& c, const std::string& name) {
    const float W = 256, H = 160;
    // One building on a plain background, standing 10 units above the lower edge. The background
    // seed comes from the kind, so these views stay the same when others are added.
    auto build = [&](int kind, bool sea, float k, float x = 128) {
        backdrop(c, {W, H, 84, 0, sea, 3000u + uint32_t(kind)});
        building(Pen{c, {x, H - 10}, k}, kind);
    };
    if (name == "placeholderSprite")
        vista(c, Theme::plain, 0, true, 11);
    else if (name == "menuSprite")
        vista(c, Theme::grand, 2, true, 12);
    else if (name == "marketSprite")
        build(3, false, 1.2f);
    else if (name == "fireStationSprite")
        build(21, false, 1.15f);
    else if (name == "fisherySprite")
        build(16, true, 1.2f);
    else if (name == "warehouseSprite")
        build(10, false, 1.15f);
    else if (name == "lumberMillSprite")
        build(13, false, 1.15f);
    else if (name == "tradeStationSprite")
        build(20, true, 1.2f);
    else if (name == "palaceSprite")
        build(27, false, 0.95f);
    else if (name == "templeSprite")
        build(11, false, 1.1f);
    else if (name == "towerSprite") {
        backdrop(c, {W, H, 84, 0, false, 3024});
        for (float x : {40.0f, 216.0f}) {
            // Two pieces of wall, left and right, painted first so the tower in the middle stands
            // in front. Both run out of the picture on the far side.
            Pen p{c, {x, H - 14}, 1.0f};
            p.o(R(-60, 0, 60, 26), grain(wall(kStone, -60, 60), 3, 0.1f, 4));
            for (float cx = -60; cx < 60; cx += 12) p.o(R(cx, 26, cx + 7, 32), wall(kStone, cx, cx + 7));
        }
        building(Pen{c, {128, H - 10}, 1.05f}, 24);
    } else if (name == "barracksSprite") {
        build(23, false, 1.0f, 110);
        for (int i = 0; i < 4; ++i) hoplite(Pen{c, {30 + float(i) * 18, H - 4}, 1.0f}, 0, 0, 1, pal::aegean);
    } else if (name == "shacksSprite") {
        backdrop(c, {W, H, 84, 0, false, 3100});
        for (int i = 0; i < 3; ++i)
            building(Pen{c, {50 + float(i) * 78, H - 14 + float(i % 2) * 4}, 0.8f}, 0);
    } else if (name == "householdsSprite") {
        backdrop(c, {W, H, 84, 0, false, 3101});
        // From back to front: the base points move down from 24 to 6 units above the edge.
        building(Pen{c, {66, H - 24}, 0.75f}, 2);
        building(Pen{c, {190, H - 20}, 0.8f}, 1);
        building(Pen{c, {128, H - 6}, 0.75f}, 0);
    } else if (name == "constructionSprite") {
        backdrop(c, {W, H, 84, 0, false, 3102});
        Pen p{c, {128, H - 12}, 1.0f};
        steps(p, -78, 78, 3, 3.5f, 2.5f);
        p.o(R(-60, 10, 60, 14), hex(0x9F9586));
        for (int i = 0; i < 6; ++i) {
            // The first three columns are finished at 44 units; the others are 34, 26 and 18 high,
            // so the temple looks half built.
            float x = -55 + float(i) * 22, h = i < 3 ? 44 : 18 + float(5 - i) * 8;
            column(p, x, 10.5f, 10.5f + h, 8);
        }
        // Scaffolding and a crane.
        for (float x : {30.0f, 50.0f, 70.0f}) p.o(R(x - 1, 10, x + 1, 64), pal::wood);
        for (float y : {30.0f, 50.0f}) p.o(R(28, y, 72, y + 2), pal::wood);
        p.o(poly({{-96, 0}, {-92, 0}, {-70, 96}, {-74, 96}}) |
                poly({{-60, 0}, {-56, 0}, {-70, 96}, {-74, 96}}),
            pal::wood);
        p.o(seg({-72, 94}, {-10, 70}, 1.6f), pal::wood);
        p.f(seg({-14, 71}, {-14, 40}, 0.4f), pal::ink);
        // The rope ends at height 40, which is the top of this block, 30 plus 10.
        marbleBlock(p, -14, 30, 14, 10);
        person(p, 90, 0, 1.1f, hex(0xA88444));
        person(p, -40, 0, 1.1f, pal::terracotta);
        logPile(p, 110, 0, 1.2f);
    } else if (name == "resourcesSprite") {
        backdrop(c, {W, H, 84, 0, false, 3103});
        void (*goods[])(Canvas&) = {drawFood,   drawWool,   drawOil,       drawLumber, drawMarble,
                                    drawBronze, drawWeapon, drawSculpture, drawSilver};
        for (int i = 0; i < 9; ++i) {
            // Five goods in the upper row and four in the lower, which is shifted by half a step
            // of 46 to stay centred.
            float x = 14 + float(i % 5) * 46 + (i >= 5 ? 23 : 0), y = i < 5 ? 66 : 104;
            iconAt(c, goods[i], x, y, 44);
        }
    } else if (name == "worldMapSprite") {
        fill(c, rect(-1, -1, W + 1, H + 1), parchmentSurface(H));
        // Land is where the noise is above 0.52. The factor turns the difference into something
        // roughly like a distance, which is enough for a soft coast and a thin coast line. The
        // clip to 6 units from the edge leaves parchment as a border.
        Shape land{[](V p) { return (fbm(p.x / 40, p.y / 40, 515, 5) - 0.52f) * -60; }, 0, 0, W, H};
        fill(c, rect(6, 6, W - 6, H - 6), grain(solid(hex(0x8DB6C8)), 8, 0.1f, 3));
        fill(c, land & rect(6, 6, W - 6, H - 6),
             grain(vgrad(0, H, hex(0xD9C89A), hex(0xC2AE78)), 4, 0.1f, 4));
        fill(c, stroke(land, 0.8f) & rect(6, 6, W - 6, H - 6), alpha(hex(0x5A4A3A), 0.7f));
        fill(c, stroke(rect(6, 6, W - 6, H - 6), 2), pal::terracottaDark);
        Seq q{77};
        V prev{40, 120};
        for (int i = 0; i < 5; ++i) {
            // Both draws are in braces and so happen in order. Each leg of the route starts where
            // the last one ended, and dots are set every 6 percent of the way.
            V next{q.range(30, 226), q.range(24, 136)};
            for (float t = 0; t < 1; t += 0.06f)
                fill(c, circle(prev + (next - prev) * t, 0.9f), alpha(pal::terracottaDark, 0.8f));
            // The pin's tip is at (32, 60) of 64, which at size 18 is 9 across and about 17 down.
            // The offset of 9 and 18 therefore puts the tip on the stop, one unit high.
            iconAt(c, drawMarker, next.x - 9, next.y - 18, 18);
            prev = next;
        }
        Pen r{c, {222, 30}, 1.0f};
        // Each needle has two points, so four of them turned by 45 degrees make a star of eight.
        for (int i = 0; i < 4; ++i)
            r.o(rotated(poly({{0, 16}, {3, 0}, {0, -16}, {-3, 0}}), {0, 0}, float(i) * kPi / 4),
                i % 2 ? pal::gold : pal::terracotta);
    } else if (name == "tradeSprite") {
        backdrop(c, {W, H, 70, 0, true, 3104});
        // The background gives only a strip of water; this fills the ground below it, from one
        // unit above the strip's end, with open sea.
        fill(c, rect(-1, 70 + 19, W + 1, H + 1), vgrad(89, H, hex(0x2C6A9A), hex(0x1C4A70)));
        Seq q{5};
        for (int i = 0; i < 30; ++i) {
            float x = q.range(0, W), y = q.range(92, H);
            fill(c, seg({x, y}, {x + q.range(5, 14), y}, 0.5f), alpha(pal::white, 0.4f));
        }
        boat(Pen{c, {80, 130}, 2.2f}, 0, 0, 1, true);
        boat(Pen{c, {200, 98}, 1.0f}, 0, 0, 1, true);
        iconAt(c, drawOil, 60, 112, 16);
        iconAt(c, drawStorage, 80, 112, 16);
    } else if (name == "battleSprite") {
        backdrop(c, {W, H, 84, 2, false, 3105});
        // The far line stands at y = 112 and is smaller; a translucent band of dust covers its
        // feet before the near, larger line is drawn.
        for (int i = 0; i < 12; ++i) hoplite(Pen{c, {10 + float(i) * 22, 112}, 0.7f}, 0, 0, 1, pal::red);
        fill(c, rect(-1, 114, W + 1, 124), alpha(hex(0xC8B890), 0.5f));
        for (int i = 0; i < 8; ++i) hoplite(Pen{c, {20 + float(i) * 32, H - 2}, 1.3f}, 0, 0, 1, pal::aegean);
    } else if (name == "splendorSprite") {
        backdrop(c, {W, H, 84, 0, false, 3106});
        building(Pen{c, {128, H - 22}, 0.85f}, 12);
        building(Pen{c, {30, H - 6}, 0.7f}, 9);
        building(Pen{c, {226, H - 6}, 0.7f}, 28);
    }
    vignette(c);
}

// Each name is used three times: to choose the scene, to make the file name and as the key in the
// index.
const char* const kStepPictures[] = {
    "placeholderSprite",  "constructionSprite", "marketSprite",    "shacksSprite",    "householdsSprite",
    "fireStationSprite",  "fisherySprite",      "resourcesSprite", "warehouseSprite", "lumberMillSprite",
    "tradeStationSprite", "worldMapSprite",     "tradeSprite",     "palaceSprite",    "towerSprite",
    "barracksSprite",     "battleSprite",       "splendorSprite",  "templeSprite",    "menuSprite"};

struct EpisodeArt {
    // The picture's random seed, its file name and its index key all come from this text. Renaming
    // an episode therefore also changes how its city looks.
    const char* name;
    Theme theme;
    int light;
    bool sea;
    Feature feature = Feature::none;
};
const EpisodeArt kEpisodes[] = {
    {"Tutorial", Theme::plain, 0, true},
    {"A city for the ages", Theme::grand, 0, true},
    {"Colonial expansion", Theme::ships, 1, true},
    {"The wealth of Euboea", Theme::ships, 0, true, Feature::strait},
    {"Turbulent times", Theme::army, 2, true},
    {"The jewel of Attica", Theme::grand, 2, true},
    {"Laying the foundations", Theme::plain, 1, false, Feature::peaks},
    {"Western threat", Theme::army, 0, false, Feature::peaks},
    {"Expanding influence", Theme::army, 1, false, Feature::peaks},
    {"Hegemony", Theme::army, 2, false, Feature::peaks},
    {"The ideal location", Theme::ships, 0, true},
    {"Time to deliver", Theme::ships, 1, true},
    {"A touch of grandeur", Theme::grand, 0, true, Feature::gate},
    {"Splendid Naxos", Theme::grand, 2, true, Feature::gate},
    {"A door to the east", Theme::ships, 1, true},
    {"Looking outward", Theme::ships, 0, true},
    {"Defending the passage", Theme::army, 0, true, Feature::strait},
    {"The holy site", Theme::grand, 2, true},
};

// Lower-cases letters, keeps digits and turns each run of other characters into one hyphen: "A
// city for the ages" gives a-city-for-the-ages. There is no hyphen at the start, but trailing
// punctuation leaves one at the end. Names have to stay different after this, or one file
// overwrites another.
std::string slug(const std::string& s) {
    std::string o;
    for (char ch : s) {
        if (ch >= 'A' && ch <= 'Z')
            o += char(ch - 'A' + 'a');
        else if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
            o += ch;
        else if (!o.empty() && o.back() != '-')
            o += '-';
    }
    return o;
}

bool writePictures(const std::filesystem::path& assets) {
    const std::filesystem::path dir = assets / "ui" / "pictures";
    std::vector<std::pair<std::string, std::string>> index;  // sprite name, path under assets
    bool ok = true;
    auto put = [&](const std::string& sprite, const std::string& file, const Canvas& c) {
        // The write comes first in the condition, so a failure earlier on does not stop later
        // pictures. The index entry is added in any case, and ok carries the failure to the end.
        ok = writePng(dir / file, c) && ok;
        index.push_back({sprite, "ui/pictures/" + file});
    };
    // One card for each building kind from 0 to 30, the range that building draws.
    for (int k = 0; k <= 30; ++k)
        put("bldIcon:" + std::to_string(k), "bld" + std::to_string(k) + ".png", card(k));
    for (int g = 0; g < 9; ++g) {
        Canvas c(192, 192);
        drawPortrait(c, kGods[g], 500u + uint32_t(g));
        put("god" + std::to_string(g), "god" + std::to_string(g) + ".png", c);
    }
    for (int a = 0; a < 8; ++a) {
        Canvas c(192, 192);
        drawPortrait(c, kAdvisors[a], 600u + uint32_t(a));
        put("advisor" + std::to_string(a), "advisor" + std::to_string(a) + ".png", c);
    }
    for (const char* n : kStepPictures) {
        Canvas c = wide();
        scenePicture(c, n);
        put(n, std::string("step-") + slug(n) + ".png", c);
    }
    for (const EpisodeArt& e : kEpisodes) {
        Canvas c = wide();
        uint32_t seed = 0;
        // A small rolling hash over the name; overflow simply wraps. The cast to an unsigned byte
        // makes it independent of whether char is signed on the platform.
        for (char ch : std::string(e.name)) seed = seed * 31 + uint8_t(ch);
        vista(c, e.theme, e.light, e.sea, seed, e.feature);
        vignette(c);
        put(std::string("episode:") + e.name, "episode-" + slug(e.name) + ".png", c);
    }
    // Pictures shipped by the other tools, under the names the rules use.
    for (const char* city :
         {"Neapolis", "Athens", "Histiaia", "Sparta", "Corinth", "Anaktorion", "Naxos", "Miletos", "Abydos"})
        index.push_back(
            {std::string("campaign pictures/") + city, std::string("campaign pictures/") + city + ".png"});
    // These entries, like the city pictures above, are only listed. Nothing here checks that the
    // files are there.
    for (const char* map : {"athens", "corinth", "miletos", "naxos", "neapolis", "sparta"})
        index.push_back({std::string("world maps/") + map, std::string("world maps/") + map + ".png"});
    std::string j = "{\n";
    for (size_t i = 0; i < index.size(); ++i)
        j += "  \"" + index[i].first + "\": \"" + index[i].second + "\"" +
             (i + 1 < index.size() ? ",\n" : "\n");
    j += "}\n";
    // The index is written even if a picture failed; the result still reports that failure.
    return writeFile(assets / "ui" / "pictures.json", j) && ok;
}

// ---------------------------------------------------------------- preview sheets (for looking, not shipped)

Canvas downscale(const Canvas& src, int w, int h) {
    // Averages all source pixels that fall on one target pixel. Doing this on premultiplied values
    // keeps transparent pixels from tinting the edges. From 64 to 24 the step is 2.67, so column 0
    // takes source columns 0 and 1, and column 1 takes 2 to 4. The source must not be smaller than
    // the target, or some pixels stay empty.
    Canvas out(w, h);
    float kx = float(src.w) / float(w), ky = float(src.h) / float(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0}, n = 0;
            for (int sy = int(float(y) * ky); sy < int(float(y + 1) * ky); ++sy)
                for (int sx = int(float(x) * kx); sx < int(float(x + 1) * kx); ++sx) {
                    const float* q = src.at(sx, sy);
                    for (int i = 0; i < 4; ++i) acc[i] += q[i];
                    n += 1;
                }
            float* o = out.at(x, y);
            for (int i = 0; i < 4; ++i) o[i] = n > 0 ? acc[i] / n : 0;
        }
    return out;
}

bool writePreview(const std::filesystem::path& dir) {
    const int cols = 5, cw = 200, ch = 72;
    int n = int(std::size(kIcons));
    // The number of rows is rounded up so a last, partly filled row still has room.
    Canvas sheet(cols * cw, (n + cols - 1) / cols * ch);
    for (int i = 0; i < n; ++i) {
        int cx = (i % cols) * cw, cy = (i / cols) * ch;
        // Each cell is split into a light and a dark half, and the icon is shown on both at 64, 24
        // and 16 pixels, because one outline has to work on either background.
        fill(sheet, rect(float(cx), float(cy), float(cx + 100), float(cy + ch)), pal::marble);
        fill(sheet, rect(float(cx + 100), float(cy), float(cx + cw), float(cy + ch)), pal::dark);
        Canvas ic = icon(kIcons[i].draw, kIcons[i].ink);
        for (int side = 0; side < 2; ++side) {
            int bx = cx + side * 100;
            sheet.over(ic, bx + 2, cy + 4);
            sheet.over(downscale(ic, 24, 24), bx + 70, cy + 4);
            sheet.over(downscale(ic, 16, 16), bx + 74, cy + 40);
        }
    }
    Canvas fr(1000, 700);
    fill(fr, rect(0, 0, 500, 700), hex(0x7A8F5A));
    fill(fr, rect(500, 0, 1000, 700), hex(0x3A4A2A));
    int x = 8, y = 8, rowH = 0;
    for (auto& [name, f] : frames()) {
        // Frames flow from left to right; when the next would pass x = 992 a new row starts below
        // the tallest one of the current row.
        if (x + f.c.w > 992) {
            x = 8;
            y += rowH + 8;
            rowH = 0;
        }
        fr.over(f.c, x, y);
        x += f.c.w + 8;
        rowH = std::max(rowH, f.c.h);
    }
    bool ok = writePng(dir / "icons.png", sheet) && writePng(dir / "frames.png", fr);
    // Twelve cards to a page, so 31 cards make three pages with 12, 12 and 7.
    for (int page = 0; page * 12 < 31; ++page) {
        Canvas cs(1024, 576);
        for (int i = 0; i < 12 && page * 12 + i <= 30; ++i)
            cs.over(card(page * 12 + i), (i % 4) * 256, (i / 4) * 192);
        ok = writePng(dir / ("cards" + std::to_string(page) + ".png"), cs) && ok;
    }
    Canvas ps(192 * 6, 192 * 3);
    for (int i = 0; i < 17; ++i) {
        Canvas c(192, 192);
        // The gods come first, then the advisors. The advisors get other seeds here than in
        // writePictures, so the grain of their hair differs slightly from the shipped pictures.
        drawPortrait(c, i < 9 ? kGods[i] : kAdvisors[i - 9], 500u + uint32_t(i));
        ps.over(c, (i % 6) * 192, (i / 6) * 192);
    }
    return writePng(dir / "portraits.png", ps) && ok;
}

}  // namespace

int main(int argc, char** argv) {
    // The preview writes its sheets into the folder given as the second argument and leaves the
    // assets alone.
    if (argc > 2 && std::string(argv[1]) == "--preview") return writePreview(argv[2]) ? 0 : 1;
    // An option we do not know must not become an output folder full of pictures.
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: uiartgen [ASSET_DIR] | uiartgen --preview FILE.png\n");
        // Asking for help counts as success; any other unknown option or extra argument ends with
        // status 2, which sets wrong usage apart from the 1 of a failed run.
        return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
    }
    std::filesystem::path assets =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(OIKIST_ASSET_DIR);
    bool ok = writeAtlas(assets / "ui");
    // The call stands before ok, so the pictures are made even when the atlas failed, and the exit
    // status reports either failure.
    ok = writePictures(assets) && ok;
    return ok ? 0 : 1;
}
