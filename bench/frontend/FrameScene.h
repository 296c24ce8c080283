#pragma once
// The city-view benchmark scene, shared by the desktop benchmark and the browser build's, so
// both draw exactly the same frame: N buildings of every kind on a 128-tile grid of regions.
#include <string>

#include "engine/Scene.h"
#include "frontend/Math3d.h"
#include "frontend/Renderer.h"

namespace benchscene {

constexpr int kSide = 128;

inline void addBuildings(eng::Scene& scene, int n) {
    for (int i = 0; i < n; ++i) {
        int id = scene.create("b" + std::to_string(i), "bld:" + std::to_string(i % 31));
        auto* node = scene.get(id);
        node->pos = {static_cast<float>((i * 2) % kSide), 0, static_cast<float>((i * 2) / kSide * 2 % kSide)};
        node->scale = {1.8f, 1.5f, 1.8f};
        node->layer = "city";
    }
}

inline frontend::TerrainSource terrain() {
    frontend::TerrainSource t;
    t.size = kSide;
    // Regions of one kind, as a city map has them.
    t.color = [](int x, int z) {
        static const uint32_t kinds[] = {0xB8A878, 0x8FA84A, 0x3E6B2E, 0x2F6FA8};
        return kinds[(x / 16 + z / 24) % 4];
    };
    t.height = [](int, int) { return 0.0f; };
    t.revision = 1;
    return t;
}

inline frontend::M4 viewProj(int w, int h) {
    return frontend::perspective(45, static_cast<float>(w) / static_cast<float>(h), 0.5f, 3000) *
           frontend::lookAt({64, 90, -30}, {64, 0, 64}, {0, 1, 0});
}

inline frontend::V3 eye() { return {64, 90, -30}; }

// One frame of the scene.
inline void draw(frontend::Renderer& r, const eng::Scene& scene, const frontend::TerrainSource& t, int w, int h) {
    r.beginFrame(w, h, 0x87B5D8);
    r.setViewProj(viewProj(w, h), {-0.4f, -1, -0.3f}, eye());
    r.drawTerrain(t);
    r.drawScene(scene, {"city"});
}

}  // namespace benchscene
