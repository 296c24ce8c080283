// Draws the game's icon: a small temple front (steps, six columns, a pediment) in marble
// white on a round Aegean-blue field, written as a 256x256 PNG.
//   packaging/make-icon.sh   (writes packaging/oikist.png)
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

#include "engine/Png.h"

namespace {

constexpr int kSide = 256;

// Coverage of a pixel by a shape, sampled 4x4 for soft edges.
template <class Inside>
float cover(int x, int y, Inside inside) {
    int n = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) n += inside(x + (i + 0.5f) / 4, y + (j + 0.5f) / 4) ? 1 : 0;
    return n / 16.0f;
}

void blend(eng::Image& img, int x, int y, float a, uint8_t r, uint8_t g, uint8_t b) {
    if (a <= 0) return;
    uint8_t* p = img.pixel(x, y);
    const float k = a, q = 1 - a;
    p[0] = uint8_t(std::lround(p[0] * q + r * k));
    p[1] = uint8_t(std::lround(p[1] * q + g * k));
    p[2] = uint8_t(std::lround(p[2] * q + b * k));
    p[3] = uint8_t(std::min(255.0f, p[3] + 255 * a * (1 - p[3] / 255.0f)));
}

bool temple(float x, float y) {
    // Steps
    if (y >= 196 && y < 206 && x >= 52 && x < 204) return true;
    if (y >= 186 && y < 196 && x >= 60 && x < 196) return true;
    // Architrave
    if (y >= 92 && y < 106 && x >= 62 && x < 194) return true;
    // Six columns with a capital each
    for (int c = 0; c < 6; ++c) {
        const float cx = 74 + c * 21.6f;
        if (y >= 106 && y < 112 && std::fabs(x - cx) < 9) return true;
        if (y >= 112 && y < 186 && std::fabs(x - cx) < 6) return true;
    }
    // Pediment: a low triangle above the architrave
    if (y >= 58 && y < 92) {
        const float half = (y - 58) / 34.0f * 70;
        if (std::fabs(x - 128) < half) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "oikist.png";
    eng::Image img(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float a = cover(x, y, [](float u, float v) { return std::hypot(u - 128, v - 128) < 124; });
            // Deep blue at the top to sea blue at the bottom.
            const float t = y / float(kSide);
            blend(img, x, y, a, uint8_t(20 + 20 * t), uint8_t(60 + 70 * t), uint8_t(140 + 60 * t));
            blend(img, x, y, cover(x, y, temple), 246, 242, 232);
        }
    std::string png, why;
    if (!eng::encodePng(img, png, &why)) {
        std::cerr << "make-icon: " << why << "\n";
        return 1;
    }
    std::ofstream(out, std::ios::binary) << png;
    return 0;
}
