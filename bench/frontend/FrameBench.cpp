// Frame time of the city view with thousands of buildings. Needs a display: run it under
// `xvfb-run -a -s '-screen 0 1280x720x24'` for Mesa's software renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "FrameScene.h"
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
    benchscene::addBuildings(scene, static_cast<int>(state.range(0)));
    frontend::TerrainSource t = benchscene::terrain();
    for (auto _ : state) {
        benchscene::draw(r, scene, t, 1280, 720);
        glFinish();
    }
    state.counters["drawCalls"] = r.drawCalls();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(win);
}
BENCHMARK(BM_CityViewFrame)->Arg(0)->Arg(2500)->Unit(benchmark::kMillisecond)->UseRealTime();
