#include "construction/Terrain.h"

std::optional<float> Terrain::heightAt(float, float) const { return std::nullopt; }
Terrain Terrain::flat(float h, float extent) {
    Terrain t;
    t.baseHeight = h;
    t.minX = t.minZ = -extent;
    t.maxX = t.maxZ = extent;
    return t;
}
bool Terrain::fromJson(const std::string&, std::string*) { return false; }
std::string Terrain::toJson() const { return "{}"; }
