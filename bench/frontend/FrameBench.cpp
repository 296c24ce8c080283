// Frame time of the city view with thousands of buildings. Needs a display: run it under
// `xvfb-run -a -s '-screen 0 1280x720x24'` for Mesa's software renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "engine/Scene.h"
#include "frontend/Gl.h"
#include "frontend/Renderer.h"

static void BM_CityViewFrame(benchmark::State& state) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* win = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext gl = win ? SDL_GL_CreateContext(win) : nullptr;
    if (!gl) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    SDL_GL_SetSwapInterval(0);
    frontend::Renderer r;
    r.init();
    eng::Scene scene;
    int n = static_cast<int>(state.range(0));
    int side = 128;
    for (int i = 0; i < n; ++i) {
        int id = scene.create("b" + std::to_string(i), "bld:" + std::to_string(i % 31));
        auto* node = scene.get(id);
        node->pos = {static_cast<float>((i * 2) % side), 0, static_cast<float>((i * 2) / side * 2 % side)};
        node->scale = {1.8f, 1.5f, 1.8f};
        node->layer = "city";
    }
    frontend::TerrainSource t;
    t.size = side;
    // Regions of one kind, as a city map has them.
    t.kind = [](int x, int z) {
        static const frontend::Ground kinds[] = {frontend::Ground::Land, frontend::Ground::Fertile,
                                                 frontend::Ground::Forest, frontend::Ground::Water};
        return kinds[(x / 16 + z / 24) % 4];
    };
    t.height = [](int, int) { return 0.0f; };
    t.revision = 1;
    frontend::M4 vp = frontend::perspective(45, 1280.0f / 720, 0.5f, 3000) *
                      frontend::lookAt({64, 90, -30}, {64, 0, 64}, {0, 1, 0});
    for (auto _ : state) {
        r.beginFrame(1280, 720, 0x87B5D8);
        r.setViewProj(vp, {-0.4f, -1, -0.3f}, {64, 90, -30});
        r.drawTerrain(t);
        r.drawScene(scene, {"city"});
        glFinish();
    }
    state.counters["drawCalls"] = r.drawCalls();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(win);
}
BENCHMARK(BM_CityViewFrame)->Arg(0)->Arg(2500)->Unit(benchmark::kMillisecond)->UseRealTime();
