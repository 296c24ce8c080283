#include "frontend/UiRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "construction/Building.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Png.h"
#include "engine/UiModel.h"
#include "frontend/RichText.h"
#include "frontend/Texture.h"
#include "presentation/UIScript.h"

namespace frontend {

namespace {

ImVec4 rgb(uint32_t c, float a = 1) {
    return ImVec4(((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, a);
}

const uint32_t kSpriteColors[11] = {0xE0C050, 0xF0F0E0, 0xB0B040, 0x8B5A2B, 0xE8E8F0, 0xCD7F32,
                                    0x9090A0, 0xD8D0C0, 0xC0C0C8, 0xB03030, 0x8040C0};

}  // namespace

void drawRichText(const std::string& s, float wrapWidth) {
    // Lays words out left to right, breaking lines at the wrap width, so coloured and
    // iconed pieces flow like one paragraph.
    float left = ImGui::GetCursorPosX();
    float x = 0;
    bool lineStarted = false;
    auto place = [&](float w) {
        if (lineStarted && x + w > wrapWidth) {
            x = 0;
            lineStarted = false;
        }
        if (lineStarted)
            ImGui::SameLine(0, 0);
        else
            ImGui::SetCursorPosX(left);
        x += w;
        lineStarted = true;
    };
    for (auto& r : parseRichText(s)) {
        if (r.lineBreak) {
            if (!lineStarted) ImGui::Dummy(ImVec2(1, ImGui::GetTextLineHeight()));
            x = 0;
            lineStarted = false;
            continue;
        }
        if (r.sprite >= 0) {
            float h = ImGui::GetTextLineHeight();
            place(h + 2);
            ImVec2 p = ImGui::GetCursorScreenPos();
            uint32_t c = kSpriteColors[std::clamp(r.sprite, 0, 10)];
            ImGui::GetWindowDrawList()->AddRectFilled(p, ImVec2(p.x + h, p.y + h), ImGui::GetColorU32(rgb(c)),
                                                      3);
            char ch[2] = {static_cast<char>(spriteName(r.sprite)[0] - 32), 0};
            ImGui::GetWindowDrawList()->AddText(ImVec2(p.x + h * 0.25f, p.y), IM_COL32(20, 20, 20, 255), ch);
            ImGui::Dummy(ImVec2(h + 2, h));
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", spriteName(r.sprite));
            continue;
        }
        if (r.space > 0) {
            float w = r.space * ImGui::GetFontSize();
            place(w);
            ImGui::Dummy(ImVec2(w, ImGui::GetTextLineHeight()));
            continue;
        }
        if (r.color) ImGui::PushStyleColor(ImGuiCol_Text, rgb(r.color & 0xFFFFFF));
        size_t i = 0;
        while (i < r.text.size()) {
            size_t j = r.text.find(' ', i);
            j = (j == std::string::npos) ? r.text.size() : j + 1;
            std::string word = r.text.substr(i, j - i);
            float w = ImGui::CalcTextSize(word.c_str()).x;
            place(w);
            ImGui::TextUnformatted(word.c_str());
            i = j;
        }
        if (r.color) ImGui::PopStyleColor();
    }
}

const UiRenderer::Picture* UiRenderer::picture(const std::string& sprite) {
    if (sprite.find('/') == std::string::npos || sprite.find("..") != std::string::npos) return nullptr;
    auto it = pictures_.find(sprite);
    if (it != pictures_.end()) return it->second.texture ? &it->second : nullptr;
    Picture& p = pictures_[sprite];  // a missing picture is looked for once
    auto bytes = eng::Files::readAbsolute(eng::Files::assetDir() + "/" + sprite + ".png");
    eng::Image img;
    if (!bytes || !eng::decodePng(*bytes, img)) return nullptr;
    p.width = img.width;
    p.height = img.height;
    p.texture = uploadTexture(img);
    return &p;
}

void UiRenderer::drawMenuMap(const eng::UiPanel& p) {
    // The nine cities on a small map of the Greek world; the chosen one's marker stands out.
    static const char* const names[9] = {"Neapolis",   "Athens", "Histiaia", "Sparta", "Corinth",
                                         "Anaktorion", "Naxos",  "Miletos",  "Abydos"};
    static const float pos[9][2] = {{0.05f, 0.40f}, {0.55f, 0.52f}, {0.52f, 0.26f},
                                    {0.43f, 0.78f}, {0.45f, 0.55f}, {0.30f, 0.38f},
                                    {0.70f, 0.72f}, {0.90f, 0.62f}, {0.86f, 0.10f}};
    float w = 300 * scale, h = 170 * scale;
    ImVec2 o = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(o, ImVec2(o.x + w, o.y + h), IM_COL32(50, 110, 170, 255), 4);
    for (int i = 0; i < 9; ++i) {
        ImVec2 c(o.x + pos[i][0] * w, o.y + pos[i][1] * h);
        dl->AddCircleFilled(c, 16 * scale, IM_COL32(200, 188, 130, 255));
    }
    for (int i = 0; i < 9; ++i) {
        ImVec2 c(o.x + pos[i][0] * w, o.y + pos[i][1] * h);
        auto m = p.images.find("marker" + std::to_string(i));
        bool chosen = m != p.images.end() && m->second.visible;
        dl->AddCircleFilled(c, (chosen ? 7.0f : 4.0f) * scale,
                            chosen ? IM_COL32(230, 60, 40, 255) : IM_COL32(60, 50, 40, 255));
        if (chosen)
            dl->AddText(ImVec2(c.x + 9 * scale, c.y - 8 * scale), IM_COL32(255, 255, 255, 255), names[i]);
    }
    ImGui::Dummy(ImVec2(w, h));
}

void UiRenderer::drawIndicators(eng::UiModel& ui) {
    // Which control each of the tutorial's eight indicators points at.
    static const char* const targets[8] = {"cornerButtons.b2",      "bldCat0.pos3",    "buildMenu.build",
                                           "buildControls.confirm", "buildMenu.cat2",  "timeDisplay.pause",
                                           "timeDisplay.speed",     "cornerButtons.b1"};
    const eng::UiPanel* c = ui.find("indContainer");
    if (!c || !c->shown) return;
    float bob = 6 * std::sin(static_cast<float>(ImGui::GetTime()) * 5);
    for (int k = 0; k < 8; ++k) {
        auto im = c->images.find("ind" + std::to_string(k));
        if (im == c->images.end() || !im->second.visible) continue;
        auto at = buttonAt_.find(targets[k]);
        if (at == buttonAt_.end()) continue;
        float x = at->second.first, y = at->second.second - 6 + bob;
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        dl->AddTriangleFilled(ImVec2(x - 14, y - 22), ImVec2(x + 14, y - 22), ImVec2(x, y),
                              IM_COL32(255, 210, 40, 255));
        dl->AddRectFilled(ImVec2(x - 5, y - 40), ImVec2(x + 5, y - 22), IM_COL32(255, 210, 40, 255));
    }
}

void UiRenderer::draw(eng::UiModel& ui, int width, int height) {
    overUi_ = false;
    std::vector<std::pair<int, std::string>> order;
    for (auto& [name, p] : ui.panels())
        if (p.shown) order.push_back({p.order, name});
    bool menu = ui.shown("mainMenu");
    if (menu) {
        // The main menu covers the city: a dusk sky over the sea and the game's name.
        ImDrawList* bg = ImGui::GetBackgroundDrawList();
        float W = static_cast<float>(width), H = static_cast<float>(height);
        bg->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(W, H * 0.6f), IM_COL32(40, 60, 110, 255),
                                    IM_COL32(40, 60, 110, 255), IM_COL32(220, 150, 90, 255),
                                    IM_COL32(220, 150, 90, 255));
        bg->AddRectFilledMultiColor(ImVec2(0, H * 0.6f), ImVec2(W, H), IM_COL32(30, 70, 120, 255),
                                    IM_COL32(30, 70, 120, 255), IM_COL32(15, 35, 70, 255),
                                    IM_COL32(15, 35, 70, 255));
        const char* title = "OIKIST";
        float size = 96 * scale;
        ImGuiIO& io = ImGui::GetIO();
        ImFont* font = io.Fonts->Fonts.Size > 1 ? io.Fonts->Fonts[1] : ImGui::GetFont();
        ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, title);
        bg->AddText(font, size, ImVec2((W - ts.x) / 2 + 3, H * 0.08f + 3), IM_COL32(0, 0, 0, 120), title);
        bg->AddText(font, size, ImVec2((W - ts.x) / 2, H * 0.08f), IM_COL32(245, 235, 210, 255), title);
    }
    std::sort(order.begin(), order.end());
    int column = 0;
    for (auto& [o, name] : order) {
        eng::UiPanel& p = ui.panel(name);
        bool any = false;
        for (auto& [k, l] : p.labels) any = any || (l.visible && !l.text.empty());
        for (auto& [k, b] : p.buttons) any = any || b.visible;
        for (auto& [k, v] : p.sliders) any = any || v.visible;
        for (auto& [k, v] : p.toggles) any = any || v.visible;
        for (auto& [k, v] : p.images) any = any || v.visible;
        if (!any) continue;
        ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoCollapse;
        float W = static_cast<float>(width), H = static_cast<float>(height);
        // A building's popup floats over the building and collects with a tap.
        const BldPop* pop = nullptr;
        if (UIScript::r)
            for (auto& bp : UIScript::r->activeBldPops)
                if (bp.tr == name) pop = &bp;
        if (pop) {
            float sx = 0, sy = 0;
            if (!project || !project(pop->x, pop->y + 2.0f, pop->z, sx, sy)) continue;
            ImGui::SetNextWindowPos(ImVec2(sx, sy), ImGuiCond_Always, ImVec2(0.5f, 1));
            ImGui::SetNextWindowBgAlpha(0.8f);
            ImGui::Begin(name.c_str(), nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
            if (pop->collectShown) {
                drawRichText(std::to_string(pop->collectAmount) + " " + pop->collectSprite, 200);
            }
            if (pop->alertShown) {
                ImGui::SameLine();
                ImGui::TextColored(ImVec4(1, 0.4f, 0.3f, 1), " ! ");
            }
            bool clicked = ImGui::IsWindowHovered() && ImGui::IsMouseClicked(0);
            if (ImGui::IsWindowHovered()) overUi_ = true;
            ImGui::End();
            if (clicked && pop->collectShown) {
                if (auto lb = pop->lb.lock()) {
                    eng::Args a(
                        {eng::Json(static_cast<int>(lb->xPos)), eng::Json(static_cast<int>(lb->zPos))});
                    auto& reg = eng::Engine::r->registry;
                    try {
                        if (reg.hasCommand("collect")) reg.runCommand("collect", a);
                    } catch (const eng::ArgError&) {
                        // the building went in the meantime: nothing to collect
                    }
                }
            }
            continue;
        }
        bool menuPage = name == "mainMenu" || name == "mainPage" || name == "campPage" ||
                        name == "campConfirm" || name == "sandboxPage" || name == "sandboxConfirm" ||
                        name == "challengePanel";
        if (menu && !menuPage) continue;  // the menu covers the city's own panels
        if (name == "fade") continue;     // drawn as a full-screen fade by the window
        if (menuPage) {
            ImGui::SetNextWindowPos(ImVec2(W / 2, H * 0.32f), ImGuiCond_Always, ImVec2(0.5f, 0));
        } else if (name == "timeDisplay") {
            ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_Always);
        } else if (name == "battleHud") {
            ImGui::SetNextWindowPos(ImVec2(W - 10, 100), ImGuiCond_Always, ImVec2(1, 0));
        } else if (name == "battleExplanation" || name == "battlePanel" || name == "battleAnnouncement") {
            ImGui::SetNextWindowPos(ImVec2(W / 2, 60), ImGuiCond_Always, ImVec2(0.5f, 0));
        } else if (name == "responseGroup" || name == "battleFeedback") {
            ImGui::SetNextWindowPos(ImVec2(W / 2, H - 20), ImGuiCond_Always, ImVec2(0.5f, 1));
        } else if (name == "stancePicture") {
            ImGui::SetNextWindowPos(ImVec2(W / 2, H * 0.55f), ImGuiCond_Always, ImVec2(0.5f, 1));
        } else if (name == "buildMenu") {
            ImGui::SetNextWindowPos(ImVec2(10, 170), ImGuiCond_Always);
        } else if (name.rfind("bldCat", 0) == 0) {
            ImGui::SetNextWindowPos(ImVec2(10, 260), ImGuiCond_Always);
        } else if (name == "bldInfo") {
            ImGui::SetNextWindowPos(ImVec2(10, 350), ImGuiCond_Always);
        } else if (name == "cornerButtons") {
            ImGui::SetNextWindowPos(ImVec2(W - 10, H - 10), ImGuiCond_Always, ImVec2(1, 1));
        } else if (name == "inGameUI" || name == "cornerUI") {
            ImGui::SetNextWindowPos(ImVec2(W - 10, 44), ImGuiCond_Always, ImVec2(1, 0));
        } else if (name == "buildControls") {
            ImGui::SetNextWindowPos(ImVec2(W / 2, H - 20), ImGuiCond_Always, ImVec2(0.5f, 1));
        } else if (name.find("utorial") != std::string::npos || name.find("pisode") != std::string::npos) {
            ImGui::SetNextWindowPos(ImVec2(W / 2, 60), ImGuiCond_Always, ImVec2(0.5f, 0));
        } else if (p.x != 0 || p.y != 0) {
            ImGui::SetNextWindowPos(ImVec2(p.x, H - p.y), ImGuiCond_Always);
        } else if (name == "infoBox" || name == "helpBox") {
            ImGui::SetNextWindowPos(ImVec2(W / 2, H * 0.7f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        } else {
            ImGui::SetNextWindowPos(ImVec2(10.0f + 270.0f * (column % 3), 200.0f + 150.0f * (column / 3)),
                                    ImGuiCond_Appearing);
            ++column;
        }
        ImGui::SetNextWindowSizeConstraints(
            ImVec2(120, 0), ImVec2(static_cast<float>(width) * 0.6f, static_cast<float>(height) * 0.9f));
        if (!ImGui::Begin(name.c_str(), nullptr, flags)) {
            ImGui::End();
            continue;
        }
        for (auto& [ln, l] : p.labels) {
            if (!l.visible || l.text.empty()) continue;
            ImGui::PushID(ln.c_str());
            drawRichText(l.text, 440.0f * scale);
            ImGui::PopID();
        }
        if (name == "campPage" || name == "sandboxPage") drawMenuMap(p);
        bool firstImage = true;
        for (auto& [in, im] : p.images) {
            if (!im.visible || im.sprite == "placeholderSprite") continue;
            if (in.rfind("marker", 0) == 0) continue;  // on the menu's map
            ImVec2 pos = ImGui::GetCursorScreenPos();
            uint32_t t = im.tint;
            ImU32 col = IM_COL32((t >> 24) & 255, (t >> 16) & 255, (t >> 8) & 255, 255);
            if (const Picture* pic = picture(im.sprite)) {
                // A shipped picture, at a fixed width and its own shape.
                float w = 256 * scale,
                      h = w * static_cast<float>(pic->height) / static_cast<float>(pic->width);
                ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(pic->texture)),
                             ImVec2(w, h));
                continue;
            }
            if (im.fill != 1) {
                // A bar: its fill is the value it shows.
                float w = 120 * scale, h = 8 * scale;
                ImGui::GetWindowDrawList()->AddRect(pos, ImVec2(pos.x + w, pos.y + h),
                                                    IM_COL32(200, 200, 200, 255));
                ImGui::GetWindowDrawList()->AddRectFilled(
                    pos, ImVec2(pos.x + w * std::clamp(im.fill, 0.0f, 1.0f), pos.y + h), col);
                ImGui::Dummy(ImVec2(w, h));
            } else {
                // An icon or picture: a tinted tile with its sprite's name on hover.
                float h = 18 * scale;
                if (!firstImage) ImGui::SameLine();
                ImGui::GetWindowDrawList()->AddRectFilled(pos, ImVec2(pos.x + h, pos.y + h), col, 3);
                ImGui::GetWindowDrawList()->AddRect(pos, ImVec2(pos.x + h, pos.y + h),
                                                    IM_COL32(60, 60, 60, 255), 3);
                ImGui::Dummy(ImVec2(h, h));
                firstImage = false;
            }
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%s", im.sprite.empty() ? in.c_str() : im.sprite.c_str());
        }
        for (auto& [sn, s] : p.sliders) {
            if (!s.visible) continue;
            float v = s.value;
            ImGui::BeginDisabled(!s.enabled);
            if (ImGui::SliderFloat(sn.c_str(), &v, s.min, s.max, "%.0f") && s.onChange) s.onChange(v);
            ImGui::EndDisabled();
        }
        for (auto& [tn, t] : p.toggles) {
            if (!t.visible) continue;
            bool v = t.on;
            if (ImGui::Checkbox(tn.c_str(), &v) && t.onChange) t.onChange(v);
        }
        std::vector<std::string> pressed;
        for (auto& [bn, b] : p.buttons) {
            if (!b.visible) continue;
            ImGui::BeginDisabled(!b.enabled);
            static const std::map<std::string, std::string> cornerNames = {
                {"b1", "World map"}, {"b2", "Build"},    {"b3", "Close"},
                {"b4", "Messages"},  {"b5", "Build"},    {"b6", "Palace"},
                {"b7", "Settings"},  {"b8", "Tutorial"}, {"backToCity", "Back to city"}};
            std::string shown = b.label;
            if (shown.empty() && name == "cornerButtons" && cornerNames.count(bn)) shown = cornerNames.at(bn);
            std::string text = plainText(shown.empty() ? bn : shown) + "##" + bn;
            if (ImGui::Button(text.c_str())) pressed.push_back(bn);
            ImVec2 bmin = ImGui::GetItemRectMin(), bmax = ImGui::GetItemRectMax();
            buttonAt_[name + "." + bn] = {(bmin.x + bmax.x) / 2, bmin.y};
            if (name == "cornerButtons" && ImGui::IsItemHovered())
                ImGui::SetTooltip("%s", plainText(shown.empty() ? bn : shown).c_str());
            ImGui::EndDisabled();
            ImGui::SameLine();
        }
        ImGui::NewLine();
        if (ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows)) overUi_ = true;
        ImGui::End();
        // Run the actions after drawing: an action may rebuild or hide this panel.
        for (auto& bn : pressed) {
            eng::UiPanel& q = ui.panel(name);
            if (q.shown) {
                ui.press(name, bn);
            } else if (auto it = q.buttons.find(bn); it != q.buttons.end() && it->second.onClick) {
                auto fn = it->second.onClick;  // corner controls drawn with the city screen
                fn();
            }
        }
    }
    drawIndicators(ui);
}

}  // namespace frontend
