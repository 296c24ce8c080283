// The city's geometry built on the CPU: the unit shapes the renderer instances and the ground
// mesh made from a city's tiles. No window needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frontend/Looks.h"
#include "frontend/Renderer.h"
#include "frontend/city/Ground.h"
#include "frontend/city/Mesh.h"

using namespace frontend;

namespace {

V3 at(const MeshData& m, uint32_t i) { return {m.verts[i].p[0], m.verts[i].p[1], m.verts[i].p[2]}; }

// A 24-tile map: sea along z < 6 (fishing grounds in its middle), forest in a corner, a rocky
// block, and a plateau.
TerrainSource smallMap() {
    TerrainSource t;
    t.size = 24;
    t.kind = [](int x, int z) {
        if (z < 6) return x >= 10 && x < 14 && z < 3 ? Ground::Fish : Ground::Water;
        if (x >= 18 && z >= 18) return Ground::Forest;
        if (x < 4 && z >= 18) return Ground::Blocked;
        return Ground::Land;
    };
    t.height = [](int x, int z) { return x >= 8 && x < 14 && z >= 12 && z < 18 ? 0.7f : 0.2f; };
    t.revision = 1;
    t.margin = 8;
    return t;
}

}  // namespace

TEST(CityMesh, EveryUnitShapeIsClosedAndFacesOutwards) {
    // Culling drops the faces that point away from the view: a triangle wound the wrong way
    // shows the shape hollow from the front, and one lit from inside shows it dark. The round
    // shapes are checked with each number of sides they can be drawn with.
    struct Drawn {
        int s, sides;
        MeshData m;
    };
    std::vector<Drawn> shapes;
    for (int s = 0; s < static_cast<int>(Shape::Count); ++s) {
        shapes.push_back({s, 0, unitShape(static_cast<Shape>(s))});
        for (int n = 4; n < fullSides(static_cast<Shape>(s)); ++n)
            shapes.push_back({s, n, roundShape(static_cast<Shape>(s), n)});
    }
    for (const auto& [s, sides, m] : shapes) {
        SCOPED_TRACE("sides " + std::to_string(sides));
        ASSERT_FALSE(m.idx.empty()) << "shape " << s;
        ASSERT_EQ(m.idx.size() % 3, 0u);
        // The building shapes are convex around one point; trees are made of several parts.
        const bool convex = s <= static_cast<int>(Shape::Puff);
        for (size_t i = 0; i < m.idx.size(); i += 3) {
            V3 a = at(m, m.idx[i]), b = at(m, m.idx[i + 1]), c = at(m, m.idx[i + 2]);
            V3 n = cross(b - a, c - a);
            EXPECT_GT(std::sqrt(dot(n, n)), 1e-5f) << "shape " << s << " has a degenerate triangle " << i / 3;
            V3 lit{0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                const Vtx& v = m.verts[m.idx[i + static_cast<size_t>(k)]];
                lit = lit + V3{v.n[0], v.n[1], v.n[2]};
            }
            EXPECT_GT(dot(n, lit), 0) << "shape " << s << " triangle " << i / 3 << " is lit from behind";
            V3 mid = (a + b + c) * (1.0f / 3.0f);
            if (convex) {
                EXPECT_GT(dot(n, mid - V3{0, 0.3f, 0}), 0)
                    << "shape " << s << " triangle " << i / 3 << " faces inwards";
            }
        }
        for (const Vtx& v : m.verts) {
            EXPECT_GE(v.p[1], -1e-5f);
            EXPECT_LE(v.p[1], 1 + 1e-5f);
        }
    }
}

TEST(CityMesh, GroundIsContinuousAndFollowsTheTiles) {
    GroundMesh g = buildGround(smallMap());
    ASSERT_EQ(g.size, 24);
    ASSERT_FALSE(g.ground.idx.empty());
    ASSERT_FALSE(g.water.idx.empty()) << "the sea is drawn";
    // The middle of the plateau stands at its height, the open land at its own, and the slope
    // between is smooth: no step at the plateau's edge.
    EXPECT_NEAR(g.heightAt(11, 15), 0.7f, 0.01f);
    EXPECT_NEAR(g.heightAt(4, 10), 0.2f, 0.01f);
    float edge = g.heightAt(8, 15);
    EXPECT_GT(edge, 0.25f);
    EXPECT_LT(edge, 0.65f);
    // Under the sea the bed lies below the water, on land above it.
    EXPECT_LT(g.heightAt(12, 1), kWaterLevel - 0.3f);
    EXPECT_GT(g.heightAt(12, 10), kWaterLevel);
    // Every chunk's triangles index real vertices.
    for (uint32_t i : g.ground.idx) ASSERT_LT(i, g.ground.verts.size());
    for (uint32_t i : g.water.idx) ASSERT_LT(i, g.water.verts.size());
}

TEST(CityMesh, GroundColoursBeachesAndFishingWaters) {
    GroundMesh g = buildGround(smallMap());
    // The map's corners come after the margin's (two, every 4 tiles) in the texture.
    const size_t off = 2, nx = off + 25 + 2;
    ASSERT_EQ(static_cast<size_t>(g.texSize), nx);
    auto brightness = [&](int x, int z) {
        uint32_t c = g.texture[(off + static_cast<size_t>(z)) * nx + off + static_cast<size_t>(x)];
        return (c & 255) + ((c >> 8) & 255) + ((c >> 16) & 255);
    };
    // Sand is lighter than the grass inland.
    EXPECT_GT(brightness(12, 7), brightness(5, 12) + 30);
    // A fish shoal swims over the fishing grounds and nowhere else.
    ASSERT_FALSE(g.shoals.empty());
    for (V3 s : g.shoals) {
        EXPECT_GE(s.x, 10);
        EXPECT_LT(s.x, 14.5f);
        EXPECT_LT(s.z, 3.5f);
    }
}

namespace {

// Far away a lone tree is a plain cone.
bool isTree(int s) {
    return s == static_cast<int>(Shape::Cone) || s == static_cast<int>(Shape::Pine) ||
           s == static_cast<int>(Shape::Broadleaf) || s == static_cast<int>(Shape::Cypress) ||
           s == static_cast<int>(Shape::Grove) || s == static_cast<int>(Shape::Wood);
}

// Trees of a detail set standing on tiles that pass a test.
template <class F>
size_t treesWhere(const std::array<std::vector<Instance>, kShapes>& set, F onTile) {
    size_t n = 0;
    for (int s = 0; s < kShapes; ++s)
        if (isTree(s))
            for (const Instance& in : set[static_cast<size_t>(s)])
                if (onTile(static_cast<int>(std::floor(in.at(0, 3))),
                           static_cast<int>(std::floor(in.at(2, 3)))))
                    ++n;
    return n;
}

size_t triangles(const std::array<std::vector<Instance>, kShapes>& set) {
    size_t n = 0;
    for (int s = 0; s < kShapes; ++s)
        if (isTree(s) || s == static_cast<int>(Shape::Shrub))
            n += set[static_cast<size_t>(s)].size() * unitShape(static_cast<Shape>(s)).idx.size() / 3;
    return n;
}

bool sameInstances(const std::array<std::vector<Instance>, kShapes>& a,
                   const std::array<std::vector<Instance>, kShapes>& b) {
    for (int s = 0; s < kShapes; ++s) {
        const auto &x = a[static_cast<size_t>(s)], &y = b[static_cast<size_t>(s)];
        if (x.size() != y.size() ||
            (!x.empty() && std::memcmp(x.data(), y.data(), x.size() * sizeof(Instance)) != 0))
            return false;
    }
    return true;
}

}  // namespace

TEST(CityMesh, ForestsStandThickAndGiveWayToBuildings) {
    TerrainSource t = smallMap();
    GroundMesh g = buildGround(t);
    auto inWood = [](int x, int z) { return x >= 18 && z >= 18; };
    // Open land next to the wood may hold a young tree; nothing stands further out.
    auto byWood = [](int x, int z) { return (x == 17 && z >= 18) || (z == 17 && x >= 18); };
    const size_t near = treesWhere(g.detail, inWood);
    EXPECT_GT(near, 36u * 2) << "a wood, not one or two trees a tile on its 36 tiles";
    EXPECT_EQ(treesWhere(g.detail, [&](int x, int z) { return !inWood(x, z) && !byWood(x, z); }), 0u);
    EXPECT_EQ(treesWhere(g.detailFar, [&](int x, int z) { return !inWood(x, z); }), 0u);
    EXPECT_GT(treesWhere(g.detailFar, inWood), 0u) << "the wood still shows far away";
    EXPECT_LT(triangles(g.detailFar) * 3, triangles(g.detail)) << "far away the wood is much cheaper";
    // Several kinds of tree, and undergrowth.
    int kinds = 0;
    for (Shape s : {Shape::Pine, Shape::Broadleaf, Shape::Cypress})
        kinds += !g.detail[static_cast<size_t>(s)].empty();
    EXPECT_EQ(kinds, 3);
    EXPECT_FALSE(g.detail[static_cast<size_t>(Shape::Shrub)].empty());

    // The same city draws the same wood; another seed another one.
    GroundMesh again = buildGround(t);
    EXPECT_TRUE(sameInstances(g.detail, again.detail));
    EXPECT_TRUE(sameInstances(g.detailFar, again.detailFar));
    TerrainSource other = t;
    other.seed = 2;
    EXPECT_FALSE(sameInstances(g.detail, buildGround(other).detail));

    // A building on part of the wood: its tiles lose their trees, near and far, and the far
    // groves that would reach over it turn into single crowns.
    t.occupied = [](int x, int z) { return x >= 18 && x < 21 && z >= 18; };
    t.occupancy = 2;
    buildDetails(t, g);
    auto built = [](int x, int z) { return x >= 18 && x < 21 && z >= 18; };
    EXPECT_EQ(treesWhere(g.detail, built), 0u);
    EXPECT_EQ(treesWhere(g.detailFar, built), 0u);
    for (const Instance& in : g.detailFar[static_cast<size_t>(Shape::Grove)])
        EXPECT_GE(in.at(0, 3) - 1, 21 - 0.01f) << "a grove spans two tiles each way from its low corner";
    EXPECT_GT(treesWhere(g.detail, [](int x, int z) { return x >= 21 && z >= 18; }), 0u);
    // Next to it the trees and bushes stay small: no crown reaches into its tiles, and the open
    // land against it grows no young trees.
    for (const Instance& in : g.detail[static_cast<size_t>(Shape::Shrub)])
        EXPECT_FALSE(in.at(0, 3) >= 17 && in.at(0, 3) < 18 && in.at(2, 3) >= 18)
            << "a bush against the building";
    EXPECT_EQ(treesWhere(g.detail, [](int x, int z) { return x == 17 && z >= 18; }), 0u);
    for (Shape s : {Shape::Pine, Shape::Broadleaf, Shape::Cypress, Shape::Shrub})
        for (const Instance& in : g.detail[static_cast<size_t>(s)]) {
            float halfWidth = std::sqrt(in.at(0, 0) * in.at(0, 0) + in.at(2, 0) * in.at(2, 0)) / 2;
            if (in.at(0, 3) >= 21 && in.at(2, 3) >= 18) {
                EXPECT_GT(in.at(0, 3) - halfWidth, 21 - 0.1f);
            }
        }
    // Built over entirely, the wood is gone.
    t.occupied = [](int x, int z) { return x >= 18 && z >= 18; };
    t.occupancy = 3;
    buildDetails(t, g);
    EXPECT_EQ(treesWhere(g.detail, inWood), 0u);
    EXPECT_EQ(treesWhere(g.detailFar, inWood), 0u);
}

namespace {

// Every part of a look in a footprint of 1 x 1, as one mesh.
MeshData wholeLook(const std::vector<Part>& look) {
    MeshData d;
    for (const Part& p : look) {
        const float white[4] = {1, 1, 1, 1};
        appendPlaced(d, unitShape(p.shape), partInUnit(p), white);
    }
    return d;
}

int facing(const MeshData& m, V3 eye) {
    int n = 0;
    for (size_t i = 0; i < m.idx.size(); i += 3) {
        V3 a = at(m, m.idx[i]), b = at(m, m.idx[i + 1]), c = at(m, m.idx[i + 2]);
        if (dot(cross(b - a, c - a), eye - a) > 1e-7f) ++n;
    }
    return n;
}

}  // namespace

TEST(CityMesh, FacesLeftOutForASideOfTheEyeNeverFaceAnEyeThere) {
    // A building's mesh for one side of the eye drops faces turned away from it; from any eye on
    // that side it must show every face the whole mesh shows: upright faces for an eye at any
    // height, and faces turned down as well for an eye above the building.
    const float along[3][2] = {{-6, -0.3f}, {0.15f, 0.85f}, {1.3f, 9}};
    const struct {
        const char* rule;
        MeshData (*keep)(const MeshData&, int);
        bool fromAbove;
    } rules[] = {{"upright", withoutFacesTurnedAway, false},
                 {"from above", withoutFacesTurnedAwayFromAbove, true}};
    for (const auto& rule : rules)
        for (int kind = 0; kind < 31; ++kind)
            for (int variant = 0; variant < 2; ++variant) {
                MeshData whole = wholeLook(buildingLook(kind, variant));
                float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f, top = 0;
                for (const Vtx& v : whole.verts) {
                    x0 = std::min(x0, v.p[0]), x1 = std::max(x1, v.p[0]);
                    z0 = std::min(z0, v.p[2]), z1 = std::max(z1, v.p[2]);
                    top = std::max(top, v.p[1]);
                }
                const std::vector<float> heights = rule.fromAbove
                                                       ? std::vector<float>{top + 0.01f, top + 2, 40}
                                                       : std::vector<float>{0.3f, 2.5f, 40};
                for (int side = 0; side < 9; ++side) {
                    MeshData kept = rule.keep(whole, side);
                    if (side == 4) {
                        EXPECT_EQ(kept.idx.size(), whole.idx.size()) << "nothing is dropped over it";
                    }
                    // Sample eyes in the side's region of the look's own bounds.
                    auto span = [&](int s, float lo, float hi, int k) {
                        float t = along[s][k];
                        return s == 0 ? lo + t : (s == 2 ? hi + t - 1 : lo + (hi - lo) * t);
                    };
                    for (int i = 0; i < 2; ++i)
                        for (int j = 0; j < 2; ++j)
                            for (float y : heights) {
                                V3 eye{span(side / 3, x0, x1, i), y, span(side % 3, z0, z1, j)};
                                EXPECT_EQ(facing(kept, eye), facing(whole, eye))
                                    << rule.rule << ": kind " << kind << " look " << variant << " side "
                                    << side << " eye " << eye.x << " " << eye.y << " " << eye.z;
                            }
                }
            }
    // Seen from a corner, a plain block loses the two walls turned away, and a ball seen from
    // above also the far faces of its lower half.
    MeshData block = unitShape(Shape::Box);
    EXPECT_EQ(withoutFacesTurnedAway(block, 0).idx.size(), block.idx.size() - 12);
    EXPECT_EQ(withoutFacesTurnedAwayFromAbove(block, 0).idx.size(), block.idx.size() - 12);
    MeshData ball = unitShape(Shape::Blob);
    EXPECT_EQ(withoutFacesTurnedAway(ball, 0).idx.size(), ball.idx.size()) << "no upright faces";
    EXPECT_LT(withoutFacesTurnedAwayFromAbove(ball, 0).idx.size(), ball.idx.size());
}

TEST(CityMesh, SideOfTheEyeFollowsTheBuildingsTurnAndStretch) {
    // The eye is placed at known points of the building's own frame and must be found there.
    struct Case {
        V3 local;
        int side;
    };
    const Case cases[] = {{{-0.5f, 4, 0.5f}, 1}, {{2, 4, -3}, 6},  {{0.5f, 9, 0.5f}, 4},
                          {{0.9f, 1, 1.2f}, 5},  {{-3, 2, -3}, 0}, {{1.1f, 3, 0.2f}, 7}};
    for (int quarter = 0; quarter < 4; ++quarter)
        for (V3 size : {V3{1, 1, 1}, V3{2, 1, 3}}) {
            M4 m = translate({10, 0.2f, 20}) * rotateY(90.0f * static_cast<float>(quarter)) * scale(size);
            for (const Case& c : cases) {
                V3 eye{m(0, 0) * c.local.x + m(0, 1) * c.local.y + m(0, 2) * c.local.z + m(0, 3),
                       m(1, 0) * c.local.x + m(1, 1) * c.local.y + m(1, 2) * c.local.z + m(1, 3),
                       m(2, 0) * c.local.x + m(2, 1) * c.local.y + m(2, 2) * c.local.z + m(2, 3)};
                EXPECT_EQ(sideOfEye(m, eye, 0, 0, 1, 1), c.side)
                    << "quarter " << quarter << " size " << size.x << "x" << size.z << " at " << c.local.x
                    << " " << c.local.z;
            }
        }
}

namespace {

// A part's unit shape placed in its box of the footprint, and its triangles as sorted corners.
std::vector<std::array<float, 9>> placedTriangles(const Part& p, Shape s) {
    std::vector<std::array<float, 9>> out;
    if (s == Shape::Count) return out;
    MeshData d;
    const float white[4] = {1, 1, 1, 1};
    appendPlaced(d, unitShape(s), partInUnit(p), white);
    for (size_t t = 0; t < d.idx.size(); t += 3) {
        std::array<std::array<float, 3>, 3> c;
        for (size_t k = 0; k < 3; ++k)
            for (int r = 0; r < 3; ++r) c[k][static_cast<size_t>(r)] = d.verts[d.idx[t + k]].p[r];
        std::sort(c.begin(), c.end());
        out.push_back({c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2]});
    }
    return out;
}

float topArea(const std::vector<std::array<float, 9>>& tris) {
    float a = 0;
    for (const auto& t : tris) {
        V3 p{t[0], t[1], t[2]}, q{t[3], t[4], t[5]}, r{t[6], t[7], t[8]};
        V3 n = cross(q - p, r - p);
        if (std::fabs(n.y) > 0.99f * std::sqrt(dot(n, n))) a += std::fabs(n.y) / 2;
    }
    return a;
}

}  // namespace

TEST(CityMesh, PartsSeenFromAfarLoseOnlyFacesThinnerThanAPixel) {
    // From the nearest distance a lighter look is drawn at, a face it leaves out must be less
    // than a pixel tall (the footprint only stretches a part along the ground), and a plate keeps
    // all of its top.
    int lightened = 0;
    for (float nearest : {45.0f, 75.0f})
        for (int kind = 0; kind < 31; ++kind)
            for (int variant = 0; variant < 2; ++variant)
                for (const Part& p : buildingLook(kind, variant)) {
                    // A part is drawn in its own shape, or without its top when another covers it.
                    std::vector<Shape> drawnAs{p.shape};
                    if (p.shape == Shape::Box) drawnAs.push_back(Shape::Walls);
                    if (p.shape == Shape::Cyl) drawnAs.push_back(Shape::Post);
                    for (Shape s : drawnAs) {
                        const Shape far = shapeFromAfar(p, s, nearest);
                        if (far == s || far == Shape::Puff) continue;
                        ++lightened;
                        auto full = placedTriangles(p, s), kept = placedTriangles(p, far);
                        EXPECT_NEAR(topArea(kept), topArea(full), 1e-5f) << "kind " << kind;
                        for (const auto& t : full) {
                            if (std::find(kept.begin(), kept.end(), t) != kept.end()) continue;
                            float tall = std::max({t[1], t[4], t[7]}) - std::min({t[1], t[4], t[7]});
                            EXPECT_LT(tall, tilesPerPixel(nearest))
                                << "kind " << kind << " look " << variant << " loses a face " << tall
                                << " tall at " << nearest;
                        }
                    }
                }
    EXPECT_GT(lightened, 0) << "the fields' and gardens' plates lose their edges far away";
    // Close up nothing changes, and a part a pixel tall keeps its sides.
    const Part plate{0, 0, 1, 1, 0, 0.03f, 0};
    EXPECT_EQ(shapeFromAfar(plate, Shape::Box, 8), Shape::Box);
    EXPECT_EQ(shapeFromAfar(plate, Shape::Box, 75), Shape::Lid);
    const Part wall{0, 0, 1, 1, 0, tilesPerPixel(75) * 1.2f, 0};
    EXPECT_EQ(shapeFromAfar(wall, Shape::Box, 75), Shape::Box);
    EXPECT_EQ(shapeFromAfar(wall, Shape::Walls, 75), Shape::Walls);
}

TEST(CityMesh, ATrunkEndingInsideACrownIsFoundOnlyWhenItIs) {
    const Part crown{0.38f, 0.38f, 0.62f, 0.62f, 0.22f, 0.62f, 0, Shape::Blob};
    auto trunk = [](float x, float z, float r, float y1) {
        return Part{x - r, z - r, x + r, z + r, 0, y1, 0, Shape::Cyl};
    };
    const struct {
        Part trunk;
        bool inside;
    } cases[] = {
        {trunk(0.5f, 0.5f, 0.025f, 0.3f), true},    // an olive's trunk under its crown
        {trunk(0.5f, 0.5f, 0.025f, 0.5f), true},    // up into the narrower top
        {trunk(0.5f, 0.5f, 0.025f, 0.2f), false},   // ends below the crown
        {trunk(0.5f, 0.5f, 0.025f, 0.65f), false},  // pokes out of its top
        {trunk(0.5f, 0.5f, 0.1f, 0.24f), false},    // wider than the crown's base
        {trunk(0.6f, 0.5f, 0.025f, 0.3f), false},   // off to the crown's edge
    };
    // The round top's rim, checked against the faces of the ball of five sides and of six.
    auto rimInside = [&](const Part& t, Shape ball) {
        MeshData b;
        const float white[4] = {1, 1, 1, 1};
        appendPlaced(b, unitShape(ball), partInUnit(crown), white);
        for (int k = 0; k < 24; ++k) {
            float a = 6.2831853f * static_cast<float>(k) / 24;
            V3 q{(t.x0 + t.x1) / 2 + std::cos(a) * (t.x1 - t.x0) / 2, t.y1,
                 (t.z0 + t.z1) / 2 + std::sin(a) * (t.z1 - t.z0) / 2};
            for (size_t i = 0; i < b.idx.size(); i += 3) {
                V3 p0 = at(b, b.idx[i]), n = cross(at(b, b.idx[i + 1]) - p0, at(b, b.idx[i + 2]) - p0);
                if (dot(n, q - p0) > 0) return false;
            }
        }
        return true;
    };
    for (const auto& c : cases) {
        EXPECT_EQ(endsInsideCrown(c.trunk, crown), c.inside) << "trunk up to " << c.trunk.y1;
        if (c.inside) {
            EXPECT_TRUE(rimInside(c.trunk, Shape::Blob));
            EXPECT_TRUE(rimInside(c.trunk, Shape::Puff));
        }
    }
    EXPECT_FALSE(
        endsInsideCrown(trunk(0.5f, 0.5f, 0.025f, 0.3f), Part{0.38f, 0.38f, 0.62f, 0.62f, 0.22f, 0.62f, 0}))
        << "a block is not a crown";
}

TEST(CityMesh, AFaceRepeatedInOnePlaceIsKeptOnce) {
    // Faces by their corners in winding order, starting from the smallest corner.
    auto faces = [](const MeshData& m) {
        std::vector<std::array<float, 9>> out;
        for (size_t t = 0; t < m.idx.size(); t += 3) {
            size_t first = 0;
            for (size_t k = 1; k < 3; ++k)
                if (std::lexicographical_compare(m.verts[m.idx[t + k]].p, m.verts[m.idx[t + k]].p + 3,
                                                 m.verts[m.idx[t + first]].p,
                                                 m.verts[m.idx[t + first]].p + 3))
                    first = k;
            std::array<float, 9> f;
            for (size_t k = 0; k < 3; ++k)
                for (size_t c = 0; c < 3; ++c) f[k * 3 + c] = m.verts[m.idx[t + (first + k) % 3]].p[c];
            out.push_back(f);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    int repeated = 0;
    for (int kind = 0; kind < 31; ++kind)
        for (int variant = 0; variant < 2; ++variant) {
            MeshData whole = wholeLook(buildingLook(kind, variant));
            auto before = faces(whole), after = faces(withoutRepeatedFaces(whole));
            auto distinct = before;
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            EXPECT_EQ(after, distinct) << "kind " << kind << " look " << variant;
            repeated += static_cast<int>(before.size() - distinct.size());
        }
    EXPECT_GT(repeated, 0) << "a temple's corner columns stand in two of its colonnades";
    // The same corners wound the other way are another face (seen from the other side).
    MeshData two = unitShape(Shape::Lid);
    const size_t n = two.idx.size();
    for (size_t i = 0; i < n; i += 3)
        two.idx.insert(two.idx.end(), {two.idx[i], two.idx[i + 2], two.idx[i + 1]});
    EXPECT_EQ(withoutRepeatedFaces(two).idx.size(), two.idx.size());
}

TEST(CityMesh, MergedRectanglesCoverEveryMarkedCellOnceAndOnlyAlikeCells) {
    struct Case {
        const char* what;
        std::vector<const char*> rows;  // '.' unmarked, a letter a marked cell of that kind
        size_t rectangles;              // how many come out
    };
    const std::vector<Case> cases = {
        {"nothing marked", {"...", "..."}, 0},
        {"all one kind", {"aaaa", "aaaa", "aaaa"}, 1},
        {"two kinds side by side", {"aabb", "aabb"}, 2},
        {"an L", {"a..", "a..", "aaa"}, 2},
        {"a hole in the middle", {"aaa", "a.a", "aaa"}, 4},
        {"alternating kinds", {"abab", "baba"}, 8},
        {"one row", {"aaaaaaa"}, 1},
    };
    for (const Case& c : cases) {
        const size_t nx = c.rows.size(), nz = std::strlen(c.rows[0]);
        std::vector<uint8_t> cells(nx * nz);
        for (size_t a = 0; a < nx; ++a)
            for (size_t b = 0; b < nz; ++b) cells[a * nz + b] = c.rows[a][b] != '.';
        std::vector<int> covered(nx * nz, 0);
        size_t count = 0;
        mergeRectangles(
            cells, nx, nz,
            [&](size_t a0, size_t a1, size_t b0, size_t b1) { return c.rows[a0][b0] == c.rows[a1][b1]; },
            [&](size_t a0, size_t a1, size_t b0, size_t b1) {
                ++count;
                ASSERT_LE(a0, a1) << c.what;
                ASSERT_LE(b0, b1) << c.what;
                for (size_t a = a0; a <= a1; ++a)
                    for (size_t b = b0; b <= b1; ++b) {
                        ++covered[a * nz + b];
                        EXPECT_EQ(c.rows[a][b], c.rows[a0][b0]) << c.what << ": cell " << a << "," << b;
                    }
            });
        EXPECT_EQ(count, c.rectangles) << c.what;
        for (size_t a = 0; a < nx; ++a)
            for (size_t b = 0; b < nz; ++b) {
                EXPECT_EQ(covered[a * nz + b], c.rows[a][b] != '.' ? 1 : 0)
                    << c.what << ": cell " << a << "," << b;
                EXPECT_EQ(cells[a * nz + b], 0) << c.what << ": the marks are used up";
            }
    }
}

namespace {

// A wide sea: open water along z < 30 with fishing grounds in it, land beyond.
TerrainSource seaMap() {
    TerrainSource t;
    t.size = 48;
    t.kind = [](int x, int z) {
        if (z < 30) return x >= 20 && x < 26 && z >= 8 && z < 12 ? Ground::Fish : Ground::Water;
        return Ground::Land;
    };
    t.height = [](int, int z) { return 0.2f + 0.01f * static_cast<float>(std::max(0, z - 30)); };
    t.revision = 1;
    t.margin = 8;
    return t;
}

struct Tri {
    V3 a, b, c;
    uint32_t first;  // the first corner's vertex
    bool merged;     // made of corners of its own, not the grid's
    uint32_t second = 0, third = 0;
};

std::vector<Tri> trianglesOf(const GroundMesh& g, uint32_t first, uint32_t count) {
    const size_t grid = static_cast<size_t>(g.texSize) * static_cast<size_t>(g.texSize);
    std::vector<Tri> out;
    for (uint32_t i = first; i < first + count; i += 3)
        out.push_back({at(g.water, g.water.idx[i]), at(g.water, g.water.idx[i + 1]),
                       at(g.water, g.water.idx[i + 2]), g.water.idx[i], g.water.idx[i] >= grid,
                       g.water.idx[i + 1], g.water.idx[i + 2]});
    return out;
}

V3 centre(const Tri& t) { return (t.a + t.b + t.c) * (1.0f / 3); }

// Whether a point lies in a triangle, seen from above.
bool inside(const Tri& t, V3 p) {
    auto side = [](V3 a, V3 b, V3 q) { return (b.x - a.x) * (q.z - a.z) - (b.z - a.z) * (q.x - a.x); };
    float d0 = side(t.a, t.b, p), d1 = side(t.b, t.c, p), d2 = side(t.c, t.a, p);
    return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

bool sameWaterVertex(const Vtx& a, const Vtx& b) { return a.n[0] == b.n[0] && std::equal(a.c, a.c + 4, b.c); }

bool coveredBy(const std::vector<Tri>& set, V3 p) {
    return std::any_of(set.begin(), set.end(), [&](const Tri& t) { return inside(t, p); });
}

}  // namespace

TEST(CityMesh, FarSeaCoversTheNearSeaWithFewerTrianglesAndKeepsItsColours) {
    GroundMesh g = buildGround(seaMap());
    const size_t grid = static_cast<size_t>(g.texSize) * static_cast<size_t>(g.texSize);
    size_t nearDeep = 0, farDeep = 0, nearShallow = 0, farShallow = 0, merged = 0, strips = 0;
    for (const GroundChunk& ch : g.chunks) {
        auto deep = trianglesOf(g, ch.deepFirst, ch.deepCount),
             farSea = trianglesOf(g, ch.deepCoarseFirst, ch.deepCoarseCount);
        auto shallow = trianglesOf(g, ch.waterFirst, ch.waterCount),
             farShallows = trianglesOf(g, ch.shallowCoarseFirst, ch.shallowCoarseCount);
        nearDeep += deep.size();
        farDeep += farSea.size();
        nearShallow += shallow.size();
        farShallow += farShallows.size();
        // Far away, the same water is drawn: no hole in the open sea, no shallows missing, and
        // the see-through water never lies over the opaque (it would darken it twice).
        for (const Tri& t : deep) {
            EXPECT_TRUE(coveredBy(farSea, centre(t))) << centre(t).x << "," << centre(t).z;
            EXPECT_FALSE(coveredBy(farShallows, centre(t))) << centre(t).x << "," << centre(t).z;
        }
        for (const Tri& t : shallow)
            EXPECT_TRUE(coveredBy(farShallows, centre(t))) << centre(t).x << "," << centre(t).z;
        // A merged stretch of sea is either all one colour and one height of waves, every corner
        // of the grid it covers like its own, or a strip along the shore that changes only
        // across: every corner of the half-resolution grid (even tiles) it covers has the colour
        // and waves it shows there, to within its reach under its neighbours.
        for (const Tri& t : farSea) {
            if (!t.merged) continue;
            const Vtx &va = g.water.verts[t.first], &vb = g.water.verts[t.second],
                      &vc = g.water.verts[t.third];
            const bool uniform = sameWaterVertex(va, vb) && sameWaterVertex(va, vc);
            ++(uniform ? merged : strips);
            for (size_t v = 0; v < grid; ++v) {
                const Vtx& corner = g.water.verts[v];
                V3 p = at(g.water, static_cast<uint32_t>(v));
                if (!inside(t, p)) continue;
                if (uniform) {
                    EXPECT_TRUE(sameWaterVertex(corner, va)) << "at " << p.x << "," << p.z;
                    continue;
                }
                if (std::fmod(p.x, 2.0f) != 0 || std::fmod(p.z, 2.0f) != 0) continue;
                // Where the corner lies between the triangle's three, by area.
                auto area = [](V3 a, V3 b, V3 c) {
                    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
                };
                const float whole = area(t.a, t.b, t.c), wa = area(p, t.b, t.c) / whole,
                            wb = area(t.a, p, t.c) / whole, wc = 1 - wa - wb;
                EXPECT_NEAR(corner.n[0], wa * va.n[0] + wb * vb.n[0] + wc * vc.n[0], 0.02f)
                    << "waves at " << p.x << "," << p.z;
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(corner.c[k], wa * va.c[k] + wb * vb.c[k] + wc * vc.c[k], 0.02f)
                        << "colour at " << p.x << "," << p.z;
            }
        }
    }
    EXPECT_GT(merged, 0u);
    EXPECT_GT(strips, 0u) << "the sea along the straight shore";
    EXPECT_LT(farDeep * 4, nearDeep) << "the open sea far away is a few large quads";
    EXPECT_LT(farShallow, nearShallow) << "the shore's water far away is two by two tiles a quad";
}

TEST(CityMesh, TheWaterIsOpaqueAndTheBedUnderItIsLeftOut) {
    GroundMesh g = buildGround(seaMap());
    // The water hides what lies under it: the bed's colour is in its own over the shallows.
    for (const Vtx& v : g.water.verts) ASSERT_EQ(v.c[3], 1.0f);
    size_t bed = 0;
    for (const GroundChunk& ch : g.chunks) {
        std::vector<Tri> water;
        for (auto [first, count] : {std::pair{ch.deepFirst, ch.deepCount}, {ch.waterFirst, ch.waterCount}})
            for (const Tri& t : trianglesOf(g, first, count)) water.push_back(t);
        // Two triangles a quad, a cell or a flat rectangle.
        for (uint32_t i = ch.first; i + 5 < ch.first + ch.count; i += 6) {
            float lo = 1e9f, hi = -1e9f;
            for (uint32_t k = i; k < i + 6; ++k) {
                lo = std::min(lo, at(g.ground, g.ground.idx[k]).y);
                hi = std::max(hi, at(g.ground, g.ground.idx[k]).y);
            }
            V3 a = at(g.ground, g.ground.idx[i]), c = at(g.ground, g.ground.idx[i + 2]);
            // Ground all under the troughs of the waves is never seen.
            EXPECT_GE(hi, kWaterLevel - 0.06f) << a.x << "," << a.z;
            // Ground under the water's level is under the water.
            if (lo >= kWaterLevel) continue;
            ++bed;
            EXPECT_TRUE(coveredBy(water, (a + c) * 0.5f)) << a.x << "," << a.z;
        }
    }
    EXPECT_GT(bed, 0u) << "the beach goes down into the water";
}

TEST(CityMesh, APlinthReachesUnderTheGroundOrJustUnderTheWavesOfOpaqueWater) {
    GroundMesh g = buildGround(seaMap());
    // The lowest ground the footprint and two tiles around it stand on (where the coarse ground
    // of the distance and a line of sight into the water can reach).
    auto lowest = [&](float x0, float z0, float x1, float z1) {
        float lo = 1e9f;
        for (float x = x0 - 2; x <= x1 + 2; x += 0.25f)
            for (float z = z0 - 2; z <= z1 + 2; z += 0.25f) lo = std::min(lo, g.heightAt(x, z));
        return lo;
    };
    struct Case {
        const char* what;
        float x0, z0;
        bool openSea;  // only water too deep to see through around it
    };
    const std::vector<Case> cases = {
        {"on the open sea", 30, 10, true},
        {"in the fishing grounds", 21, 8, true},
        {"on the water off the beach", 30, 24, true},
        {"on the shallows by the beach", 30, 28, false},
        {"on the beach", 30, 30, false},
        {"on the rising land", 30, 40, false},
        {"at the map's edge", 46, 44, false},
    };
    for (const Case& c : cases) {
        const float x1 = c.x0 + 2, z1 = c.z0 + 2;
        float foot = plinthFoot(g, c.x0, c.z0, x1, z1), lo = lowest(c.x0, c.z0, x1, z1);
        if (c.openSea) {
            EXPECT_LT(foot, kWaterLevel - 0.04f) << c.what << ": under the troughs of the waves";
            EXPECT_GT(foot, kWaterLevel - 0.1f) << c.what << ": not down to the sea bed";
            EXPECT_LT(lo, kWaterLevel - 0.1f) << c.what << ": the case is under water";
        } else {
            EXPECT_LT(foot, lo) << c.what << ": no gap under it";
            EXPECT_GT(foot, lo - 0.1f) << c.what << ": not much deeper than the ground";
        }
    }
}

TEST(CityMesh, FarGroundCoversTheNearGroundAndMergesOnlyFlatStretchesAndStrips) {
    GroundMesh g = buildGround(smallMap());
    auto tris = [&](uint32_t first, uint32_t count) {
        std::vector<Tri> out;
        for (uint32_t i = first; i < first + count; i += 3)
            out.push_back({at(g.ground, g.ground.idx[i]), at(g.ground, g.ground.idx[i + 1]),
                           at(g.ground, g.ground.idx[i + 2]), g.ground.idx[i], false, g.ground.idx[i + 1],
                           g.ground.idx[i + 2]});
        return out;
    };
    size_t nearCount = 0, farCount = 0, wide = 0, strips = 0;
    for (const GroundChunk& ch : g.chunks) {
        auto fine = tris(ch.first, ch.count), coarse = tris(ch.coarseFirst, ch.coarseCount);
        nearCount += fine.size();
        farCount += coarse.size();
        for (const Tri& t : fine)
            EXPECT_TRUE(coveredBy(coarse, centre(t))) << centre(t).x << "," << centre(t).z;
        for (const Tri& t : coarse) {
            float span = std::max({std::fabs(t.a.x - t.b.x), std::fabs(t.b.x - t.c.x),
                                   std::fabs(t.a.z - t.b.z), std::fabs(t.b.z - t.c.z)});
            auto onMap = [](V3 p) { return p.x >= 0 && p.z >= 0 && p.x <= 24 && p.z <= 24; };
            // A cell of the half-resolution grid, or of the margin's coarser one.
            if (span <= 2.01f || !onMap(t.a) || !onMap(t.b) || !onMap(t.c)) continue;
            // Wider than a cell: a flat stretch, every ground corner under it at its height, or a
            // strip of sloping ground that changes only across it, every corner of the
            // half-resolution grid (even tiles) under it on it and lit as it is there.
            const bool flat = t.a.y == t.b.y && t.b.y == t.c.y;
            ++(flat ? wide : strips);
            const Vtx &va = g.ground.verts[t.first], &vb = g.ground.verts[t.second],
                      &vc = g.ground.verts[t.third];
            for (uint32_t v = 0; v < g.ground.verts.size(); ++v) {
                V3 p = at(g.ground, v);
                if (!inside(t, p)) continue;
                if (flat) {
                    EXPECT_EQ(p.y, t.a.y) << p.x << "," << p.z;
                    continue;
                }
                if (std::fmod(p.x, 2.0f) != 0 || std::fmod(p.z, 2.0f) != 0) continue;
                auto area = [](V3 a, V3 b, V3 c) {
                    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
                };
                const float whole = area(t.a, t.b, t.c), wa = area(p, t.b, t.c) / whole,
                            wb = area(t.a, p, t.c) / whole, wc = 1 - wa - wb;
                EXPECT_NEAR(p.y, wa * t.a.y + wb * t.b.y + wc * t.c.y, 1e-4f) << p.x << "," << p.z;
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(g.ground.verts[v].n[k], wa * va.n[k] + wb * vb.n[k] + wc * vc.n[k], 1e-4f)
                        << "light at " << p.x << "," << p.z;
            }
        }
    }
    EXPECT_GT(wide, 0u) << "the open land far away is a few large quads";
    EXPECT_GT(strips, 0u) << "the slopes of a straight beach far away are long strips";
    EXPECT_LT(farCount * 2, nearCount + 1) << "far away the ground is at most half the triangles";
}

TEST(CityMesh, APlinthLosesItsTopOnlyUnderALookThatCoversItAtEveryDistance) {
    auto part = [](float x0, float z0, float x1, float z1, float y0, float y1, Shape s = Shape::Box,
                   bool fine = false,
                   bool roof = false) { return Part{x0, z0, x1, z1, y0, y1, 0xFFFFFF, s, fine, roof}; };
    const Part body = part(0.1f, 0.2f, 0.9f, 0.8f, 0, 0.8f), field = part(0, 0, 1, 1, 0, 0.03f);
    struct Case {
        const char* what;
        std::vector<Part> look;
        float cover;
    };
    const std::vector<Case> cases = {
        {"a field over the whole footprint", {field, body}, 0.03f},
        {"a floor drawn second", {body, field}, 0.03f},
        {"a house standing back from its edges", {body}, 0},
        {"a floor drawn third: left out far away", {body, body, field}, 0},
        {"a floor that is a detail", {part(0, 0, 1, 1, 0, 0.03f, Shape::Box, true)}, 0},
        {"a floor after a detail: left out far away",
         {part(0.4f, 0.4f, 0.6f, 0.6f, 0, 1, Shape::Post, true), field},
         0},
        {"a roof over the whole footprint", {part(0, 0, 1, 1, 0, 0.5f, Shape::Box, false, true)}, 0},
        {"a round floor", {part(0, 0, 1, 1, 0, 0.03f, Shape::Cyl)}, 0},
        {"a platform above the plinth's top", {part(0, 0, 1, 1, 0.1f, 0.2f)}, 0},
        {"a floor short of one edge", {part(0, 0, 1, 0.95f, 0, 0.03f)}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Renderer::plinthCover(c.look), c.cover) << c.what;
    // The game has such looks (fields, pastures), and most looks leave a terrace of plinth.
    int hidden = 0;
    for (int kind = 0; kind < 31; ++kind) hidden += Renderer::plinthCover(buildingLook(kind, 0)) > 0;
    EXPECT_GT(hidden, 0);
    EXPECT_LT(hidden, 31 / 2);
}

TEST(CityMesh, FarTextureUnfilteredShowsWhatTheFilteredTextureShows) {
    GroundMesh g = buildGround(smallMap());
    const int n = g.texSize, big = n * g.farTexels;
    ASSERT_EQ(g.farTexels, 4);
    ASSERT_EQ(g.textureFar.size(), static_cast<size_t>(big) * static_cast<size_t>(big));
    // The small texture filtered as the GL does it (texel centres at (i + 0.5) / n, clamped).
    auto channel = [&](int x, int z, int shift) {
        return static_cast<float>((g.texture[static_cast<size_t>(z * n + x)] >> shift) & 255);
    };
    auto filtered = [&](float u, float v, int shift) {
        float s = std::clamp(u * static_cast<float>(n) - 0.5f, 0.0f, static_cast<float>(n - 1)),
              t = std::clamp(v * static_cast<float>(n) - 0.5f, 0.0f, static_cast<float>(n - 1));
        int x0 = static_cast<int>(s), z0 = static_cast<int>(t), x1 = std::min(x0 + 1, n - 1),
            z1 = std::min(z0 + 1, n - 1);
        float fx = s - static_cast<float>(x0), fz = t - static_cast<float>(z0);
        float a = channel(x0, z0, shift) + (channel(x1, z0, shift) - channel(x0, z0, shift)) * fx,
              b = channel(x0, z1, shift) + (channel(x1, z1, shift) - channel(x0, z1, shift)) * fx;
        return a + (b - a) * fz;
    };
    float worst = 0;
    for (float u = 0.001f; u < 1; u += 0.0037f)
        for (float v = 0.002f; v < 1; v += 0.0041f) {
            int x = std::min(static_cast<int>(u * static_cast<float>(big)), big - 1),
                z = std::min(static_cast<int>(v * static_cast<float>(big)), big - 1);
            uint32_t near =
                g.textureFar[static_cast<size_t>(z) * static_cast<size_t>(big) + static_cast<size_t>(x)];
            for (int shift : {0, 8, 16})
                worst = std::max(
                    worst, std::fabs(static_cast<float>((near >> shift) & 255) - filtered(u, v, shift)));
        }
    // Four texels a corner: a sample is at most an eighth of a corner from its texel's middle.
    EXPECT_LT(worst, 12.0f) << "within a few steps of a channel";
    // A map too large for it keeps the filtered texture far away too.
    TerrainSource huge;
    huge.size = 520;
    huge.margin = 0;
    GroundMesh large = buildGround(huge);
    EXPECT_EQ(large.farTexels, 0);
    EXPECT_TRUE(large.textureFar.empty());
}

TEST(CityMesh, AChunkIsClearOfTheHazeOnlyWhereItChangesNoColour) {
    // The haze the shaders mix in at a point: the fog's share, squared.
    auto haze = [](V3 p, V3 eye, float start, float end) {
        V3 d = p - eye;
        float f = std::clamp((std::sqrt(dot(d, d)) - start) / std::max(end - start, 1.0f), 0.0f, 1.0f);
        return f * f;
    };
    auto chunk = [](float x0, float z0, float side, float y0 = -0.3f, float y1 = 0.4f) {
        GroundChunk ch{};
        ch.minX = x0;
        ch.minZ = z0;
        ch.maxX = x0 + side;
        ch.maxZ = z0 + side;
        ch.minY = y0;
        ch.maxY = y1;
        return ch;
    };
    struct Case {
        const char* what;
        GroundChunk ch;
        V3 eye;
        float start, end;
        bool clear;
    };
    const V3 above{64, 90, -30};
    const std::vector<Case> cases = {
        {"under the eye, the haze far off", chunk(56, -36, 16), above, 198, 495, true},
        {"the middle of the map", chunk(48, 96, 16), above, 198, 495, true},
        {"the far end of the country, a shade of haze", chunk(128, 144, 16), above, 198, 495, false},
        {"its far corner deep in the haze", chunk(128, 144, 16), above, 120, 400, false},
        {"its near corner clear, its far one not", chunk(0, 0, 16), {0, 10, 0}, 15, 40, false},
        {"the eye inside it, the haze ending close", chunk(0, 0, 16), {8, 1, 8}, 0, 5, false},
        {"a haze with no depth, beyond the chunk", chunk(0, 0, 16), {8, 20, 8}, 40, 40, true},
        {"a haze with no depth, over the chunk", chunk(0, 0, 16), {8, 20, 8}, 20, 20, false},
        {"a deep chunk: its lowest corner counts", chunk(0, 0, 4, -30, 0.4f), {2, 10, 2}, 30, 100, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clearOfHaze(c.ch, c.eye, c.start, c.end), c.clear) << c.what;
        // Clear means every point of it: its corners, edges and inside, sampled.
        if (!clearOfHaze(c.ch, c.eye, c.start, c.end)) continue;
        float worst = 0;
        for (float u = 0; u <= 1; u += 0.125f)
            for (float v = 0; v <= 1; v += 0.125f)
                for (float y : {c.ch.minY, c.ch.maxY})
                    worst = std::max(worst, haze({c.ch.minX + (c.ch.maxX - c.ch.minX) * u, y,
                                                  c.ch.minZ + (c.ch.maxZ - c.ch.minZ) * v},
                                                 c.eye, c.start, c.end));
        EXPECT_LT(worst * 255, 0.5f) << c.what;
    }
    // Not too careful either: a little nearer than where its far corner's haze reaches half a
    // step, a chunk is clear; a little further, not.
    const GroundChunk ch = chunk(0, 0, 16, 0, 0);
    const float farthest = std::sqrt(16.0f * 16 + 10 * 10 + 16.0f * 16);
    const float reach = std::sqrt(0.5f / 255) * 100;  // where f * f reaches half a step over 100
    EXPECT_TRUE(clearOfHaze(ch, {0, 10, 0}, farthest - reach + 0.2f, farthest - reach + 100.2f));
    EXPECT_FALSE(clearOfHaze(ch, {0, 10, 0}, farthest - reach - 0.2f, farthest - reach + 99.8f));
}

TEST(CityMesh, StitchesCloseTheEdgeWhereHalfResolutionMeetsFull) {
    TerrainSource t = smallMap();
    t.size = 40;
    t.margin = 16;
    t.hills = 0.8f;  // rolling everywhere: most corners lie off the lines between their neighbours
    GroundMesh g = buildGround(t);
    size_t stitched = 0, straight = 0;
    for (const GroundChunk& ch : g.chunks) {
        // The half-resolution copy's edges: each of its cells' sides two tiles long on the
        // chunk's border, with the corner between them.
        for (size_t k = 0; k < 4; ++k) {
            std::set<std::array<uint32_t, 3>> stitches;
            for (uint32_t i = ch.stitchFirst[k]; i < ch.stitchFirst[k] + ch.stitchCount[k]; i += 3) {
                std::array<uint32_t, 3> tri{g.ground.idx[i], g.ground.idx[i + 1], g.ground.idx[i + 2]};
                V3 a = at(g.ground, tri[0]), b = at(g.ground, tri[1]), c = at(g.ground, tri[2]);
                // Upright, on one line of the grid.
                if (k < 2)
                    EXPECT_TRUE(a.x == b.x && b.x == c.x);
                else
                    EXPECT_TRUE(a.z == b.z && b.z == c.z);
                std::sort(tri.begin(), tri.end());
                stitches.insert(tri);
            }
            ++stitched;
            straight += stitches.empty();
        }
    }
    // Every corner that a coarse cell's edge skips and that lies off its line is in a stitch.
    size_t countrySkips = 0;
    for (const GroundChunk& ch : g.chunks) {
        std::set<std::array<uint32_t, 3>> all;
        for (size_t k = 0; k < 4; ++k)
            for (uint32_t i = ch.stitchFirst[k]; i < ch.stitchFirst[k] + ch.stitchCount[k]; i += 3) {
                std::array<uint32_t, 3> tri{g.ground.idx[i], g.ground.idx[i + 1], g.ground.idx[i + 2]};
                std::sort(tri.begin(), tri.end());
                all.insert(tri);
            }
        for (uint32_t i = ch.coarseFirst; i < ch.coarseFirst + ch.coarseCount; i += 6) {
            // A coarse quad {a, d, c, a, c, b}: its corners a (low), b, c (high), d.
            uint32_t a = g.ground.idx[i], d = g.ground.idx[i + 1], c = g.ground.idx[i + 2],
                     b = g.ground.idx[i + 5];
            for (auto [p, q] : {std::pair{a, b}, {b, c}, {d, c}, {a, d}}) {
                V3 P = at(g.ground, p), Q = at(g.ground, q);
                bool onEdge = (P.x == Q.x && (P.x == ch.minX || P.x == ch.maxX)) ||
                              (P.z == Q.z && (P.z == ch.minZ || P.z == ch.maxZ));
                // Two cells of the map, or of the country around it (four tiles each).
                const float span = std::fabs(P.x - Q.x) + std::fabs(P.z - Q.z);
                if (!onEdge || (span != 2 && span != 8)) continue;
                countrySkips += span == 8;
                // The corner between them is the next vertex along the grid from the lower.
                V3 mid = (P + Q) * 0.5f;
                uint32_t m = 0;
                for (uint32_t v = 0; v < g.ground.verts.size(); ++v)
                    if (at(g.ground, v).x == mid.x && at(g.ground, v).z == mid.z) m = v;
                if (at(g.ground, m).y == (P.y + Q.y) / 2 ||
                    std::max({P.y, Q.y, at(g.ground, m).y}) < kWaterLevel - 0.06f)
                    continue;
                std::array<uint32_t, 3> want{p, m, q};
                std::sort(want.begin(), want.end());
                EXPECT_TRUE(all.count(want)) << "a gap at " << mid.x << "," << mid.z;
            }
        }
    }
    EXPECT_LT(straight, stitched) << "the hills need stitches somewhere";
    EXPECT_GT(countrySkips, 0u) << "the country's cells are paired too";
}

namespace {

// How far apart two convex outlines are at one height: the largest difference of their extents
// over the directions round (for convex outlines that is the furthest a point of one is from
// the other).
float outlineGap(const MeshData& a, const MeshData& b, float y) {
    auto extent = [&](const MeshData& m, float cx, float cz) {
        float e = -1e9f;
        for (const Vtx& v : m.verts)
            if (std::fabs(v.p[1] - y) < 1e-4f) e = std::max(e, v.p[0] * cx + v.p[2] * cz);
        return e;
    };
    float gap = 0;
    for (int k = 0; k < 720; ++k) {
        float t = 6.2831853f * static_cast<float>(k) / 720;
        gap = std::max(gap,
                       std::fabs(extent(a, std::cos(t), std::sin(t)) - extent(b, std::cos(t), std::sin(t))));
    }
    return gap;
}

MeshData placedOn(const Part& p, const MeshData& shape, float w, float d) {
    MeshData out;
    const float white[4] = {1, 1, 1, 1};
    appendPlaced(out, shape, scale({w, 1, d}) * partInUnit(p), white);
    return out;
}

}  // namespace

TEST(CityMesh, RoundPartsWithFewerSidesStayWithinAPixelOfTheirOutline) {
    // Every round part of every look, on small and large footprints, from the nearest distances
    // lighter looks are drawn at: with the sides the rule gives it, each ring of its outline
    // stays within a pixel of the whole shape's.
    int fewer = 0;
    const struct { float w, d; } footprints[] = {{1, 1}, {1.8f, 1.8f}, {2, 2}, {4, 5}};
    for (float nearest : {20.0f, 40.0f, 70.0f})
        for (auto [w, d] : footprints)
            for (int kind = 0; kind < 31; ++kind)
                for (int variant = 0; variant < 2; ++variant)
                    for (const Part& p : buildingLook(kind, variant)) {
                        const Shape s = p.shape == Shape::Blob && nearest > 30 ? Shape::Puff : p.shape;
                        const int n = sidesFor(p, s, w, d, nearest);
                        ASSERT_LE(n, fullSides(s));
                        if (n == fullSides(s)) continue;
                        ++fewer;
                        const MeshData whole = placedOn(p, unitShape(s), w, d),
                                       light = placedOn(p, roundShape(s, n), w, d);
                        for (float ring : {p.y0, p.y0 + 0.45f * (p.y1 - p.y0), p.y1}) {
                            const float gap = outlineGap(whole, light, ring);
                            if (gap > 0) {
                                EXPECT_LT(gap, tilesPerPixel(nearest))
                                    << "kind " << kind << " look " << variant << " part of shape "
                                    << static_cast<int>(s) << " with " << n << " sides on " << w << " x " << d
                                    << " at " << nearest;
                            }
                        }
                    }
    EXPECT_GT(fewer, 0) << "the columns and jars of the lighter looks have fewer sides";
    // Close up every round part keeps all its sides; a thin column far away has four.
    const Part column{0.45f, 0.45f, 0.55f, 0.55f, 0, 1.5f, 0, Shape::Post};
    EXPECT_EQ(sidesFor(column, Shape::Post, 2, 2, 0), 6);
    EXPECT_EQ(sidesFor(column, Shape::Post, 2, 2, 8), 6);
    EXPECT_EQ(sidesFor(column, Shape::Post, 2, 2, 60), 4);
    EXPECT_EQ(sidesFor(column, Shape::Box, 2, 2, 60), 0) << "a block has no sides to lose";
    // Four sides face along the axes: seen from a corner two of them show, as a block's walls.
    EXPECT_EQ(withoutFacesTurnedAway(roundShape(Shape::Post, 4), 0).idx.size(), 2u * 2 * 3);
}

TEST(CityMesh, APuffOfSmokeFacesTheEyeFromEverySide) {
    // The disc is seen face on, upright as far as that allows, its middle where a ball of the
    // same size would have it, and it is lit as a ball: brighter where it faces the sun.
    const MeshData puff = unitShape(Shape::Billow);
    const V3 base{10, 2, 20};
    const struct {
        V3 eye;
        bool overhead;  // then any turn about the view is as good
    } eyes[] = {
        {{10, 30, -8}, false}, {{40, 12, 20}, false}, {{-5, 3, 35}, false}, {{10.001f, 60, 20}, true}};
    for (auto [eye, overhead] : eyes) {
        const M4 m = facingEye(base, 0.6f, 0.48f, eye);
        MeshData placed;
        const float white[4] = {1, 1, 1, 1};
        appendPlaced(placed, puff, m, white);
        const V3 mid{base.x, base.y + 0.24f, base.z};
        V3 centre{0, 0, 0};
        for (const Vtx& v : placed.verts) centre = centre + V3{v.p[0], v.p[1], v.p[2]};
        centre = centre * (1.0f / static_cast<float>(placed.verts.size()));
        EXPECT_LT(std::sqrt(dot(centre - mid, centre - mid)), 0.02f) << "eye " << eye.x << " " << eye.y;
        EXPECT_EQ(facing(placed, eye), static_cast<int>(placed.idx.size() / 3))
            << "every face turned to the eye";
        if (overhead) continue;
        // Its own up stays in the upright plane through the eye: no roll.
        const V3 up{m(0, 1), m(1, 1), m(2, 1)}, toEye = eye - mid;
        EXPECT_NEAR(dot(up, normalize(cross(V3{0, 1, 0}, toEye))), 0, 1e-4f);
        EXPECT_GT(up.y, 0);
    }
    // Seen from the front, the rim on the sun's side is lit more than the rim away from it.
    float towards = -1e9f, away = 1e9f;
    for (size_t i = 1; i < puff.verts.size(); ++i) {
        const float lit = dot(V3{puff.verts[i].n[0], puff.verts[i].n[1], puff.verts[i].n[2]}, V3{0, 1, 0});
        towards = std::max(towards, lit);
        away = std::min(away, lit);
    }
    EXPECT_GT(towards, away + 1);
}

TEST(CityMesh, ABlocksFaceShowingLessThanAPixelOutsideTheOthersIsASliver) {
    // A wall with a door set half into it, and a plank standing free: at 1.8 tiles a side the
    // door stands 0.018 tiles out of the wall and is 0.036 deep, the plank 0.036 deep.
    const Part wall{0.1f, 0.18f, 0.9f, 0.78f, 0, 0.8f, 0};
    const Part door{0.44f, 0.17f, 0.56f, 0.19f, 0, 0.44f, 0};
    const Part outDoor{0.2f, 0.15f, 0.32f, 0.17f, 0, 0.44f, 0};  // in front of the wall, touching it
    const Part plank{0.1f, 0.9f, 0.9f, 0.92f, 0, 0.3f, 0};
    const std::vector<Part> look{wall, door, outDoor, plank};
    const std::vector<Shape> shapes(look.size(), Shape::Box);
    // The corners of a triangle of part i whose normal points along `normal`.
    using Corners = std::array<std::array<float, 3>, 3>;
    auto face = [&](size_t i, V3 normal) {
        MeshData m;
        const float white[4] = {1, 1, 1, 1};
        appendPlaced(m, unitShape(Shape::Box), partInUnit(look[i]), white);
        for (size_t t = 0; t < m.idx.size(); t += 3) {
            V3 a = at(m, m.idx[t]), n = normalize(cross(at(m, m.idx[t + 1]) - a, at(m, m.idx[t + 2]) - a));
            if (dot(n, normal) < 0.99f) continue;
            Corners out;
            for (size_t k = 0; k < 3; ++k)
                for (size_t r = 0; r < 3; ++r) out[k][r] = m.verts[m.idx[t + k]].p[r];
            return out;
        }
        ADD_FAILURE() << "no face along " << normal.x << " " << normal.y << " " << normal.z;
        return Corners{};
    };
    const V3 front{0, 0, -1}, side{1, 0, 0}, top{0, 1, 0};
    const struct {
        const char* what;
        size_t part;
        V3 normal;
        float pixel;
        bool sliver;
    } cases[] = {
        {"the door's side, a pixel of 0.03 tiles", 1, side, 0.03f, true},
        {"the door's top", 1, top, 0.03f, true},
        {"the door's front", 1, front, 0.03f, false},
        {"the door's side close up", 1, side, 0, false},
        {"the door's side where 0.018 tiles is a pixel", 1, side, 0.015f, false},
        {"the side of a door standing out of the wall", 2, side, 0.03f, false},
        {"the plank's side", 3, side, 0.04f, true},
        {"the plank's side nearer", 3, side, 0.03f, false},
        {"the plank's front", 3, front, 0.04f, false},
        {"the wall's top", 0, top, 0.04f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Corners f = face(c.part, c.normal);
        EXPECT_EQ(
            showsAsSliver(look, shapes, c.part, f[0].data(), f[1].data(), f[2].data(), 1.8f, 1.8f, c.pixel),
            c.sliver);
    }
    // Only blocks: a round part's faces are left alone.
    std::vector<Shape> round = shapes;
    round[1] = Shape::Cyl;
    const Corners f = face(1, side);
    EXPECT_FALSE(showsAsSliver(look, round, 1, f[0].data(), f[1].data(), f[2].data(), 1.8f, 1.8f, 0.03f));
}

TEST(CityMesh, AWalkerFromAfarKeepsItsBodyHeadAndLoadAndJoinsItsLegs) {
    // Far away a walker is one look: every part that does not swing stays where it was (moved
    // into a footprint with the feet at its middle), the arms go and the two legs are one
    // block over both.
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE("walker " + std::to_string(v));
        const auto& near = walkerLook(v);
        const auto& far = walkerLookFromAfar(v);
        std::vector<Part> still;
        float lx0 = 1e9f, lz0 = 1e9f, ly0 = 1e9f, lx1 = -1e9f, lz1 = -1e9f, ly1 = -1e9f;
        for (const FigurePart& p : near) {
            const Part q = boxOf(p, 0.5f);
            if (!p.swing) {
                still.push_back(q);
            } else if (p.y < 0.1f) {
                lx0 = std::min(lx0, q.x0), lz0 = std::min(lz0, q.z0), ly0 = std::min(ly0, q.y0);
                lx1 = std::max(lx1, q.x1), lz1 = std::max(lz1, q.z1), ly1 = std::max(ly1, q.y1);
            }
        }
        ASSERT_EQ(far.size(), still.size() + 1);
        auto same = [](const Part& a, const Part& b) {
            return std::fabs(a.x0 - b.x0) < 1e-6f && std::fabs(a.x1 - b.x1) < 1e-6f &&
                   std::fabs(a.z0 - b.z0) < 1e-6f && std::fabs(a.z1 - b.z1) < 1e-6f &&
                   std::fabs(a.y0 - b.y0) < 1e-6f && std::fabs(a.y1 - b.y1) < 1e-6f && a.rgb == b.rgb &&
                   a.shape == b.shape;
        };
        for (const Part& q : still)
            EXPECT_TRUE(std::any_of(far.begin(), far.end(), [&](const Part& f) { return same(f, q); }))
                << "a part at height " << q.y0 << " is kept as it was";
        const Part& legs = far.back();
        EXPECT_FLOAT_EQ(legs.x0, lx0);
        EXPECT_FLOAT_EQ(legs.x1, lx1);
        EXPECT_FLOAT_EQ(legs.z0, lz0);
        EXPECT_FLOAT_EQ(legs.z1, lz1);
        EXPECT_FLOAT_EQ(legs.y0, ly0);
        EXPECT_FLOAT_EQ(legs.y1, ly1);
        EXPECT_EQ(legs.rgb, near.front().rgb);
        // Nothing of the look stands where only an arm was: every part but the legs is a still one.
        for (size_t i = 0; i + 1 < far.size(); ++i)
            EXPECT_TRUE(
                std::any_of(still.begin(), still.end(), [&](const Part& q) { return same(far[i], q); }));
    }
}
