#include "frontend/CityView.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "battle/BattleScript.h"
#include "construction/ConstructionScript.h"
#include "engine/Log.h"
#include "frontend/Gl.h"
#include "frontend/RichText.h"
#include "frontend/UiRenderer.h"
#include "gameflow/TimeScript.h"
#include "presentation/CameraScript.h"

namespace frontend {

bool CityView::init() { return renderer_.init(); }

V3 CityView::eyePos() const {
    if (CameraScript* cam = CameraScript::r) {
        float a = cam->trans.yaw * 3.14159265f / 180.0f, c = std::cos(a), sn = std::sin(a);
        return V3{cam->trans.pos.x + c * cam->sideCam.x + sn * cam->sideCam.z,
                  cam->trans.pos.y + cam->sideCam.y,
                  cam->trans.pos.z - sn * cam->sideCam.x + c * cam->sideCam.z};
    }
    float py = pitch_ * 3.14159265f / 180.0f, yw = yaw_ * 3.14159265f / 180.0f;
    return {target_.x - std::cos(py) * std::sin(yw) * distance_, target_.y + std::sin(py) * distance_,
            target_.z - std::cos(py) * std::cos(yw) * distance_};
}

M4 CityView::viewProj(int w, int h) const {
    float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 16.0f / 9.0f;
    V3 eye;
    if (CameraScript* cam = CameraScript::r) {
        // The rig's tilted camera, turned with the rig about the vertical axis.
        float a = cam->trans.yaw * 3.14159265f / 180.0f, c = std::cos(a), sn = std::sin(a);
        V3 off{c * cam->sideCam.x + sn * cam->sideCam.z, cam->sideCam.y,
               -sn * cam->sideCam.x + c * cam->sideCam.z};
        V3 at{cam->trans.pos.x, cam->trans.pos.y, cam->trans.pos.z};
        eye = at + off;
        // The world is left-handed (looking along +z, +x is to the right): mirror x on screen.
        return perspective(45.0f, aspect, 0.5f, 3000.0f) * scale({-1, 1, 1}) * lookAt(eye, at, {0, 1, 0});
    }
    float py = pitch_ * 3.14159265f / 180.0f, yw = yaw_ * 3.14159265f / 180.0f;
    eye = {target_.x - std::cos(py) * std::sin(yw) * distance_, target_.y + std::sin(py) * distance_,
           target_.z - std::cos(py) * std::cos(yw) * distance_};
    return perspective(45.0f, aspect, 0.5f, 3000.0f) * scale({-1, 1, 1}) * lookAt(eye, target_, {0, 1, 0});
}

bool CityView::screenToGround(float sx, float sy, int w, int h, float groundY, V3& out) const {
    M4 inv;
    if (!invert(viewProj(w, h), inv)) return false;
    float nx = 2.0f * sx / static_cast<float>(w) - 1.0f, ny = 1.0f - 2.0f * sy / static_cast<float>(h);
    auto unproject = [&](float z) {
        float v[4] = {nx, ny, z, 1};
        float r[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) r[i] += inv(i, k) * v[k];
        return V3{r[0] / r[3], r[1] / r[3], r[2] / r[3]};
    };
    V3 a = unproject(-1), b = unproject(1);
    V3 d = b - a;
    if (std::fabs(d.y) < 1e-6f) return false;
    float t = (groundY - a.y) / d.y;
    if (t < 0) return false;
    out = a + d * t;
    return true;
}

bool CityView::worldToScreen(V3 p, int w, int h, float& sx, float& sy) const {
    M4 vp = viewProj(w, h);
    float v[4] = {p.x, p.y, p.z, 1}, r[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) r[i] += vp(i, k) * v[k];
    if (r[3] <= 0.01f) return false;
    sx = (r[0] / r[3] * 0.5f + 0.5f) * static_cast<float>(w);
    sy = (0.5f - r[1] / r[3] * 0.5f) * static_cast<float>(h);
    return true;
}

void CityView::handleEvent(const SDL_Event& ev, eng::Input& in, bool uiHasMouse, bool uiHasKeys, int w,
                           int h) {
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (uiHasMouse) break;
            if (ev.button.button == SDL_BUTTON_LEFT) {
                // The mouse is one finger to the camera: a drag pans.
                eng::Touch t;
                t.id = -1;
                t.phase = eng::TouchPhase::Began;
                t.x = static_cast<float>(ev.button.x);
                t.y = static_cast<float>(h - ev.button.y);
                std::erase_if(in.touches, [](const eng::Touch& x) { return x.id == -1; });
                in.touches.push_back(t);
                dragging_ = true;
                moved_ = false;
                downX_ = static_cast<float>(ev.button.x);
                downY_ = static_cast<float>(ev.button.y);
                downTicks_ = SDL_GetTicks();
            } else if (ev.button.button == SDL_BUTTON_RIGHT) {
                rotating_ = true;
            }
            if (ev.button.button <= 3) {
                in.mouseButton[ev.button.button - 1] = true;
                in.mouseDownThisFrame[ev.button.button - 1] = true;
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.button == SDL_BUTTON_LEFT) {
                for (auto& t : in.touches)
                    if (t.id == -1) t.phase = eng::TouchPhase::Ended;
            }
            if (ev.button.button == SDL_BUTTON_LEFT && dragging_) {
                dragging_ = false;
                // A short tap that did not move selects what is under it; a drag only pans.
                if (!moved_ && SDL_GetTicks() - downTicks_ < 400 && !uiHasMouse) {
                    V3 p;
                    if (screenToGround(downX_, downY_, w, h, 0, p)) {
                        eng::Args a({eng::Json(static_cast<int>(std::floor(p.x))),
                                     eng::Json(static_cast<int>(std::floor(p.z)))});
                        auto& reg = eng::Engine::r->registry;
                        try {
                            if (reg.hasCommand("tap")) reg.runCommand("tap", a);
                        } catch (const eng::ArgError& e) {
                            eng::log(std::string("tap: ") + e.what());
                        }
                    }
                }
            }
            if (ev.button.button == SDL_BUTTON_RIGHT) rotating_ = false;
            if (ev.button.button <= 3) {
                in.mouseButton[ev.button.button - 1] = false;
                in.mouseUpThisFrame[ev.button.button - 1] = true;
            }
            break;
        case SDL_MOUSEMOTION: {
            in.mouseX = static_cast<float>(ev.motion.x);
            in.mouseY = static_cast<float>(h - ev.motion.y);
            float dx = static_cast<float>(ev.motion.xrel), dy = static_cast<float>(ev.motion.yrel);
            if (dragging_) {
                if (std::fabs(static_cast<float>(ev.motion.x) - downX_) +
                        std::fabs(static_cast<float>(ev.motion.y) - downY_) >
                    6)
                    moved_ = true;
                for (auto& t : in.touches) {
                    if (t.id != -1) continue;
                    t.dx += static_cast<float>(ev.motion.x) - t.x;
                    t.dy += static_cast<float>(h - ev.motion.y) - t.y;
                    t.x = static_cast<float>(ev.motion.x);
                    t.y = static_cast<float>(h - ev.motion.y);
                    if (t.phase != eng::TouchPhase::Began) t.phase = eng::TouchPhase::Moved;
                }
                if (moved_ && !CameraScript::r) {
                    float yw = yaw_ * 3.14159265f / 180.0f;
                    float k = distance_ / 600.0f;
                    target_.x -= (std::cos(yw) * dx - std::sin(yw) * dy) * k;
                    target_.z -= (-std::sin(yw) * dx - std::cos(yw) * dy) * k;
                }
            }
            if (rotating_ && CameraScript::r) CameraScript::r->trans.yaw += dx * 0.3f;
            if (rotating_) {
                yaw_ += dx * 0.3f;
                pitch_ = std::clamp(pitch_ - dy * 0.2f, 20.0f, 85.0f);
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            if (uiHasMouse) break;
            in.wheel += static_cast<float>(ev.wheel.y);
            if (CameraScript::r && ev.wheel.y != 0) CameraScript::r->newZoom(ev.wheel.y > 0);
            distance_ = std::clamp(distance_ * (ev.wheel.y > 0 ? 0.9f : 1.1f), 8.0f, 300.0f);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            eng::Touch t;
            t.id = static_cast<int>(ev.tfinger.fingerId);
            t.x = ev.tfinger.x * static_cast<float>(w);
            t.y = (1 - ev.tfinger.y) * static_cast<float>(h);
            t.dx = ev.tfinger.dx * static_cast<float>(w);
            t.dy = -ev.tfinger.dy * static_cast<float>(h);
            t.phase = ev.type == SDL_FINGERDOWN ? eng::TouchPhase::Began
                      : ev.type == SDL_FINGERUP ? eng::TouchPhase::Ended
                                                : eng::TouchPhase::Moved;
            auto it = std::find_if(in.touches.begin(), in.touches.end(),
                                   [&](const eng::Touch& x) { return x.id == t.id; });
            if (it == in.touches.end())
                in.touches.push_back(t);
            else
                *it = t;
            break;
        }
        default:
            break;
    }
    (void)uiHasKeys;
}

void CityView::update(eng::Input& in, double dt) {
    // Keys held pan, turn and zoom at a steady rate.
    const Uint8* ks = SDL_GetKeyboardState(nullptr);
    if (ImGui::GetIO().WantCaptureKeyboard) return;
    float step = static_cast<float>(dt) * distance_ * 0.8f;
    float yw = yaw_ * 3.14159265f / 180.0f;
    V3 fwd{std::sin(yw), 0, std::cos(yw)}, right{std::cos(yw), 0, -std::sin(yw)};
    if (CameraScript* cam = CameraScript::r) {
        float a = cam->trans.yaw * 3.14159265f / 180.0f, c = std::cos(a), sn = std::sin(a);
        float lx = 0, lz = 0, k = static_cast<float>(dt) * 30;
        if (ks[SDL_SCANCODE_W] || ks[SDL_SCANCODE_UP]) lz += k;
        if (ks[SDL_SCANCODE_S] || ks[SDL_SCANCODE_DOWN]) lz -= k;
        if (ks[SDL_SCANCODE_D] || ks[SDL_SCANCODE_RIGHT]) lx += k;
        if (ks[SDL_SCANCODE_A] || ks[SDL_SCANCODE_LEFT]) lx -= k;
        if ((lx != 0 || lz != 0) && !cam->dontMove)
            cam->setViewCenter(cam->trans.pos.x + lx * c + lz * sn, cam->trans.pos.z - lx * sn + lz * c);
        if (ks[SDL_SCANCODE_Q]) cam->trans.yaw -= static_cast<float>(dt) * 60;
        if (ks[SDL_SCANCODE_E]) cam->trans.yaw += static_cast<float>(dt) * 60;
        zoomTimer_ -= dt;
        if (zoomTimer_ <= 0 && (ks[SDL_SCANCODE_EQUALS] || ks[SDL_SCANCODE_KP_PLUS])) {
            cam->newZoom(true);
            zoomTimer_ = 0.05;
        }
        if (zoomTimer_ <= 0 && (ks[SDL_SCANCODE_MINUS] || ks[SDL_SCANCODE_KP_MINUS])) {
            cam->newZoom(false);
            zoomTimer_ = 0.05;
        }
        return;
    }
    if (ks[SDL_SCANCODE_W] || ks[SDL_SCANCODE_UP]) target_ = target_ + fwd * step;
    if (ks[SDL_SCANCODE_S] || ks[SDL_SCANCODE_DOWN]) target_ = target_ - fwd * step;
    if (ks[SDL_SCANCODE_D] || ks[SDL_SCANCODE_RIGHT]) target_ = target_ - right * step;
    if (ks[SDL_SCANCODE_A] || ks[SDL_SCANCODE_LEFT]) target_ = target_ + right * step;
    if (ks[SDL_SCANCODE_Q]) yaw_ -= static_cast<float>(dt) * 60;
    if (ks[SDL_SCANCODE_E]) yaw_ += static_cast<float>(dt) * 60;
    if (ks[SDL_SCANCODE_EQUALS] || ks[SDL_SCANCODE_KP_PLUS])
        distance_ = std::max(8.0f, distance_ * (1 - static_cast<float>(dt)));
    if (ks[SDL_SCANCODE_MINUS] || ks[SDL_SCANCODE_KP_MINUS])
        distance_ = std::min(300.0f, distance_ * (1 + static_cast<float>(dt)));
    (void)in;
}

namespace {

// The painted colour of a tile, from its kind in the city's map image.
uint32_t paintedColor(const ConstructionScript& c, const uint8_t* px, int x, int z) {
    Color32 col(px[0], px[1], px[2], px[3]);
    // A faint chequer of 4-tile blocks reads as ground and keeps long runs for the mesher.
    uint32_t jitter = (((x / 4) + (z / 4)) & 1) ? 8 : 5;
    auto shade = [&](uint32_t rgb) {
        int r = static_cast<int>((rgb >> 16) & 255) - 6 + static_cast<int>(jitter);
        int g = static_cast<int>((rgb >> 8) & 255) - 6 + static_cast<int>(jitter);
        int b = static_cast<int>(rgb & 255) - 6 + static_cast<int>(jitter);
        return (static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16) |
               (static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8) |
               static_cast<uint32_t>(std::clamp(b, 0, 255));
    };
    if (col == c.waterCol) return shade(0x2F6FA8);
    if (col == c.fishCol) return shade(0x3C86C0);
    if (col == c.fertileCol) return shade(0x8FA84A);
    if (col == c.lumberCol) return shade(0x3E6B2E);
    if (col == c.marbleCol) return shade(0xD8D4CC);
    if (col == c.copperCol) return shade(0xB07040);
    if (col == c.blockCol) return shade(0x7A7468);
    if (col == c.towerCol) return shade(0xC8A060);
    if (col == c.landCol) return shade(0xB8A878);
    return shade((static_cast<uint32_t>(px[0]) << 16) | (static_cast<uint32_t>(px[1]) << 8) | px[2]);
}

}  // namespace

void CityView::syncFromRules() {
    ConstructionScript* c = ConstructionScript::r;
    if (!c) return;
    int n = c->tileGrid.size();
    // The grid changes only when a city is opened: a cheap fingerprint tells when to rebuild.
    uint64_t fp = static_cast<uint64_t>(n) * 1000003u + c->cityMap.rgba.size();
    for (size_t i = 0; i < c->cityMap.rgba.size(); i += 97) fp = fp * 31 + c->cityMap.rgba[i];
    if (fp == terrain_.revision && terrain_.size == n) return;
    terrain_.size = n;
    terrain_.revision = fp;
    terrain_.color = [](int x, int z) -> uint32_t {
        ConstructionScript* cs = ConstructionScript::r;
        if (!cs || !cs->cityMap.inside(x, z)) return 0xB8A878;
        return paintedColor(*cs, cs->cityMap.pixel(x, z), x, z);
    };
    terrain_.height = [](int x, int z) -> float {
        ConstructionScript* cs = ConstructionScript::r;
        if (!cs) return 0;
        int n2 = cs->tileGrid.size();
        int cx = std::clamp(x, 0, n2 - 1), cz = std::clamp(z, 0, n2 - 1);
        return n2 > 0 ? cs->tileGrid(cx, cz).height : 0.0f;
    };
    if (!centred_ && n > 0) {
        target_ = {n / 2.0f, 0, n / 2.0f};
        centred_ = true;
    }
}
void CityView::pushToRules() {}

void CityView::draw(eng::Engine& e, int w, int h) {
    syncFromRules();
    renderer_.beginFrame(w, h, 0x87B5D8);
    renderer_.setViewProj(viewProj(w, h), {-0.4f, -1.0f, -0.3f}, eyePos());
    // A battle abroad is fought on a field of its own: the city is not drawn meanwhile.
    if (BattleScript::r && BattleScript::r->onForeignField) {
        renderer_.drawScene(e.scene, {"battle"});
    } else {
        renderer_.drawTerrain(terrain_);
        // The sea reaches to the horizon beyond the grid.
        float n = static_cast<float>(std::max(terrain_.size, 1));
        renderer_.addBox({n / 2, -0.35f, n / 2}, {n * 30, 0.05f, n * 30}, 0x2F6FA8);
        renderer_.drawScene(e.scene, {"", "city", "overlay", "battle"});
    }
    pushToRules();
}

void CityView::drawOverlay(eng::Engine& e, int w, int h) {
    (void)e;
    (void)h;
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(w) / 2, 8), ImGuiCond_Always, ImVec2(0.5f, 0));
    ImGui::SetNextWindowBgAlpha(0.5f);
    ImGui::Begin("##status", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav);
    // The speed indicator: always visible, so the player knows whether the city runs.
    if (TimeScript* t = TimeScript::r) {
        bool fast = t->timeSpeed < t->normalTimeSpeed;
        if (!t->play)
            ImGui::TextColored(ImVec4(1, 0.75f, 0.4f, 1), t->forced ? "|| Waiting" : "|| Paused");
        else
            ImGui::TextColored(ImVec4(0.6f, 1, 0.6f, 1), fast ? ">> Fast" : "> Normal");
    }
    ImGui::End();
}

}  // namespace frontend
