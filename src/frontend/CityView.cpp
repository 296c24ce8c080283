/*
 * Turns the game state into the picture of the city or of a foreign battlefield, and turns mouse,
 * touch and keys back into camera moves and tile taps. Each frame, draw first refreshes the
 * terrain description and building lookup from the rule scripts, then sets up the view, then draws
 * terrain, placement marks and scene nodes in that order. Two cameras share the code: while
 * CameraScript::r exists its rig decides the view, otherwise an orbit around target_ given by
 * yaw_, pitch_ and distance_ does. Picking and drawing use the same viewProj, so a tap lands on
 * what is seen. The terrain sources carry revision numbers, and their callbacks read the rule
 * state when called.
 */
#include "frontend/CityView.h"

#ifndef __EMSCRIPTEN__
#include <imgui.h>
#endif

#include <algorithm>
#include <cmath>

#include "battle/BattleScript.h"
#include "construction/ConstructionScript.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "frontend/Gl.h"
#include "frontend/RichText.h"
#include "frontend/UiRenderer.h"
#include "gameflow/TimeScript.h"
#include "presentation/CameraScript.h"
#include "world/City.h"

namespace frontend {

bool CityView::init() { return renderer_.init(); }

// Repeats the eye calculation of viewProj, because draw hands both results to the renderer. A
// change to either camera formula has to be made in both places, or whatever depends on the eye
// position no longer agrees with the picture.
V3 CityView::eyePos() const {
    if (CameraScript* cam = CameraScript::r) {
        float a = cam->trans.yaw * 3.14159265f / 180.0f, c = std::cos(a), sn = std::sin(a);
        return V3{cam->trans.pos.x + c * cam->sideCam.x + sn * cam->sideCam.z,
                  cam->trans.pos.y + cam->sideCam.y,
                  cam->trans.pos.z - sn * cam->sideCam.x + c * cam->sideCam.z};
    }
    // The orbit camera sits behind and above target_. With the starting values, pitch 50 and
    // distance 40, it is sin(50) * 40 = 30.6 up and cos(50) * 40 = 25.7 back; yaw 45 splits the
    // latter into 18.2 on each axis, so the eye is at about (13.8, 30.6, 13.8).
    float py = pitch_ * 3.14159265f / 180.0f, yw = yaw_ * 3.14159265f / 180.0f;
    return {target_.x - std::cos(py) * std::sin(yw) * distance_, target_.y + std::sin(py) * distance_,
            target_.z - std::cos(py) * std::cos(yw) * distance_};
}

// Matrices apply right to left: lookAt first, then the x mirror, then the projection. The mirror
// also reverses the winding of triangles on screen, which face culling has to take into account.
// screenToGround inverts this same matrix, so the mirror needs no extra handling there.
M4 CityView::viewProj(int w, int h) const {
    // A window of height 0 would divide by zero, so a 16:9 shape stands in.
    float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 16.0f / 9.0f;
    V3 eye;
    if (CameraScript* cam = CameraScript::r) {
        // The rig's tilted camera, turned with the rig about the vertical axis.
        float a = cam->trans.yaw * 3.14159265f / 180.0f, c = std::cos(a), sn = std::sin(a);
        // Only the offset is turned by the yaw, while the rig's position stays the centre of the
        // view. At yaw 90, c is 0 and sn is 1, so an offset of (0, 10, -20) becomes (-20, 10, 0).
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

// Casts a ray through the pixel and cuts it with the plane y = groundY. The plane is flat, so
// terrain height and buildings in the way play no part. `out` is written only when the result is
// true.
bool CityView::screenToGround(float sx, float sy, int w, int h, float groundY, V3& out) const {
    M4 inv;
    if (!invert(viewProj(w, h), inv)) return false;
    // Pixels become the -1..1 range of clip space, with y turned over because pixel rows count
    // downwards. In a window 800 by 600, pixel (400, 150) gives nx = 0 and ny = 0.5.
    float nx = 2.0f * sx / static_cast<float>(w) - 1.0f, ny = 1.0f - 2.0f * sy / static_cast<float>(h);
    auto unproject = [&](float z) {
        float v[4] = {nx, ny, z, 1};
        float r[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) r[i] += inv(i, k) * v[k];
        // Undoing a perspective projection leaves a fourth component other than 1; dividing by it
        // gives the real world point.
        return V3{r[0] / r[3], r[1] / r[3], r[2] / r[3]};
    };
    // Depth -1 is the near plane and 1 the far plane, so a and b are the two ends of the visible
    // ray.
    V3 a = unproject(-1), b = unproject(1);
    V3 d = b - a;
    // A ray running level with the ground never meets it, and the division below would blow up.
    if (std::fabs(d.y) < 1e-6f) return false;
    // t counts from the near plane: 0 there, 1 at the far plane. With a.y = 30, d.y = -60 and
    // groundY = 0 it is 0.5, halfway along. A negative t means that the plane lies behind the
    // view, as when pointing above the horizon.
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
    // The fourth component shrinks to zero at the eye and is negative behind it, where the
    // division would put a point on screen mirrored. sx and sy are left untouched in that case.
    if (r[3] <= 0.01f) return false;
    sx = (r[0] / r[3] * 0.5f + 0.5f) * static_cast<float>(w);
    sy = (0.5f - r[1] / r[3] * 0.5f) * static_cast<float>(h);
    return true;
}

#ifndef __EMSCRIPTEN__
// uiHasMouse stops new presses and the wheel, but releases and motion still come through. A drag
// begun over the city therefore ends properly when the button is let go over a panel.
void CityView::handleEvent(const SDL_Event& ev, eng::Input& in, bool uiHasMouse, bool uiHasKeys, int w,
                           int h) {
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (uiHasMouse) break;
            if (ev.button.button == SDL_BUTTON_LEFT) {
                // The mouse is one finger to the camera: a drag pans.
                eng::Touch t;
                // The id -1 marks the mouse among the touches; the release and motion cases find
                // it by this value.
                t.id = -1;
                t.phase = eng::TouchPhase::Began;
                t.x = static_cast<float>(ev.button.x);
                // SDL counts y from the top, while the input state counts from the bottom, hence h
                // - y. In a window 600 high, a press at row 100 is stored as 500.
                t.y = static_cast<float>(h - ev.button.y);
                // Drops a mouse touch left from an earlier press, so that there is at most one
                // with this id.
                std::erase_if(in.touches, [](const eng::Touch& x) { return x.id == -1; });
                in.touches.push_back(t);
                dragging_ = true;
                moved_ = false;
                // The press point stays in SDL's top-left coordinates, which is what
                // screenToGround expects and what the motion case compares against.
                downX_ = static_cast<float>(ev.button.x);
                downY_ = static_cast<float>(ev.button.y);
                downTicks_ = SDL_GetTicks();
            } else if (ev.button.button == SDL_BUTTON_RIGHT) {
                rotating_ = true;
            }
            // SDL numbers left, middle and right 1 to 3, which become indexes 0 to 2. Side buttons
            // have higher numbers and are left out.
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
                    // The tap uses the press point, not the release point, and ground height 0.
                    // floor gives the tile even left of zero: 12.7 becomes 12 and -0.3 becomes -1,
                    // where a plain cast would give 0.
                    if (screenToGround(downX_, downY_, w, h, 0, p)) {
                        eng::Args a({eng::Json(static_cast<int>(std::floor(p.x))),
                                     eng::Json(static_cast<int>(std::floor(p.z)))});
                        auto& reg = eng::Engine::r->registry;
                        try {
                            // The tap goes through the command registry by name, and is dropped
                            // quietly if no such command is registered. Only ArgError is caught
                            // here; other exceptions pass on to the caller.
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
                // The distances along x and y are added: 3 right and 3 down is 6 and still a tap,
                // 4 and 3 is 7 and a drag. Once set, moved_ holds until the next press, so
                // dragging back to the start does not turn into a tap.
                if (std::fabs(static_cast<float>(ev.motion.x) - downX_) +
                        std::fabs(static_cast<float>(ev.motion.y) - downY_) >
                    6)
                    moved_ = true;
                for (auto& t : in.touches) {
                    if (t.id != -1) continue;
                    // Deltas add up, because several motion events can arrive before the input is
                    // read. They are taken from the stored position, so they must be computed
                    // before that position is overwritten.
                    t.dx += static_cast<float>(ev.motion.x) - t.x;
                    t.dy += static_cast<float>(h - ev.motion.y) - t.y;
                    t.x = static_cast<float>(ev.motion.x);
                    t.y = static_cast<float>(h - ev.motion.y);
                    // A touch still marked Began keeps that phase, so motion arriving right after
                    // the press does not hide the start of the gesture.
                    if (t.phase != eng::TouchPhase::Began) t.phase = eng::TouchPhase::Moved;
                }
                // With a rig present, the touch above carries the pan, and moving target_ is not
                // needed.
                if (moved_ && !CameraScript::r) {
                    float yw = yaw_ * 3.14159265f / 180.0f;
                    // The pan scales with distance so the ground keeps pace with the pointer at
                    // different zooms. At distance 40, k is 1/15, so a drag of 15 pixels moves the
                    // target one unit.
                    float k = distance_ / 600.0f;
                    target_.x -= (std::cos(yw) * dx - std::sin(yw) * dy) * k;
                    target_.z -= (-std::sin(yw) * dx - std::cos(yw) * dy) * k;
                }
            }
            if (rotating_ && CameraScript::r) CameraScript::r->trans.yaw += dx * 0.3f;
            if (rotating_) {
                yaw_ += dx * 0.3f;
                // The limits keep the eye above the ground and short of straight down, where the
                // view direction would line up with lookAt's up vector and leave no defined
                // sideways axis.
                pitch_ = std::clamp(pitch_ - dy * 0.2f, 20.0f, 85.0f);
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            if (uiHasMouse) break;
            in.wheel += static_cast<float>(ev.wheel.y);
            // A purely sideways scroll has y = 0, which the comparison would otherwise pass to the
            // rig as zooming out.
            if (CameraScript::r && ev.wheel.y != 0) CameraScript::r->newZoom(ev.wheel.y > 0);
            distance_ = std::clamp(distance_ * (ev.wheel.y > 0 ? 0.9f : 1.1f), 8.0f, 300.0f);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            eng::Touch t;
            t.id = static_cast<int>(ev.tfinger.fingerId);
            // SDL gives finger positions and movements as fractions of the window, from 0 to 1, so
            // they are scaled to pixels. y is flipped to count from the bottom, and dy changes
            // sign with it.
            t.x = ev.tfinger.x * static_cast<float>(w);
            t.y = (1 - ev.tfinger.y) * static_cast<float>(h);
            t.dx = ev.tfinger.dx * static_cast<float>(w);
            t.dy = -ev.tfinger.dy * static_cast<float>(h);
            t.phase = ev.type == SDL_FINGERDOWN ? eng::TouchPhase::Began
                      : ev.type == SDL_FINGERUP ? eng::TouchPhase::Ended
                                                : eng::TouchPhase::Moved;
            // Each finger has one entry, found by its id and replaced whole by its newest event.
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

#endif

void CityView::zoomNotch(bool in) {
    if (CameraScript* cam = CameraScript::r) {
        cam->zoomNotch(in);  // the rig's own limits
        return;
    }
    // The factors are inverses, so a notch in and a notch out cancel: 40 goes to 32 and back to
    // 40, unless a limit cut one of them short.
    distance_ = std::clamp(distance_ * (in ? 0.8f : 1.25f), 8.0f, 300.0f);
}

#ifndef __EMSCRIPTEN__
void CityView::update(eng::Input& in, double dt) {
    // Keys held pan, turn and zoom at a steady rate.
    const Uint8* ks = SDL_GetKeyboardState(nullptr);
    // While an ImGui field takes the keyboard, typing a W or a Q must not move the camera.
    if (ImGui::GetIO().WantCaptureKeyboard) return;
    // Speed grows with distance: at 40 the orbit camera covers 32 units a second, at 10 only 8.
    float step = static_cast<float>(dt) * distance_ * 0.8f;
    float yw = yaw_ * 3.14159265f / 180.0f;
    V3 fwd{std::sin(yw), 0, std::cos(yw)}, right{std::cos(yw), 0, -std::sin(yw)};
    if (CameraScript* cam = CameraScript::r) {
        float a = cam->trans.yaw * 3.14159265f / 180.0f, c = std::cos(a), sn = std::sin(a);
        // lx and lz are steps in the rig's own frame, 30 units a second. Opposite keys cancel to
        // 0, and the yaw then turns the sum into world axes, so W moves along the view whatever
        // way the rig faces.
        float lx = 0, lz = 0, k = static_cast<float>(dt) * 30;
        if (ks[SDL_SCANCODE_W] || ks[SDL_SCANCODE_UP]) lz += k;
        if (ks[SDL_SCANCODE_S] || ks[SDL_SCANCODE_DOWN]) lz -= k;
        if (ks[SDL_SCANCODE_D] || ks[SDL_SCANCODE_RIGHT]) lx += k;
        if (ks[SDL_SCANCODE_A] || ks[SDL_SCANCODE_LEFT]) lx -= k;
        // dontMove holds back only this panning; turning and zooming below still work.
        if ((lx != 0 || lz != 0) && !cam->dontMove)
            cam->setViewCenter(cam->trans.pos.x + lx * c + lz * sn, cam->trans.pos.z - lx * sn + lz * c);
        if (ks[SDL_SCANCODE_Q]) cam->trans.yaw -= static_cast<float>(dt) * 60;
        if (ks[SDL_SCANCODE_E]) cam->trans.yaw += static_cast<float>(dt) * 60;
        // Limits held-key zoom to one step per 0.05 seconds. The timer runs on below zero while no
        // key is down, so the first press acts at once. A step inward resets it, so Minus held
        // together with Plus does nothing in that frame.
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
#endif

namespace {

// What a tile is, from its kind in the city's map image.
Ground groundOf(const ConstructionScript& c, const uint8_t* px) {
    // Tile kinds are told apart by exact colour, and a pixel that equals none of the listed
    // colours counts as plain land.
    Color32 col(px[0], px[1], px[2], px[3]);
    if (col == c.waterCol) return Ground::Water;
    if (col == c.fishCol) return Ground::Fish;
    if (col == c.fertileCol) return Ground::Fertile;
    if (col == c.lumberCol) return Ground::Forest;
    if (col == c.marbleCol) return Ground::Marble;
    if (col == c.copperCol) return Ground::Copper;
    if (col == c.blockCol) return Ground::Blocked;
    if (col == c.towerCol) return Ground::Tower;
    return Ground::Land;
}

// FNV-1a hash, giving a name the same number on every run, so the same enemy gets the same
// landscape. The bytes are read unsigned so that letters beyond ASCII do not spread a sign bit
// over the whole hash.
uint32_t nameSeed(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
    return h;
}

}  // namespace

// Runs at every draw. Occupancy is rebuilt each time, but the rest of the terrain description only
// when the fingerprint or the size changes.
void CityView::syncFromRules() {
    ConstructionScript* c = ConstructionScript::r;
    if (!c) return;
    int n = c->tileGrid.size();
    // The map changes only when a city is opened: a cheap fingerprint tells when to rebuild.
    uint64_t fp = static_cast<uint64_t>(n) * 1000003u + c->cityMap.rgba.size();
    // Sampling every 97th byte keeps this cheap, and as 97 is not a multiple of 4 the samples move
    // through the colour channels: bytes 0, 97, 194 and 291 are red, green, blue and alpha.
    for (size_t i = 0; i < c->cityMap.rgba.size(); i += 97) fp = fp * 31 + c->cityMap.rgba[i];
    // Samples heights scattered over the grid, in hundredths. With n = 64, i = 7 reads tile (7,
    // 27), since 7 * 13 = 91 wraps to 27.
    for (int i = 0; i < n; i += 7)
        fp = fp * 31 + static_cast<uint64_t>(c->tileGrid(i, (i * 13) % n).height * 100);
    // What stands on the ground: trees and rocks give way to buildings.
    occupied_.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
    uint64_t occ = 1469598103934665603ull;
    for (int x = 0; x < n; ++x)
        for (int z = 0; z < n; ++z)
            if (c->tileGrid(x, z).building || c->tileGrid(x, z).hasRoad) {
                // Stored as x * n + z; terrain_.occupied below has to use the same layout.
                occupied_[static_cast<size_t>(x) * static_cast<size_t>(n) + static_cast<size_t>(z)] = 1;
                // The scan order is fixed, so the same set of occupied tiles gives the same value.
                // x * 256 + z is a distinct number per tile as long as z stays below 256.
                occ = (occ ^ static_cast<uint64_t>(x * 256 + z)) * 1099511628211ull;
            }
    // Set before the early return: putting up a building or road changes this value but not the
    // revision, and must still reach the terrain.
    terrain_.occupancy = occ;
    if (fp == terrain_.revision && terrain_.size == n) return;
    terrain_.size = n;
    terrain_.revision = fp;
    terrain_.seed = static_cast<uint32_t>(fp);
    // The callbacks look up ConstructionScript::r on each call instead of keeping c, so they
    // follow the current script and cope with there being none.
    terrain_.kind = [](int x, int z) {
        ConstructionScript* cs = ConstructionScript::r;
        if (!cs || !cs->cityMap.inside(x, z)) return Ground::Land;
        return groundOf(*cs, cs->cityMap.pixel(x, z));
    };
    terrain_.height = [](int x, int z) -> float {
        ConstructionScript* cs = ConstructionScript::r;
        if (!cs) return 0;
        int n2 = cs->tileGrid.size();
        // Tiles beyond the map take the height of the nearest edge tile, so the ground continues
        // without a step at the border.
        int cx = std::clamp(x, 0, n2 - 1), cz = std::clamp(z, 0, n2 - 1);
        return n2 > 0 ? cs->tileGrid(cx, cz).height : 0.0f;
    };
    // Reads occupied_ live, so it need not be replaced when buildings change. It captures this,
    // which ties terrain_ to the object's address: a copied or moved CityView would still refer to
    // the old one.
    terrain_.occupied = [this](int x, int z) {
        size_t side = static_cast<size_t>(terrain_.size);
        size_t i = static_cast<size_t>(x) * side + static_cast<size_t>(z);
        return i < occupied_.size() && occupied_[i] != 0;
    };
    // Happens once only, so opening another city leaves the camera target where the player had it.
    if (!centred_ && n > 0) {
        target_ = {n / 2.0f, 0, n / 2.0f};
        centred_ = true;
    }
}

// Builds the field from the enemy's name, culture and ground height alone, so the same battle
// place looks the same each time.
void CityView::syncBattlefield() {
    // A field of the enemy's country: open ground where the armies meet, a road along it,
    // woods and rocks around, hills rolling off into the haze. Greek lands are drier and
    // rockier, the others more wooded.
    BattleScript* b = BattleScript::r;
    City* enemy = b ? b->enemyCity() : nullptr;
    std::string name = enemy ? enemy->name : std::string("field");
    bool greek = !enemy || enemy->culture == 0;
    float y = b ? std::max(0.1f, b->battleLocation.y) : 0.2f;
    // The revision covers each input of the field, with height in thousandths. A new input used in
    // the callbacks must be mixed in here too, or the old field stays.
    uint64_t rev = nameSeed(name) * 7919ull + static_cast<uint64_t>(y * 1000) + (greek ? 1 : 2);
    if (rev == field_.revision && field_.size > 0) return;
    field_.revision = rev;
    field_.size = 64;
    field_.seed = nameSeed(name);
    field_.originX = 0;
    field_.originZ = -11;
    field_.margin = 40;
    field_.hills = 0.25f;
    uint32_t seed = field_.seed;
    field_.kind = [seed, greek](int x, int z) {
        // The -11 matches originZ above: tile z = 16 lies at world z = 5, where the open ground
        // begins. Changing one without the other would shift the clearing away from the armies.
        float wz = static_cast<float>(z) - 11, wx = static_cast<float>(x);
        // The armies' ground and the towers' stand stay open.
        bool field = wx >= 12 && wx <= 54 && wz >= 5 && wz <= 32;
        // The road the armies came by, winding past the field's side.
        float roadX = 8 + 2.5f * std::sin(wz * 0.09f + static_cast<float>(seed % 7));
        // The centre line swings between 5.5 and 10.5, so with 1.1 on each side the road ends
        // before the clearing starts at 12.
        if (std::fabs(wx - roadX) < 1.1f) return Ground::Road;
        if (field) return Ground::Land;
        // r is shared by blocks of four by four tiles, as x / 4 is 2 for 8 to 11, which makes
        // woods grow in clumps. q differs per tile and scatters single rocks.
        float r = hash01(x / 4, z / 4, static_cast<int>(seed)), q = hash01(x, z, static_cast<int>(seed) + 1);
        if (r < (greek ? 0.35f : 0.6f)) return Ground::Forest;
        if (q < (greek ? 0.05f : 0.025f)) return Ground::Blocked;
        if (greek && r > 0.85f) return Ground::Fertile;
        return Ground::Land;
    };
    field_.height = [y](int, int) { return y; };
    field_.occupied = nullptr;
    field_.occupancy = 0;
}

// Nodes that belong to no building get the default state.
BuildingState CityView::stateOf(const eng::SceneNode& n) const {
    BuildingState st;
    auto it = nodeBuildings_.find(n.id);
    if (it == nodeBuildings_.end()) return st;
    const LocalBuilding& lb = *it->second;
    st.abandoned = lb.abandon > 0;
    if (!lb.constCompleted && ConstructionScript::r && TimeScript::r) {
        const Building* t = ConstructionScript::r->typeOf(lb);
        // A missing type or a building time of 0 counts as one month, which avoids dividing by
        // zero.
        float total = t && t->constTime > 0 ? static_cast<float>(t->constTime) : 1.0f;
        float left = static_cast<float>(lb.constructionCompletionMonth - TimeScript::r->totalMonths);
        // With 4 months to build, completion in month 20 and month 17 now, 3 are left and progress
        // is 0.25. The cap of 0.99 keeps a building from looking finished before constCompleted is
        // set.
        st.progress = std::clamp(1.0f - left / total, 0.0f, 0.99f);
    }
    return st;
}

void CityView::drawPlacement() {
    // While placing: a faint grid, the footprint tinted by whether it can be built, and the
    // access tile in front of the entrance.
    ConstructionScript* c = ConstructionScript::r;
    if (!c || !c->constructing || !c->instLb) return;
    const LocalBuilding& lb = *c->instLb;
    // Halves round to the even tile: 2.5 gives 2 and 3.5 gives 4.
    float x = static_cast<float>(eng::roundHalfEven(c->placement.nPos.x)),
          z = static_cast<float>(eng::roundHalfEven(c->placement.nPos.z));
    renderer_.showGrid = true;
    renderer_.gridCentre = {x + lb.width / 2.0f, 0, z + lb.depth / 2.0f};
    renderer_.addDecal(x, z, lb.width, lb.depth, c->canConfirm ? 0x40E04080u : 0xE83020A0u, true);
    const Building* t = c->typeOf(lb);
    if (!t) return;
    // The template gives the access point relative to the building; placePoint turns it into a
    // position on the map, and floor then picks its tile.
    TemplatePoint a = c->placePoint(lb, *t, ConstructionScript::bldTemplate(lb.type).access);
    renderer_.addDecal(std::floor(a.x), std::floor(a.z), 1, 1, 0xF0D04090u, true);
}

void CityView::draw(eng::Engine& e, int w, int h) {
    syncFromRules();
    // Turns the script's building-to-node table around, so stateOf can look up by node id. It
    // holds plain pointers to buildings, so it relies on the scene revision changing whenever
    // buildings or their nodes go. Without a script the revision is not recorded, and the rebuild
    // is tried again next frame.
    if (e.scene.revision() != nodeMapRevision_ && ConstructionScript::r) {
        nodeBuildings_.clear();
        for (auto& [lb, id] : ConstructionScript::r->modelNodes) nodeBuildings_[id] = lb;
        nodeMapRevision_ = e.scene.revision();
    }
    renderer_.buildingState = [this](const eng::SceneNode& n) { return stateOf(n); };
    renderer_.setTime(e.scheduler.seconds());
    const uint32_t sky = 0x9CC4E0;
    renderer_.beginFrame(w, h, sky);
    V3 eye = eyePos();
    renderer_.setViewProj(viewProj(w, h), {-0.4f, -1.0f, -0.3f}, eye);
    // Haze grows with the height of the view: the far edges fade into the sky.
    float up = std::max(20.0f, eye.y);
    // Uses the same colour as the cleared background, so distant ground blends into it. An eye
    // height of 30 gives 66 and 165; heights under 20 count as 20, so a low camera is not closed
    // in by haze.
    renderer_.setFog(sky, up * 2.2f, up * 5.5f);
    // A battle abroad is fought on a field of its own: the city is not drawn meanwhile.
    if (BattleScript::r && BattleScript::r->onForeignField) {
        syncBattlefield();
        renderer_.drawTerrain(field_, 1);
        renderer_.drawScene(e.scene, {"battle"});
    } else {
        renderer_.drawTerrain(terrain_, 0);
        drawPlacement();
        // The "battle" group is drawn here as well, so fighting at home appears within the city.
        renderer_.drawScene(e.scene, {"", "city", "overlay", "battle"});
    }
}

#ifndef __EMSCRIPTEN__
void CityView::drawOverlay(eng::Engine& e, int w, int h) {
    (void)e;
    (void)h;
    // The pivot (0.5, 0) places the window's top centre at this point, keeping it centred as the
    // text changes its width.
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(w) / 2, 8), ImGuiCond_Always, ImVec2(0.5f, 0));
    ImGui::SetNextWindowBgAlpha(0.5f);
    ImGui::Begin("##status", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav);
    // The speed indicator: always visible, so the player knows whether the city runs.
    if (TimeScript* t = TimeScript::r) {
        // A smaller timeSpeed means a faster game, hence the less-than.
        bool fast = t->timeSpeed < t->normalTimeSpeed;
        if (!t->play)
            ImGui::TextColored(ImVec4(1, 0.75f, 0.4f, 1), t->forced ? "|| Waiting" : "|| Paused");
        else
            ImGui::TextColored(ImVec4(0.6f, 1, 0.6f, 1), fast ? ">> Fast" : "> Normal");
    }
    // ImGui requires End for each Begin, whatever Begin returned.
    ImGui::End();
}
#endif

}  // namespace frontend
