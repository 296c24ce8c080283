// Frame time of the city view with thousands of buildings, beside a plain scene of instanced
// boxes drawn with the same camera in the same run. Needs a display: run it under
// `xvfb-run -a -s '-screen 0 1280x720x24'` for Mesa's software renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "FrameScene.h"
#include "TempRoot.h"
#include "engine/Files.h"
#include "engine/Scene.h"
#include "engine/UiModel.h"
#include "frontend/Gl.h"
#include "frontend/Renderer.h"
#include "frontend/Screenshot.h"
#include "frontend/UiRenderer.h"
#include "gameflow/Game.h"
#include "presentation/UIScript.h"

using namespace benchscene;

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

// CPU time of the whole process (the driver's rasteriser threads included), in milliseconds: on a
// busy machine this is steadier than the wall time, which also counts waiting for a core.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}
// CPU time of the calling thread: the driver's vertex stage and binning run there, the
// rasteriser threads beside it.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
void countProcessCpu(benchmark::State& state, double startMs, double threadStartMs) {
    if (state.iterations() > 0) {
        state.counters["allThreadsCpuMs"] =
            (processCpuMs() - startMs) / static_cast<double>(state.iterations());
        state.counters["mainThreadCpuMs"] =
            (threadCpuMs() - threadStartMs) / static_cast<double>(state.iterations());
    }
}

// The interface over the close-up: a game's own screen with 60 building bubbles over the
// buildings in view, laid out and drawn by the game's interface renderer every frame.
struct Interface {
    std::string dir;
    std::unique_ptr<Game> game;
    frontend::UiRenderer ui;
    bool open(const frontend::M4& vp) {
        dir = testutil::tempFolder("bench-frame-ui");
        GameOptions o;
        o.dataDir = dir;
        game = std::make_unique<Game>(o);
        game->start();
        auto& model = game->engine->ui;
        model.hide("tutorialLarge");
        for (int i = 0; i < 60; ++i) {
            BldPop p;
            p.id = std::to_string(i);
            p.tr = "bldPop" + std::to_string(i);  // as the game names them
            p.x = 46.9f + static_cast<float>(i % 10) * 4;
            p.z = 26.9f + static_cast<float>(i / 10) * 4;
            p.collectShown = i % 4 != 0;
            p.alertShown = i % 4 == 0;
            p.collectSprite = "icon:food";
            p.collectAmount = 3 + i % 5;
            eng::UiPanel& panel = model.panel(p.tr);
            panel.layer = "popups";
            panel.label("collect").text = std::to_string(p.collectAmount);
            p.panel = &panel;
            model.show(p.tr);
            UIScript::r->activeBldPops.push_back(p);
        }
        if (!ui.init(eng::Files::assetDir(), true)) return false;
        ui.project = [vp](float x, float y, float z, float& sx, float& sy) {
            float cx = vp(0, 0) * x + vp(0, 1) * y + vp(0, 2) * z + vp(0, 3),
                  cy = vp(1, 0) * x + vp(1, 1) * y + vp(1, 2) * z + vp(1, 3),
                  w = vp(3, 0) * x + vp(3, 1) * y + vp(3, 2) * z + vp(3, 3);
            if (w <= 0) return false;
            sx = (cx / w * 0.5f + 0.5f) * 1280;
            sy = (0.5f - cy / w * 0.5f) * 720;
            return true;
        };
        return true;
    }
    void draw() {
        ui.build(game->engine->ui, 1280, 720, 1.0 / 30);
        ui.render(1280, 720);
    }
    ~Interface() {
        if (game && UIScript::r) UIScript::r->activeBldPops.clear();
        game.reset();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
};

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
    frontend::TerrainSource t = terrain(n);
    frontend::M4 vp = viewProj(cam);
    std::unique_ptr<Interface> ui;
    if (busy) {
        ui = std::make_unique<Interface>();
        if (!ui->open(vp)) {
            state.SkipWithError("the interface did not start");
            return;
        }
    }
    double time = 0;
    auto frame = [&] {
        drawFrame(r, scene, t, cam, n > 0 || busy, time += 1.0 / 30);
        if (ui) ui->draw();
        glFinish();
    };
    // The first frame builds the ground's meshes, which a city does once: not a frame's cost.
    frame();
    // OIKIST_BENCH_SHOTS=DIR keeps a picture of what is timed, to compare a change's look.
    if (const char* shots = std::getenv("OIKIST_BENCH_SHOTS"))
        frontend::saveScreenshot(
            std::string(shots) + "/" + (busy ? "close" : "far") + "-" + std::to_string(n) + ".png", 1280, 720,
            nullptr);
    double cpu0 = processCpuMs(), thread0 = threadCpuMs();
    for (auto _ : state) frame();
    countProcessCpu(state, cpu0, thread0);
    state.counters["drawCalls"] = r.drawCalls();
    state.counters["triangles"] = static_cast<double>(r.triangles());
    r.shutdown();
}

}  // namespace

static void BM_CityViewFrame(benchmark::State& state) { cityFrame(state, kFar, false); }
BENCHMARK(BM_CityViewFrame)->Arg(0)->Arg(2500)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_CityViewFrameClose(benchmark::State& state) { cityFrame(state, kClose, true); }
BENCHMARK(BM_CityViewFrameClose)->Arg(2500)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ground alone under the far camera, every tile one kind (0 land, 1 open sea, 2 the
// benchmark city's map): what its pixels cost, without buildings in front of them.
static void BM_GroundAlone(benchmark::State& state) {
    if (!context().open()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    frontend::Renderer r;
    r.init();
    eng::Scene scene;
    frontend::TerrainSource t = terrain();
    const int64_t which = state.range(0);
    if (which < 2)
        t.kind = [which](int, int) { return which == 0 ? frontend::Ground::Land : frontend::Ground::Water; };
    double time = 0;
    drawFrame(r, scene, t, kFar, true, time);
    glFinish();
    double cpu0 = processCpuMs(), thread0 = threadCpuMs();
    for (auto _ : state) {
        drawFrame(r, scene, t, kFar, true, time += 1.0 / 30);
        glFinish();
    }
    countProcessCpu(state, cpu0, thread0);
    state.counters["triangles"] = static_cast<double>(r.triangles());
    r.shutdown();
}
BENCHMARK(BM_GroundAlone)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The close-up's interface alone (the same screen and bubbles) over a cleared frame: what the
// interface adds to BM_CityViewFrameClose, without the city's scatter around it.
static void BM_CloseUpInterface(benchmark::State& state) {
    if (!context().open()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    Interface ui;
    if (!ui.open(viewProj(kClose))) {
        state.SkipWithError("the interface did not start");
        return;
    }
    auto frame = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 1280, 720);
        glClearColor(0.61f, 0.77f, 0.88f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ui.draw();
        glFinish();
    };
    frame();
    if (const char* shots = std::getenv("OIKIST_BENCH_SHOTS"))
        frontend::saveScreenshot(std::string(shots) + "/close-ui.png", 1280, 720, nullptr);
    double cpu0 = processCpuMs(), thread0 = threadCpuMs();
    for (auto _ : state) frame();
    countProcessCpu(state, cpu0, thread0);
    state.counters["quads"] = static_cast<double>(ui.ui.drawList().quads());
}
BENCHMARK(BM_CloseUpInterface)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    double cpu0 = processCpuMs(), thread0 = threadCpuMs();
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
    countProcessCpu(state, cpu0, thread0);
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
