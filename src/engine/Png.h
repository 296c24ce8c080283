#pragma once
// PNG images as 8-bit RGBA pixels: decoding shipped content (city maps) and encoding
// screenshots and tool output. Decoding refuses anything malformed or too large instead of
// guessing, so a damaged asset can never make the game read outside its buffers.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// RGBA pixels, 4 bytes each, row after row. Row 0 is the first row stored in the file (the top
// of the picture) unless the owner flips it; `flipRows` turns it upside down in place.
class Image {
  public:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Unchecked: the caller keeps x, y inside.
    uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    void flipRows();
};

struct PngLimits {
    int maxSide = 8192;            // widest or tallest image accepted
    int64_t maxPixels = 16777216;  // 4096 x 4096
};

// Decodes PNG bytes of any colour type and bit depth into 8-bit RGBA (16-bit channels are
// scaled down, palettes and grey expanded, missing alpha set to 255). False with a reason in
// `why` for anything that is not a whole, valid PNG within the limits; `out` is then empty.
bool decodePng(const std::string& bytes, Image& out, std::string* why = nullptr, PngLimits limits = {});

// Encodes RGBA pixels as an 8-bit RGBA PNG, rows in stored order. False (with a reason) for an
// empty image or one whose pixel buffer does not match its size.
bool encodePng(const Image& img, std::string& out, std::string* why = nullptr);

}  // namespace eng
