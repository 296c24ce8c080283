// The interface's own CPU time per frame: laying out and building the draw list of a city
// screen with 30 message cards and 60 building bubbles (GL submission not included; the list
// goes to the GPU in a handful of draw calls).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempRoot.h"
#include "engine/Files.h"
#include "engine/UiModel.h"
#include "frontend/UiRenderer.h"
#include "gameflow/Game.h"
#include "presentation/UIScript.h"

static void BM_InterfaceFrame(benchmark::State& state) {
    std::string dir = testutil::tempFolder("ui-bench");
    std::filesystem::remove_all(dir);
    GameOptions o;
    o.dataDir = dir;
    Game game(o);
    game.start();
    auto& ui = game.engine->ui;
    ui.hide("tutorialLarge");
    for (int i = 0; i < 30; ++i)
        UIScript::r->message("Report " + std::to_string(i),
                             "Something happened in the city, and the people talk about it.", i % 3,
                             "+" + std::to_string(i) + " <sprite=8>");
    int bubbles = static_cast<int>(state.range(0));
    for (int i = 0; i < bubbles; ++i) {
        BldPop p;
        p.id = std::to_string(i);
        p.tr = "benchPop" + std::to_string(i);
        p.x = static_cast<float>(i % 10) * 6;
        p.z = static_cast<float>(i / 10) * 5;
        p.collectShown = i % 4 != 0;
        p.alertShown = i % 4 == 0;
        p.collectSprite = "icon:food";
        p.collectAmount = 3 + i % 5;
        ui.panel(p.tr).label("collect").text = std::to_string(p.collectAmount);
        ui.show(p.tr);
        UIScript::r->activeBldPops.push_back(p);
    }
    frontend::UiRenderer r;
    r.init(eng::Files::assetDir(), false);
    // A view that spreads the city over the window; neighbours partly overlap and merge.
    r.project = [](float x, float, float z, float& sx, float& sy) {
        sx = 200 + x * 15;
        sy = 150 + z * 18;
        return true;
    };
    r.build(ui, 1280, 720, 0.016);
    for (auto _ : state) {
        r.build(ui, 1280, 720, 0.016);
        benchmark::DoNotOptimize(r.drawList().vertices.data());
    }
    state.counters["quads"] = static_cast<double>(r.drawList().quads());
    state.counters["batches"] = static_cast<double>(r.drawList().commands.size());
    UIScript::r->activeBldPops.clear();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_InterfaceFrame)->Arg(60)->Unit(benchmark::kMicrosecond);
