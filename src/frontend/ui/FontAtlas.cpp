// What both font back ends share: the atlas's shelves, the face roles and UTF-8 decoding.
#include <algorithm>

#include "engine/Log.h"
#include "frontend/ui/Font.h"

namespace frontend::ui {

// Needs i inside the string. The lead byte's high bits give the number of following bytes, and the
// mask keeps its payload: E2 82 AC has two more, so cp goes 2, 130, 8364 (U+20AC).
uint32_t nextCodepoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = c & (0x3Fu >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call decodes it afresh as a possible
        // lead byte.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

uint64_t Font::glyphKey(Face f, int px, uint32_t cp) {
    return (uint64_t(f) << 56) | (uint64_t(px & 0xFFFF) << 32) | cp;
}

// Only the body face is required. Bold is settled before title because a missing title takes
// whatever bold ended up with.
bool Font::load(const std::vector<std::string>& body, const std::vector<std::string>& bold,
                const std::vector<std::string>& title) {
    auto open = [&](const std::vector<std::string>& paths, const char* role) -> void* {
        for (auto& p : paths)
            if (void* f = openFace(p)) return f;
        eng::log(std::string("ui: no font for ") + role + "; using the body face");
        return nullptr;
    };
    faces_[0] = open(body, "body text");
    if (!faces_[0]) return false;
    faces_[1] = open(bold, "bold text");
    faces_[2] = open(title, "titles");
    if (!faces_[1]) faces_[1] = faces_[0];
    if (!faces_[2]) faces_[2] = faces_[1];
    return true;
}

void Font::closeFaces() {
    // A role that fell back shares the body's face: free each once.
    std::vector<void*> freed;
    for (void* f : faces_)
        if (f && std::find(freed.begin(), freed.end(), f) == freed.end()) {
            closeFace(f);
            freed.push_back(f);
        }
}

void* Font::face(Face f) const { return faces_[static_cast<int>(f)]; }

void Font::reset() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    for (int y = 0; y < kSolid; ++y) std::fill_n(pixels_.begin() + y * kAtlasSize, kSolid, uint8_t{255});
    shelfX_ = 1;
    shelfY_ = kSolid + 1;
    shelfH_ = 0;
    touch(0, kAtlasSize);
}

// Keeps one range covering every change: [4, 20) and [30, 40) become [4, 40). An empty range is
// replaced, not merged, or its zeros would stretch it to the top row.
void Font::touch(int y, int h) {
    if (dirtyBottom_ <= dirtyTop_) {
        dirtyTop_ = y;
        dirtyBottom_ = y + h;
        return;
    }
    dirtyTop_ = std::min(dirtyTop_, y);
    dirtyBottom_ = std::max(dirtyBottom_, y + h);
}

// Cached glyphs hold atlas places, so they go with the pixels; metrics hold none and stay.
void Font::wipe() {
    reset();
    glyphs_.clear();
    ++generation_;
}

// Fills shelves left to right with a blank texel between bitmaps. A first 10 × 12 glyph lands at
// (1, 4), the next starts at x 12, and the next shelf at y 17 if none was taller.
bool Font::pack(int w, int h, int& x, int& y) {
    if (w + 2 > kAtlasSize || h + 2 > kAtlasSize) return false;
    if (shelfX_ + w + 1 > kAtlasSize) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > kAtlasSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

bool Font::place(Glyph& g) {
    if (pack(g.w, g.h, g.x, g.y)) return true;
    wipe();
    if (pack(g.w, g.h, g.x, g.y)) return true;
    // The glyph keeps its advance, so text still spaces correctly around it.
    g.w = g.h = 0;
    return false;
}

}  // namespace frontend::ui
