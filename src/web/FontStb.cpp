// The interface's glyphs in the browser build: the same ui::Font as the desktop's, read with
// Debian's stb_truetype instead of FreeType (which the browser toolchain cannot get offline).
// stb_truetype reads the TrueType faces and the CFF outlines of the title face alike. Sizes are
// pixels per em, metrics rounded to whole pixels as FreeType does, so layouts match closely.

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Files.h"
#include "engine/Log.h"
#include "frontend/ui/Font.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace frontend::ui {

namespace {

// stbtt_InitFont keeps a pointer to the font data instead of copying it, so bytes must stay
// unchanged and in place for as long as info is used.
struct StbFace {
    std::string bytes;
    stbtt_fontinfo info{};
};

StbFace* stb(void* p) { return static_cast<StbFace*>(p); }

// Returns null for a missing, empty or unreadable file. The bytes move into their final home
// before stb_truetype sees them, because info will point there.
std::unique_ptr<StbFace> readFace(const std::string& path) {
    std::optional<std::string> bytes = eng::Files::readAbsolute(path);
    if (!bytes || bytes->empty()) return nullptr;
    auto f = std::make_unique<StbFace>();
    f->bytes = std::move(*bytes);
    const auto* data = reinterpret_cast<const unsigned char*>(f->bytes.data());
    int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&f->info, data, offset)) {
        eng::log("ui: " + path + " is not a font stb_truetype can read");
        return nullptr;
    }
    return f;
}

}  // namespace

Font::Font() : pixels_(size_t(kAtlasSize) * kAtlasSize, 0) { reset(); }

Font::~Font() { closeFaces(); }

// Ownership leaves the unique_ptr here as a plain pointer; closeFace must be given it back to free
// it.
void* Font::openFace(const std::string& path) { return readFace(path).release(); }

void Font::closeFace(void* f) { delete stb(f); }

// stb_truetype keeps no current size. Each caller works out its own scale from px, so this only
// checks that the face is loaded and the size is positive.
bool Font::setSize(Face f, int px) { return face(f) != nullptr && px > 0; }

const Glyph& Font::glyph(Face f, int px, uint32_t cp) {
    px = std::clamp(px, 4, 200);
    uint64_t key = glyphKey(f, px, cp);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    if (setSize(f, px)) {
        StbFace* fc = stb(face(f));
        int index = stbtt_FindGlyphIndex(&fc->info, static_cast<int>(cp));
        // Index 0 means the face has no such character. The substitute is also stored under the
        // requested face's key, so the search happens once per size.
        if (index == 0 && face(f) != faces_[0]) {
            // The title face lacks it (Didot has no arrows, for one): the body face draws it.
            return glyphs_[key] = glyph(Face::body, px, cp);
        }
        // Font units times scale give pixels: at 20 px with 1000 units to the em the scale is
        // 0.02, and an advance of 600 becomes 12.
        float scale = stbtt_ScaleForMappingEmToPixels(&fc->info, static_cast<float>(px));
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&fc->info, index, &advance, &bearing);
        g.advance = std::round(static_cast<float>(advance) * scale);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // The box's y grows downward from the baseline: y0 = -14 and y1 = 3 give a height of 17
        // and a top of 14.
        stbtt_GetGlyphBitmapBox(&fc->info, index, scale, scale, &x0, &y0, &x1, &y1);
        g.w = x1 - x0;
        g.h = y1 - y0;
        g.left = static_cast<float>(x0);
        g.top = static_cast<float>(-y0);
        // A space has an empty box: it keeps its advance but takes no room in the atlas.
        if (g.w > 0 && g.h > 0) {
            if (place(g))
                stbtt_MakeGlyphBitmap(&fc->info, pixels_.data() + g.y * kAtlasSize + g.x, g.w, g.h,
                                      kAtlasSize, scale, scale, index);
            touch(g.y, g.h);
        }
    }
    return glyphs_[key] = g;
}

FaceMetrics Font::metrics(Face f, int px) {
    px = std::clamp(px, 4, 200);
    // The clamped size fits in the low 16 bits, so face and size cannot collide: face value 1 at
    // 20 px gives 65556.
    uint32_t key = (uint32_t(f) << 16) | uint32_t(px);
    auto it = metrics_.find(key);
    if (it != metrics_.end()) return it->second;
    FaceMetrics m;
    if (setSize(f, px)) {
        StbFace* fc = stb(face(f));
        float scale = stbtt_ScaleForMappingEmToPixels(&fc->info, static_cast<float>(px));
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&fc->info, &ascent, &descent, &gap);
        m.ascent = std::ceil(static_cast<float>(ascent) * scale);
        m.descent = -std::floor(static_cast<float>(descent) * scale);
        // descent is negative below the baseline. With 890, -210, no gap and scale 0.02, ascent
        // rounds up to 18 and descent to 5; the plain sum rounds to 22, so the maximum picks 23
        // and lines do not overlap.
        m.lineHeight =
            std::max(std::round(static_cast<float>(ascent - descent + gap) * scale), m.ascent + m.descent);
    } else {
        // Without a face, layout still gets usable proportions: 20 px gives 16, 4 and 24.
        m.ascent = px * 0.8f;
        m.descent = px * 0.2f;
        m.lineHeight = px * 1.2f;
    }
    return metrics_[key] = m;
}

// The result stays fractional, unlike the rounded advances, and is 0 without a face.
float Font::kerning(Face f, int px, uint32_t left, uint32_t right) {
    void* fc = face(f);
    if (!fc || !setSize(f, px)) return 0;
    StbFace* s = stb(fc);
    float scale = stbtt_ScaleForMappingEmToPixels(&s->info, static_cast<float>(px));
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&s->info, static_cast<int>(left), static_cast<int>(right))) *
           scale;
}

}  // namespace frontend::ui
