#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Png.h"

namespace {

// Writes a PNG of any colour type and depth with libpng directly, so the decoder is tried on
// files it did not write itself. `rows` holds raw bytes of each row in the file's own layout.
std::string writeRaw(int w, int h, int depth, int colour, const std::vector<std::vector<uint8_t>>& rows,
                     const std::vector<png_color>& palette = {}, const std::vector<png_byte>& trans = {},
                     bool interlaced = false) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(d), n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, w, h, depth, colour, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!trans.empty()) png_set_tRNS(png, info, trans.data(), static_cast<int>(trans.size()), nullptr);
    png_write_info(png, info);
    std::vector<png_bytep> ptrs;
    for (auto& r : rows) ptrs.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

eng::Image sample(int w, int h) {
    eng::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.set(x, y, static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 11),
                    static_cast<uint8_t>(x ^ y), static_cast<uint8_t>(255 - x));
    return img;
}

std::vector<uint8_t> px(const eng::Image& img, int x, int y) {
    const uint8_t* p = img.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// The chunk checksum (CRC-32 of the chunk type and data), so a test can alter a chunk that a
// decoder would otherwise reject for its checksum alone.
uint32_t crc(const std::string& s, size_t from, size_t len) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < from + len; ++i) {
        c ^= static_cast<uint8_t>(s[i]);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

void putBE(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

}  // namespace

TEST(PngTest, EncodeThenDecodeGivesTheSamePixelsInStoredOrder) {
    eng::Image img = sample(37, 23);
    std::string bytes;
    ASSERT_TRUE(eng::encodePng(img, bytes));
    eng::Image back;
    std::string why;
    ASSERT_TRUE(eng::decodePng(bytes, back, &why)) << why;
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 23);
    EXPECT_EQ(back.rgba, img.rgba);
}

TEST(PngTest, FlipRowsTurnsTheImageUpsideDown) {
    eng::Image img = sample(3, 5);
    eng::Image flipped = img;
    flipped.flipRows();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(px(flipped, x, y), px(img, x, 4 - y));
    flipped.flipRows();
    EXPECT_EQ(flipped.rgba, img.rgba);
}

TEST(PngTest, OtherColourTypesAndDepthsComeOutAsStoredRgbaBytes) {
    {  // 8-bit RGB without alpha: alpha 255.
        std::string b = writeRaw(2, 1, 8, PNG_COLOR_TYPE_RGB, {{10, 20, 30, 40, 50, 60}});
        eng::Image img;
        ASSERT_TRUE(eng::decodePng(b, img));
        EXPECT_EQ(px(img, 0, 0), (std::vector<uint8_t>{10, 20, 30, 255}));
        EXPECT_EQ(px(img, 1, 0), (std::vector<uint8_t>{40, 50, 60, 255}));
    }
    {  // 16-bit RGBA: each channel scaled to 0..255 with rounding.
        std::vector<uint8_t> row = {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00, 0x00, 0x81};  // 65535, 0, 32768, 129
        std::string b = writeRaw(1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, {row});
        eng::Image img;
        ASSERT_TRUE(eng::decodePng(b, img));
        EXPECT_EQ(px(img, 0, 0), (std::vector<uint8_t>{255, 0, 128, 1}));
    }
    {  // palette with a transparent entry.
        std::vector<png_color> pal = {{200, 5, 50}, {40, 150, 250}};
        std::string b = writeRaw(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {{1, 0}}, pal, {0});
        eng::Image img;
        ASSERT_TRUE(eng::decodePng(b, img));
        EXPECT_EQ(px(img, 0, 0), (std::vector<uint8_t>{40, 150, 250, 255}));
        EXPECT_EQ(px(img, 1, 0), (std::vector<uint8_t>{200, 5, 50, 0}));
    }
    {  // 1-bit grey, interlaced.
        std::string b = writeRaw(9, 2, 1, PNG_COLOR_TYPE_GRAY, {{0x80, 0x80}, {0x7F, 0x00}}, {}, {}, true);
        eng::Image img;
        ASSERT_TRUE(eng::decodePng(b, img));
        EXPECT_EQ(px(img, 0, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
        EXPECT_EQ(px(img, 1, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
        EXPECT_EQ(px(img, 8, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
        EXPECT_EQ(px(img, 0, 1), (std::vector<uint8_t>{0, 0, 0, 255}));
        EXPECT_EQ(px(img, 1, 1), (std::vector<uint8_t>{255, 255, 255, 255}));
    }
}

TEST(PngTest, MalformedInputIsRefusedWithAReasonAndAnEmptyImage) {
    std::string good;
    ASSERT_TRUE(eng::encodePng(sample(16, 16), good));

    std::string badCrc = good;
    badCrc[29] ^= 0x01;  // a byte of the IHDR chunk's CRC

    std::string badData = good;
    // Find the IDAT chunk and spoil its compressed data, fixing the CRC so only zlib sees it.
    size_t idat = badData.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    uint32_t len = (uint8_t(badData[idat - 4]) << 24) | (uint8_t(badData[idat - 3]) << 16) |
                   (uint8_t(badData[idat - 2]) << 8) | uint8_t(badData[idat - 1]);
    for (size_t i = idat + 4; i < idat + 4 + len; ++i) badData[i] = static_cast<char>(0xA5);
    putBE(badData, idat + 4 + len, crc(badData, idat, 4 + len));

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a png", "GIF89a........"},
        {"signature only", good.substr(0, 8)},
        {"cut in the header", good.substr(0, 20)},
        {"cut in the data", good.substr(0, good.size() / 2)},
        {"no end", good.substr(0, good.size() - 12)},
        {"bad header crc", badCrc},
        {"spoiled pixel data", badData},
    };
    for (const auto& c : cases) {
        eng::Image img = sample(2, 2);
        std::string why;
        EXPECT_FALSE(eng::decodePng(c.bytes, img, &why)) << c.name;
        EXPECT_TRUE(img.empty()) << c.name;
        EXPECT_TRUE(img.rgba.empty()) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST(PngTest, OversizedImagesAreRefusedBeforeTheirPixelsAreRead) {
    // A header that claims a huge image, with its CRC fixed, followed by almost nothing.
    std::string good;
    ASSERT_TRUE(eng::encodePng(sample(4, 4), good));
    auto claim = [&](uint32_t w, uint32_t h) {
        std::string b = good;
        putBE(b, 16, w);
        putBE(b, 20, h);
        putBE(b, 29, crc(b, 12, 17));
        return b;
    };
    eng::Image img;
    std::string why;
    EXPECT_FALSE(eng::decodePng(claim(100000, 4), img, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(eng::decodePng(claim(4, 9000), img, &why));
    // Within the side limit but over the pixel limit.
    eng::PngLimits tight;
    tight.maxPixels = 15;
    EXPECT_FALSE(eng::decodePng(good, img, &why, tight));
    EXPECT_EQ(why, "image too large");
    tight.maxPixels = 16;
    EXPECT_TRUE(eng::decodePng(good, img, &why, tight)) << why;
    tight.maxSide = 3;
    EXPECT_FALSE(eng::decodePng(good, img, &why, tight));
}

TEST(PngTest, EncodingRefusesAnImageWhosePixelsDoNotMatchItsSize) {
    std::string out = "x";
    EXPECT_FALSE(eng::encodePng(eng::Image(), out));
    EXPECT_TRUE(out.empty());
    eng::Image broken(4, 4);
    broken.rgba.resize(10);
    std::string why;
    EXPECT_FALSE(eng::encodePng(broken, out, &why));
    EXPECT_FALSE(why.empty());
}

TEST(PngTest, DamagedFilesAreEitherRefusedOrDecodedWhole) {
    // Flipped bytes, cut tails and garbage in every part of a real file: the decoder must never
    // hand back an image whose pixels do not match its size (run under the sanitizers, this
    // also shows it never reads or writes outside its buffers).
    std::string good;
    ASSERT_TRUE(eng::encodePng(sample(40, 30), good));
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int refused = 0;
    for (int k = 0; k < 3000; ++k) {
        std::string b = good;
        const int flips = 1 + static_cast<int>(next() % 4);
        for (int f = 0; f < flips; ++f) b[next() % b.size()] = static_cast<char>(next() & 0xFF);
        if (k % 3 == 0) b.resize(next() % b.size());
        eng::Image img;
        std::string why;
        if (eng::decodePng(b, img, &why)) {
            EXPECT_EQ(img.rgba.size(), static_cast<size_t>(img.width) * img.height * 4);
            EXPECT_GT(img.width, 0);
        } else {
            ++refused;
            EXPECT_TRUE(img.rgba.empty());
            EXPECT_FALSE(why.empty());
        }
    }
    EXPECT_GT(refused, 2000);
}
