#pragma once
// The terrain surface of a city: what a probe straight down finds at a world point. Shipped
// as a compact description per city (assets/terrain/<City>.json): a base height, an extent
// beyond which the probe hits nothing, and flat rectangles (terraces, battle fields) at
// their own heights, a later rectangle lying over an earlier one.
#include <optional>
#include <string>
#include <vector>

class TerrainRect {
  public:
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;  // covers x0 <= x < x1, z0 <= z < z1
    float h = 0;
};

class Terrain {
  public:
    float baseHeight = 0;
    // The ground reaches over minX <= x <= maxX, minZ <= z <= maxZ; outside it a probe misses.
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    std::vector<TerrainRect> rects;

    // Height of the surface at (x, z); nothing when the probe misses the ground.
    std::optional<float> heightAt(float x, float z) const;

    // A flat plain that the probe always hits (used when a city ships no description).
    static Terrain flat(float h, float extent);
    // Reads a description; false with a reason for malformed text (the terrain is unchanged).
    bool fromJson(const std::string& text, std::string* why = nullptr);
    std::string toJson() const;
};
