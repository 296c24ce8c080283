/*
 * Turns rich-text markup into glyph and icon boxes and draws them. A layout request is answered
 * from a cache keyed by style and markup; on a miss the markup is split into measured pieces, the
 * pieces are gathered into lines, and a pen walks each line to place the boxes. Boxes hold texture
 * coordinates into the font's atlas, so each block carries the atlas generation and is made again
 * once that changes. The frame counter advanced by endFrame() decides which cached blocks are old.
 */
#include "frontend/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frontend/RichText.h"
#include "frontend/ui/Skin.h"

namespace frontend::ui {

namespace {

// Undoes the sRGB curve for one channel, because the luminance weights apply to linear light.
float channel(uint32_t c, int shift) {
    float v = static_cast<float>((c >> shift) & 255) / 255.0f;
    return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float luminance(uint32_t c) {
    return 0.2126f * channel(c, 24) + 0.7152f * channel(c, 16) + 0.0722f * channel(c, 8);
}

uint32_t scaleRgb(uint32_t c, float k, bool towardsWhite) {
    auto ch = [&](int shift) {
        float v = static_cast<float>((c >> shift) & 255);
        v = towardsWhite ? v + (255 - v) * k : v * (1 - k);
        return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f)) << shift;
    };
    return ch(24) | ch(16) | ch(8) | (c & 255);
}

// One piece of a line: a word (or part of one in another style), a space, an icon or a break.
struct Piece {
    enum Kind { word, space, icon, lineBreak } kind = word;
    std::string text;
    Face face = Face::body;
    int px = 16;
    uint32_t colour = 0;
    int sprite = -1;
    float width = 0, ascent = 0, descent = 0;
};

}  // namespace

float contrast(uint32_t a, uint32_t b) {
    float la = luminance(a), lb = luminance(b);
    // The 0.05 terms keep black from dividing by zero and set the top of the range: white on black
    // is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

uint32_t readableOn(uint32_t colour, uint32_t background) {
    bool darkBackground = luminance(background) < 0.25f;
    uint32_t c = colour;
    // Each step blends from the original colour, not the last result, so the steps are even and
    // the tenth is plain white or black. A colour that already has the contrast comes back
    // unchanged.
    for (int i = 1; i <= 10 && contrast(c, background) < 4.5f; ++i)
        c = scaleRgb(colour, 0.1f * static_cast<float>(i), darkBackground);
    return c;
}

const TextBlock& TextLayout::layout(const std::string& markup, const TextStyle& st) {
    std::string key;
    key.reserve(markup.size() + 48);
    char head[96];
    // All the style's fields are in the key, since each can change the result. Capping the width
    // lets the default 1e9 and other huge widths share one entry.
    std::snprintf(head, sizeof head, "%.1f|%d|%08x|%08x|%.0f|%d|%d|", st.size, static_cast<int>(st.face),
                  st.colour, st.background, std::min(st.maxWidth, 1e6f), st.centre ? 1 : 0, st.maxLines);
    key += head;
    key += markup;
    Entry& e = cache_[key];
    // A zero lastUsed marks an entry just created by the lookup, which is why frame_ + 1 is stored
    // below.
    if (e.lastUsed == 0 || e.block.generation != font_.generation()) {
        e.block = make(markup, st);
        // Making glyphs may have wiped the atlas: then lay out again against the fresh one.
        if (e.block.generation != font_.generation()) e.block = make(markup, st);
    }
    e.lastUsed = frame_ + 1;
    // The reference outlives further layouts of other texts, as unordered_map keeps its elements
    // in place, but not an endFrame() that erases the entry.
    return e.block;
}

void TextLayout::endFrame() {
    ++frame_;
    // Small caches are never swept. A block last used in frame 100 stores 101 and can go once the
    // counter passes 221.
    if (cache_.size() < 2000) return;
    for (auto it = cache_.begin(); it != cache_.end();)
        it = (it->second.lastUsed + 120 < frame_) ? cache_.erase(it) : std::next(it);
}

TextBlock TextLayout::make(const std::string& markup, const TextStyle& st) {
    TextBlock out;
    // Read before any glyph is requested, so an atlas wiped during this layout leaves the block
    // with an old number and layout() notices.
    uint32_t gen = font_.generation();
    std::vector<Piece> pieces;
    // Counts breaks since the last text or icon. Four breaks in a row keep two, which shows as one
    // empty line.
    int breaks = 0;
    for (const TextRun& r : parseRichText(markup)) {
        if (r.lineBreak) {
            // Runs of empty lines only kept room for controls placed over them: two at most.
            if (++breaks > 2) continue;
            Piece p;
            p.kind = Piece::lineBreak;
            p.px = static_cast<int>(std::lround(r.size > 0 ? st.size * r.size / 36.0f : st.size));
            pieces.push_back(p);
            continue;
        }
        // Markup sizes are relative to 36: with a 16 pixel style, size 72 gives 32 pixels, and
        // size 90 is held at 2.2 times, about 35.
        float px = r.size > 0 ? st.size * std::clamp(r.size / 36.0f, 0.6f, 2.2f) : st.size;
        int ipx = std::max(6, static_cast<int>(std::lround(px)));
        Face face = st.face;
        // Bold text at 1.25 times the plain size or more takes the title face, so size 45 and up
        // reads as a heading.
        if (r.bold) face = (st.face == Face::title || px >= st.size * 1.25f) ? Face::title : Face::bold;
        uint32_t colour = r.color ? readableOn((r.color << 8) | (st.colour & 255), st.background) : st.colour;
        if (r.sprite >= 0) {
            breaks = 0;
            Piece p;
            p.kind = Piece::icon;
            p.sprite = r.sprite;
            p.px = ipx;
            FaceMetrics m = font_.metrics(face, ipx);
            // The extra 2 is one pixel of room on each side; the icon is placed at pen + 1 below
            // with the same rounded size.
            p.width = std::round(ipx * 1.5f) + 2;
            p.ascent = m.ascent;
            p.descent = m.descent;
            pieces.push_back(p);
            out.sprites.push_back(r.sprite);
            continue;
        }
        if (r.space > 0) {
            Piece p;
            p.kind = Piece::space;
            p.px = ipx;
            p.width = r.space * px;
            pieces.push_back(p);
            continue;
        }
        size_t i = 0;
        while (i < r.text.size()) {
            breaks = 0;
            // Text splits into alternating stretches of blanks and non-blanks, the blanks being
            // the places where a line may wrap.
            bool blank = r.text[i] == ' ';
            size_t j = i;
            while (j < r.text.size() && (r.text[j] == ' ') == blank) ++j;
            Piece p;
            p.kind = blank ? Piece::space : Piece::word;
            p.text = r.text.substr(i, j - i);
            p.face = face;
            p.px = ipx;
            p.colour = colour;
            FaceMetrics m = font_.metrics(face, ipx);
            p.ascent = m.ascent;
            p.descent = m.descent;
            size_t k = 0;
            uint32_t prev = 0;
            while (k < p.text.size()) {
                uint32_t cp = nextCodepoint(p.text, k);
                // Measured with the same kerning and advances as the placing loop, or wrapping and
                // centring would disagree with what is drawn.
                if (prev) p.width += font_.kerning(face, ipx, prev, cp);
                p.width += font_.glyph(face, ipx, cp).advance;
                prev = cp;
            }
            pieces.push_back(std::move(p));
            i = j;
        }
    }
    // Break into lines: a word that would pass the wrap width starts a new line.
    struct Line {
        size_t first = 0, last = 0;  // [first, last)
        float width = 0, ascent = 0, descent = 0;
    };
    std::vector<Line> lines;
    Line cur;
    float x = 0;
    auto closeLine = [&](size_t at) {
        cur.last = at;
        cur.width = x;
        // Trailing blanks take no room.
        for (size_t k = cur.last; k > cur.first && pieces[k - 1].kind == Piece::space; --k)
            cur.width -= pieces[k - 1].width;
        // A line without words or icons has no height yet: it takes the size of the break that
        // ends it, or else the style's.
        if (cur.ascent == 0) {
            FaceMetrics m = font_.metrics(st.face, static_cast<int>(st.size));
            int px = at < pieces.size() && pieces[at].kind == Piece::lineBreak ? pieces[at].px
                                                                               : static_cast<int>(st.size);
            m = font_.metrics(st.face, std::max(6, px));
            cur.ascent = m.ascent;
            cur.descent = m.descent;
        }
        lines.push_back(cur);
        cur = Line{};
        x = 0;
    };
    size_t k = 0;
    cur.first = 0;
    while (k < pieces.size()) {
        Piece& p = pieces[k];
        if (p.kind == Piece::lineBreak) {
            closeLine(k);
            cur.first = ++k;
            continue;
        }
        if (p.kind == Piece::space) {
            if (x > 0)
                x += p.width;  // no blanks at a line's start
            else
                cur.first = k + 1;
            ++k;
            continue;
        }
        // A word: this piece and the pieces glued to it.
        size_t e = k;
        float w = 0;
        // Pieces with no blank between them wrap as one, so a word that is partly bold stays
        // whole. An icon closes the group: it stays with the text before it, while text after it
        // may wrap.
        while (e < pieces.size() && (pieces[e].kind == Piece::word || pieces[e].kind == Piece::icon)) {
            w += pieces[e].width;
            ++e;
            if (pieces[e - 1].kind == Piece::icon) break;
        }
        // The x > 0 test lets a word wider than the wrap width stay on its own line rather than
        // leave an empty one above it.
        if (x > 0 && x + w > st.maxWidth) {
            // Trailing blank before the break does not count.
            closeLine(k);
            cur.first = k;
        }
        for (size_t q = k; q < e; ++q) {
            cur.ascent = std::max(cur.ascent, pieces[q].ascent);
            cur.descent = std::max(cur.descent, pieces[q].descent);
        }
        x += w;
        k = e;
    }
    // Empty markup still yields one line, so the block has a height; a break at the very end adds
    // no further line.
    if (cur.first < pieces.size() || lines.empty()) closeLine(pieces.size());
    // Cut to the line limit.
    bool cut = false;
    if (st.maxLines > 0 && static_cast<int>(lines.size()) > st.maxLines) {
        lines.resize(static_cast<size_t>(st.maxLines));
        cut = true;
    }
    // Place.
    float y = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        Line& L = lines[li];
        float baseline = y + L.ascent;
        // Centres in the wrap width, not the widest line: 120 in 200 starts at 40. A line wider
        // than the wrap starts at 0, as does text without a real wrap width.
        float px0 = st.centre ? std::max(0.0f, (std::min(st.maxWidth, 1e6f) - L.width) / 2) : 0;
        if (st.centre && st.maxWidth >= 1e6f) px0 = 0;
        float pen = px0;
        bool lineStart = true;
        for (size_t q = L.first; q < L.last && q < pieces.size(); ++q) {
            Piece& p = pieces[q];
            if (p.kind == Piece::space) {
                // Blanks with only blanks after them are skipped, matching the width closeLine()
                // worked out.
                bool trailing = true;
                for (size_t n = q + 1; n < L.last && n < pieces.size(); ++n)
                    if (pieces[n].kind != Piece::space) trailing = false;
                if (!lineStart && !trailing) {
                    pen += p.width;
                    out.plain += ' ';
                }
                continue;
            }
            lineStart = false;
            if (p.kind == Piece::icon) {
                // At 16 pixels the icon is 24 high, with about 19 above the baseline and 5 below.
                float s = std::round(p.px * 1.5f);
                out.icons.push_back({{pen + 1, baseline - s * 0.78f, s, s}, spriteIconName(p.sprite)});
                pen += p.width;
                continue;
            }
            if (p.kind != Piece::word) continue;
            size_t c = 0;
            uint32_t prev = 0;
            while (c < p.text.size()) {
                uint32_t cp = nextCodepoint(p.text, c);
                if (prev) pen += font_.kerning(p.face, p.px, prev, cp);
                const Glyph& g = font_.glyph(p.face, p.px, cp);
                if (g.w > 0) {
                    float S = static_cast<float>(Font::kAtlasSize);
                    // Only the box is snapped to whole pixels; the pen keeps its fraction, so
                    // rounding does not add up along the line.
                    out.glyphs.push_back({{std::round(pen + g.left), std::round(baseline - g.top),
                                           static_cast<float>(g.w), static_cast<float>(g.h)},
                                          g.x / S,
                                          g.y / S,
                                          (g.x + g.w) / S,
                                          (g.y + g.h) / S,
                                          p.colour});
                }
                pen += g.advance;
                prev = cp;
            }
            out.plain += p.text;
        }
        out.width = std::max(out.width, L.width);
        // Lines are spaced at 1.12 times their height and rounded, so baselines do not drift: 15 +
        // 5 gives 22.
        y += std::round((L.ascent + L.descent) * 1.12f);
        if (li + 1 < lines.size()) out.plain += '\n';
    }
    if (cut) {
        out.plain += "…";
        const Glyph& g = font_.glyph(st.face, static_cast<int>(st.size), 0x2026);
        (void)g;
    }
    // The plain text keeps the rules' own characters; runs of blank lines collapse.
    while (!out.plain.empty() && (out.plain.back() == '\n' || out.plain.back() == ' ')) out.plain.pop_back();
    out.height = y;
    out.generation = gen;
    return out;
}

// The block must belong to the font's current generation, since its texture coordinates are used
// as they stand.
void TextLayout::draw(DrawList& d, const Skin& skin, const TextBlock& b, float x, float y,
                      float alpha) const {
    for (const PlacedGlyph& g : b.glyphs)
        d.quad({x + g.box.x, y + g.box.y, g.box.w, g.box.h}, g.u0, g.v0, g.u1, g.v1, fade(g.colour, alpha),
               Mode::glyph);
    for (const PlacedIcon& ic : b.icons)
        skin.icon(d, ic.name, {x + ic.box.x, y + ic.box.y, ic.box.w, ic.box.h}, fade(0xFFFFFFFFu, alpha));
}

}  // namespace frontend::ui
