#pragma once
// Parses the game's rich text into runs the UI renderer can draw.
#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

struct TextRun {
    std::string text;    // empty for a sprite or a line break
    uint32_t color = 0;  // 0xRRGGBB, or 0 for the default colour
    bool bold = false;
    float size = 0;   // 0: default size
    int sprite = -1;  // icon number, or -1
    float space = 0;  // extra horizontal space in em
    bool lineBreak = false;
};

std::vector<TextRun> parseRichText(const std::string& s);
// The text without any markup (inline icons become their goods' words).
std::string plainText(const std::string& s);
const char* spriteName(int n);

}  // namespace frontend
