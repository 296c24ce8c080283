// Fuzz target for the map image reader: any bytes are refused by the PNG decoder or give an
// image that re-encodes to the same pixels, and the grid reader turns any image into a grid
// that fits inside it (or none), with site counts that fit the grid.
// Inputs that start as a PNG are also tried with their chunk checksums made right, so that
// mutations reach the decoder's inner stages; other inputs are raw pixels for the grid reader.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <zlib.h>

#include "FuzzFolder.h"
#include "construction/ConstructionScript.h"
#include "engine/Log.h"
#include "engine/Png.h"
#include "gameflow/Game.h"

namespace {

Game& game() {
    static std::unique_ptr<Game> g = [] {
        GameOptions o;
        o.dataDir = fuzzing::privateFolder();
        return std::make_unique<Game>(o);
    }();
    return *g;
}

// The same bytes with every whole chunk's CRC recomputed.
std::string withGoodCrcs(std::string b) {
    size_t p = 8;
    while (p + 12 <= b.size()) {
        const uint32_t len = (uint32_t(uint8_t(b[p])) << 24) | (uint32_t(uint8_t(b[p + 1])) << 16) |
                             (uint32_t(uint8_t(b[p + 2])) << 8) | uint32_t(uint8_t(b[p + 3]));
        if (len > b.size() - p - 12) break;
        const uint32_t crc =
            uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.data() + p + 4), uInt(len + 4)));
        for (int k = 0; k < 4; ++k) b[p + 8 + len + size_t(k)] = char(crc >> (24 - 8 * k));
        p += 12 + len;
    }
    return b;
}

void readGrid(Game& g, const eng::Image& img) {
    ConstructionScript& c = *g.construction;
    c.readGridImg(img);
    const int n = c.gridSize;
    if (n < 0 || n != c.tileGrid.size() || n > img.width || n > img.height) std::abort();
    int sites = 0;
    for (int x = 0; x < n; ++x)
        for (int z = 0; z < n; ++z) sites += c.tileGrid(x, z).resource != TileResource::none ? 1 : 0;
    const int counted = c.fertileAccess * 16 +
                        (c.fishAccess + c.lumberAccess + c.marbleAccess + c.bronzeAccess + c.towerAccess) * 4;
    if (counted > sites) std::abort();
}

void decodeAndRead(Game& g, const std::string& bytes);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogSink([](const std::string&) {});  // refusals are expected; keep the run readable
    static Game& g = game();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static const std::string signature = "\x89PNG\r\n\x1a\n";
    if (bytes.compare(0, 8, signature) == 0) {
        decodeAndRead(g, bytes);
        const std::string fixed = withGoodCrcs(bytes);
        if (fixed != bytes) decodeAndRead(g, fixed);
        return 0;
    }
    // Raw pixels: two bytes of size, then colours cycled over the image.
    if (size < 3) return 0;
    eng::Image img(data[0] % 80 + 1, data[1] % 80 + 1);
    for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = data[2 + i % (size - 2)];
    readGrid(g, img);
    return 0;
}

namespace {

void decodeAndRead(Game& g, const std::string& bytes) {
    eng::Image img;
    std::string why;
    eng::PngLimits limits;
    limits.maxSide = 1024;
    limits.maxPixels = 512 * 512;
    if (!eng::decodePng(bytes, img, &why, limits)) {
        if (!img.empty() || !img.rgba.empty()) std::abort();  // a refusal leaves no pixels
        return;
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
    readGrid(g, img);
}

}  // namespace
