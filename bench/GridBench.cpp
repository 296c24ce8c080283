/*
 * Times reading a 256 x 256 map image into the grid, the whole grid setup, and the PNG decoding of
 * the same image. The inputs are built before each timed loop, so their cost stays out of the
 * figures.
 */
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "construction/ConstructionScript.h"
#include "engine/Png.h"
#include "gameflow/Game.h"

namespace {

// A 256 x 256 map with every kind of tile, in bands and patches as real maps have them.
eng::Image bigMap() {
    const uint8_t reds[] = {50, 60, 200, 10, 210, 90, 190, 40, 220};
    eng::Image img(256, 256);
    for (int z = 0; z < 256; ++z)
        for (int x = 0; x < 256; ++x) {
            // Rows below z = 12 form a solid band of 60. Elsewhere each 8 x 8 patch is 50 unless
            // its sum divides by 5: at x = 16, z = 16 the sum is 14 + 6 = 20, giving reds[4] =
            // 210.
            const uint8_t r =
                z < 12 ? 60 : (((x / 8) * 7 + (z / 8) * 3) % 5 ? 50 : reds[(x / 8 + z / 8) % 9]);
            img.set(x, z, r, 100, 100);
        }
    return img;
}

Terrain terraces() {
    Terrain t = Terrain::flat(0.2f, 400);
    // Each 60 by 50 rectangle starts 30 and 20 further on, so neighbours overlap; the last value
    // cycles through 0.2, 0.7 and 1.2.
    for (int i = 0; i < 8; ++i)
        t.rects.push_back({i * 30.f, i * 20.f, i * 30.f + 60, i * 20.f + 50, 0.2f + 0.5f * (i % 3)});
    return t;
}

}  // namespace

static void BM_ReadGridImg256(benchmark::State& state) {
    GameOptions o;
    o.dataDir = bench::tempDir("grid");
    Game game(o);
    ConstructionScript& cs = *ConstructionScript::r;
    const eng::Image img = bigMap();
    for (auto _ : state) {
        cs.readGridImg(img);
        benchmark::DoNotOptimize(cs.fertileAccess);
    }
}
BENCHMARK(BM_ReadGridImg256)->Unit(benchmark::kMicrosecond);

static void BM_GridSetup256(benchmark::State& state) {
    GameOptions o;
    o.dataDir = bench::tempDir("grid");
    Game game(o);
    ConstructionScript& cs = *ConstructionScript::r;
    cs.cityMap = bigMap();
    cs.terrain = terraces();
    for (auto _ : state) {
        cs.gridSetup();
        benchmark::DoNotOptimize(cs.tileGrid(128, 128).height);
    }
}
BENCHMARK(BM_GridSetup256)->Unit(benchmark::kMicrosecond);

// Decoding the map image itself (what opening a city adds before the grid is read).
static void BM_DecodeMapPng256(benchmark::State& state) {
    std::string bytes;
    eng::encodePng(bigMap(), bytes);
    eng::Image img;
    for (auto _ : state) {
        eng::decodePng(bytes, img);
        // The row flip is timed together with the decoding.
        img.flipRows();
        benchmark::DoNotOptimize(img.rgba.data());
    }
}
BENCHMARK(BM_DecodeMapPng256)->Unit(benchmark::kMicrosecond);
