/*
 * Turns tagged text into a flat list of runs, and reduces such a list to plain words.
 * parseRichText() scans once from left to right, gathers characters in a buffer and cuts a run at
 * each recognised tag or line end. Open colours and sizes sit on stacks so that they can nest,
 * while bold is a single flag. plainText() uses the same parser, so both agree on what counts as
 * markup.
 */
#include "frontend/RichText.h"

#include <cstdlib>

namespace frontend {

const char* spriteName(int n) {
    static const char* names[] = {"food",   "wool",      "oil",    "lumber",  "marble",   "bronze",
                                  "weapon", "sculpture", "silver", "soldier", "authority"};
    return (n >= 0 && n < 11) ? names[n] : "?";
}

std::vector<TextRun> parseRichText(const std::string& s) {
    std::vector<TextRun> runs;
    std::vector<uint32_t> colors;
    std::vector<float> sizes;
    bool bold = false;
    std::string cur;
    // Stamps the gathered text with the style in force now, so a tag must flush before it changes
    // a stack or the flag; otherwise the text ahead of the tag would take the new style. An empty
    // buffer adds no run.
    auto flush = [&] {
        if (cur.empty()) return;
        TextRun r;
        r.text = cur;
        r.color = colors.empty() ? 0 : colors.back();
        r.size = sizes.empty() ? 0 : sizes.back();
        r.bold = bold;
        runs.push_back(r);
        cur.clear();
    };
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\n') {
            flush();
            TextRun r;
            r.lineBreak = true;
            runs.push_back(r);
            ++i;
            continue;
        }
        if (c == '<') {
            size_t end = s.find('>', i);
            if (end != std::string::npos) {
                std::string tag = s.substr(i + 1, end - i - 1);
                bool known = true;
                if (tag == "b") {
                    flush();
                    bold = true;
                } else if (tag == "/b") {
                    flush();
                    bold = false;
                } else if (tag.rfind("color=", 0) == 0) {
                    flush();
                    std::string v = tag.substr(6);
                    if (!v.empty() && v[0] == '#') v = v.substr(1);
                    // Reads six hex digits and ignores what follows: "#FF8000CC" is stored as
                    // 0x1FF8000. Bit 24 is set on each pushed colour, so black becomes 0x1000000
                    // and differs from 0, the default.
                    if (v.size() >= 6)
                        colors.push_back(
                            static_cast<uint32_t>(std::strtoul(v.substr(0, 6).c_str(), nullptr, 16)) |
                            0x1000000u);
                } else if (tag == "/color") {
                    flush();
                    if (!colors.empty()) colors.pop_back();
                } else if (tag.rfind("size=", 0) == 0) {
                    flush();
                    sizes.push_back(static_cast<float>(std::atof(tag.c_str() + 5)));
                } else if (tag == "/size") {
                    flush();
                    if (!sizes.empty()) sizes.pop_back();
                } else if (tag.rfind("sprite=", 0) == 0) {
                    flush();
                    TextRun r;
                    r.sprite = std::atoi(tag.c_str() + 7);
                    runs.push_back(r);
                } else if (tag.rfind("space=", 0) == 0) {
                    flush();
                    TextRun r;
                    r.space = static_cast<float>(std::atof(tag.c_str() + 6));
                    runs.push_back(r);
                } else if (tag == "/space" || tag.rfind("mspace", 0) == 0 || tag == "/mspace" ||
                           tag.rfind("align", 0) == 0 || tag == "/align" || tag == "i" || tag == "/i" ||
                           tag == "u" || tag == "/u") {
                    // These tags are recognised only to keep them out of the visible text; they
                    // end the run but change no style.
                    flush();
                } else {
                    known = false;
                }
                if (known) {
                    i = end + 1;
                    continue;
                }
            }
        }
        // An unknown or unclosed tag also lands here and stays as text. Just its '<' is consumed
        // before scanning goes on, so a stray '<' can't hide a real tag behind it.
        cur.push_back(c);
        ++i;
    }
    flush();
    // Strip the marker bit used to tell an explicit black from the default.
    for (auto& r : runs) r.color &= 0x1FFFFFFu;
    return runs;
}

std::string plainText(const std::string& s) {
    std::string out;
    for (auto& r : parseRichText(s)) {
        if (r.lineBreak)
            out += '\n';
        else if (r.sprite >= 0)
            out += spriteName(r.sprite);  // the good's word, as a tooltip reads it
        else if (r.space > 0)
            out += ' ';
        else
            out += r.text;
    }
    return out;
}

}  // namespace frontend
