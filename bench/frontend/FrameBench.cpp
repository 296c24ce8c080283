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

#include "TempRoot.h"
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

constexpr int kSide = 128;

// 2,500 buildings of every kind in rows two tiles apart, with roads between them; walkers,
// chimney smoke and a few fires when `busy`.
void fillCity(eng::Scene& scene, int n, bool busy) {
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

frontend::TerrainSource terrain() {
    frontend::TerrainSource t;
    t.size = kSide;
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
const Camera kFar{{64, 90, -30}, {64, 0, 64}};
const Camera kClose{{64, 28, 12}, {64, 0, 40}};

frontend::M4 viewProj(const Camera& c) {
    return frontend::perspective(45, 1280.0f / 720, 0.5f, 3000) * frontend::scale({-1, 1, 1}) *
           frontend::lookAt(c.eye, c.at, {0, 1, 0});
}

void cityFrame(benchmark::State& state, const Camera& cam, bool busy) {
    if (!context().open()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    frontend::Renderer r;
    r.init();
    eng::Scene scene;
    int n = static_cast<int>(state.range(0));
    fillCity(scene, n, busy);
    frontend::TerrainSource t = terrain();
    frontend::M4 vp = viewProj(cam);
    double time = 0;
    for (auto _ : state) {
        r.setTime(time += 1.0 / 30);
        r.beginFrame(1280, 720, 0x9CC4E0);
        r.setViewProj(vp, {-0.4f, -1, -0.3f}, cam.eye);
        r.setFog(0x9CC4E0, cam.eye.y * 2.2f, cam.eye.y * 5.5f);
        if ((n > 0 || busy) && !std::getenv("NO_TERRAIN")) r.drawTerrain(t);
        r.drawScene(scene, {"city"});
        glFinish();
    }
    state.counters["drawCalls"] = r.drawCalls();
    state.counters["triangles"] = static_cast<double>(r.triangles());
    r.shutdown();
}

}  // namespace

static void BM_CityViewFrame(benchmark::State& state) { cityFrame(state, kFar, false); }
BENCHMARK(BM_CityViewFrame)->Arg(0)->Arg(2500)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_CityViewFrameClose(benchmark::State& state) { cityFrame(state, kClose, true); }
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
    frontend::M4 vp = viewProj(kFar);
    for (auto _ : state) {
        r.beginFrame(1280, 720, 0x9CC4E0);
        r.setViewProj(vp, {-0.4f, -1, -0.3f}, kFar.eye);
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
    const std::string dir = testutil::tempFolder("bench-shot");
    frontend::ScreenshotWriter shots;
    glClearColor(0.3f, 0.5f, 0.7f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    int n = 0;
    for (auto _ : state) {
        std::string path = dir + "/s" + std::to_string(n++ % 4) + ".png";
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
}
BENCHMARK(BM_ScreenshotFrameCost)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same shot read and written at once on the render thread, as it was done before.
static void BM_ScreenshotBlocking(benchmark::State& state) {
    if (!context().open()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    const std::string dir = testutil::tempFolder("bench-shot");
    glClearColor(0.3f, 0.5f, 0.7f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (auto _ : state) frontend::saveScreenshot(std::string(dir) + "/s.png", 1280, 720, nullptr);
}
BENCHMARK(BM_ScreenshotBlocking)->Unit(benchmark::kMillisecond)->UseRealTime();
