#pragma once
// The city-view benchmark scene, drawn by the desktop benchmark (FrameBench.cpp) and the
// browser's (src/web/WebBench.cpp) alike: buildings of every kind in rows on a 128-tile grid
// of regions, seen from the far camera or the game's default zoom.
#include <cstdlib>
#include <string>

#include "engine/Scene.h"
#include "frontend/Math3d.h"
#include "frontend/Renderer.h"

namespace benchscene {

constexpr int kSide = 128;

// 2,500 buildings of every kind in rows two tiles apart, with roads between them; walkers,
// chimney smoke and a few fires when `busy`.
inline void fillCity(eng::Scene& scene, int n, bool busy) {
    for (int i = 0; i < n; ++i) {
        int id = scene.create("b" + std::to_string(i), "bld:" + std::to_string(i % 31));
        auto* node = scene.get(id);
        node->pos = {static_cast<float>((i * 2) % kSide), 0.2f,
                     static_cast<float>((i * 2) / kSide * 2 % kSide)};
        node->scale = {1.8f, 1.5f, 1.8f};
        node->layer = "city";
        node->material = "normal";
        if (busy && i % 9 == 0) scene.setEffect(id, "smoke", true);
        if (busy && i % 97 == 0) scene.setEffect(id, "fire", true);
    }
    if (!busy || n == 0) return;
    for (int i = 0; i < 400; ++i) {
        int id = scene.create("walker", "walker:" + std::to_string(i % 4));
        auto* node = scene.get(id);
        node->pos = {static_cast<float>((i * 7) % kSide), 0.2f, static_cast<float>((i * 13) % 80)};
        node->rot.y = static_cast<float>((i % 4) * 90);
        node->layer = "city";
    }
}

// The map under `buildings` of fillCity's buildings: as in the game, no tree or rock grows on a
// tile a building stands on (each covers the 2 x 2 tiles from its position).
inline frontend::TerrainSource terrain(int buildings = 0) {
    frontend::TerrainSource t;
    t.size = kSide;
    t.occupied = [buildings](int x, int z) { return (z / 2) * (kSide / 2) + x / 2 < buildings; };
    // Regions of one kind, as a city map has them.
    t.kind = [](int x, int z) {
        static const frontend::Ground kinds[] = {frontend::Ground::Land, frontend::Ground::Fertile,
                                                 frontend::Ground::Forest, frontend::Ground::Water};
        return kinds[(x / 16 + z / 24) % 4];
    };
    t.height = [](int, int) { return 0.2f; };
    t.revision = 1;
    return t;
}

struct Camera {
    frontend::V3 eye, at;
};
// The far view of the old benchmark, and the game's default zoom over the dense middle.
inline const Camera kFar{{64, 90, -30}, {64, 0, 64}};
inline const Camera kClose{{64, 28, 12}, {64, 0, 40}};

inline frontend::M4 viewProj(const Camera& c) {
    return frontend::perspective(45, 1280.0f / 720, 0.5f, 3000) * frontend::scale({-1, 1, 1}) *
           frontend::lookAt(c.eye, c.at, {0, 1, 0});
}

// One frame of the scene at 1280x720 (without waiting for it).
inline void drawFrame(frontend::Renderer& r, const eng::Scene& scene, const frontend::TerrainSource& t,
                      const Camera& cam, bool withGround, double time) {
    r.setTime(time);
    r.beginFrame(1280, 720, 0x9CC4E0);
    r.setViewProj(viewProj(cam), {-0.4f, -1, -0.3f}, cam.eye);
    r.setFog(0x9CC4E0, cam.eye.y * 2.2f, cam.eye.y * 5.5f);
    if (withGround) r.drawTerrain(t);
    r.drawScene(scene, {"city"});
}

}  // namespace benchscene
