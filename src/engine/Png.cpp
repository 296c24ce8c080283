/*
 * Converts between PNG data held in a string and an Image of 8-bit RGBA pixels, using libpng. The
 * public functions check their input, fill a Codec and hand it to decodeInto() or encodeFrom(),
 * which drive libpng. The callbacks reach the same Codec through libpng's user pointers to move
 * bytes and record an error. Errors do not return normally but jump back to the setjmp point in
 * those two functions. With OIKIST_PNG_STB defined, only the Image methods are compiled here.
 */
#include "engine/Png.h"

#ifndef OIKIST_PNG_STB
#include <png.h>
#endif

#include <csetjmp>
#include <cstring>
#include <utility>

namespace eng {

void Image::set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = pixel(x, y);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

void Image::flipRows() {
    const size_t stride = static_cast<size_t>(width) * 4;
    // Swaps rows from both ends towards the middle. With height 5, rows 0 and 4 and then 1 and 3
    // change places, and row 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(rgba.begin() + static_cast<ptrdiff_t>(top * stride),
                         rgba.begin() + static_cast<ptrdiff_t>((top + 1) * stride),
                         rgba.begin() + static_cast<ptrdiff_t>(bottom * stride));
    }
}

#ifndef OIKIST_PNG_STB

namespace {

// Everything that outlives a libpng error lives here, outside the functions that call setjmp,
// so a long jump never skips a destructor.
struct Codec {
    const std::string* in = nullptr;
    size_t pos = 0;
    std::string* out = nullptr;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    std::string error;
    int width = 0, height = 0;
};

void onError(png_structp png, png_const_charp msg) {
    auto* c = static_cast<Codec*>(png_get_error_ptr(png));
    // Keeps the first message. libpng requires that an error handler does not return, hence the
    // jump.
    if (c && c->error.empty()) c->error = msg ? msg : "png error";
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep dst, png_size_t n) {
    auto* c = static_cast<Codec*>(png_get_io_ptr(png));
    // Compared with the bytes remaining and not as pos + n, which could overflow. pos never
    // exceeds the size, so the subtraction cannot wrap.
    if (n > c->in->size() - c->pos) png_error(png, "truncated data");
    std::memcpy(dst, c->in->data() + c->pos, n);
    c->pos += n;
}

void writeBytes(png_structp png, png_bytep src, png_size_t n) {
    auto* c = static_cast<Codec*>(png_get_io_ptr(png));
    c->out->append(reinterpret_cast<const char*>(src), n);
}

// Must exist although it does nothing: given a null flush function, libpng falls back on its own,
// which expects a stdio file.
void flushNothing(png_structp) {}

// Returns true on success; on failure c.error says why. No C++ object with a destructor is
// created in this frame.
bool decodeInto(Codec& c, const PngLimits& limits) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &c, onError, onWarning);
    if (!png) {
        c.error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        c.error = "out of memory";
        return false;
    }
    // Any later png_error() lands here. Neither png nor info is changed between this point and a
    // jump, so both still hold valid values for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &c, readBytes);
    png_set_user_limits(png, static_cast<png_uint_32>(limits.maxSide),
                        static_cast<png_uint_32>(limits.maxSide));
    // Limits the memory for a single chunk to 8 MiB.
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0) png_error(png, "empty image");
    // Both sides can be within maxSide and their product still too large, so it is checked
    // separately, in 64 bits.
    if (static_cast<int64_t>(w) * static_cast<int64_t>(h) > limits.maxPixels)
        png_error(png, "image too large");

    // Stored bytes come out as they are: no gamma or colour-space correction.
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte to images without one; libpng leaves pixels that already have
    // alpha as they are.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below assume exactly 4 bytes per pixel. A wider layout would make libpng
    // write past each row.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected pixel layout");

    c.width = static_cast<int>(w);
    c.height = static_cast<int>(h);
    c.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    c.rows.resize(h);
    // The pointers lead into c.pixels, so it must not be resized from here until the image has
    // been read.
    for (png_uint_32 y = 0; y < h; ++y) c.rows[y] = c.pixels.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, c.rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Expects c.rows to hold one pointer per image row already. They are built in encodePng(), so this
// frame owns nothing a jump could skip.
bool encodeFrom(Codec& c, const Image& img) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &c, onError, onWarning);
    if (!png) {
        c.error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        c.error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &c, writeBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img.width), static_cast<png_uint_32>(img.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, c.rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool decodePng(const std::string& bytes, Image& out, std::string* why, PngLimits limits) {
    // Reset first, so that a failure leaves an empty image and not the caller's old one.
    out = Image();
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0) {
        if (why) *why = "not a PNG image";
        return false;
    }
    Codec c;
    c.in = &bytes;
    if (!decodeInto(c, limits)) {
        if (why) *why = c.error.empty() ? "malformed PNG image" : c.error;
        return false;
    }
    out.width = c.width;
    out.height = c.height;
    out.rgba = std::move(c.pixels);
    return true;
}

bool encodePng(const Image& img, std::string& out, std::string* why) {
    out.clear();
    // The exact size check matters because libpng gets bare row pointers and reads width * 4 bytes
    // from each. A 2 by 3 image must have 24 bytes.
    if (img.width <= 0 || img.height <= 0 || img.width > 1000000 || img.height > 1000000 ||
        img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4) {
        if (why) *why = "image size does not match its pixels";
        return false;
    }
    Codec c;
    c.out = &out;
    c.rows.resize(static_cast<size_t>(img.height));
    // libpng's row type is not const, but writing only reads the pixels. The rows point into img
    // itself, with no copy made.
    for (int y = 0; y < img.height; ++y)
        c.rows[static_cast<size_t>(y)] = const_cast<png_bytep>(img.pixel(0, y));
    if (!encodeFrom(c, img)) {
        // Part of the file may already have been appended before the error, so it is discarded.
        out.clear();
        if (why) *why = c.error.empty() ? "cannot encode PNG image" : c.error;
        return false;
    }
    return true;
}

#endif  // OIKIST_PNG_STB

}  // namespace eng
