// Frame time of the city view with thousands of buildings, beside a plain scene of instanced
// boxes drawn with the same camera in the same run. Needs a display: run it under
// `xvfb-run -a -s '-screen 0 1280x720x24'` for Mesa's software renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "FrameScene.h"
#include "engine/Scene.h"
#include "frontend/Gl.h"
#include "frontend/Renderer.h"
#include "frontend/Screenshot.h"

namespace {

struct Context {
    SDL_Window* win = nullptr;
    SDL_GLContext gl = nullptr;
    bool open() {
        if (win) return gl != nullptr;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        win = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        gl = win ? SDL_GL_CreateContext(win) : nullptr;
        if (gl) SDL_GL_SetSwapInterval(0);
        return gl != nullptr;
    }
};
Context& context() {
    static Context c;
    return c;
}

void cityFrame(benchmark::State& state, const benchscene::Camera& cam, bool busy) {
    if (!context().open()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    frontend::Renderer r;
    r.init();
    eng::Scene scene;
    int n = static_cast<int>(state.range(0));
    benchscene::fillCity(scene, n, busy);
    frontend::TerrainSource t = benchscene::terrain();
    double time = 0;
    for (auto _ : state) {
        benchscene::drawFrame(r, scene, t, cam, (n > 0 || busy) && !std::getenv("NO_TERRAIN"),
                              time += 1.0 / 30);
        glFinish();
    }
    state.counters["drawCalls"] = r.drawCalls();
    state.counters["triangles"] = static_cast<double>(r.triangles());
    r.shutdown();
}

}  // namespace

static void BM_CityViewFrame(benchmark::State& state) { cityFrame(state, benchscene::kFar, false); }
BENCHMARK(BM_CityViewFrame)->Arg(0)->Arg(2500)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_CityViewFrameClose(benchmark::State& state) { cityFrame(state, benchscene::kClose, true); }
BENCHMARK(BM_CityViewFrameClose)->Arg(2500)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: 2,500 plain boxes, one instanced draw, no ground, seen by the far camera.
static void BM_InstancedBoxes(benchmark::State& state) {
    if (!context().open()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    frontend::Renderer r;
    r.init();
    eng::Scene scene;
    int n = static_cast<int>(state.range(0));
    frontend::M4 vp = benchscene::viewProj(benchscene::kFar);
    constexpr int kSide = benchscene::kSide;
    for (auto _ : state) {
        r.beginFrame(1280, 720, 0x9CC4E0);
        r.setViewProj(vp, {-0.4f, -1, -0.3f}, benchscene::kFar.eye);
        for (int i = 0; i < n; ++i)
            r.addBox({static_cast<float>((i * 2) % kSide) + 0.9f, 0,
                      static_cast<float>((i * 2) / kSide * 2 % kSide) + 0.9f},
                     {1.8f, 1.5f, 1.8f}, 0xC8B898);
        r.drawScene(scene, {"city"});
        glFinish();
    }
    state.counters["triangles"] = static_cast<double>(r.triangles());
    r.shutdown();
}
BENCHMARK(BM_InstancedBoxes)->Arg(2500)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a screenshot costs the frame that asks for it and the frames after: starting the copy,
// then handing the pixels to the encoder. The PNG itself is written on a worker thread.
static void BM_ScreenshotFrameCost(benchmark::State& state) {
    if (!context().open()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    char tmpl[] = "/tmp/oikist-shot-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) {
        state.SkipWithError("no temporary folder");
        return;
    }
    frontend::ScreenshotWriter shots;
    glClearColor(0.3f, 0.5f, 0.7f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    int n = 0;
    for (auto _ : state) {
        std::string path = std::string(dir) + "/s" + std::to_string(n++ % 4) + ".png";
        shots.request(path, 1280, 720, nullptr);
        // The frames after the request: each polls once, as the window loop does.
        while (true) {
            shots.poll();
            state.PauseTiming();
            bool handed = shots.idle();
            if (!handed) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            state.ResumeTiming();
            if (handed) break;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ScreenshotFrameCost)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same shot read and written at once on the render thread, as it was done before.
static void BM_ScreenshotBlocking(benchmark::State& state) {
    if (!context().open()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    char tmpl[] = "/tmp/oikist-shot-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) {
        state.SkipWithError("no temporary folder");
        return;
    }
    glClearColor(0.3f, 0.5f, 0.7f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (auto _ : state) frontend::saveScreenshot(std::string(dir) + "/s.png", 1280, 720, nullptr);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ScreenshotBlocking)->Unit(benchmark::kMillisecond)->UseRealTime();
