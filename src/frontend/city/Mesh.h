#pragma once
// The vertex and instance records the city renderer uploads, and the unit shapes' geometry.
#include <array>
#include <cstdint>
#include <vector>

#include "frontend/Looks.h"
#include "frontend/Math3d.h"

namespace frontend {

struct Vtx {
    float p[3], n[3], c[4];
};

// An instance: the top three rows of its affine placement (the fourth is always 0 0 0 1, so it
// is neither stored nor fetched for every vertex) and its colour.
struct Instance {
    float rows[12];
    float color[4];
    float at(int r, int c) const { return rows[r * 4 + c]; }
};

struct MeshData {
    std::vector<Vtx> verts;
    std::vector<uint32_t> idx;
};

// Geometry of a unit shape (see Shape), white, flat-shaded.
MeshData unitShape(Shape s);

// The sides a round unit shape (a column, cone, ball or round plate) has, or 0 for another shape.
int fullSides(Shape s);
// A round unit shape with `sides` sides (4 up to its own): four sides face along the axes.
MeshData roundShape(Shape s, int sides);
// The fewest sides a round part needs on a footprint of w x d tiles, seen from at least
// `nearest` tiles away (0 for close up), for its outline to stay within a pixel of the whole
// shape's.
int sidesFor(const Part& p, Shape s, float w, float d, float nearest);

// Appends `shape` moved into place by the affine `m` (normals by its inverse transpose), its
// colour multiplied by `color` (RGBA in 0..1): what the instanced shader would draw for it.
void appendPlaced(MeshData& out, const MeshData& shape, const M4& m, const float color[4]);

// Which side of a mesh's bounds [x0, x1] x [z0, z1] (in its own frame) the eye is on, as
// 3 * sx + sz with 0 below, 1 within and 2 beyond the bounds along x and z; `instance` places
// the mesh (a turn times a stretch along its axes, and a move).
int sideOfEye(const M4& instance, V3 eye, float x0, float z0, float x1, float z1);
// The mesh without the upright faces that are turned away from every eye on that side (none
// for side 4, over the mesh): they would only be culled after their corners were shaded.
MeshData withoutFacesTurnedAway(const MeshData& d, int side);
// The same, for an eye above every corner of the mesh: faces turned away and level or down as
// well (the lower half of a ball on the far side).
MeshData withoutFacesTurnedAwayFromAbove(const MeshData& d, int side);
// The mesh without a triangle that repeats an earlier one (the same corners, wound the same
// way): two parts of a look in one place, such as a corner column of two colonnades.
MeshData withoutRepeatedFaces(const MeshData& d);
// The triangles of `d` for which keep(first index of the triangle) holds, with only the
// vertices they use.
template <class Keep>
MeshData keepTriangles(const MeshData& d, Keep keep) {
    MeshData out;
    std::vector<uint32_t> remap(d.verts.size(), ~0u);
    for (size_t t = 0; t + 2 < d.idx.size(); t += 3) {
        if (!keep(t)) continue;
        for (size_t k = 0; k < 3; ++k) {
            uint32_t& r = remap[d.idx[t + k]];
            if (r == ~0u) {
                r = static_cast<uint32_t>(out.verts.size());
                out.verts.push_back(d.verts[d.idx[t + k]]);
            }
            out.idx.push_back(r);
        }
    }
    return out;
}

// Where a flat shape (a Billow) of `width` x `height` standing on `base` is drawn: turned about
// its middle to face `eye`, upright as far as that allows.
M4 facingEye(V3 base, float width, float height, V3 eye);

// The width in tiles one pixel covers `distance` tiles from the eye, in the city's 45-degree view
// 720 pixels high.
inline float tilesPerPixel(float distance) { return distance * 0.8284271f / 720.0f; }

// The shape a part of a look is drawn in when seen from at least `nearest` tiles away (Count
// for none): a plate too thin for its edges to cover a pixel keeps only its top, and a ball gets
// fewer sides (at the distances the lighter looks are used, no ball of a look spans more than
// about twenty pixels).
Shape shapeFromAfar(const Part& p, Shape s, float nearest);

// Whether a triangle (corners a, b, c in the unit footprint) of a block of a look, part `i`, shows
// less than `pixel` tiles wide outside every other block (drawn as `shapes` says) on a footprint of
// w x d tiles: the edges of a door set in a wall, seen from far enough away.
bool showsAsSliver(const std::vector<Part>& look, const std::vector<Shape>& shapes, size_t i, const float* a,
                   const float* b, const float* c, float w, float d, float pixel);

// Whether the top of a column (`trunk`) lies inside a ball (`crown`) of the same look, of five
// or six sides: the ball then hides it from every side.
bool endsInsideCrown(const Part& trunk, const Part& crown);

// Where a part of a look sits in a footprint of 1 x 1: the unit shape stretched to its box.
inline M4 partInUnit(const Part& p) {
    M4 a;
    a(0, 0) = p.x1 - p.x0;
    a(1, 1) = p.y1 - p.y0;
    a(2, 2) = p.z1 - p.z0;
    a(0, 3) = (p.x0 + p.x1) / 2;
    a(1, 3) = p.y0;
    a(2, 3) = (p.z0 + p.z1) / 2;
    return a;
}

inline void fillInstance(Instance& in, const M4& m, uint32_t rgb, float alpha = 1, float shade = 1) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) in.rows[r * 4 + c] = m(r, c);
    in.color[0] = static_cast<float>((rgb >> 16) & 255) / 255.0f * shade;
    in.color[1] = static_cast<float>((rgb >> 8) & 255) / 255.0f * shade;
    in.color[2] = static_cast<float>(rgb & 255) / 255.0f * shade;
    in.color[3] = alpha;
}

// An affine box transform without a full matrix product: centre of the base, size, turn.
inline M4 placeAt(V3 base, V3 size, float yawDeg) {
    float a = yawDeg * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    M4 m;
    m(0, 0) = c * size.x;
    m(0, 2) = s * size.z;
    m(2, 0) = -s * size.x;
    m(2, 2) = c * size.z;
    m(1, 1) = size.y;
    m(0, 3) = base.x;
    m(1, 3) = base.y;
    m(2, 3) = base.z;
    return m;
}

inline uint32_t hash32(uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
// Uniform in [0, 1) from integer coordinates.
inline float hash01(int a, int b = 0, int c = 0) {
    return static_cast<float>(
               hash32(static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)) >> 8) /
           16777216.0f;
}

inline uint32_t mixRgb(uint32_t a, uint32_t b, float t) {
    auto ch = [&](int sh) {
        float x = static_cast<float>((a >> sh) & 255), y = static_cast<float>((b >> sh) & 255);
        return static_cast<uint32_t>(x + (y - x) * t + 0.5f) << sh;
    };
    return ch(16) | ch(8) | ch(0);
}

}  // namespace frontend
