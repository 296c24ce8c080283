#include "frontend/Screenshot.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "frontend/Gl.h"

namespace frontend {

namespace {
void onWrite(png_structp p, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
    out->insert(out->end(), data, data + n);
}
void onFlush(png_structp) {}
}  // namespace

bool saveScreenshot(const std::string& path, int width, int height, std::string* why) {
    if (width <= 0 || height <= 0) {
        if (why) *why = "empty frame";
        return false;
    }
    std::vector<unsigned char> px(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::vector<unsigned char> out;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = p ? png_create_info_struct(p) : nullptr;
    if (!p || !info || setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        if (why) *why = "PNG encoding failed";
        return false;
    }
    png_set_write_fn(p, &out, onWrite, onFlush);
    png_set_IHDR(p, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    // OpenGL's rows start at the bottom.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) px[(static_cast<size_t>(y) * width + x) * 4 + 3] = 255;
        png_write_row(p, px.data() + static_cast<size_t>(y) * width * 4);
    }
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        if (why) *why = "cannot write " + path;
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        if (why) *why = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace frontend
