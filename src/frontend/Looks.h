#pragma once
// Low-poly looks of the 31 building kinds, built from a few unit shapes in code: whitewashed
// walls, terracotta roofs, marble columns and pediments, so a city reads at a glance.
#include <cstdint>
#include <vector>

namespace frontend {

// The unit shapes the renderer instances: all stand on y = 0 inside x, z in [-0.5, 0.5].
enum class Shape : uint8_t {
    Box,      // y 0..1
    Roof,     // gabled prism, ridge along x
    RoofZ,    // gabled prism, ridge along z (a pediment faces the front)
    Pyramid,  // hipped roof or a spire
    Cyl,      // six-sided column with a top
    Post,     // six-sided column without one (columns under an entablature, trunks)
    Cone,     // eight-sided cone
    Blob,     // a rough ball: crowns, smoke, rubble, flames
    Walls,    // a box without its lid, for a block whose top a roof hides
    // Lighter shapes for parts seen from afar.
    Lid,   // only the top of a box: a plate too thin for its edges to show
    Disc,  // only the top of a column: the same for a round plate
    Puff,  // a ball of five sides: a crown, a stone or a puff of smoke a few pixels across
    // Tree crowns carry their own greens; an instance's colour only tints them.
    Pine,       // two tiers of needles
    Broadleaf,  // a round crown
    Cypress,    // a tall narrow flame
    Shrub,      // undergrowth
    Grove,      // four crowns standing close: two by two tiles of wood seen from afar
    Wood,       // eight crowns: four by four tiles of wood seen from afar
    // A puff of smoke: a disc in x, y ([-0.5, 0.5] x [0, 1]) facing +z, to be turned to the eye,
    // shaded as the near half of a ball.
    Billow,
    Count
};

struct Part {
    // In fractions of the footprint at rotation 0 (x along its width, z along its depth; the front
    // faces -z), y in tiles.
    float x0, z0, x1, z1, y0, y1;
    uint32_t rgb;
    Shape shape = Shape::Box;
    bool fine = false;  // a detail left out in the far view
    bool roof = false;  // part of the roof: left off under construction, broken when abandoned
};

// The parts of a kind (0..30) in its first or second look.
const std::vector<Part>& buildingLook(int kind, int variant);

// Looks of the people and things that move about the city, in tiles around their feet.
struct FigurePart {
    float x, y, z;     // centre of the base
    float sx, sy, sz;  // size
    uint32_t rgb;
    Shape shape = Shape::Box;
    int swing = 0;  // -1 or 1: a leg or arm that swings with the step
};
// A figure's part as the box of a look's part, the feet at (feet, feet).
inline Part boxOf(const FigurePart& p, float feet = 0) {
    return Part{p.x - p.sx / 2 + feet,
                p.z - p.sz / 2 + feet,
                p.x + p.sx / 2 + feet,
                p.z + p.sz / 2 + feet,
                p.y,
                p.y + p.sy,
                p.rgb,
                p.shape};
}
const std::vector<FigurePart>& walkerLook(int variant);
// The same walker seen from afar, as the parts of one look standing in a footprint of 1 x 1 (its
// feet at the middle): the arms left out and both legs one block, since there a step's swing
// spans under a pixel and a half. The renderer then draws a walker as one instance.
const std::vector<Part>& walkerLookFromAfar(int variant);

}  // namespace frontend
