// Paints the menu picture of every city: an overview of its map in the colours of the city
// view, written as "campaign pictures/<City>.png" (320 x 180). Deterministic.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Files.h"
#include "engine/Png.h"

namespace {

struct Kind {
    uint8_t r, g, b;   // the colour in the map image
    uint32_t painted;  // what the picture shows
};

// The map images' colour code and the city view's colours for it.
const Kind kKinds[] = {
    {50, 200, 50, 0xB8A878},  {60, 50, 200, 0x2F6FA8},   {200, 5, 50, 0x7A7468},   {10, 100, 10, 0x8FA84A},
    {90, 70, 0, 0x3E6B2E},    {210, 200, 200, 0xD8D4CC}, {190, 150, 20, 0xB07040}, {40, 150, 250, 0x3C86C0},
    {220, 220, 10, 0xC8A060}, {0, 0, 0, 0x2F6FA8},
};

uint32_t paintedOf(const uint8_t* p) {
    for (const Kind& k : kKinds)
        if (p[0] == k.r && p[1] == k.g && p[2] == k.b) return k.painted;
    return 0x2F6FA8;  // beyond the map: the sea
}

bool paint(const std::string& city, const std::filesystem::path& assets, const std::filesystem::path& out) {
    auto bytes = eng::Files::readAbsolute((assets / "city maps" / (city + ".png")).string());
    eng::Image map;
    std::string why;
    if (!bytes || !eng::decodePng(*bytes, map, &why)) {
        std::fprintf(stderr, "%s: %s\n", city.c_str(), why.c_str());
        return false;
    }
    const int w = 320, h = 180;
    eng::Image pic(w, h);
    // The map's width fills the picture; its middle rows show.
    float k = static_cast<float>(map.width) / static_cast<float>(w);
    float top = (static_cast<float>(map.height) - static_cast<float>(h) * k) / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int mx = std::min(map.width - 1, static_cast<int>(static_cast<float>(x) * k));
            int my = std::min(map.height - 1, std::max(0, static_cast<int>(top + static_cast<float>(y) * k)));
            uint32_t c = paintedOf(map.pixel(mx, my));
            // A soft vignette frames the picture.
            float dx = (static_cast<float>(x) - w / 2.0f) / (w / 2.0f),
                  dy = (static_cast<float>(y) - h / 2.0f) / (h / 2.0f);
            float v = 1.0f - 0.25f * std::min(1.0f, dx * dx + dy * dy);
            pic.set(x, y, static_cast<uint8_t>(((c >> 16) & 255) * v),
                    static_cast<uint8_t>(((c >> 8) & 255) * v), static_cast<uint8_t>((c & 255) * v), 255);
        }
    }
    std::string png;
    if (!eng::encodePng(pic, png, &why)) return false;
    std::filesystem::create_directories(out);
    std::ofstream(out / (city + ".png"), std::ios::binary) << png;
    std::printf("%s\n", city.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path assets = OIKIST_ASSET_DIR;
    std::filesystem::path out = argc > 1 ? std::filesystem::path(argv[1]) : assets / "campaign pictures";
    bool ok = true;
    for (const char* c :
         {"Neapolis", "Athens", "Histiaia", "Sparta", "Corinth", "Anaktorion", "Naxos", "Miletos", "Abydos"})
        ok = paint(c, assets, out) && ok;
    return ok ? 0 : 1;
}
