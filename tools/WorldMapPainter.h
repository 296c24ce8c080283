#pragma once
// The painter of the world maps: sea, coasts and land in one style around a campaign's cities.
// tools/worldmapgen writes its pictures into assets/; the browser build paints the same pictures
// in the page when the world map first opens instead of downloading them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Png.h"

namespace worldmap {

struct Point {
    float x, y;
};

inline uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

inline float lattice(int i, int j, uint32_t seed) {
    uint32_t h = seed ^ (static_cast<uint32_t>(i) * 374761393u) ^ (static_cast<uint32_t>(j) * 668265263u);
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

inline float noise(float x, float y, uint32_t seed) {
    int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(i), fy = y - static_cast<float>(j);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = lattice(i, j, seed), b = lattice(i + 1, j, seed), c = lattice(i, j + 1, seed),
          d = lattice(i + 1, j + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

inline float fractal(float x, float y, uint32_t seed) {
    float v = 0, amp = 0.5f, f = 1;
    for (int o = 0; o < 4; ++o) {
        v += noise(x * f, y * f, seed + static_cast<uint32_t>(o)) * amp;
        amp *= 0.5f;
        f *= 2;
    }
    return v;
}

// The world rectangle a picture covers.
struct Bounds {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The picture of map `name` (1024 x 576, row 0 at the top) with room for every city.
inline eng::Image paint(const std::string& name, const std::vector<Point>& cities, Bounds& out) {
    const int w = 1024, h = 576;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (auto& c : cities) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    // A margin around the cities, then the rectangle widened to the picture's shape.
    float spanX = std::max(100.0f, maxX - minX) * 1.3f, spanY = std::max(100.0f, maxY - minY) * 1.3f;
    float aspect = static_cast<float>(w) / static_cast<float>(h);
    if (spanX / spanY < aspect)
        spanX = spanY * aspect;
    else
        spanY = spanX / aspect;
    float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    float x0 = cx - spanX / 2, y0 = cy - spanY / 2;
    uint32_t seed = hashOf(name);
    eng::Image img(w, h);
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            // Row 0 is the top of the picture: the world's y grows upwards.
            float wx = x0 + spanX * (static_cast<float>(px) + 0.5f) / static_cast<float>(w);
            float wy = y0 + spanY * (1 - (static_cast<float>(py) + 0.5f) / static_cast<float>(h));
            float land = 0;
            for (auto& c : cities) {
                float d = std::hypot(wx - c.x, wy - c.y) / (spanX * 0.16f);
                land = std::max(land, 1 - d);
            }
            float n = fractal(wx / (spanX * 0.12f), wy / (spanX * 0.12f), seed);
            land += (n - 0.5f) * 1.1f;
            float grain = noise(static_cast<float>(px) / 3.0f, static_cast<float>(py) / 3.0f, seed + 9) * 8;
            uint8_t r, g, b;
            if (land > 0.26f) {  // land: olive greens on high ground, dry grass below
                float t = std::clamp((land - 0.26f) * 2.5f, 0.0f, 1.0f);
                r = static_cast<uint8_t>(196 - 50 * t + grain);
                g = static_cast<uint8_t>(184 - 20 * t + grain);
                b = static_cast<uint8_t>(120 - 30 * t + grain);
            } else if (land > 0.20f) {  // the beach
                r = static_cast<uint8_t>(222 + grain);
                g = static_cast<uint8_t>(206 + grain);
                b = static_cast<uint8_t>(150 + grain);
            } else {  // the sea, lighter in the shallows
                float t = std::clamp((0.20f - land) * 2.0f, 0.0f, 1.0f);
                r = static_cast<uint8_t>(70 - 40 * t + grain);
                g = static_cast<uint8_t>(140 - 60 * t + grain);
                b = static_cast<uint8_t>(190 - 40 * t + grain);
            }
            img.set(px, py, r, g, b, 255);
        }
    }
    out = {x0, y0, x0 + spanX, y0 + spanY};
    return img;
}

}  // namespace worldmap
