#include "frontend/WorldView.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/Log.h"
#include "engine/Png.h"
#include "frontend/Texture.h"
#include "world/WorldScript.h"

namespace frontend {

namespace {

uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Smooth value noise for the painted coasts.
float noise(float x, float y, uint32_t seed) {
    auto rnd = [&](int i, int j) {
        uint32_t h = seed ^ (static_cast<uint32_t>(i) * 374761393u) ^ (static_cast<uint32_t>(j) * 668265263u);
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>(h & 0xFFFF) / 65535.0f;
    };
    int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(i), fy = y - static_cast<float>(j);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = rnd(i, j), b = rnd(i + 1, j), c = rnd(i, j + 1), d = rnd(i + 1, j + 1);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

}  // namespace

const WorldView::MapImage* WorldView::mapFor(const std::string& name) {
    auto it = maps_.find(name);
    if (it != maps_.end()) return it->second.texture ? &it->second : nullptr;
    MapImage& m = maps_[name];  // a failed load is remembered too: it is tried once
    if (name.empty() || name.find("..") != std::string::npos) return nullptr;
    std::string base = eng::Files::assetDir() + "/" + name;
    auto png = eng::Files::readAbsolute(base + ".png");
    auto box = eng::Files::readAbsolute(base + ".json");
    eng::Image img;
    eng::Json j;
    std::string why;
    if (!png || !box || !eng::decodePng(*png, img, &why) || !eng::Json::parse(*box, j) || !j.isObject()) {
        eng::log("world map: no picture for " + name + (why.empty() ? "" : " (" + why + ")") +
                 "; painting one");
        return nullptr;
    }
    m.minX = static_cast<float>(j["minX"].asDouble());
    m.minY = static_cast<float>(j["minY"].asDouble());
    m.maxX = static_cast<float>(j["maxX"].asDouble());
    m.maxY = static_cast<float>(j["maxY"].asDouble());
    if (!(m.maxX > m.minX && m.maxY > m.minY)) return nullptr;
    m.width = img.width;
    m.height = img.height;
    m.texture = uploadTexture(img);
    return &m;
}

bool WorldView::draw(eng::Engine& e, int w, int h, bool pointerFree) {
    WorldScript* ws = WorldScript::r;
    if (!ws || !ws->worldOpen) return false;
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    float W = static_cast<float>(w), H = static_cast<float>(h);
    dl->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(W, H), IM_COL32(40, 90, 150, 255),
                                IM_COL32(40, 90, 150, 255), IM_COL32(25, 60, 120, 255),
                                IM_COL32(25, 60, 120, 255));

    // Fit every visible icon onto the screen with a margin.
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (auto& icon : ws->cityIcons) {
        const eng::SceneNode* n = e.scene.get(icon.node);
        if (!n) continue;
        minX = std::min(minX, n->pos.x);
        maxX = std::max(maxX, n->pos.x);
        minY = std::min(minY, n->pos.y);
        maxY = std::max(maxY, n->pos.y);
    }
    if (minX > maxX) {
        minX = -100;
        maxX = 100;
        minY = -100;
        maxY = 100;
    }
    float spanX = std::max(50.0f, maxX - minX), spanY = std::max(50.0f, maxY - minY);
    float k = std::min((W * 0.8f) / spanX, (H * 0.7f) / spanY);
    float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    auto toScreen = [&](float x, float y) { return ImVec2(W / 2 + (x - cx) * k, H * 0.55f - (y - cy) * k); };

    std::function<ImVec2(float, float)> place = toScreen;
    if (const MapImage* m = mapFor(ws->worldMap)) {
        // The painted map fills the screen (cropped to its shape); the cities stand on it.
        float s = std::max(W / static_cast<float>(m->width), H / static_cast<float>(m->height));
        float iw = static_cast<float>(m->width) * s, ih = static_cast<float>(m->height) * s;
        ImVec2 o((W - iw) / 2, (H - ih) / 2);
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(m->texture)), o,
                     ImVec2(o.x + iw, o.y + ih));
        place = [=](float x, float y) {
            return ImVec2(o.x + (x - m->minX) / (m->maxX - m->minX) * iw,
                          o.y + (1 - (y - m->minY) / (m->maxY - m->minY)) * ih);
        };
    }
    // Without a picture, land is painted around the cities; noise shapes the coasts.
    uint32_t seed = hashOf(ws->worldMap);
    const float cell = 12;
    for (float sy = 0; !mapFor(ws->worldMap) && sy < H; sy += cell) {
        for (float sx = 0; sx < W; sx += cell) {
            float land = 0;
            for (auto& icon : ws->cityIcons) {
                const eng::SceneNode* n = e.scene.get(icon.node);
                if (!n) continue;
                ImVec2 p = toScreen(n->pos.x, n->pos.y);
                float d = std::hypot(p.x - sx, p.y - sy) / 140.0f;
                land = std::max(land, 1.0f - d);
            }
            land += (noise(sx / 90.0f, sy / 90.0f, seed) - 0.5f) * 0.9f +
                    (noise(sx / 30.0f, sy / 30.0f, seed + 1) - 0.5f) * 0.3f;
            if (land > 0.18f) {
                int g = 150 + static_cast<int>(noise(sx / 50.0f, sy / 50.0f, seed + 2) * 40);
                ImU32 col = land > 0.26f ? IM_COL32(170, g, 100, 255) : IM_COL32(210, 195, 140, 255);
                dl->AddRectFilled(ImVec2(sx, sy), ImVec2(sx + cell, sy + cell), col);
            }
        }
    }

    // Icons, markers, highlight and names; a click selects the city.
    ImGuiIO& io = ImGui::GetIO();
    for (auto& icon : ws->cityIcons) {
        const eng::SceneNode* n = e.scene.get(icon.node);
        if (!n || !n->visible) continue;
        ImVec2 p = place(n->pos.x, n->pos.y);
        float r = 9 * n->scale.x;
        const eng::SceneNode* hl = e.scene.get(icon.highlight);
        if (hl && hl->visible) dl->AddCircleFilled(p, r + 6, IM_COL32(255, 225, 90, 200));
        ImU32 col = n->model == "playerCity"  ? IM_COL32(50, 100, 220, 255)
                    : n->model == "greekCity" ? IM_COL32(245, 240, 225, 255)
                                              : IM_COL32(170, 115, 80, 255);
        dl->AddCircleFilled(p, r, col);
        dl->AddCircle(p, r, IM_COL32(40, 30, 20, 255), 0, 2);
        for (int m = 0; m < 3; ++m) {
            const eng::SceneNode* mk = e.scene.get(icon.markers[m]);
            if (!mk || !mk->visible) continue;
            uint32_t t = mk->tint;
            dl->AddTriangleFilled(ImVec2(p.x - 12 + m * 12, p.y - r - 14),
                                  ImVec2(p.x - 6 + m * 12, p.y - r - 4), ImVec2(p.x + m * 12, p.y - r - 14),
                                  IM_COL32((t >> 24) & 255, (t >> 16) & 255, (t >> 8) & 255, 255));
        }
        ImVec2 ts = ImGui::CalcTextSize(n->name.c_str());
        dl->AddText(ImVec2(p.x - ts.x / 2 + 1, p.y + r + 3), IM_COL32(0, 0, 0, 200), n->name.c_str());
        dl->AddText(ImVec2(p.x - ts.x / 2, p.y + r + 2), IM_COL32(255, 255, 255, 255), n->name.c_str());
        bool hovered = std::hypot(io.MousePos.x - p.x, io.MousePos.y - p.y) < r + 4;
        if (hovered && pointerFree && ImGui::IsMouseClicked(0)) ws->pressCityIcon(icon.index);
    }
    return true;
}

}  // namespace frontend
