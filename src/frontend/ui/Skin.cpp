/*
 * Turns the art on disk into named sprites and pictures and draws them as quads into a DrawList.
 * Loading converts the atlas rectangles to texture coordinates and measures each sprite's visible
 * part; the drawing methods look sprites up by name and fall back to plain fills. Pictures are
 * separate: loading only records their paths, and each PNG is decoded when first asked for, with
 * failures remembered as well. Drawing is const apart from the set of names already logged.
 */
#include "frontend/ui/Skin.h"

#include <algorithm>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace frontend::ui {

namespace {

// A missing file returns empty without a log line, leaving that to the caller; malformed JSON is
// logged here.
std::optional<eng::Json> readJson(const std::string& path) {
    auto bytes = eng::Files::readAbsolute(path);
    if (!bytes) return std::nullopt;
    eng::Json j;
    std::string err;
    if (!eng::Json::parse(*bytes, j, &err)) {
        eng::log("ui: " + path + " is not valid JSON (" + err + ")");
        return std::nullopt;
    }
    return j;
}

float num(const eng::Json& a, size_t i) { return i < a.size() ? static_cast<float>(a.at(i).asDouble()) : 0; }

}  // namespace

const char* spriteIconName(int n) {
    static const char* const names[] = {"food",   "wool",      "oil",    "lumber",  "marble",   "bronze",
                                        "weapon", "sculpture", "silver", "soldier", "authority"};
    return (n >= 0 && n < 11) ? names[n] : "";
}

std::string iconName(const std::string& name) {
    if (name.rfind("icon:", 0) == 0) return name.substr(5);
    // The digit test leaves a name such as "spriteX" as it is. "sprite10" reads 10 and gives
    // "authority", while "sprite11" is past the table and gives an empty name.
    if (name.rfind("sprite", 0) == 0 && name.size() > 6 && std::isdigit(static_cast<unsigned char>(name[6])))
        return spriteIconName(std::atoi(name.c_str() + 6));
    return name;
}

void Skin::reportMissing(const std::string& what) const {
    // insert reports true only for a name not yet in the set, so art missing in every frame costs
    // one log line.
    if (reported_.insert(what).second) eng::log("ui: the art has no " + what + "; drawing a stand-in");
}

void Skin::load(const std::string& assetDir) {
    assetDir_ = assetDir;
    std::string dir = assetDir + "/ui/";
    if (auto j = readJson(dir + "atlas.json")) {
        float W = static_cast<float>((*j)["width"].asDouble()),
              H = static_cast<float>((*j)["height"].asDouble());
        if (auto bytes = eng::Files::readAbsolute(dir + "atlas.png")) {
            std::string why;
            if (!eng::decodePng(*bytes, atlas_, &why)) eng::log("ui: atlas.png unreadable (" + why + ")");
        } else {
            eng::log("ui: no " + dir + "atlas.png");
        }
        // Texture coordinates are fractions of the real texture, so the decoded size overrides the
        // one in the JSON.
        if (!atlas_.empty()) {
            W = static_cast<float>(atlas_.width);
            H = static_cast<float>(atlas_.height);
        }
        if (const eng::Json* s = j->find("sprites"); s && s->isObject() && W > 0 && H > 0)
            for (auto& [name, v] : s->members()) {
                const eng::Json& rc = v["rect"];
                Sprite sp;
                float x = num(rc, 0), y = num(rc, 1);
                sp.w = num(rc, 2);
                sp.h = num(rc, 3);
                sp.u0 = x / W;
                sp.v0 = y / H;
                sp.u1 = (x + sp.w) / W;
                sp.v1 = (y + sp.h) / H;
                // Only a list of exactly four insets (left, top, right, bottom) makes a sprite
                // sliced; otherwise frame() stretches it whole.
                if (const eng::Json* sl = v.find("slice"); sl && sl->isArray() && sl->size() == 4) {
                    sp.l = num(*sl, 0);
                    sp.t = num(*sl, 1);
                    sp.r = num(*sl, 2);
                    sp.b = num(*sl, 3);
                    sp.sliced = true;
                }
                findInk(sp, static_cast<int>(x), static_cast<int>(y));
                sprites_[name] = sp;
            }
    } else {
        eng::log("ui: no " + dir + "atlas.json; the interface draws plain stand-ins");
    }
    if (atlas_.empty()) sprites_.clear();
    if (auto j = readJson(dir + "pictures.json"); j && j->isObject())
        for (auto& [name, v] : j->members())
            if (v.isString()) picturePaths_[name] = v.asString();
}

// Starts from the whole sprite as visible, so the early return below leaves a usable box.
void Skin::findInk(Sprite& sp, int x, int y) const {
    sp.inkX0 = 0;
    sp.inkY0 = 0;
    sp.inkX1 = sp.w;
    sp.inkY1 = sp.h;
    const int w = static_cast<int>(sp.w), h = static_cast<int>(sp.h);
    // The pixel loop needs a whole-numbered rectangle inside the atlas, or it would index past the
    // image.
    if (atlas_.empty() || x < 0 || y < 0 || x + w > atlas_.width || y + h > atlas_.height ||
        static_cast<float>(w) != sp.w || static_cast<float>(h) != sp.h)
        return;
    // The box starts inside out, so the first visible pixel sets all four sides; x1 still at -1
    // means none was found.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (atlas_.rgba[(static_cast<size_t>(y + j) * atlas_.width + x + i) * 4 + 3] != 0) {
                x0 = std::min(x0, i);
                x1 = std::max(x1, i);
                y0 = std::min(y0, j);
                y1 = std::max(y1, j);
            }
    if (x1 < 0) {
        sp.inkX1 = sp.inkY1 = 0;  // nothing to draw
        return;
    }
    // The upper bounds are exclusive, hence + 2 for one texel of margin: visible columns 5 to 20
    // of a 32 wide sprite give 4 to 22.
    sp.inkX0 = static_cast<float>(std::max(0, x0 - 1));
    sp.inkY0 = static_cast<float>(std::max(0, y0 - 1));
    sp.inkX1 = static_cast<float>(std::min(w, x1 + 2));
    sp.inkY1 = static_cast<float>(std::min(h, y1 + 2));
}

// An exact name wins over its alias. The pointer aims into sprites_ and dies when load() clears
// that map.
const Sprite* Skin::sprite(const std::string& name) const {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return &it->second;
    std::string alias = iconName(name);
    if (alias != name) {
        it = sprites_.find(alias);
        if (it != sprites_.end()) return &it->second;
    }
    return nullptr;
}

// Classifies the name only: a "bldIcon:" name with no table entry and no slash is a picture here,
// yet picture() returns -1 for it.
bool Skin::isPicture(const std::string& name) const {
    return picturePaths_.count(name) || name.find('/') != std::string::npos || name.rfind("bldIcon:", 0) == 0;
}

// The index is a position in pictures_, which this method only appends to. Failures get a slot
// too, so a missing file is tried once and later calls answer -1 from the map.
int Skin::picture(const std::string& name) {
    if (name.empty()) return -1;
    auto it = pictureSlots_.find(name);
    if (it != pictureSlots_.end())
        return pictures_[static_cast<size_t>(it->second)].missing ? -1 : it->second;
    PictureSlot slot;
    auto pp = picturePaths_.find(name);
    if (pp != picturePaths_.end())
        slot.path = pp->second;
    else if (name.find('/') != std::string::npos)
        slot.path =
            name + ".png";  // the rules name shipped pictures by their path ("campaign pictures/Athens")
    // A path containing ".." counts as missing before any file is read.
    if (slot.path.empty() || slot.path.find("..") != std::string::npos) {
        slot.missing = true;
    } else {
        auto bytes = eng::Files::readAbsolute(assetDir_ + "/" + slot.path);
        std::string why;
        if (!bytes || !eng::decodePng(*bytes, slot.image, &why)) slot.missing = true;
        slot.width = slot.image.width;
        slot.height = slot.image.height;
    }
    if (slot.missing) reportMissing("picture " + name);
    int index = static_cast<int>(pictures_.size());
    pictures_.push_back(std::move(slot));
    pictureSlots_[name] = index;
    return pictures_.back().missing ? -1 : index;
}

void Skin::frame(DrawList& d, const std::string& name, const Rect& r, uint32_t tint, float unit,
                 uint32_t fallback) const {
    const Sprite* s = sprite(name);
    if (!s) {
        reportMissing("frame " + name);
        float b = std::max(1.0f, unit);
        // Halves red, green and blue in one shift; the mask drops bits that slid into the next
        // channel, and alpha is kept. 0xC08040FF becomes 0x604020FF.
        uint32_t edge = ((fallback >> 1) & 0x7F7F7F00u) | (fallback & 255);
        d.fill(r, edge);
        d.fill(r.inset(b), fallback);
        return;
    }
    if (!s->sliced) {
        d.quad(r, s->u0, s->v0, s->u1, s->v1, tint, Mode::texel);
        return;
    }
    // The art is drawn at twice the interface unit, smaller where the frame is too small for
    // its corners.
    float px = unit * 0.5f;
    // With px at 1, side insets totalling 40 and a frame 30 wide, the factor is 0.75, so the two
    // corners just fill the 30 pixels.
    px *=
        std::min({1.0f, r.w / std::max(1.0f, (s->l + s->r) * px), r.h / std::max(1.0f, (s->t + s->b) * px)});
    // An empty rectangle ends here, before px is used as a divisor.
    if (!(px > 0)) return;
    // One quad: the corners' rate of texels a pixel everywhere, the middle's extra inside it.
    float du = (s->u1 - s->u0) / std::max(1.0f, s->w) / px, dv = (s->v1 - s->v0) / std::max(1.0f, s->h) / px;
    // The far texture corner given here usually lies off the sprite's own edge; the stretch
    // corrects the rate in the middle so that the last pixel lands on u1, v1.
    d.quad(r, s->u0, s->v0, s->u0 + du * r.w, s->v0 + dv * r.h, tint, Mode::texel, -1,
           sliceStretch(*s, r, px));
}

Stretch sliceStretch(const Sprite& s, const Rect& r, float px) {
    // A middle squeezed to nothing keeps a sliver, so the texture still jumps to the far edge.
    constexpr float kSliver = 1.0f / 256;
    Stretch st;
    st.x = r.x + s.l * px;
    st.y = r.y + s.t * px;
    st.w = std::max(kSliver, r.w - (s.l + s.r) * px);
    st.h = std::max(kSliver, r.h - (s.t + s.b) * px);
    float du = (s.u1 - s.u0) / std::max(1.0f, s.w), dv = (s.v1 - s.v0) / std::max(1.0f, s.h);
    // The middle's own rate less the corners' rate. For a 64 texel sprite with insets of 16 over
    // 200 pixels at px 1, the middle spans 168 pixels but 32 texels; the correction takes off 136,
    // and 200 - 136 is the sprite's 64.
    st.du = std::max(0.0f, s.w - s.l - s.r) * du / st.w - du / px;
    st.dv = std::max(0.0f, s.h - s.t - s.b) * dv / st.h - dv / px;
    return st;
}

bool Skin::icon(DrawList& d, const std::string& name, const Rect& r, uint32_t tint) const {
    const Sprite* s = sprite(name);
    if (!s) {
        reportMissing("icon " + name);
        d.fill(r.inset(r.w * 0.15f), 0xA0704AFFu);
        return false;
    }
    // Keep the icon's own shape inside the box.
    float k = std::min(r.w / std::max(1.0f, s->w), r.h / std::max(1.0f, s->h));
    float w = s->w * k, h = s->h * k;
    float x = r.x + (r.w - w) / 2, y = r.y + (r.h - h) / 2;
    // Only the part that shows: the transparent margin would cost every pixel it covers.
    float du = (s->u1 - s->u0) / std::max(1.0f, s->w), dv = (s->v1 - s->v0) / std::max(1.0f, s->h);
    // Box and texture are trimmed by the same margins, so the icon sits where the full sprite
    // would have put it. A fully transparent sprite gives an empty quad and still counts as found.
    d.quad({x + s->inkX0 * k, y + s->inkY0 * k, (s->inkX1 - s->inkX0) * k, (s->inkY1 - s->inkY0) * k},
           s->u0 + s->inkX0 * du, s->v0 + s->inkY0 * dv, s->u0 + s->inkX1 * du, s->v0 + s->inkY1 * dv, tint,
           Mode::texel);
    return true;
}

}  // namespace frontend::ui
