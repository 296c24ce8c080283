#pragma once
// Glyphs from TrueType/OpenType faces, packed on demand into one single-channel atlas. The
// atlas, the face roles and UTF-8 are shared (FontAtlas.cpp); reading the faces is the back
// end's (FreeType on the desktop, stb_truetype in the browser). CPU side only: the batch uploads the atlas
// when it changed, so the layout can be measured (and the `layout` report made) without a GL context.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace frontend::ui {

enum class Face : uint8_t { body = 0, bold = 1, title = 2 };

struct Glyph {
    int x = 0, y = 0, w = 0, h = 0;  // place in the atlas, pixels
    float left = 0, top = 0;         // bitmap offset from the pen (top is up from the baseline)
    float advance = 0;
};

struct FaceMetrics {
    float ascent = 0, descent = 0, lineHeight = 0;
};

class Font {
  public:
    static constexpr int kAtlasSize = 1024;
    // A solid block of kSolid² texels at the atlas's top left: plain fills sample its centre,
    // whose filtered value is exactly 1 however the sampler weighs its neighbours.
    static constexpr int kSolid = 3;
    static constexpr float kSolidCentre = 1.5f / kAtlasSize;

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Loads the faces from the first readable path of each role's candidates; false when no face at all.
    bool load(const std::vector<std::string>& body, const std::vector<std::string>& bold,
              const std::vector<std::string>& title);
    bool ready() const { return faces_[0] != nullptr; }

    const Glyph& glyph(Face f, int px, uint32_t codepoint);
    FaceMetrics metrics(Face f, int px);
    float kerning(Face f, int px, uint32_t left, uint32_t right);

    // The atlas pixels (kAtlasSize²), and whether they changed since the last markUploaded():
    // rows [dirtyTop(), dirtyBottom()) hold every change.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    bool dirty() const { return dirtyBottom_ > dirtyTop_; }
    int dirtyTop() const { return dirtyTop_; }
    int dirtyBottom() const { return dirtyBottom_; }
    void markUploaded() { dirtyTop_ = dirtyBottom_ = 0; }
    // Bumps when the atlas was wiped to make room: cached layouts must be remade.
    uint32_t generation() const { return generation_; }

  private:
    void* library_ = nullptr;
    void* faces_[3] = {nullptr, nullptr, nullptr};
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::unordered_map<uint32_t, FaceMetrics> metrics_;
    std::vector<uint8_t> pixels_;
    int shelfX_ = 1, shelfY_ = kSolid + 1, shelfH_ = 0;
    int dirtyTop_ = 0, dirtyBottom_ = kAtlasSize;
    uint32_t generation_ = 0;
    void* face(Face f) const;
    bool setSize(Face f, int px);
    bool pack(int w, int h, int& x, int& y);
    // A place in the atlas for g's bitmap, wiping the atlas once when it is full; false (and g
    // without a bitmap) when even an empty atlas cannot hold it.
    bool place(Glyph& g);
    void wipe();
    // Clears the atlas to nothing but the solid block.
    void reset();
    // Rows [y, y + h) changed.
    void touch(int y, int h);
    static uint64_t glyphKey(Face f, int px, uint32_t cp);
    // What each back end does with one face: open a file (nullptr when it cannot) and free it.
    void* openFace(const std::string& path);
    static void closeFace(void* f);
    void closeFaces();
};

// Decodes one UTF-8 sequence at s[i], advancing i; malformed bytes read as U+FFFD.
uint32_t nextCodepoint(const std::string& s, size_t& i);

}  // namespace frontend::ui
