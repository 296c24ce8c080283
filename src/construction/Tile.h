#pragma once
// The terrain grid's records: one Tile per grid cell, tile coordinates, resource codes and
// the map colours that code a tile's kind in a city's map image.
#include <cstdint>
#include <vector>

#include "engine/Color.h"  // Color32, shared with the palette

// A map image pixel colour.
using MapColor = Color32;

// Natural resource of a tile; the same numbers are the catalogue's zoneReq values.
struct TileResource {
    static constexpr uint8_t fertile = 0;
    static constexpr uint8_t lumber = 1;
    static constexpr uint8_t marble = 2;
    static constexpr uint8_t copper = 3;
    static constexpr uint8_t fish = 4;
    static constexpr uint8_t tower = 5;
    static constexpr uint8_t none = 99;
};

class Tile {
  public:
    uint8_t roadVal = 0;
    bool hasRoad = false;
    float height = 0;
    bool clear = true;
    bool alwaysBlocked = false;
    bool building = false;
    uint8_t resource = 99;
    int8_t marketAccess = 0;
    int8_t inspectorAccess = 0;
    int8_t fancyAccess = 0;
};

// A tile coordinate pair.
class V2 {
  public:
    uint8_t x = 0;
    uint8_t z = 0;
    V2() = default;
    V2(uint8_t x_, uint8_t z_) : x(x_), z(z_) {}
    bool operator==(const V2&) const = default;
};

// The n x n grid, indexed [x, z] with x first. Tile (x, z) covers (x, z)..(x + 1, z + 1).
class TileGrid {
  public:
    TileGrid() = default;
    explicit TileGrid(int n) : n_(n < 0 ? 0 : n), cells_(static_cast<size_t>(n_) * n_) {}

    int size() const { return n_; }
    bool empty() const { return n_ == 0; }
    bool inside(int x, int z) const { return x >= 0 && z >= 0 && x < n_ && z < n_; }
    // Unchecked access; callers test `inside` first where a coordinate may be off the grid.
    Tile& operator()(int x, int z) { return cells_[static_cast<size_t>(x) * n_ + z]; }
    const Tile& operator()(int x, int z) const { return cells_[static_cast<size_t>(x) * n_ + z]; }
    // Checked access: nullptr off the grid.
    Tile* at(int x, int z) { return inside(x, z) ? &(*this)(x, z) : nullptr; }
    const Tile* at(int x, int z) const { return inside(x, z) ? &(*this)(x, z) : nullptr; }

  private:
    int n_ = 0;
    std::vector<Tile> cells_;
};
