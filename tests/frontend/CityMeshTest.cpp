// The city's geometry built on the CPU: the unit shapes the renderer instances and the ground
// mesh made from a city's tiles. No window needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frontend/Looks.h"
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
    // shows the shape hollow from the front.
    for (int s = 0; s < static_cast<int>(Shape::Count); ++s) {
        MeshData m = unitShape(static_cast<Shape>(s));
        ASSERT_FALSE(m.idx.empty()) << "shape " << s;
        ASSERT_EQ(m.idx.size() % 3, 0u);
        for (size_t i = 0; i < m.idx.size(); i += 3) {
            V3 a = at(m, m.idx[i]), b = at(m, m.idx[i + 1]), c = at(m, m.idx[i + 2]);
            V3 n = cross(b - a, c - a);
            EXPECT_GT(std::sqrt(dot(n, n)), 1e-5f) << "shape " << s << " has a degenerate triangle " << i / 3;
            V3 mid = (a + b + c) * (1.0f / 3.0f);
            EXPECT_GT(dot(n, mid - V3{0, 0.3f, 0}), 0)
                << "shape " << s << " triangle " << i / 3 << " faces inwards";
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

TEST(CityMesh, TreesStandOnForestAndGiveWayToBuildings) {
    TerrainSource t = smallMap();
    GroundMesh g = buildGround(t);
    // Crowns in the forest corner (rocks and bushes elsewhere are blobs too).
    auto trees = [](const GroundMesh& m) {
        size_t n = 0;
        for (Shape s : {Shape::Cone, Shape::Blob})
            for (const Instance& in : m.detail[static_cast<size_t>(s)])
                if (in.model[12] >= 17.5f && in.model[14] >= 17.5f) ++n;
        return n;
    };
    size_t before = trees(g);
    EXPECT_GT(before, 36u) << "a crown or two on each of the 36 forest tiles";
    for (const Instance& in : g.detail[static_cast<size_t>(Shape::Cone)]) {
        EXPECT_GE(in.model[12], 18 - 0.5f) << "trees only in the forest corner";
        EXPECT_GE(in.model[14], 18 - 0.5f);
    }
    // A building on the forest: its tiles lose their trees.
    t.occupied = [](int x, int z) { return x >= 18 && z >= 18; };
    t.occupancy = 2;
    buildDetails(t, g);
    EXPECT_EQ(trees(g), 0u);
}

namespace {

// Every part of a look in a footprint of 1 x 1, as one mesh.
MeshData wholeLook(const std::vector<Part>& look) {
    MeshData d;
    for (const Part& p : look) {
        M4 a;
        a(0, 0) = p.x1 - p.x0;
        a(1, 1) = p.y1 - p.y0;
        a(2, 2) = p.z1 - p.z0;
        a(0, 3) = (p.x0 + p.x1) / 2;
        a(1, 3) = p.y0;
        a(2, 3) = (p.z0 + p.z1) / 2;
        const float white[4] = {1, 1, 1, 1};
        appendPlaced(d, unitShape(p.shape), a, white);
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
    // A building's mesh for one side of the eye drops upright faces turned away from it; from
    // any eye on that side it must show every face the whole mesh shows.
    const float along[3][2] = {{-6, -0.3f}, {0.15f, 0.85f}, {1.3f, 9}};
    for (int kind = 0; kind < 31; ++kind)
        for (int variant = 0; variant < 2; ++variant) {
            MeshData whole = wholeLook(buildingLook(kind, variant));
            float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
            for (const Vtx& v : whole.verts) {
                x0 = std::min(x0, v.p[0]), x1 = std::max(x1, v.p[0]);
                z0 = std::min(z0, v.p[2]), z1 = std::max(z1, v.p[2]);
            }
            for (int side = 0; side < 9; ++side) {
                MeshData kept = withoutFacesTurnedAway(whole, side);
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
                        for (float y : {0.3f, 2.5f, 40.0f}) {
                            V3 eye{span(side / 3, x0, x1, i), y, span(side % 3, z0, z1, j)};
                            EXPECT_EQ(facing(kept, eye), facing(whole, eye))
                                << "kind " << kind << " look " << variant << " side " << side << " eye "
                                << eye.x << " " << eye.y << " " << eye.z;
                        }
            }
        }
    // Seen from a corner, a plain block loses the two walls turned away.
    MeshData block = unitShape(Shape::Box);
    EXPECT_EQ(withoutFacesTurnedAway(block, 0).idx.size(), block.idx.size() - 12);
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
