/*
 * Draws the world map and turns clicks on it into city choices. Each draw reads the city nodes
 * from the scene, fills the interface's backdrop list with a picture or with painted land, and
 * puts the cities on top. It also records a circle for each city drawn, and click tests against
 * those circles, so a click answers to the last drawn frame. Pictures are loaded on first use and
 * kept, failures included.
 */
#include "frontend/WorldView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/Log.h"
#include "engine/Png.h"
#include "frontend/Texture.h"
#include "frontend/UiRenderer.h"
#include "world/WorldScript.h"

namespace frontend {

namespace {

// Mixes the bytes in order with wrapping unsigned arithmetic, so a map name gives the same seed,
// and the same painted coasts, on every run.
uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Smooth value noise for the painted coasts.
float noise(float x, float y, uint32_t seed) {
    // Gives each whole-numbered grid point a repeatable value from 0 to 1, taken from the low 16
    // bits of its hash.
    auto rnd = [&](int i, int j) {
        uint32_t h = seed ^ (static_cast<uint32_t>(i) * 374761393u) ^ (static_cast<uint32_t>(j) * 668265263u);
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>(h & 0xFFFF) / 65535.0f;
    };
    // Rounds down rather than toward zero, so -0.5 belongs to cell -1 and the fractions stay
    // between 0 and 1.
    int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(i), fy = y - static_cast<float>(j);
    // Eases the fractions so that the slope is zero at grid points and no creases show: 0.25
    // becomes about 0.16, while 0 and 1 stay put. The blend below then meets each corner's value
    // exactly.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = rnd(i, j), b = rnd(i + 1, j), c = rnd(i, j + 1), d = rnd(i + 1, j + 1);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

}  // namespace

const WorldView::MapImage* WorldView::mapFor(const std::string& name) {
    auto it = maps_.find(name);
    // An entry without a texture marks an earlier failure, which returns null without touching the
    // disk again.
    if (it != maps_.end()) return it->second.texture ? &it->second : nullptr;
    MapImage& m = maps_[name];  // a failed load is remembered too: it is tried once
    if (name.empty() || name.find("..") != std::string::npos) return nullptr;
    std::string base = eng::Files::assetDir() + "/" + name;
    auto png = eng::Files::readAbsolute(base + ".png");
    auto box = eng::Files::readAbsolute(base + ".json");
    eng::Image img;
    eng::Json j;
    std::string why;
    // The tests stop at the first failure, so decoding runs only when both files were read, and
    // `why` is filled only by the decoder.
    if (!png || !box || !eng::decodePng(*png, img, &why) || !eng::Json::parse(*box, j) || !j.isObject()) {
        eng::log("world map: no picture for " + name + (why.empty() ? "" : " (" + why + ")") +
                 "; painting one");
        return nullptr;
    }
    m.minX = static_cast<float>(j["minX"].asDouble());
    m.minY = static_cast<float>(j["minY"].asDouble());
    m.maxX = static_cast<float>(j["maxX"].asDouble());
    m.maxY = static_cast<float>(j["maxY"].asDouble());
    // Written as a negated test so that a NaN bound fails as well. An empty range must not pass,
    // since draw divides by both spans.
    if (!(m.maxX > m.minX && m.maxY > m.minY)) return nullptr;
    m.width = img.width;
    m.height = img.height;
    m.texture = uploadTexture(img);
    return &m;
}

bool WorldView::draw(eng::Engine& e, int w, int h, UiRenderer& ui) {
    // Cleared before the early return, so a closed map leaves no circles behind to catch clicks.
    icons_.clear();
    WorldScript* ws = WorldScript::r;
    if (!ws || !ws->worldOpen) return false;
    ui::DrawList& dl = ui.backdrop();
    float W = static_cast<float>(w), H = static_cast<float>(h);
    dl.gradient({0, 0, W, H}, 0x285A96FFu, 0x193C78FFu);  // the open sea, darker to the south

    // Fit every visible icon onto the screen with a margin.
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
    // Hidden nodes count toward the fit too, so showing or hiding a city does not shift the view;
    // they are skipped when the icons are drawn.
    for (auto& icon : ws->cityIcons) {
        const eng::SceneNode* n = e.scene.get(icon.node);
        if (!n) continue;
        minX = std::min(minX, n->pos.x);
        maxX = std::max(maxX, n->pos.x);
        minY = std::min(minY, n->pos.y);
        maxY = std::max(maxY, n->pos.y);
    }
    // With no city found the limits are still inverted, and a default square stands in.
    if (minX > maxX) {
        minX = -100;
        maxX = 100;
        minY = -100;
        maxY = 100;
    }
    // The least span of 50 avoids dividing by zero for a single city. The smaller ratio wins so
    // that both axes fit: spans of 200 by 100 on a 1280 by 720 screen give min(5.12, 5.04) = 5.04
    // pixels per unit.
    float spanX = std::max(50.0f, maxX - minX), spanY = std::max(50.0f, maxY - minY);
    float k = std::min((W * 0.8f) / spanX, (H * 0.7f) / spanY);
    float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    struct P {
        float x, y;
    };
    // World y grows upward and screen y downward, hence the minus sign.
    auto toScreen = [&](float x, float y) { return P{W / 2 + (x - cx) * k, H * 0.55f - (y - cy) * k}; };

    std::function<P(float, float)> place = toScreen;
    const MapImage* m = mapFor(ws->worldMap);
    if (m) {
        // The painted map fills the screen (cropped to its shape); the cities stand on it.
        float s = std::max(W / static_cast<float>(m->width), H / static_cast<float>(m->height));
        float iw = static_cast<float>(m->width) * s, ih = static_cast<float>(m->height) * s;
        P o{(W - iw) / 2, (H - ih) / 2};
        dl.quad({o.x, o.y, iw, ih}, 0, 0, 1, 1, 0xFFFFFFFFu, ui::Mode::texel,
                ui::DrawList::externalTexture(m->texture));
        // From here cities are placed by the picture's own world bounds instead of the fit: minX
        // is its left edge and maxY its top.
        place = [=](float x, float y) {
            return P{o.x + (x - m->minX) / (m->maxX - m->minX) * iw,
                     o.y + (1 - (y - m->minY) / (m->maxY - m->minY)) * ih};
        };
    }
    // Without a picture, land is painted around the cities; noise shapes the coasts.
    uint32_t seed = hashOf(ws->worldMap);
    const float cell = 12;
    // A loaded picture ends this loop before its first pass.
    for (float sy = 0; !m && sy < H; sy += cell) {
        for (float sx = 0; sx < W; sx += cell) {
            float land = 0;
            for (auto& icon : ws->cityIcons) {
                const eng::SceneNode* n = e.scene.get(icon.node);
                if (!n) continue;
                P p = toScreen(n->pos.x, n->pos.y);
                // Land is 1 at a city and fades to 0 at 140 pixels; the nearest city decides. The
                // noise shifts that by up to 0.6 either way, so the shore wanders and small
                // islands can rise away from cities.
                float d = std::hypot(p.x - sx, p.y - sy) / 140.0f;
                land = std::max(land, 1.0f - d);
            }
            land += (noise(sx / 90.0f, sy / 90.0f, seed) - 0.5f) * 0.9f +
                    (noise(sx / 30.0f, sy / 30.0f, seed + 1) - 0.5f) * 0.3f;
            if (land > 0.18f) {
                uint32_t g = 150 + static_cast<uint32_t>(noise(sx / 50.0f, sy / 50.0f, seed + 2) * 40);
                // Values just above the shore limit, up to 0.26, become a sand-coloured rim.
                // Further inland the green varies from 150 to 190, which fits its byte in the
                // red-green-blue-alpha word.
                uint32_t col = land > 0.26f ? (170u << 24) | (g << 16) | (100u << 8) | 0xFFu : 0xD2C38CFFu;
                dl.fill({sx, sy, cell, cell}, col);
            }
        }
    }

    // Icons, markers, highlight and names; a click selects the city.
    for (auto& icon : ws->cityIcons) {
        const eng::SceneNode* n = e.scene.get(icon.node);
        if (!n || !n->visible) continue;
        P p = place(n->pos.x, n->pos.y);
        float r = 11 * n->scale.x * ui.unit();
        const eng::SceneNode* hl = e.scene.get(icon.highlight);
        bool chosen = hl && hl->visible;
        if (chosen)
            ui.icon(dl, "selectionMark", {p.x - 2.75f * r, p.y - 2.75f * r, 5.5f * r, 5.5f * r}, 0xFFFFFFFFu);
        uint32_t col = n->model == "playerCity"  ? 0x3264DCFFu
                       : n->model == "greekCity" ? 0xF5F0E1FFu
                                                 : 0xAA7350FFu;
        ui.icon(dl, chosen ? "markerSelected" : "marker", {p.x - r, p.y - r, 2 * r, 2 * r},
                chosen ? 0xFFFFFFFFu : col);
        for (int mk = 0; mk < 3; ++mk) {
            const eng::SceneNode* mn = e.scene.get(icon.markers[mk]);
            if (!mn || !mn->visible) continue;
            float s = 12 * ui.unit();
            // The three slots have fixed places in a row centred over the city, so a hidden marker
            // leaves a gap. The OR forces the tint fully opaque.
            ui.icon(dl, "arrowDown", {p.x - 1.5f * s + static_cast<float>(mk) * s, p.y - r - s - 2, s, s},
                    mn->tint | 0xFFu);
        }
        ui.label(dl, n->name, p.x, p.y + r + 2, 14, 0xFFFFFFFFu);
        // The circle is 4 pixels wider than the marker, to make it easier to hit.
        icons_.push_back({p.x, p.y, r + 4, icon.index});
    }
    return true;
}

// Where circles overlap, the city drawn first wins. True tells the window loop that the click is
// used up.
bool WorldView::click(float x, float y) {
    for (auto& i : icons_)
        if (std::hypot(x - i.x, y - i.y) < i.r) {
            if (WorldScript::r) WorldScript::r->pressCityIcon(i.index);
            return true;
        }
    return false;
}

}  // namespace frontend
