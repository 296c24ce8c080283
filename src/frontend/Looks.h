#pragma once
// Low-poly looks of the 31 building kinds, built from boxes and roofs in code: each kind has
// its own shape and colours, so a city reads at a glance.
#include <cstdint>
#include <vector>

namespace frontend {

struct Part {
    // In fractions of the footprint at rotation 0 (x along its width, z along its depth), y in tiles.
    float x0, z0, x1, z1, y0, y1;
    uint32_t rgb;
    bool roof = false;  // a gabled roof instead of a box
};

// The parts of a kind (0..30) in its first or second look.
const std::vector<Part>& buildingLook(int kind, int variant);

}  // namespace frontend
