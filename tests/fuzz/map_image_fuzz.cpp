// Fuzz target for the map image reader: any bytes are refused by the PNG decoder or give an
// image that re-encodes to the same pixels, and the grid reader turns any image into a grid
// that fits inside it (or none), with site counts that fit the grid.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "construction/ConstructionScript.h"
#include "engine/Log.h"
#include "engine/Png.h"
#include "gameflow/Game.h"

namespace {

Game& game() {
    static std::unique_ptr<Game> g = [] {
        GameOptions o;
        o.dataDir = "/tmp/oikist-map-fuzz";
        return std::make_unique<Game>(o);
    }();
    return *g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogSink([](const std::string&) {});  // refusals are expected; keep the run readable
    static Game& g = game();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    eng::Image img;
    std::string why;
    eng::PngLimits limits;
    limits.maxSide = 1024;
    limits.maxPixels = 512 * 512;
    if (!eng::decodePng(bytes, img, &why, limits)) {
        if (!img.empty() || !img.rgba.empty()) std::abort();  // a refusal leaves no pixels
        return 0;
    }
    if (img.width <= 0 || img.height <= 0 || img.width > limits.maxSide || img.height > limits.maxSide)
        std::abort();
    if (img.rgba.size() != size_t(img.width) * img.height * 4) std::abort();
    std::string png;
    if (!eng::encodePng(img, png, &why)) std::abort();
    eng::Image back;
    if (!eng::decodePng(png, back, &why, limits)) std::abort();
    if (back.width != img.width || back.height != img.height || back.rgba != img.rgba) std::abort();

    img.flipRows();  // the game reads maps with row 0 at the bottom
    ConstructionScript& c = *g.construction;
    c.readGridImg(img);
    const int n = c.gridSize;
    if (n < 0 || n != c.tileGrid.size() || n > img.width || n > img.height) std::abort();
    int sites = 0;
    for (int x = 0; x < n; ++x)
        for (int z = 0; z < n; ++z) sites += c.tileGrid(x, z).resource != TileResource::none ? 1 : 0;
    const int counted = c.fertileAccess * 16 + (c.fishAccess + c.lumberAccess + c.marbleAccess + c.bronzeAccess +
                                                c.towerAccess) * 4;
    if (counted > sites) std::abort();
    return 0;
}
