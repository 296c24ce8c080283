// The city-view benchmark scene drawn in the page, so the browser's frame can be set beside the
// desktop's (bench/frontend/FrameBench.cpp draws the same scene through the same renderer).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <vector>

#include "FrameScene.h"
#include "frontend/Gl.h"

extern "C" {

// Median milliseconds of `frames` frames of the far view of the scene with `buildings` buildings
// at 1280x720, each waited for by reading back a pixel (or, without `wait`, only the page's own
// share: the frame's calls handed to the browser). The game's own frame is drawn again next time.
EMSCRIPTEN_KEEPALIVE double oikist_bench_frame(int buildings, int frames, int wait) {
    frontend::Renderer r;
    if (!r.init()) return -1;
    eng::Scene scene;
    int n = std::clamp(buildings, 0, 20000);
    benchscene::fillCity(scene, n, false);
    frontend::TerrainSource t = benchscene::terrain(n);
    std::vector<double> ms;
    unsigned char px[4];
    double time = 0;
    for (int i = 0; i < std::max(1, frames) + 2; ++i) {
        double start = emscripten_get_now();
        benchscene::drawFrame(r, scene, t, benchscene::kFar, n > 0, time += 1.0 / 30);
        if (wait) glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        if (i >= 2) ms.push_back(emscripten_get_now() - start);  // the first two warm up
    }
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    r.shutdown();
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // extern "C"
