/*
 * Renders glyphs with FreeType into the atlas pixels and measures faces for layout. A glyph
 * missing from the cache has its face set to the pixel size, is rendered, given a place on the
 * shelves and copied there, and its rows are marked as changed. Metrics are cached too, while
 * kerning is asked of the face at each call.
 */
#include "frontend/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace frontend::ui {

namespace {

FT_Library lib(void* p) { return static_cast<FT_Library>(p); }
FT_Face ftFace(void* p) { return static_cast<FT_Face>(p); }

bool readable(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

Font::Font() : pixels_(size_t(kAtlasSize) * kAtlasSize, 0) {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) {
        eng::log("ui: FreeType did not start; the interface draws no text");
        return;
    }
    library_ = l;
    reset();
}

Font::~Font() {
    // Faces go first: FT_Done_FreeType also frees the faces still open, so closing them afterwards
    // would free them twice.
    closeFaces();
    if (library_) FT_Done_FreeType(lib(library_));
}

void* Font::openFace(const std::string& path) {
    FT_Face f = nullptr;
    if (!library_ || !readable(path) || FT_New_Face(lib(library_), path.c_str(), 0, &f) != 0) return nullptr;
    return f;
}

void Font::closeFace(void* f) { FT_Done_Face(ftFace(f)); }

// A face holds one current size, and roles may share a face, so each reader sets the size before
// it loads or measures.
bool Font::setSize(Face f, int px) {
    void* fc = face(f);
    return fc && FT_Set_Pixel_Sizes(ftFace(fc), 0, static_cast<FT_UInt>(px)) == 0;
}

const Glyph& Font::glyph(Face f, int px, uint32_t cp) {
    px = std::clamp(px, 4, 200);
    uint64_t key = glyphKey(f, px, cp);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    if (setSize(f, px)) {
        FT_Face fc = ftFace(face(f));
        FT_UInt index = FT_Get_Char_Index(fc, cp);
        // Comparing the face pointers, not the roles, ends the recursion when bold or title
        // already fell back to the body's face.
        if (index == 0 && face(f) != faces_[0]) {
            // The title face lacks it (Didot has no arrows, for one): the body face draws it.
            return glyphs_[key] = glyph(Face::body, px, cp);
        }
        if (FT_Load_Glyph(fc, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
            FT_GlyphSlot s = fc->glyph;
            g.w = static_cast<int>(s->bitmap.width);
            g.h = static_cast<int>(s->bitmap.rows);
            g.left = static_cast<float>(s->bitmap_left);
            g.top = static_cast<float>(s->bitmap_top);
            g.advance = static_cast<float>(s->advance.x) / 64.0f;
            // A space has no bitmap but keeps its advance, so it is cached without taking atlas
            // room.
            if (g.w > 0 && g.h > 0) {
                place(g);
                for (int row = 0; row < g.h; ++row) {
                    const unsigned char* src = s->bitmap.buffer + row * s->bitmap.pitch;
                    std::copy(src, src + g.w, pixels_.begin() + (g.y + row) * kAtlasSize + g.x);
                }
                touch(g.y, g.h);
            }
        }
    }
    // Failures are cached too and not tried again. The reference holds until a wipe clears the
    // map, which a later glyph() call can cause.
    return glyphs_[key] = g;
}

FaceMetrics Font::metrics(Face f, int px) {
    px = std::clamp(px, 4, 200);
    uint32_t key = (uint32_t(f) << 16) | uint32_t(px);
    auto it = metrics_.find(key);
    if (it != metrics_.end()) return it->second;
    FaceMetrics m;
    if (setSize(f, px)) {
        FT_Size_Metrics sm = ftFace(face(f))->size->metrics;
        // FreeType counts in 1/64 pixel with the descender below zero: 960 and -256 give an ascent
        // of 15 and a descent of 4.
        m.ascent = static_cast<float>(sm.ascender) / 64.0f;
        m.descent = -static_cast<float>(sm.descender) / 64.0f;
        m.lineHeight = std::max(static_cast<float>(sm.height) / 64.0f, m.ascent + m.descent);
    } else {
        m.ascent = px * 0.8f;
        m.descent = px * 0.2f;
        m.lineHeight = px * 1.2f;
    }
    return metrics_[key] = m;
}

float Font::kerning(Face f, int px, uint32_t left, uint32_t right) {
    void* fc = face(f);
    if (!fc || !FT_HAS_KERNING(ftFace(fc)) || !setSize(f, px)) return 0;
    FT_Vector k;
    FT_Face ff = ftFace(fc);
    if (FT_Get_Kerning(ff, FT_Get_Char_Index(ff, left), FT_Get_Char_Index(ff, right), FT_KERNING_DEFAULT,
                       &k) != 0)
        return 0;
    return static_cast<float>(k.x) / 64.0f;
}

}  // namespace frontend::ui
