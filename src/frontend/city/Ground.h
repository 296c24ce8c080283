#pragma once
// The ground of a city as one continuous lit mesh: heights smoothed between tiles, colours
// blended between neighbouring kinds, beaches, rocky rises, fields and forests, and the sea.
// Built once per city (and again only when the map or what stands on it changes).
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "frontend/city/Mesh.h"

namespace frontend {

enum class Ground : uint8_t { Land, Water, Fish, Fertile, Forest, Marble, Copper, Blocked, Tower, Road };

struct TerrainSource {
    int size = 0;                                 // tiles a side
    std::function<Ground(int x, int z)> kind;     // what a tile is
    std::function<float(int x, int z)> height;    // a tile's ground height
    std::function<bool(int x, int z)> occupied;   // a building stands there: no trees or rocks
    std::function<uint32_t(int x, int z)> color;  // if set, a tile's own colour (the map tool)
    uint64_t revision = 0;                        // changes when the map changes
    uint64_t occupancy = 0;                       // changes when buildings come or go
    uint32_t seed = 1;
    float originX = 0, originZ = 0;  // world position of tile (0, 0)
    int margin = 32;                 // tiles of country drawn around the map
    float hills = 0;                 // extra rolling height, for fields away from a city
};

constexpr float kWaterLevel = 0.02f;
constexpr int kShapes = static_cast<int>(Shape::Count);

struct GroundChunk {
    float minX, minZ, maxX, maxZ, minY, maxY;
    uint32_t first = 0, count = 0;              // ground indices
    uint32_t coarseFirst = 0, coarseCount = 0;  // the same at half resolution, for far away
    uint32_t waterFirst = 0, waterCount = 0;    // water indices, see-through
    uint32_t deepFirst = 0, deepCount = 0;      // water too deep to see through: drawn unblended
    // The same for far away, where the water is flat and its waves are shaded per pixel:
    // open sea of one colour merged into rectangles.
    uint32_t deepCoarseFirst = 0, deepCoarseCount = 0;
    uint32_t shallowCoarseFirst = 0, shallowCoarseCount = 0;  // the shore's water, two by two cells a quad
    // Where the half-resolution ground meets a neighbour drawn at full resolution (sides: low x,
    // high x, low z, high z), the corner it skips on its edge lies off the line it draws there:
    // upright triangles on that edge close the gap between the two.
    std::array<uint32_t, 4> stitchFirst{}, stitchCount{};
};

struct DetailChunk {
    std::array<uint32_t, kShapes> first{}, count{};
};

struct GroundMesh {
    int size = 0;
    float originX = 0, originZ = 0;
    MeshData ground, water;
    // The ground's colours, one texel a grid corner (RGBA, rows along z), looked up through
    // each ground vertex's (u, v) in its colour's first two channels: large flat stretches can
    // then be a single quad and keep their texture.
    std::vector<uint32_t> texture;
    int texSize = 0;
    // The same colours for far away, farTexels texels a grid corner, each the linear blend of
    // the texture at its middle: looked up without filtering (one texel a pixel instead of four)
    // with the same (u, v), it shows what the filtered texture shows, to within a pixel or two.
    // Four a corner; none (0: the filtered texture far away too) for a map too large for a
    // 2048-texel texture.
    int farTexels = 0;
    std::vector<uint32_t> textureFar;
    std::vector<GroundChunk> chunks;
    // Trees, rocks, furrows and markers as instances per shape, sorted by chunk; near and far sets.
    std::array<std::vector<Instance>, kShapes> detail, detailFar;
    std::vector<DetailChunk> detailChunks, detailFarChunks;
    std::vector<V3> shoals;      // fish swimming in the fishing waters
    std::vector<float> corners;  // (size+1)^2 smoothed corner heights of the map
    // The drawn ground's height at a world point on the map (its own edge value outside).
    float heightAt(float x, float z) const;
};

// How low a plinth under a building's footprint (world x0..x1, z0..z1) must reach for no gap to
// show beneath it, seen from any side at any distance: just under the lowest ground it or the
// coarse ground far away may lie on, or, with water too deep to see through all around it, just
// under the troughs of the waves.
float plinthFoot(const GroundMesh& g, float x0, float z0, float x1, float z1);
GroundMesh buildGround(const TerrainSource& t);
// Whether the haze (the fog, from `start` to `end` away from the eye, growing as the square of
// the way through it) changes no colour of a chunk by as much as half a step of a channel, at
// its furthest corner: such a chunk can be drawn without working the haze out for its pixels.
bool clearOfHaze(const GroundChunk& ch, V3 eye, float start, float end);
// Gathers the marked cells of an nx by nz grid (row a, column b at cells[a * nz + b]) into
// rectangles of cells that `same(a0, a1, b0, b1)` finds alike (cell (a0, b0) against (a1, b1)),
// each handed to `emit(a0, a1, b0, b1)` by its first and last row and column, and clears them.
void mergeRectangles(std::vector<uint8_t>& cells, size_t nx, size_t nz,
                     const std::function<bool(size_t, size_t, size_t, size_t)>& same,
                     const std::function<void(size_t, size_t, size_t, size_t)>& emit);
// Only the trees, rocks and markers, for when buildings came or went.
void buildDetails(const TerrainSource& t, GroundMesh& g);

}  // namespace frontend
