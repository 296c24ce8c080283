#include "frontend/city/Mesh.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace frontend {

namespace {

void addVertex(MeshData& m, V3 p, V3 n) {
    m.verts.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {1, 1, 1, 1}});
}

// Every triangle faces outwards: its winding agrees with the normal it is lit by.
void addTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c, V3 outward) {
    auto at = [&](uint32_t i) { return V3{m.verts[i].p[0], m.verts[i].p[1], m.verts[i].p[2]}; };
    if (dot(cross(at(b) - at(a), at(c) - at(a)), outward) < 0) std::swap(b, c);
    m.idx.insert(m.idx.end(), {a, b, c});
}

void flatFace(MeshData& m, std::initializer_list<V3> pts) {
    std::vector<V3> p(pts);
    V3 n = normalize(cross(p[1] - p[0], p[2] - p[0]));
    // The shapes are convex around (0, 0.3, 0): the normal points away from it.
    V3 mid{0, 0, 0};
    for (V3 q : p) mid = mid + q * (1.0f / static_cast<float>(p.size()));
    if (dot(n, mid - V3{0, 0.3f, 0}) < 0) n = n * -1.0f;
    uint32_t base = static_cast<uint32_t>(m.verts.size());
    for (V3 q : p) addVertex(m, q, n);
    for (size_t i = 1; i + 1 < p.size(); ++i)
        addTriangle(m, base, base + static_cast<uint32_t>(i), base + static_cast<uint32_t>(i + 1), n);
}

MeshData box(bool lid = true) {
    MeshData m;
    float a = -0.5f, b = 0.5f;
    flatFace(m, {{a, 0, b}, {b, 0, b}, {b, 1, b}, {a, 1, b}});
    flatFace(m, {{b, 0, a}, {a, 0, a}, {a, 1, a}, {b, 1, a}});
    flatFace(m, {{b, 0, b}, {b, 0, a}, {b, 1, a}, {b, 1, b}});
    flatFace(m, {{a, 0, a}, {a, 0, b}, {a, 1, b}, {a, 1, a}});
    if (lid) flatFace(m, {{a, 1, b}, {b, 1, b}, {b, 1, a}, {a, 1, a}});
    return m;
}

MeshData gable(bool alongZ) {
    MeshData m;
    float a = -0.5f, b = 0.5f;
    auto P = [&](float x, float y, float z) { return alongZ ? V3{z, y, x} : V3{x, y, z}; };
    flatFace(m, {P(a, 0, b), P(b, 0, b), P(b, 1, 0), P(a, 1, 0)});
    flatFace(m, {P(b, 0, a), P(a, 0, a), P(a, 1, 0), P(b, 1, 0)});
    flatFace(m, {P(b, 0, b), P(b, 0, a), P(b, 1, 0)});
    flatFace(m, {P(a, 0, a), P(a, 0, b), P(a, 1, 0)});
    return m;
}

MeshData pyramid() {
    MeshData m;
    float a = -0.5f, b = 0.5f;
    V3 top{0, 1, 0};
    flatFace(m, {{a, 0, b}, {b, 0, b}, top});
    flatFace(m, {{b, 0, b}, {b, 0, a}, top});
    flatFace(m, {{b, 0, a}, {a, 0, a}, top});
    flatFace(m, {{a, 0, a}, {a, 0, b}, top});
    return m;
}

// A solid of revolution from a profile of (radius, height) rings, smooth-shaded, with a top cap.
// Its corners start `turn` radians round from +x.
MeshData lathe(const std::vector<std::pair<float, float>>& prof, int seg, bool capTop, float turn = 0) {
    MeshData m;
    const float tau = 6.2831853f;
    size_t rings = prof.size();
    for (size_t i = 0; i < rings; ++i) {
        size_t i0 = i == 0 ? 0 : i - 1, i1 = i + 1 < rings ? i + 1 : i;
        float dr = prof[i1].first - prof[i0].first, dy = prof[i1].second - prof[i0].second;
        float nr = dy, ny = -dr;
        float l = std::sqrt(nr * nr + ny * ny);
        if (l > 0) nr /= l, ny /= l;
        for (int s = 0; s < seg; ++s) {
            float a = turn + tau * static_cast<float>(s) / static_cast<float>(seg), c = std::cos(a),
                  sn = std::sin(a);
            addVertex(m, {c * prof[i].first, prof[i].second, sn * prof[i].first},
                      normalize({c * nr, ny, sn * nr}));
        }
    }
    for (size_t i = 0; i + 1 < rings; ++i)
        for (int s = 0; s < seg; ++s) {
            uint32_t a = static_cast<uint32_t>(i * seg + s),
                     b = static_cast<uint32_t>(i * seg + (s + 1) % seg);
            uint32_t c = a + static_cast<uint32_t>(seg), d = b + static_cast<uint32_t>(seg);
            float ang = turn + tau * (static_cast<float>(s) + 0.5f) / static_cast<float>(seg);
            V3 out{std::cos(ang), 0.2f, std::sin(ang)};
            // A ring of radius 0 is a point: the quad between the rings is then one triangle.
            if (prof[i + 1].first <= 0.0001f)
                addTriangle(m, a, b, c, out);
            else if (prof[i].first <= 0.0001f)
                addTriangle(m, a, d, c, out);
            else {
                addTriangle(m, a, b, d, out);
                addTriangle(m, a, d, c, out);
            }
        }
    if (capTop && prof.back().first > 0.0001f) {
        // The flat cap as a fan from one corner: two triangles fewer than a fan from the middle.
        uint32_t ring = static_cast<uint32_t>((rings - 1) * seg);
        uint32_t capBase = static_cast<uint32_t>(m.verts.size());
        for (int s = 0; s < seg; ++s) {
            const Vtx& v = m.verts[ring + static_cast<uint32_t>(s)];
            addVertex(m, {v.p[0], v.p[1], v.p[2]}, {0, 1, 0});
        }
        for (int s = 1; s + 1 < seg; ++s)
            addTriangle(m, capBase, capBase + static_cast<uint32_t>(s),
                        capBase + static_cast<uint32_t>(s + 1), {0, 1, 0});
    }
    return m;
}

// Appends a part scaled by (sx, sy, sx), turned by `turn` radians and moved to `at`, in one colour.
void addPart(MeshData& into, const MeshData& part, V3 at, float sx, float sy, uint32_t rgb, float turn = 0) {
    uint32_t base = static_cast<uint32_t>(into.verts.size());
    float r = static_cast<float>((rgb >> 16) & 255) / 255, g = static_cast<float>((rgb >> 8) & 255) / 255,
          b = static_cast<float>(rgb & 255) / 255;
    float c = std::cos(turn), s = std::sin(turn);
    for (Vtx v : part.verts) {
        V3 n = normalize({v.n[0] / sx, v.n[1] / sy, v.n[2] / sx});
        float px = v.p[0] * sx, pz = v.p[2] * sx;
        into.verts.push_back({{c * px - s * pz + at.x, v.p[1] * sy + at.y, s * px + c * pz + at.z},
                              {c * n.x - s * n.z, n.y, s * n.x + c * n.z},
                              {r, g, b, 1}});
    }
    for (uint32_t i : part.idx) into.idx.push_back(base + i);
}

// Low-poly tree crowns of a few triangles each, as a forest stands thousands of them. The
// trunks are separate: inside a wood the crowns hide them.
MeshData tree(Shape s) {
    MeshData m;
    const MeshData cone3 = lathe({{0.5f, 0}, {0.0f, 1}}, 3, false);
    const MeshData cone4 = lathe({{0.5f, 0}, {0.0f, 1}}, 4, false);
    const struct Crown {
        float x, z, w, h;
        uint32_t rgb;
    } grove[] = {{-0.24f, -0.22f, 0.6f, 0.92f, 0x2F5A2A},
                 {0.25f, -0.2f, 0.72f, 0.58f, 0x55883A},
                 {-0.2f, 0.25f, 0.7f, 0.62f, 0x4C7E34},
                 {0.23f, 0.24f, 0.6f, 1.0f, 0x2A5027}},
      // Squat light crowns stand for the broadleaves among the pines.
        wood[] = {{-0.3f, -0.3f, 0.34f, 0.9f, 0x2F5A2A},   {0.05f, -0.34f, 0.4f, 0.56f, 0x55883A},
                  {0.33f, -0.25f, 0.32f, 0.85f, 0x2A5027}, {-0.32f, 0.06f, 0.4f, 0.6f, 0x4C7E34},
                  {0.0f, 0.0f, 0.36f, 1.0f, 0x2C5528},     {0.3f, 0.12f, 0.4f, 0.58f, 0x55883A},
                  {-0.2f, 0.34f, 0.32f, 0.95f, 0x2F5A2A},  {0.16f, 0.35f, 0.3f, 0.8f, 0x437030}};
    auto crowns = [&](const Crown* c, int n) {
        float turn = 0;
        for (int i = 0; i < n; ++i)
            addPart(m, cone3, {c[i].x, 0, c[i].z}, c[i].w, c[i].h, c[i].rgb, turn += 1.1f);
    };
    switch (s) {
        case Shape::Pine:
            // Two tiers of needles turned against each other: an eight-pointed star from above.
            addPart(m, cone4, {0, 0, 0}, 1.0f, 0.62f, 0x2C5528);
            addPart(m, cone4, {0, 0.4f, 0}, 0.72f, 0.6f, 0x386A32, 0.785f);
            break;
        case Shape::Broadleaf:
            addPart(m, lathe({{0.0f, 0}, {0.5f, 0.45f}, {0.0f, 1}}, 5, false), {0, 0, 0}, 1.0f, 1.0f,
                    0x4A7A2E);
            break;
        case Shape::Cypress:
            addPart(m, lathe({{0.5f, 0}, {0.0f, 1}}, 5, false), {0, 0, 0}, 1.0f, 1.0f, 0x27482A);
            break;
        case Shape::Shrub:
            // Five sides: with four a bush reads as a green square from above.
            addPart(m, lathe({{0.0f, 0}, {0.5f, 0.35f}, {0.0f, 1}}, 5, false), {0, 0, 0}, 1.0f, 1.0f,
                    0x4E6E2C);
            break;
        case Shape::Grove:
            crowns(grove, 4);
            break;
        default:
            crowns(wood, 8);
            break;
    }
    return m;
}

// A see-through puff shows only its outline and its shading: a disc facing the eye with the
// normals of the near half of a ball is a third of the triangles of a ball.
MeshData billow() {
    MeshData m;
    const int sides = 6;
    addVertex(m, {0, 0.5f, 0}, {0, 0, 1});
    for (int s = 0; s < sides; ++s) {
        const float a = 6.2831853f * (static_cast<float>(s) + 0.5f) / static_cast<float>(sides);
        const V3 out{std::cos(a), std::sin(a), 0};
        addVertex(m, {0.5f * out.x, 0.5f + 0.5f * out.y, 0}, normalize(out + V3{0, 0, 0.35f}));
    }
    for (uint32_t s = 0; s < sides; ++s) addTriangle(m, 0, 1 + s, 1 + (s + 1) % sides, {0, 0, 1});
    return m;
}

}  // namespace

void appendPlaced(MeshData& out, const MeshData& shape, const M4& m, const float color[4]) {
    const uint32_t base = static_cast<uint32_t>(out.verts.size());
    // Squared lengths of the columns: with a turn times a scale, n / s^2 turned is the
    // inverse transpose's normal (as the instanced vertex shader works it out).
    float s2[3];
    for (int c = 0; c < 3; ++c)
        s2[c] = std::max(m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c), 1e-12f);
    for (const Vtx& v : shape.verts) {
        Vtx o;
        for (int r = 0; r < 3; ++r) {
            o.p[r] = m(r, 0) * v.p[0] + m(r, 1) * v.p[1] + m(r, 2) * v.p[2] + m(r, 3);
            o.n[r] = m(r, 0) * v.n[0] / s2[0] + m(r, 1) * v.n[1] / s2[1] + m(r, 2) * v.n[2] / s2[2];
        }
        V3 nn = normalize({o.n[0], o.n[1], o.n[2]});
        o.n[0] = nn.x;
        o.n[1] = nn.y;
        o.n[2] = nn.z;
        for (int k = 0; k < 4; ++k) o.c[k] = v.c[k] * color[k];
        out.verts.push_back(o);
    }
    for (uint32_t i : shape.idx) out.idx.push_back(base + i);
}

M4 facingEye(V3 base, float width, float height, V3 eye) {
    // Turned about its middle so that its +z points at the eye, its y as near the world's up as
    // that allows: a turn (the axes stay square to one another) times the size.
    const V3 mid{base.x, base.y + height / 2, base.z};
    V3 z = eye - mid;
    z = dot(z, z) > 1e-8f ? normalize(z) : V3{0, 0, 1};
    V3 x = cross(V3{0, 1, 0}, z);
    x = dot(x, x) > 1e-8f ? normalize(x) : V3{1, 0, 0};
    const V3 y = cross(z, x);
    M4 m;
    const V3 cols[3] = {x * width, y * height, z * width};
    for (int c = 0; c < 3; ++c) {
        m(0, c) = cols[c].x;
        m(1, c) = cols[c].y;
        m(2, c) = cols[c].z;
    }
    const V3 at = mid - y * (height / 2);
    m(0, 3) = at.x;
    m(1, 3) = at.y;
    m(2, 3) = at.z;
    return m;
}

Shape shapeFromAfar(const Part& p, Shape s, float nearest) {
    const bool thin = p.y1 - p.y0 < tilesPerPixel(nearest);
    switch (s) {
        case Shape::Box:
            return thin ? Shape::Lid : s;
        case Shape::Cyl:
            return thin ? Shape::Disc : s;
        case Shape::Walls:
        case Shape::Post:
            return thin ? Shape::Count : s;
        case Shape::Blob:
            return Shape::Puff;
        default:
            return s;
    }
}

bool showsAsSliver(const std::vector<Part>& look, const std::vector<Shape>& shapes, size_t i, const float* a,
                   const float* b, const float* c, float w, float d, float pixel) {
    auto block = [&](size_t j) {
        return shapes[j] == Shape::Box || shapes[j] == Shape::Walls || shapes[j] == Shape::Lid;
    };
    if (pixel <= 0 || !block(i)) return false;
    // A block's faces are square to the axes, and a triangle spans the whole of its face.
    float lo[3], hi[3];
    int across = -1;
    for (int k = 0; k < 3; ++k) {
        lo[k] = std::min({a[k], b[k], c[k]});
        hi[k] = std::max({a[k], b[k], c[k]});
        if (hi[k] - lo[k] < 1e-5f) across = k;
    }
    if (across < 0) return false;
    const float stretch[3] = {w, 1, d};
    const float e = 1e-4f;
    for (int u = 0; u < 3; ++u) {
        if (u == across) continue;
        const int v = 3 - u - across;
        // The face's width along u that no other block holding its plane and its whole height
        // along v covers.
        std::vector<std::pair<float, float>> covered;
        for (size_t j = 0; j < look.size(); ++j) {
            if (j == i || !block(j)) continue;
            const Part& q = look[j];
            const float qlo[3] = {q.x0, q.y0, q.z0}, qhi[3] = {q.x1, q.y1, q.z1};
            if (lo[across] >= qlo[across] - e && lo[across] <= qhi[across] + e && lo[v] >= qlo[v] - e &&
                hi[v] <= qhi[v] + e && qhi[u] > lo[u] && qlo[u] < hi[u])
                covered.push_back({std::max(qlo[u], lo[u]), std::min(qhi[u], hi[u])});
        }
        std::sort(covered.begin(), covered.end());
        float open = 0, at = lo[u];
        for (auto [from, to] : covered) {
            open += std::max(from - at, 0.0f);
            at = std::max(at, to);
        }
        open += std::max(hi[u] - at, 0.0f);
        if (open * stretch[u] < pixel) return true;
    }
    return false;
}

bool endsInsideCrown(const Part& p, const Part& c) {
    if (p.shape != Shape::Cyl || c.shape != Shape::Blob || p.y1 <= c.y0 || p.y1 >= c.y1) return false;
    // The ball's radius at that height (its profile as in unitShape), cut to the inner radius
    // of its sides, against the box around the column's round top.
    const float t = (p.y1 - c.y0) / (c.y1 - c.y0);
    const float r = (t < 0.45f ? 0.32f + 0.18f * t / 0.45f : 0.5f * (1 - t) / 0.55f) * 0.8f;
    const float ex = (std::fabs(p.x0 + p.x1 - c.x0 - c.x1) / 2 + (p.x1 - p.x0) / 2) / (r * (c.x1 - c.x0)),
                ez = (std::fabs(p.z0 + p.z1 - c.z0 - c.z1) / 2 + (p.z1 - p.z0) / 2) / (r * (c.z1 - c.z0));
    return ex * ex + ez * ez <= 1;
}

int sideOfEye(const M4& m, V3 eye, float x0, float z0, float x1, float z1) {
    // The eye in the look's own frame: the instance turns and stretches, both along its axes.
    V3 d{eye.x - m(0, 3), eye.y - m(1, 3), eye.z - m(2, 3)};
    auto along = [&](int c) {
        float len2 = m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c);
        return (m(0, c) * d.x + m(1, c) * d.y + m(2, c) * d.z) / std::max(len2, 1e-12f);
    };
    float ex = along(0), ez = along(2);
    int sx = ex < x0 ? 0 : (ex > x1 ? 2 : 1), sz = ez < z0 ? 0 : (ez > z1 ? 2 : 1);
    return sx * 3 + sz;
}

MeshData withoutRepeatedFaces(const MeshData& d) {
    std::set<std::array<float, 9>> seen;
    return keepTriangles(d, [&](size_t t) {
        // The corners from the smallest on, in their winding order: the same key for the same face.
        size_t first = 0;
        for (size_t k = 1; k < 3; ++k)
            if (std::lexicographical_compare(d.verts[d.idx[t + k]].p, d.verts[d.idx[t + k]].p + 3,
                                             d.verts[d.idx[t + first]].p, d.verts[d.idx[t + first]].p + 3))
                first = k;
        std::array<float, 9> key;
        for (size_t k = 0; k < 3; ++k)
            for (size_t c = 0; c < 3; ++c) key[k * 3 + c] = d.verts[d.idx[t + (first + k) % 3]].p[c];
        return seen.insert(key).second;
    });
}

namespace {

MeshData withoutTurnedAway(const MeshData& d, int side, bool fromAbove) {
    // A face turned away from every eye on that side never shows: the rasteriser would cull it,
    // but only after shading its corners and setting it up. Upright faces are turned away from
    // an eye at any height, those that face down from an eye above them.
    const int sx = side / 3, sz = side % 3;
    auto away = [](float n, int s) { return std::fabs(n) < 1e-6f || (s == 0 && n > 0) || (s == 2 && n < 0); };
    return keepTriangles(d, [&](size_t t) {
        const float *a = d.verts[d.idx[t]].p, *b = d.verts[d.idx[t + 1]].p, *c = d.verts[d.idx[t + 2]].p;
        V3 n = cross(V3{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, V3{c[0] - a[0], c[1] - a[1], c[2] - a[2]});
        float len = std::sqrt(dot(n, n));
        const bool level = std::fabs(n.y) < 1e-4f * len, down = n.y < 0;
        return !(len > 0 && (level || (fromAbove && down)) && away(n.x / len, sx) && away(n.z / len, sz));
    });
}

}  // namespace

MeshData withoutFacesTurnedAway(const MeshData& d, int side) { return withoutTurnedAway(d, side, false); }

MeshData withoutFacesTurnedAwayFromAbove(const MeshData& d, int side) {
    return withoutTurnedAway(d, side, true);
}

int fullSides(Shape s) {
    switch (s) {
        case Shape::Cyl:
        case Shape::Post:
        case Shape::Cone:
        case Shape::Disc:
        case Shape::Blob:
            return 6;
        case Shape::Puff:
            return 5;
        default:
            return 0;
    }
}

MeshData roundShape(Shape s, int sides) {
    if (fullSides(s) == 0) return unitShape(s);
    sides = std::clamp(sides, 4, fullSides(s));
    // Four sides face along the axes, so from a corner two of them show, as a block's walls.
    const float turn = sides == 4 ? 0.78539816f : 0;
    const std::vector<std::pair<float, float>> ball{{0.32f, 0}, {0.5f, 0.45f}, {0.0f, 1}};
    switch (s) {
        case Shape::Cyl:
            return lathe({{0.5f, 0}, {0.5f, 1}}, sides, true, turn);
        case Shape::Post:
            return lathe({{0.5f, 0}, {0.5f, 1}}, sides, false, turn);
        case Shape::Cone:
            return lathe({{0.5f, 0}, {0.0f, 1}}, sides, false, turn);
        case Shape::Disc: {
            MeshData m = lathe({{0.5f, 0}, {0.5f, 1}}, sides, true, turn);
            return keepTriangles(m, [&](size_t t) { return m.verts[m.idx[t]].n[1] > 0.5f; });
        }
        default:
            return lathe(ball, sides, false, turn);
    }
}

int sidesFor(const Part& p, Shape s, float w, float d, float nearest) {
    const int full = fullSides(s);
    if (full == 0 || nearest <= 0) return full;
    // Both outlines lie between the circle through the corners and the one inside the fewer
    // sides, so they are never further apart than r (1 - cos(pi / n)).
    const float r = std::max((p.x1 - p.x0) * w, (p.z1 - p.z0) * d) / 2 / tilesPerPixel(nearest);
    for (int n = 4; n < full; ++n)
        if (r * (1 - std::cos(3.14159265f / static_cast<float>(n))) < 1) return n;
    return full;
}

MeshData unitShape(Shape s) {
    switch (s) {
        case Shape::Box:
            return box();
        case Shape::Roof:
            return gable(false);
        case Shape::RoofZ:
            return gable(true);
        case Shape::Pyramid:
            return pyramid();
        case Shape::Cyl:
        case Shape::Post:
        case Shape::Cone:
        case Shape::Disc:
        case Shape::Puff:
        case Shape::Blob:
            return roundShape(s, fullSides(s));
        case Shape::Walls:
            return box(false);
        case Shape::Lid: {
            MeshData m;
            flatFace(m, {{-0.5f, 1, 0.5f}, {0.5f, 1, 0.5f}, {0.5f, 1, -0.5f}, {-0.5f, 1, -0.5f}});
            return m;
        }
        case Shape::Pine:
        case Shape::Broadleaf:
        case Shape::Cypress:
        case Shape::Shrub:
        case Shape::Grove:
        case Shape::Wood:
            return tree(s);
        case Shape::Billow:
            return billow();
        case Shape::Count:
            break;
    }
    return roundShape(Shape::Blob, 6);
}

}  // namespace frontend
