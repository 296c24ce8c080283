#pragma once
// Draws the city: the terrain as one static mesh and every scene node as an instanced,
// lit low-poly shape, so a city of thousands of buildings takes a handful of draw calls.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/Math3d.h"

namespace eng {
class Scene;
}

namespace frontend {

struct TerrainSource {
    int size = 0;                                 // tiles a side
    std::function<uint32_t(int x, int z)> color;  // 0xRRGGBB of a tile
    std::function<float(int x, int z)> height;    // ground height at a tile corner
    uint64_t revision = 0;                        // changes when the grid changes
};

struct Instance {
    float model[16];
    float color[4];
};

class Renderer {
  public:
    bool init();
    void beginFrame(int width, int height, uint32_t clearColor);
    void setViewProj(const M4& vp, V3 lightDir, V3 eye = {0, 1e6f, 0});
    float lodDistance = 70;  // beyond it buildings are drawn with fewer parts
    void drawTerrain(const TerrainSource& t);
    // Draws every visible node of the given layers ("" matches nodes without a layer).
    void drawScene(const eng::Scene& scene, const std::vector<std::string>& layers);
    int drawCalls() const { return drawCalls_; }
    // A plain box drawn with the next drawScene (sea, grid frame, markers).
    void addBox(V3 base, V3 size, uint32_t rgb);

  private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ibo = 0, instanceVbo = 0;
        int indexCount = 0;
    };
    void addPart(const M4& world, const struct Part& part, float w0, float d0, float hScale, uint32_t rgb,
                 uint32_t tint);
    void makeBox();
    void makeRoof();
    void drawInstances(Mesh& m, const std::vector<Instance>& inst);

    unsigned program_ = 0;
    int uViewProj_ = -1, uLight_ = -1, uTerrain_ = -1;
    Mesh box_, roof_;
    unsigned terrainVao_ = 0, terrainVbo_ = 0;
    int terrainVerts_ = 0;
    uint64_t terrainRevision_ = ~0ull;
    int terrainSize_ = -1;
    int drawCalls_ = 0;
    V3 eye_;
    std::vector<Instance> boxes_, roofs_, extra_;
};

}  // namespace frontend
