// PNG through Debian's stb headers, for builds without libpng (the browser build). The same
// contract as the libpng codec: whole, valid images within the limits, or a reason.
#ifdef OIKIST_PNG_STB
#include <cstring>

#include "engine/Png.h"

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STBIW_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace eng {

// Tests run from cheapest to dearest, and `out` is filled only after the full decode has
// succeeded, so each refusal leaves the empty image set here.
bool decodePng(const std::string& bytes, Image& out, std::string* why, PngLimits limits) {
    out = Image();
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length test comes first, so the comparison never reads past the end of a short input.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0) {
        if (why) *why = "not a PNG image";
        return false;
    }
    // stb takes the length as an int, so anything above its largest value must be refused before
    // the cast below.
    if (bytes.size() > 0x7fffffff) {
        if (why) *why = "image too large";
        return false;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    // The header first, so an oversized picture is refused before anything is allocated.
    if (!stbi_info_from_memory(data, len, &w, &h, &comp)) {
        if (why) *why = stbi_failure_reason() ? stbi_failure_reason() : "malformed PNG image";
        return false;
    }
    if (w <= 0 || h <= 0) {
        if (why) *why = "empty image";
        return false;
    }
    // The product is taken in 64 bits so that it cannot overflow. With the default limits 8192 x
    // 2048 is exactly 16777216 pixels and passes, while 8192 x 2049 is refused although both sides
    // are allowed.
    if (w > limits.maxSide || h > limits.maxSide || static_cast<int64_t>(w) * h > limits.maxPixels) {
        if (why) *why = "image too large";
        return false;
    }
    // The final 4 makes stb deliver RGBA whatever the file holds, which is what the `w * h * 4`
    // copy below relies on. `comp` still receives the file's own channel count.
    stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
    if (!px) {
        if (why) *why = stbi_failure_reason() ? stbi_failure_reason() : "malformed PNG image";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
    // The pixels were copied into `out`, and stb's buffer belongs to the caller, so it is released
    // here.
    stbi_image_free(px);
    return true;
}

namespace {
// Write callback for stb: `ctx` is the output string passed by `encodePng`, and bytes are added at
// its end.
void append(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

bool encodePng(const Image& img, std::string& out, std::string* why) {
    out.clear();
    // The sign tests must precede the size comparison, where a negative side would turn into a
    // huge unsigned number. The upper bound keeps the row stride `width * 4` within an int. A 2 x
    // 3 image needs exactly 24 bytes.
    if (img.width <= 0 || img.height <= 0 || img.width > 1000000 || img.height > 1000000 ||
        img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4) {
        if (why) *why = "image size does not match its pixels";
        return false;
    }
    if (!stbi_write_png_to_func(append, &out, img.width, img.height, 4, img.rgba.data(), img.width * 4)) {
        out.clear();
        if (why) *why = "cannot encode PNG image";
        return false;
    }
    return true;
}

}  // namespace eng
#endif  // OIKIST_PNG_STB
