#pragma once
// Our rich-text layout: <b>, <size=N>, <color=#RRGGBB>, </color>, <space=emN>, <sprite=N>
// inline icons and word wrapping, into glyph and icon boxes relative to the block's top left.
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/ui/DrawList.h"
#include "frontend/ui/Font.h"

namespace frontend::ui {

class Skin;

struct TextStyle {
    float size = 16;  // pixels of the plain text
    Face face = Face::body;
    uint32_t colour = 0x2B2118FFu;
    uint32_t background = 0xEDE6D6FFu;  // what it stands on, for a readable contrast of rich colours
    float maxWidth = 1e9f;              // wrap width in pixels
    bool centre = false;
    int maxLines = 0;  // 0: no limit; the last line ends in an ellipsis when cut
};

struct PlacedGlyph {
    Rect box;
    float u0, v0, u1, v1;
    uint32_t colour;
};

struct PlacedIcon {
    Rect box;
    std::string name;
};

struct TextBlock {
    std::vector<PlacedGlyph> glyphs;
    std::vector<PlacedIcon> icons;
    float width = 0, height = 0;
    std::string plain;         // as drawn, markup removed
    std::vector<int> sprites;  // the <sprite=N> numbers drawn inline
    uint32_t generation = 0;   // the font atlas generation it was made for
};

// Contrast ratio of two colours (0xRRGGBBAA), 1..21.
float contrast(uint32_t a, uint32_t b);
// The colour darkened or lightened until it reads on `background` at 4.5:1.
uint32_t readableOn(uint32_t colour, uint32_t background);

class TextLayout {
  public:
    explicit TextLayout(Font& font) : font_(font) {}
    // Lays the markup out (cached by text and style).
    const TextBlock& layout(const std::string& markup, const TextStyle& style);
    // Draws a laid-out block with its top left at (x, y).
    void draw(DrawList& d, const Skin& skin, const TextBlock& b, float x, float y, float alpha = 1) const;
    // Ages the cache once a frame; blocks unused for a while are dropped.
    void endFrame();
    Font& font() { return font_; }

  private:
    Font& font_;
    struct Entry {
        TextBlock block;
        uint32_t lastUsed = 0;
    };
    std::unordered_map<std::string, Entry> cache_;
    uint32_t frame_ = 0;
    TextBlock make(const std::string& markup, const TextStyle& style);
};

}  // namespace frontend::ui
