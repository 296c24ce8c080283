#pragma once
// An 8-bit RGBA colour: map image pixels, palette entries and tints.
#include <cstdint>

class Color32 {
  public:
    uint8_t r = 0, g = 0, b = 0, a = 255;
    Color32() = default;
    Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    // As the 0xRRGGBBAA tint the scene and the UI model take.
    uint32_t rgba() const {
        return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | uint32_t(a);
    }
    bool operator==(const Color32&) const = default;
};
