/*
 * Builds the low-poly models of buildings and walkers as lists of coloured parts, each a unit
 * shape stretched over a box. A building request goes through the cache in buildingLook to make,
 * which picks a builder by kind; the builder lists its parts with the box, shaped and roofPart
 * helpers and adds repeated pieces, such as columns, with join. Walkers come from fixed tables,
 * and their far view is derived once from those tables, so a change to a figure reaches both.
 * Results live in function-level statics and are handed out by const reference, so callers share
 * one copy.
 */
#include "frontend/Looks.h"

#include <algorithm>
#include <array>
#include <map>

namespace frontend {

namespace {

// Colours are packed as 0xRRGGBB: kRoof, 0xB5533A, is red 181, green 83, blue 58.
constexpr uint32_t kWall = 0xF1EBDD, kWall2 = 0xE6DCC6, kMud = 0xC9A77A, kRoof = 0xB5533A, kRoof2 = 0xA4472F,
                   kThatch = 0xB89A5A, kMarble = 0xF4F1EA, kStone = 0xA59D8F, kStoneDark = 0x7E776C,
                   kWood = 0x8B5A2B, kWoodDark = 0x5E3B1C, kGreen = 0x4F8A36, kDark = 0x2F5E27,
                   kWheat = 0xD9BE5C, kBlue = 0x3E86C8, kOchre = 0xD4A85A, kDoor = 0x4A3020, kSoil = 0x8C6A42;

using Parts = std::vector<Part>;

// The arguments run footprint first (x0, z0, x1, z1) and height last (y0, y1), the same order as
// the fields of Part. All six are floats, so a swapped pair compiles and only shows up as a
// misplaced block. Parts made here never count as roof; use roofPart for anything that must go
// missing while a house is being built.
Part box(float x0, float z0, float x1, float z1, float y0, float y1, uint32_t rgb, bool fine = false) {
    return {x0, z0, x1, z1, y0, y1, rgb, Shape::Box, fine, false};
}
// Same argument order as box, but with any shape. Round shapes are stretched to the rectangle, so
// unequal sides give an oval.
Part shaped(Shape s, float x0, float z0, float x1, float z1, float y0, float y1, uint32_t rgb,
            bool fine = false) {
    return {x0, z0, x1, z1, y0, y1, rgb, s, fine, false};
}
// Sets the roof flag and leaves fine off, so a roof made here stays in the far view, where the
// building would otherwise look open from above.
Part roofPart(Shape s, float x0, float z0, float x1, float z1, float y0, float y1, uint32_t rgb) {
    return {x0, z0, x1, z1, y0, y1, rgb, s, false, true};
}

// Takes a by value, so in p = join(p, ...) the old list is copied, extended and assigned back, and
// b may even be the same list as the first argument. The order of parts is kept.
Parts join(Parts a, const Parts& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A row of columns along x at depth z, from x0 to x1.
Parts colonnade(float x0, float x1, float z, float y0, float h, int n, float r = 0.035f) {
    // The first and last columns are centred on x0 and x1 themselves, so the row sticks out by r
    // at both ends. For 0.28 to 0.72 with n = 3 the centres are 0.28, 0.5 and 0.72. The columns
    // are marked fine and have no top face, so something should rest on them.
    Parts out;
    for (int i = 0; i < n; ++i) {
        // A single column goes in the middle; the general formula would divide by n - 1 = 0.
        float f = n == 1 ? (x0 + x1) / 2 : x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(n - 1);
        out.push_back(shaped(Shape::Post, f - r, z - r, f + r, z + r, y0, y0 + h, kMarble, true));
    }
    return out;
}
// A row of columns along z at x.
Parts colonnadeZ(float z0, float z1, float x, float y0, float h, int n, float r = 0.035f) {
    // Needs n of at least 2, because the spacing divides by n - 1; the callers here pass 3 to 5.
    Parts out;
    for (int i = 0; i < n; ++i) {
        float f = z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(n - 1);
        out.push_back(shaped(Shape::Post, x - r, f - r, x + r, f + r, y0, y0 + h, kMarble, true));
    }
    return out;
}

// A door and windows on the front (-z) face of a wall block.
Parts frontOpenings(float x0, float x1, float z, float h) {
    // x0, x1 and z must repeat the wall block's own edges, and h its height above the ground,
    // because the openings scale with it: for h = 0.9 the door is 0.495 tall and the windows span
    // 0.45 to 0.648. Each opening reaches 0.01 in front of the wall, since a face in the same
    // plane would flicker. The windows sit at fixed distances from the corners, so a wall narrower
    // than 0.42 would push them into the door.
    float mid = (x0 + x1) / 2;
    return {box(mid - 0.06f, z - 0.01f, mid + 0.06f, z + 0.01f, 0, h * 0.55f, kDoor, true),
            box(x0 + 0.08f, z - 0.01f, x0 + 0.15f, z + 0.01f, h * 0.5f, h * 0.72f, kDoor, true),
            box(x1 - 0.15f, z - 0.01f, x1 - 0.08f, z + 0.01f, h * 0.5f, h * 0.72f, kDoor, true)};
}

Parts shack(int variant) {
    // Any variant other than 0 gives the second look; the other builders that take a variant test
    // it the same way. In both huts the roof overhangs the walls by 0.04 and starts exactly at
    // their top, y 0.45, so the two heights have to change together.
    if (variant)  // a round hut of mud brick with a thatched cone
        return {shaped(Shape::Cyl, 0.22f, 0.25f, 0.72f, 0.75f, 0, 0.45f, kMud),
                roofPart(Shape::Cone, 0.18f, 0.21f, 0.76f, 0.79f, 0.45f, 0.85f, kThatch),
                box(0.42f, 0.23f, 0.52f, 0.25f, 0, 0.3f, kDoor, true),
                box(0.75f, 0.6f, 0.95f, 0.9f, 0, 0.18f, kWood, true),
                shaped(Shape::Blob, 0.1f, 0.78f, 0.22f, 0.92f, 0, 0.14f, 0xB07A40, true)};
    return {box(0.2f, 0.25f, 0.8f, 0.75f, 0, 0.45f, kMud),
            roofPart(Shape::Pyramid, 0.16f, 0.21f, 0.84f, 0.79f, 0.45f, 0.78f, kThatch),
            box(0.45f, 0.23f, 0.55f, 0.25f, 0, 0.32f, kDoor, true),
            box(0.05f, 0.05f, 0.95f, 0.08f, 0, 0.15f, kWood, true),
            box(0.05f, 0.92f, 0.95f, 0.95f, 0, 0.15f, kWood, true),
            shaped(Shape::Blob, 0.8f, 0.15f, 0.93f, 0.28f, 0, 0.18f, 0xB07A40, true)};
}

Parts abode(int variant) {
    Parts p{box(0.1f, 0.18f, 0.9f, 0.78f, 0, 0.8f, kWall),
            roofPart(Shape::Roof, 0.06f, 0.14f, 0.94f, 0.82f, 0.8f, 1.15f, variant ? kRoof2 : kRoof)};
    // Both looks share the main block and differ only in what stands behind or around it, which is
    // why the openings below can use one set of numbers.
    if (variant) {  // an L with a lean-to and a yard wall
        p.push_back(box(0.55f, 0.78f, 0.9f, 0.95f, 0, 0.55f, kWall2));
        p.push_back(roofPart(Shape::Roof, 0.53f, 0.76f, 0.92f, 0.97f, 0.55f, 0.7f, kRoof));
        p.push_back(box(0.05f, 0.78f, 0.08f, 0.95f, 0, 0.3f, kWall2, true));
    } else {
        p.push_back(box(0.05f, 0.82f, 0.95f, 0.86f, 0, 0.3f, kWall2, true));
        p.push_back(shaped(Shape::Cyl, 0.78f, 0.04f, 0.88f, 0.14f, 0, 0.22f, 0xB8683E, true));  // an amphora
    }
    // These numbers repeat the main block: x 0.1 to 0.9, front at z 0.18, height 0.8. Moving the
    // wall without them leaves the door floating or buried.
    return join(p, frontOpenings(0.1f, 0.9f, 0.18f, 0.8f));
}

// The upper storey starts at y 0.9, the top of the lower one, and is set back on all sides. The
// thin roof-coloured band from 0.86 to 0.94 straddles that level at the front edge.
Parts residence(int variant) {
    // A two-storey courtyard house with a columned porch and hipped roofs.
    Parts p{box(0.05f, 0.12f, 0.95f, 0.95f, 0, 0.9f, kWall),
            box(0.12f, 0.3f, 0.88f, 0.88f, 0.9f, 1.55f, variant ? 0xF6F0E2 : kWall),
            roofPart(Shape::Pyramid, 0.08f, 0.26f, 0.92f, 0.92f, 1.55f, 1.95f, variant ? kRoof2 : kRoof),
            box(0.25f, 0.02f, 0.75f, 0.12f, 0.62f, 0.7f, kMarble, true),
            box(0.03f, 0.1f, 0.97f, 0.14f, 0.86f, 0.94f, kRoof, true)};
    // Three columns of height 0.62 meet the underside of the marble porch slab, which starts at y
    // 0.62.
    p = join(p, colonnade(0.28f, 0.72f, 0.05f, 0, 0.62f, 3, 0.03f));
    return join(p, frontOpenings(0.05f, 0.95f, 0.12f, 0.9f));
}

Parts palace(int kind) {
    // Three levels on one footprint: each grows taller, wider and richer in columns.
    int level = kind == 4 ? 0 : kind == 26 ? 1 : 2;
    // h is the height of the main walls: 1.2, 1.6 and 2.0 for kinds 4, 26 and 27. The slab, roof,
    // columns and wings are all measured from it, so a level changes in one place.
    float h = 1.2f + 0.4f * static_cast<float>(level);
    Parts p{box(0.18f, 0.2f, 0.82f, 0.82f, 0, 0.22f, kMarble),
            box(0.24f, 0.3f, 0.76f, 0.76f, 0.22f, h, 0xF6F0E4),
            roofPart(Shape::RoofZ, 0.2f, 0.22f, 0.8f, 0.8f, h + 0.08f, h + 0.6f, kRoof),
            box(0.2f, 0.22f, 0.8f, 0.8f, h, h + 0.08f, kMarble),
            box(0.3f, 0.05f, 0.7f, 0.2f, 0, 0.1f, 0xE8E2D4, true)};  // the forecourt steps
    // The front row has 4, 5 or 6 columns by level, while the sides keep three each. All stand on
    // the plinth at y 0.22 and are h - 0.22 tall, so they end exactly under the slab at h.
    int n = 4 + level;
    p = join(p, colonnade(0.24f, 0.76f, 0.25f, 0.22f, h - 0.22f, n));
    p = join(p, colonnadeZ(0.3f, 0.76f, 0.21f, 0.22f, h - 0.22f, 3));
    p = join(p, colonnadeZ(0.3f, 0.76f, 0.79f, 0.22f, h - 0.22f, 3));
    // The wings rise to 0.7 of the main height, 1.12 at level 1 and 1.4 at level 2, which keeps
    // their roofs below the main one.
    if (level >= 1) {  // wings
        p.push_back(box(0.18f, 0.55f, 0.26f, 0.82f, 0, h * 0.7f, kWall));
        p.push_back(box(0.74f, 0.55f, 0.82f, 0.82f, 0, h * 0.7f, kWall));
        p.push_back(roofPart(Shape::Roof, 0.17f, 0.54f, 0.27f, 0.83f, h * 0.7f, h * 0.7f + 0.25f, kRoof));
        p.push_back(roofPart(Shape::Roof, 0.73f, 0.54f, 0.83f, 0.83f, h * 0.7f, h * 0.7f + 0.25f, kRoof));
    }
    if (level >= 2) {  // gilded acroteria and statues by the steps
        // The gilded cone starts at h + 0.55, just under the ridge at h + 0.6, so that its base is
        // sunk into the roof instead of hovering over the slope.
        p.push_back(shaped(Shape::Cone, 0.47f, 0.2f, 0.53f, 0.26f, h + 0.55f, h + 0.8f, 0xD4AF37, true));
        p.push_back(shaped(Shape::Cyl, 0.26f, 0.08f, 0.3f, 0.12f, 0, 0.5f, 0xD4AF37, true));
        p.push_back(shaped(Shape::Cyl, 0.7f, 0.08f, 0.74f, 0.12f, 0, 0.5f, 0xD4AF37, true));
    }
    return p;
}

// Kind 12 is the grand form, with walls to 1.8 in place of 1.3 and more columns. Every height
// above the plinth follows from h, as in palace.
Parts temple(int kind) {
    bool grand = kind == 12;
    float h = grand ? 1.8f : 1.3f;
    Parts p{box(0.2f, 0.15f, 0.8f, 0.85f, 0, 0.2f, kMarble), box(0.3f, 0.28f, 0.7f, 0.75f, 0.2f, h, 0xEDE6D6),
            roofPart(Shape::RoofZ, 0.21f, 0.16f, 0.79f, 0.84f, h + 0.1f, h + 0.55f, kRoof),
            box(0.21f, 0.16f, 0.79f, 0.84f, h, h + 0.1f, kMarble)};
    int front = grand ? 6 : 4, side = grand ? 5 : 4;
    // The side rows begin at the corners of the front row, x 0.24 and 0.76 at z 0.19, so these
    // three calls have to move together. They stand within the plinth and outside the inner block,
    // leaving a walkway around it.
    p = join(p, colonnade(0.24f, 0.76f, 0.19f, 0.2f, h - 0.2f, front));
    p = join(p, colonnadeZ(0.19f, 0.81f, 0.24f, 0.2f, h - 0.2f, side));
    p = join(p, colonnadeZ(0.19f, 0.81f, 0.76f, 0.2f, h - 0.2f, side));
    p.push_back(box(0.45f, 0.08f, 0.55f, 0.15f, 0, 0.2f, 0xE8E2D4, true));  // steps
    p.push_back(box(0.42f, 0.27f, 0.58f, 0.29f, 0.2f, h * 0.7f, 0x6A4A2A, true));
    if (grand) p.push_back(shaped(Shape::Cyl, 0.46f, 0.02f, 0.54f, 0.1f, 0, 0.35f, 0x707070, true));  // altar
    return p;
}

Parts market() {
    // Stalls with striped awnings around a walkway, baskets and amphorae on the counters.
    Parts p{box(0.02f, 0.02f, 0.98f, 0.98f, 0, 0.04f, 0xD8CBAE)};
    // The three arrays are read by the same index, one entry for each stall, so a fifth stall
    // needs a new entry in all of them and a higher loop bound.
    const uint32_t awn[] = {0xC8402E, 0x3C62B0, 0xE0A630, 0x3C9A58};
    const float xs[] = {0.06f, 0.58f, 0.06f, 0.58f}, zs[] = {0.56f, 0.56f, 0.08f, 0.08f};
    for (int i = 0; i < 4; ++i) {
        // (x, z) is the front left corner of the counter, and everything else in the stall is an
        // offset from it. Stall 0 at (0.06, 0.56) has its counter from x 0.06 to 0.42 and its
        // awning from 0.04 to 0.44; the awning beside it starts at 0.56, which leaves a lane 0.12
        // wide.
        float x = xs[i], z = zs[i];
        p.push_back(box(x, z, x + 0.36f, z + 0.1f, 0, 0.3f, kWood));
        // The awning counts as roof, so it goes missing along with the roofs of other buildings,
        // while the counter and posts stay. It starts at y 0.55, where the posts end.
        p.push_back(roofPart(Shape::Roof, x - 0.02f, z - 0.04f, x + 0.38f, z + 0.34f, 0.55f, 0.7f, awn[i]));
        p.push_back(box(x, z + 0.28f, x + 0.03f, z + 0.31f, 0, 0.55f, kWoodDark, true));
        p.push_back(box(x + 0.33f, z + 0.28f, x + 0.36f, z + 0.31f, 0, 0.55f, kWoodDark, true));
        p.push_back(
            shaped(Shape::Blob, x + 0.06f, z + 0.02f, x + 0.14f, z + 0.09f, 0.3f, 0.38f, 0xE0B040, true));
        p.push_back(
            shaped(Shape::Cyl, x + 0.2f, z + 0.02f, x + 0.27f, z + 0.09f, 0.3f, 0.42f, 0xB8683E, true));
    }
    return p;
}

Parts tree(int variant) {
    if (variant)  // a cypress
        return {shaped(Shape::Cyl, 0.45f, 0.45f, 0.55f, 0.55f, 0, 0.3f, kWoodDark),
                shaped(Shape::Cone, 0.32f, 0.32f, 0.68f, 0.68f, 0.2f, 1.9f, 0x2E5426)};
    // The crown begins at 0.45, below the trunk's top at 0.6, because a ball narrows towards its
    // underside and would otherwise seem to float. The cypress overlaps its trunk in the same way.
    return {shaped(Shape::Cyl, 0.44f, 0.44f, 0.56f, 0.56f, 0, 0.6f, kWood),
            shaped(Shape::Blob, 0.12f, 0.12f, 0.88f, 0.88f, 0.45f, 1.35f, kGreen)};
}

Parts farm(int variant) {
    // Furrows of wheat (or green barley), a threshing floor and a barn.
    Parts p{box(0, 0, 1, 1, 0, 0.03f, kSoil)};
    uint32_t crop = variant ? 0xA8B848 : kWheat;
    // Seven strips 0.06 deep at a spacing of 0.1, from z 0.04 to 0.70. The odd ones are marked
    // fine, so the far view keeps strips 0, 2, 4 and 6 and the field still reads as striped.
    for (int i = 0; i < 7; ++i)
        p.push_back(box(0.04f, 0.04f + static_cast<float>(i) * 0.1f, 0.66f,
                        0.1f + static_cast<float>(i) * 0.1f, 0, 0.16f, crop, i % 2 == 1));
    p.push_back(box(0.72f, 0.62f, 0.96f, 0.96f, 0, 0.55f, kWall2));
    p.push_back(roofPart(Shape::Roof, 0.7f, 0.6f, 0.98f, 0.98f, 0.55f, 0.85f, kThatch));
    p.push_back(shaped(Shape::Cyl, 0.72f, 0.1f, 0.94f, 0.32f, 0, 0.05f, 0xD8CBAE, true));
    p.push_back(shaped(Shape::Cone, 0.76f, 0.36f, 0.88f, 0.48f, 0, 0.35f, kWheat, true));  // a haystack
    return p;
}

Parts olives(int variant) {
    Parts p{box(0, 0, 1, 1, 0, 0.03f, 0x9A8658)};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The middle row is shifted by 0.04 so that the grove looks less like a grid. Its last
            // tree stands at x 0.17 + 0.64 + 0.04 = 0.85, and its crown ends at 0.97, still inside
            // the footprint.
            float x = 0.17f + static_cast<float>(i) * 0.32f + (j % 2 ? 0.04f : 0),
                  z = 0.17f + static_cast<float>(j) * 0.32f;
            p.push_back(
                shaped(Shape::Cyl, x - 0.025f, z - 0.025f, x + 0.025f, z + 0.025f, 0, 0.3f, kWoodDark, true));
            // Crowns stay in the far view while trunks are dropped, as a trunk is mostly hidden
            // from above.
            p.push_back(shaped(Shape::Blob, x - 0.12f, z - 0.12f, x + 0.12f, z + 0.12f, 0.22f, 0.62f,
                               variant ? 0x8AA070 : 0x7A9A66));
        }
    p.push_back(box(0.02f, 0.02f, 0.98f, 0.04f, 0, 0.18f, 0xBFB6A2, true));
    return p;
}

Parts park() {
    // The path lies on the lawn from y 0.04 to 0.05. At equal heights the two surfaces would
    // flicker against each other, so things laid on the ground start at its top.
    Parts p{box(0, 0, 1, 1, 0, 0.04f, 0x6CB04E), box(0.44f, 0, 0.56f, 1, 0.04f, 0.05f, 0xDCD0B0)};
    const float pos[][2] = {{0.2f, 0.2f}, {0.78f, 0.22f}, {0.2f, 0.78f}, {0.8f, 0.8f}};
    for (auto& q : pos) {
        p.push_back(
            shaped(Shape::Cyl, q[0] - 0.03f, q[1] - 0.03f, q[0] + 0.03f, q[1] + 0.03f, 0, 0.5f, kWood, true));
        p.push_back(
            shaped(Shape::Blob, q[0] - 0.15f, q[1] - 0.15f, q[0] + 0.15f, q[1] + 0.15f, 0.35f, 1.0f, kDark));
    }
    p.push_back(shaped(Shape::Cyl, 0.4f, 0.44f, 0.6f, 0.56f, 0.04f, 0.12f, kMarble, true));
    p.push_back(shaped(Shape::Blob, 0.3f, 0.45f, 0.38f, 0.55f, 0.04f, 0.16f, 0xD04A6A, true));  // flowers
    p.push_back(shaped(Shape::Blob, 0.62f, 0.45f, 0.7f, 0.55f, 0.04f, 0.16f, 0xE8C840, true));
    return p;
}

Parts warehouse() {
    // A long store with its doors open on stacked goods: amphorae, sacks and timber.
    Parts p{box(0.04f, 0.3f, 0.96f, 0.96f, 0, 0.95f, 0xE4D6B8),
            roofPart(Shape::Roof, 0.02f, 0.27f, 0.98f, 0.99f, 0.95f, 1.35f, kRoof),
            box(0.3f, 0.29f, 0.7f, 0.31f, 0, 0.7f, kDoor, true)};
    // Four jars 0.05 wide at steps of 0.07, filling x 0.08 to 0.34 in front of the wall.
    for (int i = 0; i < 4; ++i)
        p.push_back(shaped(Shape::Cyl, 0.08f + 0.07f * static_cast<float>(i), 0.06f,
                           0.13f + 0.07f * static_cast<float>(i), 0.11f, 0, 0.2f, 0xB8683E, true));
    p.push_back(box(0.4f, 0.04f, 0.62f, 0.2f, 0, 0.16f, 0xD8C38A, true));    // sacks
    p.push_back(box(0.68f, 0.04f, 0.94f, 0.22f, 0, 0.22f, 0xA87A48, true));  // timber
    p.push_back(box(0.68f, 0.04f, 0.94f, 0.22f, 0.22f, 0.3f, 0x9A6A3A, true));
    return p;
}

Parts lumberMill(int variant) {
    Parts p{box(0.08f, 0.1f, 0.6f, 0.9f, 0, 0.75f, variant ? 0x9A6A3A : kWood),
            roofPart(Shape::Roof, 0.05f, 0.07f, 0.63f, 0.93f, 0.75f, 1.1f, 0x6A4020)};
    // Only the first pile survives in the far view, since i > 0 sets the fine flag. The middle
    // pile is 0.32 high and its neighbours 0.22.
    for (int i = 0; i < 3; ++i)  // log piles
        p.push_back(box(0.66f, 0.1f + 0.28f * static_cast<float>(i), 0.95f,
                        0.3f + 0.28f * static_cast<float>(i), 0, 0.22f + (i % 2) * 0.1f, 0xA07040, i > 0));
    p.push_back(box(0.3f, 0.04f, 0.4f, 0.1f, 0, 0.45f, kDoor, true));
    return p;
}

// No part here is flagged as roof, so the quarry looks the same with roofs left off. The small
// block rests on the larger one at y 0.35, and the crane's arm starts at its mast and reaches out
// to x 0.95.
Parts quarry() {
    return {box(0.03f, 0.03f, 0.97f, 0.97f, 0, 0.06f, 0xD6D2CA),
            box(0.08f, 0.5f, 0.5f, 0.94f, 0, 0.75f, kMarble),
            box(0.55f, 0.1f, 0.9f, 0.4f, 0, 0.35f, 0xE4E0D8),
            box(0.55f, 0.1f, 0.75f, 0.3f, 0.35f, 0.55f, 0xE4E0D8, true),
            box(0.6f, 0.6f, 0.66f, 0.66f, 0, 1.2f, kWood, true),  // a crane
            box(0.6f, 0.6f, 0.95f, 0.66f, 1.1f, 1.18f, kWood, true),
            box(0.12f, 0.1f, 0.3f, 0.25f, 0, 0.2f, 0xF0EEE8, true)};
}

Parts smelter() {
    // A workshop beside a domed kiln with a tall chimney.
    return {box(0.08f, 0.1f, 0.58f, 0.9f, 0, 0.8f, 0x9A7A5A),
            roofPart(Shape::Roof, 0.05f, 0.07f, 0.61f, 0.93f, 0.8f, 1.15f, 0x8A3A20),
            shaped(Shape::Cyl, 0.62f, 0.45f, 0.94f, 0.8f, 0, 0.45f, 0x8A5A40),
            shaped(Shape::Blob, 0.62f, 0.45f, 0.94f, 0.8f, 0.3f, 0.7f, 0x8A5A40),
            shaped(Shape::Cyl, 0.74f, 0.56f, 0.82f, 0.66f, 0.5f, 1.6f, 0x504040),
            box(0.65f, 0.1f, 0.9f, 0.3f, 0, 0.18f, 0xB87333, true)};  // copper ingots
}

Parts fishery() {
    // A boathouse on the shore and a jetty out over the water, a boat moored at its end.
    return {box(0.08f, 0.3f, 0.92f, 0.95f, 0, 0.65f, 0xE0D2B4),
            roofPart(Shape::Roof, 0.05f, 0.27f, 0.95f, 0.98f, 0.65f, 0.95f, 0x4A6A9A),
            box(0.35f, -0.95f, 0.65f, 0.3f, 0.02f, 0.1f, kWood),
            box(0.36f, -0.9f, 0.4f, -0.86f, -0.4f, 0.1f, kWoodDark, true),
            box(0.6f, -0.9f, 0.64f, -0.86f, -0.4f, 0.1f, kWoodDark, true),
            box(0.68f, -0.8f, 0.86f, -0.3f, -0.05f, 0.12f, 0x7A4A22, true),
            box(0.12f, 0.05f, 0.3f, 0.25f, 0, 0.12f, 0x8A9AA8, true)};  // nets
}

Parts herder(int variant) {
    Parts p{box(0, 0, 1, 1, 0, 0.04f, 0x8AB060),
            box(0.04f, 0.04f, 0.34f, 0.34f, 0, 0.55f, kWall2),
            roofPart(Shape::Roof, 0.02f, 0.02f, 0.36f, 0.36f, 0.55f, 0.8f, kThatch),
            box(0.4f, 0.35f, 0.98f, 0.37f, 0, 0.2f, kWood, true),
            box(0.4f, 0.95f, 0.98f, 0.97f, 0, 0.2f, kWood, true),
            box(0.96f, 0.35f, 0.98f, 0.97f, 0, 0.2f, kWood, true)};
    uint32_t wool = variant ? 0x6A5A4A : 0xF4F2EA;  // goats or sheep
    for (int i = 0; i < 6; ++i) {
        // i % 3 gives the place in the row and i / 3 the row, so animal 4 stands at x 0.64, z
        // 0.70. The second row, i > 2, is marked fine and disappears in the far view.
        float x = 0.48f + static_cast<float>(i % 3) * 0.16f, z = 0.45f + static_cast<float>(i / 3) * 0.25f;
        p.push_back(shaped(Shape::Blob, x, z, x + 0.1f, z + 0.07f, 0.03f, 0.15f, wool, i > 2));
    }
    return p;
}

// The shared shell of several trades. Extras are given in the same footprint coordinates, so they
// must fit around it: the front wall is at z 0.15, the walls end at y 0.9 and the ridge is at
// 1.25.
Parts workshop(uint32_t wall, uint32_t roof, Parts extra) {
    Parts p{box(0.08f, 0.15f, 0.92f, 0.9f, 0, 0.9f, wall),
            roofPart(Shape::Roof, 0.05f, 0.12f, 0.95f, 0.93f, 0.9f, 1.25f, roof)};
    p = join(p, frontOpenings(0.08f, 0.92f, 0.15f, 0.9f));
    return join(p, extra);
}

Parts tradeStation() {
    // The awning is a plain box and not a roof part, so it stays when roofs are left off, together
    // with the posts that hold it up at y 0.7.
    return {box(0.04f, 0.25f, 0.96f, 0.95f, 0, 0.9f, 0xE8D6A8),
            roofPart(Shape::Roof, 0.02f, 0.22f, 0.98f, 0.98f, 0.9f, 1.25f, 0x3A6AA0),
            box(0.1f, 0.02f, 0.9f, 0.25f, 0.7f, 0.74f, 0xC8402E, true),  // an awning over the counter
            box(0.1f, 0.04f, 0.13f, 0.07f, 0, 0.7f, kWoodDark, true),
            box(0.87f, 0.04f, 0.9f, 0.07f, 0, 0.7f, kWoodDark, true),
            box(0.2f, 0.05f, 0.4f, 0.2f, 0, 0.2f, 0xA87A48, true),
            shaped(Shape::Cyl, 0.55f, 0.06f, 0.62f, 0.13f, 0, 0.22f, 0xB8683E, true),
            shaped(Shape::Cyl, 0.66f, 0.06f, 0.73f, 0.13f, 0, 0.22f, 0xB8683E, true)};
}

Parts theatre() {
    // Tiers in a half circle facing a stage building.
    Parts p{box(0.15f, 0.15f, 0.85f, 0.85f, 0, 0.04f, 0xD8D0C0)};
    for (int i = 0; i < 5; ++i) {
        float f = static_cast<float>(i);
        // Each tier is 0.03 narrower on both sides, 0.07 further back and 0.15 higher than the
        // last, and the narrowing suggests the curve. Tier 4 spans x 0.32 to 0.68 and is 0.75
        // high. Tiers are 0.08 deep at steps of 0.07, so they overlap by 0.01 and leave no slit.
        p.push_back(box(0.2f + f * 0.03f, 0.48f + f * 0.07f, 0.8f - f * 0.03f, 0.56f + f * 0.07f, 0,
                        0.15f + f * 0.15f, i % 2 ? 0xE8E2D6 : kMarble));
    }
    p.push_back(box(0.2f, 0.85f - 0.02f, 0.8f, 0.85f, 0, 0.9f, kMarble, true));
    p.push_back(box(0.28f, 0.18f, 0.72f, 0.32f, 0, 0.7f, 0xC8B898));
    p.push_back(roofPart(Shape::Roof, 0.26f, 0.16f, 0.74f, 0.34f, 0.7f, 0.9f, kRoof));
    p.push_back(shaped(Shape::Cyl, 0.4f, 0.38f, 0.6f, 0.46f, 0.04f, 0.06f, 0xCFC4AE, true));  // the orchestra
    return p;
}

Parts tower() {
    // The crown is 0.06 wider than the shaft on each side, and the four corner blocks stand on it
    // at y 2.9. Those blocks are fine detail, so from afar the tower ends in a flat top.
    return {box(0.18f, 0.18f, 0.82f, 0.82f, 0, 2.6f, kStone),
            box(0.12f, 0.12f, 0.88f, 0.88f, 2.6f, 2.9f, kStoneDark),
            box(0.12f, 0.12f, 0.26f, 0.26f, 2.9f, 3.15f, kStone, true),
            box(0.74f, 0.12f, 0.88f, 0.26f, 2.9f, 3.15f, kStone, true),
            box(0.12f, 0.74f, 0.26f, 0.88f, 2.9f, 3.15f, kStone, true),
            box(0.74f, 0.74f, 0.88f, 0.88f, 2.9f, 3.15f, kStone, true),
            box(0.44f, 0.16f, 0.56f, 0.18f, 0, 0.5f, kDoor, true),
            box(0.46f, 0.16f, 0.54f, 0.18f, 1.6f, 1.9f, 0x2A2A2A, true)};
}

Parts make(int kind, int variant) {
    // A kind outside the list falls through to the plain house, so callers always get a drawable
    // look. Kinds that take no variant look the same in both.
    switch (kind) {
        case 0:
            return shack(variant);
        case 1:
            return abode(variant);
        case 2:
            return residence(variant);
        case 3:
            return market();
        case 4:
        case 26:
        case 27:
            return palace(kind);
        case 5:
            return tree(variant);
        case 6:
            return farm(variant);
        case 7:
            return olives(variant);
        case 8:
            return park();
        case 9:  // Monument: a stepped base and a bronze statue
            return {box(0.15f, 0.15f, 0.85f, 0.85f, 0, 0.2f, kStone),
                    box(0.3f, 0.3f, 0.7f, 0.7f, 0.2f, 0.6f, kMarble),
                    shaped(Shape::Cyl, 0.42f, 0.42f, 0.58f, 0.58f, 0.6f, 1.5f, 0x8A6A3A),
                    shaped(Shape::Blob, 0.43f, 0.43f, 0.57f, 0.57f, 1.5f, 1.7f, 0x8A6A3A, true)};
        case 10:
            return warehouse();
        case 11:
        case 12:
            return temple(kind);
        case 13:
            return lumberMill(variant);
        case 14:
            return quarry();
        case 15:
            return smelter();
        case 16:
            return fishery();
        case 17:
            return herder(variant);
        case 18:  // Sculptor: a workshop with statues in the yard
            return workshop(0xEDE4D0, kRoof,
                            {shaped(Shape::Cyl, 0.12f, 0.02f, 0.2f, 0.1f, 0, 0.45f, kMarble, true),
                             shaped(Shape::Blob, 0.12f, 0.02f, 0.2f, 0.1f, 0.45f, 0.55f, kMarble, true),
                             box(0.75f, 0.02f, 0.9f, 0.12f, 0, 0.3f, kMarble, true)});
        case 19:  // Weaponsmith: a dark forge with a chimney, shields by the door
            // The chimney starts at y 0.9, the top of the walls, and passes through the roof,
            // whose ridge is at 1.25, up to 1.8.
            return workshop(0xB8A890, 0x5A3A2A,
                            {box(0.75f, 0.7f, 0.87f, 0.82f, 0.9f, 1.8f, 0x404040),
                             shaped(Shape::Cyl, 0.14f, 0.1f, 0.26f, 0.14f, 0, 0.22f, 0xC8A040, true),
                             box(0.78f, 0.06f, 0.8f, 0.1f, 0, 0.6f, 0x6A4A2A, true)});
        case 20:
            return tradeStation();
        case 21:  // Fire station: a red-roofed house with a lookout and water jars
            // The lookout starts at y 1.1, about where the roof slope lies at the lookout's rear
            // edge, so its foot is hidden by the roof. It brings a roof of its own, which is left
            // off together with the main one.
            return workshop(0xE6D6BC, 0x9A2A20,
                            {box(0.38f, 0.45f, 0.62f, 0.7f, 1.1f, 1.9f, 0xE6D6BC),
                             roofPart(Shape::Pyramid, 0.35f, 0.42f, 0.65f, 0.73f, 1.9f, 2.2f, 0xC03020),
                             shaped(Shape::Cyl, 0.1f, 0.03f, 0.18f, 0.11f, 0, 0.2f, kBlue, true),
                             shaped(Shape::Cyl, 0.8f, 0.03f, 0.88f, 0.11f, 0, 0.2f, kBlue, true)});
        case 22:
            return theatre();
        case 23:  // Barracks: a walled yard and a hall with red banners
            // The front wall is built in two pieces, and the gap from x 0.4 to 0.6 is the way into
            // the yard.
            return {box(0.05f, 0.5f, 0.95f, 0.95f, 0, 1.0f, 0xC8B898),
                    roofPart(Shape::Roof, 0.03f, 0.47f, 0.97f, 0.97f, 1.0f, 1.35f, 0x7A2A20),
                    box(0.05f, 0.05f, 0.08f, 0.5f, 0, 0.4f, 0xC8B898, true),
                    box(0.92f, 0.05f, 0.95f, 0.5f, 0, 0.4f, 0xC8B898, true),
                    box(0.05f, 0.05f, 0.4f, 0.08f, 0, 0.4f, 0xC8B898, true),
                    box(0.6f, 0.05f, 0.95f, 0.08f, 0, 0.4f, 0xC8B898, true),
                    box(0.48f, 0.46f, 0.52f, 0.5f, 1.0f, 2.0f, kWoodDark, true),
                    box(0.52f, 0.47f, 0.72f, 0.49f, 1.6f, 1.95f, 0xB02020, true),
                    box(0.2f, 0.2f, 0.24f, 0.24f, 0, 0.5f, kWood, true)};
        case 24:
            return tower();
        case 25:  // Square: paving with a stepped plinth and a herm
            return {box(0, 0, 1, 1, 0, 0.06f, 0xE4DCCC),
                    box(0.35f, 0.35f, 0.65f, 0.65f, 0.06f, 0.18f, kMarble),
                    box(0.45f, 0.45f, 0.55f, 0.55f, 0.18f, 0.8f, kMarble, true),
                    box(0.02f, 0.02f, 0.98f, 0.05f, 0.06f, 0.08f, 0xCFC4AE, true)};
        case 28:  // Column
            // Both looks end at y 2.3: a shaft to 2.0 under a gilded ball, or a shaft to 2.2 under
            // a flat slab.
            if (variant)
                return {box(0.3f, 0.3f, 0.7f, 0.7f, 0, 0.2f, kStone),
                        shaped(Shape::Cyl, 0.38f, 0.38f, 0.62f, 0.62f, 0.2f, 2.0f, kMarble),
                        shaped(Shape::Blob, 0.36f, 0.36f, 0.64f, 0.64f, 2.0f, 2.3f, 0xD4AF37, true)};
            return {box(0.3f, 0.3f, 0.7f, 0.7f, 0, 0.2f, kStone),
                    shaped(Shape::Cyl, 0.38f, 0.38f, 0.62f, 0.62f, 0.2f, 2.2f, kMarble),
                    box(0.33f, 0.33f, 0.67f, 0.67f, 2.2f, 2.3f, kMarble, true)};
        case 29:  // Fountain
            // The basin is a closed cylinder and not a hollow one, so the water is a thin disc on
            // top of it, from y 0.25 to 0.27; any lower and the marble would hide it.
            return {shaped(Shape::Cyl, 0.1f, 0.1f, 0.9f, 0.9f, 0, 0.25f, kMarble),
                    shaped(Shape::Cyl, 0.15f, 0.15f, 0.85f, 0.85f, 0.25f, 0.27f, kBlue),
                    shaped(Shape::Cyl, 0.44f, 0.44f, 0.56f, 0.56f, 0.25f, 0.9f, kMarble, true),
                    shaped(Shape::Cone, 0.38f, 0.38f, 0.62f, 0.62f, 0.85f, 1.05f, 0x8CC4F0, true)};
        case 30:  // Mint: a strong house with a gilded sign and a furnace
            return workshop(0xD8D0B8, 0x806020,
                            {box(0.35f, 0.0f, 0.65f, 0.05f, 0.95f, 1.1f, 0xD4AF37, true),
                             box(0.8f, 0.6f, 0.88f, 0.7f, 0.9f, 1.6f, 0x504040)});
        default:
            return abode(0);
    }
}

}  // namespace

// Builds a look on first request and keeps it for the rest of the run. Entries are never erased
// and a std::map does not move its nodes, so a returned reference stays valid while later looks
// are added. The map is filled without a lock, so calls must not overlap between threads.
const std::vector<Part>& buildingLook(int kind, int variant) {
    static std::map<int, std::vector<Part>> cache;
    // The variant is folded to one bit, as the builders only ask whether it is zero: kind 3 gives
    // key 6 or 7. A third look for a kind would need a wider key, or it would share the entry of
    // the second.
    int key = kind * 2 + (variant ? 1 : 0);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, make(kind, variant)).first;
    return it->second;
}

const std::vector<FigurePart>& walkerLook(int variant) {
    // Tunics of the four figures; the second carries an amphora on the shoulder, the fourth a sack.
    static const std::vector<FigurePart> looks[4] = {
        {{-0.05f, 0, 0, 0.07f, 0.22f, 0.07f, 0x6A4A30, Shape::Box, 1},
         {0.05f, 0, 0, 0.07f, 0.22f, 0.07f, 0x6A4A30, Shape::Box, -1},
         {0, 0.2f, 0, 0.2f, 0.26f, 0.12f, 0xE8E2D2},
         {-0.13f, 0.24f, 0, 0.05f, 0.2f, 0.05f, 0xD8A878, Shape::Box, -1},
         {0.13f, 0.24f, 0, 0.05f, 0.2f, 0.05f, 0xD8A878, Shape::Box, 1},
         {0, 0.47f, 0, 0.1f, 0.11f, 0.1f, 0xD8A878, Shape::Box}},
        {{-0.05f, 0, 0, 0.07f, 0.22f, 0.07f, 0x6A4A30, Shape::Box, 1},
         {0.05f, 0, 0, 0.07f, 0.22f, 0.07f, 0x6A4A30, Shape::Box, -1},
         {0, 0.2f, 0, 0.2f, 0.26f, 0.12f, 0x3A6AB0},
         {-0.13f, 0.24f, 0, 0.05f, 0.2f, 0.05f, 0xD8A878, Shape::Box, -1},
         {0, 0.47f, 0, 0.1f, 0.11f, 0.1f, 0xD8A878, Shape::Box},
         {0.14f, 0.42f, 0, 0.1f, 0.2f, 0.1f, 0xB8683E, Shape::Cyl}},
        {{-0.05f, 0, 0, 0.07f, 0.22f, 0.07f, 0x6A4A30, Shape::Box, 1},
         {0.05f, 0, 0, 0.07f, 0.22f, 0.07f, 0x6A4A30, Shape::Box, -1},
         {0, 0.2f, 0, 0.2f, 0.28f, 0.13f, 0xB0402E},
         {-0.13f, 0.24f, 0, 0.05f, 0.2f, 0.05f, 0xD8A878, Shape::Box, -1},
         {0.13f, 0.24f, 0, 0.05f, 0.2f, 0.05f, 0xD8A878, Shape::Box, 1},
         {0, 0.47f, 0, 0.1f, 0.11f, 0.1f, 0xD8A878, Shape::Box}},
        {{-0.05f, 0, 0, 0.07f, 0.22f, 0.07f, 0x6A4A30, Shape::Box, 1},
         {0.05f, 0, 0, 0.07f, 0.22f, 0.07f, 0x6A4A30, Shape::Box, -1},
         {0, 0.2f, 0, 0.2f, 0.26f, 0.12f, 0x5A8A48},
         {0, 0.47f, 0, 0.1f, 0.11f, 0.1f, 0xD8A878, Shape::Box},
         {0, 0.36f, -0.1f, 0.22f, 0.16f, 0.14f, 0xD8C38A, Shape::Blob}}};
    // Wraps any number to 0..3, negatives included: 6 gives 2, and -1 gives -1 + 4 = 3. A single %
    // would leave -1 and index before the array.
    return looks[((variant % 4) + 4) % 4];
}

const std::vector<Part>& walkerLookFromAfar(int variant) {
    // The lambda runs once, on the first call, and its result is kept, so the merging below costs
    // nothing per frame.
    static const std::array<std::vector<Part>, 4> looks = [] {
        std::array<std::vector<Part>, 4> out;
        for (int v = 0; v < 4; ++v) {
            std::vector<Part>& look = out[static_cast<size_t>(v)];
            bool legs = false;
            Part joined{};
            for (const FigurePart& p : walkerLook(v)) {
                if (!p.swing) {
                    // Still parts are copied over with the feet moved to (0.5, 0.5), since a Part
                    // is placed in a footprint that runs from 0 to 1: a tunic 0.2 wide spans x 0.4
                    // to 0.6.
                    look.push_back(boxOf(p, 0.5f));
                } else if (p.y < 0.1f) {
                    // Swinging parts that start near the ground are legs. Arms fail the height
                    // test and are dropped, because neither branch takes them.
                    const Part leg = boxOf(p, 0.5f);
                    // The first leg seeds the box and also gives it colour and shape. Starting
                    // from the zeroed Part would pull the minimum to 0 and stretch the block to
                    // the corner of the footprint.
                    if (!legs) joined = leg;
                    // Grows the box to enclose both legs: centres at -0.05 and 0.05 with a width
                    // of 0.07 give x 0.415 to 0.585.
                    joined.x0 = std::min(joined.x0, leg.x0);
                    joined.z0 = std::min(joined.z0, leg.z0);
                    joined.x1 = std::max(joined.x1, leg.x1);
                    joined.z1 = std::max(joined.z1, leg.z1);
                    joined.y0 = std::min(joined.y0, leg.y0);
                    joined.y1 = std::max(joined.y1, leg.y1);
                    legs = true;
                }
            }
            // A figure without legs gets no block; otherwise a zero-sized part would be added.
            if (legs) look.push_back(joined);
        }
        return out;
    }();
    // Must wrap exactly as walkerLook does, or a walker would change clothes as the view moves
    // away.
    return looks[static_cast<size_t>(((variant % 4) + 4) % 4)];
}

}  // namespace frontend
