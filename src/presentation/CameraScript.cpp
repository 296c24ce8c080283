/*
 * Moves and turns the camera over the city. Once start has hooked it to the engine, frameUpdate
 * runs every frame and applies finger input, then any glide in progress, then any shake, all
 * writing to the same rig position in trans. The zoom lives apart from that, in sideCam, whose
 * height also sets the scale that worldToScreen uses. A glide is only requested by moveTo or
 * moveBack: they set forcedMove and the target, and later frames do the travelling. Meanwhile
 * dontMove holds back one-finger panning.
 */
#include "presentation/CameraScript.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleScript.h"
#include "campaigns/Campaign.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "gameflow/Game.h"
#include "presentation/UIScript.h"
#include "world/WorldScript.h"

CameraScript* CameraScript::r = nullptr;

namespace {

constexpr float kPi = 3.14159265358979f;
float rad(float deg) { return deg * kPi / 180.0f; }

// A city's opening view: the view centre on the ground and the turn of the rig, in degrees like
// trans.yaw. Names carry no sandbox suffix, since setStartCam strips it before comparing.
struct StartCam {
    const char* city;
    float x, z, yaw;
};
constexpr StartCam kStartCams[] = {
    {"Abydos", 10.9f, 16.7f, 61},     {"Miletos", 18.3f, 9.5f, 42},
    {"Naxos", 19.4f, 18.3f, 61},      {"Anaktorion", 13, 23.5f, 114},
    {"Corinth", 28, 18, -6},          {"Sparta", 23.7f, 16.1f, -39},
    {"Athens", 27.2f, 14.2f, -29.1f}, {"Histiaia", 20.2f, 23.9f, -73.4f},
    {"Neapolis", 29.7f, 23.4f, -30},
};

// Reached within a thousandth of the target (or exactly, for a target of 0).
bool reached(float v, float target) {
    // The tolerance is relative: a target of 40 accepts 39.96 to 40.04, and it shrinks to nothing
    // at 0. The equality test covers that case, which glide can meet because its last step copies
    // the target exactly.
    return v == target || std::fabs(v - target) <= std::fabs(target) * 0.001f;
}

}  // namespace

CameraScript::CameraScript() {
    r = this;
    // The middle of the 100-tile grid that gridSize falls back to.
    trans.pos = {50, 0, 50};
    defaultRot = trans.yaw;
}

CameraScript::~CameraScript() {
    // The callback captures this, so it must leave the scheduler before the object goes. The
    // engine may already be gone at shutdown.
    if (frameCb_ && eng::Engine::r) eng::Engine::r->scheduler.removeCallback(frameCb_);
    // A newer camera may have taken over the pointer; then it is left alone.
    if (r == this) r = nullptr;
}

void CameraScript::start() {
    // A phone held sideways, whose screen never dims while the city runs.
    landscapeOnly = true;
    neverSleep = true;
    // Taken again here because the yaw may have been set since construction.
    defaultRot = trans.yaw;
    // An id of 0 means not registered yet, so a second start doesn't run the frame work twice.
    if (!frameCb_) frameCb_ = eng::Engine::r->scheduler.onFrame([this](double dt) { frameUpdate(dt); });
    if (!plusKey_) plusKey_ = eng::Engine::r->input.onKey("Plus", [this] { zoomNotch(true); });
    if (!minusKey_) minusKey_ = eng::Engine::r->input.onKey("Minus", [this] { zoomNotch(false); });
}

float CameraScript::gridSize() const {
    return ConstructionScript::r ? float(ConstructionScript::r->gridSize) : 100.0f;
}
bool CameraScript::worldOpen() const { return WorldScript::r && WorldScript::r->worldOpen; }
bool CameraScript::inBattle() const { return BattleScript::r && BattleScript::r->inBattle; }

// Finds the smallest box around all tiles that aren't alwaysBlocked, then widens it by seaMargin
// without leaving the grid. With land on x tiles 10 to 40 of a 100-tile grid the view may go from
// 4 to 47. Without construction data or a tile grid the whole grid is allowed.
void CameraScript::viewBounds(float& x0, float& z0, float& x1, float& z1) const {
    float g = gridSize();
    x0 = z0 = 0;
    x1 = z1 = g;
    const ConstructionScript* cs = ConstructionScript::r;
    if (!cs || cs->tileGrid.empty()) return;
    const TileGrid& grid = cs->tileGrid;
    // Lows start too high and highs too low, so the first land tile replaces all four. A high
    // still at -1 afterwards means no land was found.
    int lx0 = grid.size(), lz0 = grid.size(), lx1 = -1, lz1 = -1;
    for (int x = 0; x < grid.size(); ++x)
        for (int z = 0; z < grid.size(); ++z)
            if (!grid(x, z).alwaysBlocked) {
                lx0 = std::min(lx0, x);
                lz0 = std::min(lz0, z);
                // The far edge of the tile, not its near corner, hence the + 1.
                lx1 = std::max(lx1, x + 1);
                lz1 = std::max(lz1, z + 1);
            }
    if (lx1 < 0) return;  // no land at all: the whole grid
    x0 = std::max(0.0f, float(lx0) - seaMargin);
    z0 = std::max(0.0f, float(lz0) - seaMargin);
    x1 = std::min(g, float(lx1) + seaMargin);
    z1 = std::min(g, float(lz1) + seaMargin);
}

void CameraScript::clampToGrid() {
    // On the grid, and never out over open sea far from the land.
    float x0, z0, x1, z1;
    viewBounds(x0, z0, x1, z1);
    trans.pos.x = std::clamp(trans.pos.x, x0, x1);
    trans.pos.z = std::clamp(trans.pos.z, z0, z1);
}

// Run after the rig has moved or turned, so that the UI can shift its building pop-ups to match.
void CameraScript::movedPops() {
    if (UIScript::r) UIScript::r->moveBldPops();
}

void CameraScript::setViewCenter(float x, float z) {
    trans.pos.x = x;
    trans.pos.z = z;
    clampToGrid();
    movedPops();
}

Vec2f CameraScript::worldToScreen(const eng::Vec3& p) const {
    // The side camera looks down at the rig's origin from behind; nearer zoom, larger scale.
    const auto& in = eng::Engine::r->input;
    // The offset from the rig is turned into the rig's own axes, the reverse of what panning does
    // in touchInput. A ground point at the rig's position lands in the middle of the screen.
    float dx = p.x - trans.pos.x, dz = p.z - trans.pos.z;
    float c = std::cos(rad(trans.yaw)), s = std::sin(rad(trans.yaw));
    float lx = dx * c - dz * s;  // along the rig's right
    float lz = dx * s + dz * c;  // along the rig's forward
    // Pixels per tile. On a screen 1080 high, the starting height of 28 gives 1080 / 33.6, about
    // 32, and a height of 5 gives 180. The floor of 4 keeps the divisor above zero.
    float scale = float(in.screenHeight) / std::max(4.0f, sideCam.y * 1.2f);
    return {float(in.screenWidth) * 0.5f + lx * scale,
            float(in.screenHeight) * 0.5f + (lz + p.y * 0.7f) * scale};
}

// Resets pan speed and zoom together, since newZoom changes them together. A city without a row in
// the table keeps the present position and yaw, but is still clamped.
void CameraScript::setStartCam(const std::string& city) {
    speed = 0.9f;
    sideCam = {0, 28, -28};
    std::string name = withoutSandboxSuffix(city);
    for (const auto& s : kStartCams) {
        if (name != s.city) continue;
        trans.pos = {s.x, 0, s.z};
        trans.yaw = s.yaw;
        break;
    }
    clampToGrid();
    movedPops();
}

// The start view is set first because it supplies the yaw and zoom, and stays as it is when there
// are no buildings. Only the position is replaced after that.
void CameraScript::lookAtCity(const std::string& city) {
    setStartCam(city);
    const ConstructionScript* cs = ConstructionScript::r;
    if (!cs || cs->placedLbs.empty()) return;
    // The middle of the buildings, then the building nearest to it: a city in two parts is seen
    // at one of them, not over the empty ground between.
    float mx = 0, mz = 0;
    int n = 0;
    for (const auto& lb : cs->placedLbs) {
        if (!lb) continue;
        mx += float(lb->xPos) + float(lb->width) * 0.5f;
        mz += float(lb->zPos) + float(lb->depth) * 0.5f;
        ++n;
    }
    if (n == 0) return;
    mx /= float(n);
    mz /= float(n);
    // Squared distances can't be negative, so -1 stands for "none yet". With building centres at x
    // 10, 12 and 60 on one row, the mean is 27.3 and the view goes to 12. On a tie the earlier
    // building stays.
    float best = -1, bx = mx, bz = mz;
    for (const auto& lb : cs->placedLbs) {
        if (!lb) continue;
        float cx = float(lb->xPos) + float(lb->width) * 0.5f, cz = float(lb->zPos) + float(lb->depth) * 0.5f;
        float d = (cx - mx) * (cx - mx) + (cz - mz) * (cz - mz);
        if (best < 0 || d < best) {
            best = d;
            bx = cx;
            bz = cz;
        }
    }
    setViewCenter(bx, bz);
}

// Remembers the present position for moveBack and locks panning; glide does the moving from the
// next frame on. A second moveTo replaces the remembered position.
void CameraScript::moveTo(const eng::Vec3& point) {
    oldLoc = trans.pos;
    moveLoc = point;
    dontMove = true;
    forcedMove = true;
}

void CameraScript::moveBack() {
    moveLoc = oldLoc;
    dontMove = true;
    forcedMove = true;
}

// Jumps rather than glides. The call with true must come first, as it stores the speed, position,
// yaw and zoom that the call with false puts back. The position goes into oldLoc, which moveTo and
// moveBack use too.
void CameraScript::toFromForeignBattle(bool toBattle) {
    if (toBattle) {
        oldSpeed = speed;
        oldLoc = trans.pos;
        oldRot = trans.yaw;
        oldLocSideCam = sideCam;
        trans.pos = {32, 0, 21};
        dontMove = true;
    } else {
        speed = oldSpeed;
        trans.pos = oldLoc;
        trans.yaw = oldRot;
        sideCam = oldLocSideCam;
        dontMove = false;
        movedPops();
    }
}

void CameraScript::newZoom(bool zoomIn) {
    // Zooms 25 units a second, using the frame time that frameUpdate stored. Height and distance
    // behind change by the same step, so sideCam.y + sideCam.z stays constant and the camera
    // slides along a slanted line.
    float step = float(dt_) * 25.0f;
    if (zoomIn) {
        if (sideCam.y <= 5) return;
        // Panning gets slower as the camera comes closer and faster as it draws away.
        speed -= 0.02f;
        sideCam.y -= step;
        sideCam.z += step;
    } else {
        if (sideCam.y >= 32) return;
        speed += 0.02f;
        sideCam.y += step;
        sideCam.z -= step;
    }
}

void CameraScript::zoomNotch(bool zoomIn) {
    float y = std::clamp(sideCam.y + (zoomIn ? -4.0f : 4.0f), 5.0f, 32.0f);
    // The clamped change is applied to z as well, keeping the same line as the pinch: from y 30, z
    // -30, a notch out stops at y 32, z -32. This must come before y is assigned, because it reads
    // the old height.
    sideCam.z -= y - sideCam.y;
    sideCam.y = y;
}

void CameraScript::touchInput(double dt, bool& stopFrame) {
    const auto& touches = eng::Engine::r->input.touches;
    // After a pinch, the finger still down must not pan: twoTouch stays set until all fingers are
    // up, as startDragPos would be out of date.
    if (touches.size() == 1 && !twoTouch && !dontMove) {
        // The world map covers the city: nothing of the city camera runs meanwhile.
        if (worldOpen()) {
            stopFrame = true;
            return;
        }
        const eng::Touch& t = touches.front();
        if (t.phase == eng::TouchPhase::Began) {
            startDragPos = {t.x, t.y};
        } else if (t.phase == eng::TouchPhase::Moved || t.phase == eng::TouchPhase::Stationary) {
            // Pixels to tiles: at speed 0.9, buildSlow 1 and 60 frames a second the factor is
            // 0.015, so a drag of 10 pixels moves the view 0.15 tiles.
            float f = speed * float(dt) * buildSlow;
            // Old position minus new, so the view centre goes against the finger and the ground
            // seems to follow it.
            float mx = (startDragPos.x - t.x) * f, mz = (startDragPos.y - t.y) * f;
            float c = std::cos(rad(trans.yaw)), s = std::sin(rad(trans.yaw));
            // Along the rig's own axes.
            trans.pos.x += mx * c + mz * s;
            trans.pos.z += -mx * s + mz * c;
            // Each frame counts only the movement since the last one; a resting finger adds
            // nothing.
            startDragPos = {t.x, t.y};
            clampToGrid();
            movedPops();
        }
    } else if (touches.size() == 2) {
        if (worldOpen()) {
            stopFrame = true;
            return;
        }
        twoTouch = true;
        t1 = touches[0];
        t2 = touches[1];
        // A new second finger starts a new gesture, so the angle of the previous one is dropped.
        if (t2.phase == eng::TouchPhase::Began) {
            oldDistance = 999999;
            initialTwoTouch = true;
            angleStarted_ = false;
        }
        if (t1.phase == eng::TouchPhase::Moved || t2.phase == eng::TouchPhase::Moved) {
            twoTouchDiff = {t1.x - t2.x, t1.y - t2.y};
            newDistance = std::sqrt(twoTouchDiff.x * twoTouchDiff.x + twoTouchDiff.y * twoTouchDiff.y);
            // The distance must change by more than 5 pixels between two frames with movement;
            // smaller changes count as trembling and don't zoom.
            if (newDistance > oldDistance + 5)
                newZoom(true);
            else if (newDistance < oldDistance - 5)
                newZoom(false);
            oldDistance = newDistance;

            newAngle = std::atan2(twoTouchDiff.y, twoTouchDiff.x) * 180.0f / kPi;
            // The first angle is only a reference. Making old and new equal gives a turn of 0
            // instead of a jump.
            if (!angleStarted_) {
                oldAngle = newAngle;
                angleStarted_ = true;
                initialTwoTouch = false;
            }
            // Brings the difference into the range -180 to 180, because atan2 jumps at the half
            // turn. From 179 to -179 degrees the raw difference is 358, which becomes -2.
            float change = std::fmod(oldAngle - newAngle, 360.0f);
            if (change < 0) change += 360.0f;
            if (change > 180.0f) change -= 360.0f;
            deltaAngle = change;
            // Twists up to 0.2 degrees are ignored. The factor dt * 60 below makes the rig turn as
            // far as the fingers at 60 frames a second.
            if (std::fabs(change) > 0.2f) {
                // Turning about the downward axis.
                trans.yaw -= change * float(dt) * 60.0f;
                // The world-space labels take the rig's rotation: they read it from trans.yaw.
            }
            oldAngle = newAngle;
            movedPops();
        }
    } else if (touches.empty() && twoTouch) {
        if (worldOpen()) return;
        twoTouch = false;
        initialTwoTouch = false;
        angleStarted_ = false;
    }
}

void CameraScript::glide(double dt) {
    if (!forcedMove) return;
    float dx = moveLoc.x - trans.pos.x, dy = moveLoc.y - trans.pos.y, dz = moveLoc.z - trans.pos.z;
    float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    // 50 units a second, so a glide of 100 takes about two seconds.
    float step = 50.0f * float(dt);
    // Within one step the target is taken exactly, so the rig can't overshoot and swing around it.
    // This also keeps a distance of 0 out of the division.
    if (dist <= step || dist == 0) {
        trans.pos = moveLoc;
    } else {
        trans.pos.x += dx / dist * step;
        trans.pos.y += dy / dist * step;
        trans.pos.z += dz / dist * step;
    }
    movedPops();
    if (reached(trans.pos.x, moveLoc.x) && reached(trans.pos.z, moveLoc.z)) {
        forcedMove = false;
        // Through a battle the camera stays put until the glide back ends.
        if (!inBattle()) dontMove = false;
    }
}

// Shifts the rig by one unit a frame along x or z, picked at random, with the sign set by whether
// cameraShake is odd or even. That counter holds the rounds left, and each full round lasts 4
// frames. A count of 3 with the initial delay of 3 gives 3 + 4 + 4 = 11 frames.
void CameraScript::shake() {
    if (cameraShake <= 0) return;
    float dir = (cameraShake % 2 == 1) ? 1.0f : -1.0f;
    if (eng::Engine::r->random.value() >= 0.5f)
        trans.pos.x += dir;
    else
        trans.pos.z += dir;
    float g = gridSize();
    // Keeps the shaken position a tenth of a tile inside the grid's edges.
    auto keep = [g](float& v) {
        if (v <= 0) v = 0.1f;
        if (v >= g) v = g - 0.1f;
    };
    keep(trans.pos.x);
    keep(trans.pos.z);
    if (cameraShakeDelay <= 1) {
        cameraShakeDelay = 4;
        --cameraShake;
    } else {
        --cameraShakeDelay;
    }
}

void CameraScript::frameUpdate(double dt) {
    // Stored before touchInput, because newZoom takes its step from it.
    dt_ = dt;
    bool stopFrame = false;
    touchInput(dt, stopFrame);
    // With the world map open, a touch also holds back the glide and the shake for this frame.
    if (stopFrame) return;
    glide(dt);
    shake();
}

// ---- Console ----

namespace {
eng::Json vec(const eng::Vec3& v) {
    eng::Json j = eng::Json::array();
    j.push(v.x);
    j.push(v.y);
    j.push(v.z);
    return j;
}
eng::Json vec2(const Vec2f& v) {
    eng::Json j = eng::Json::array();
    j.push(v.x);
    j.push(v.y);
    return j;
}
}  // namespace

// A snapshot of the fields for the console; vectors become arrays and the touch phase its enum
// number.
eng::Json CameraScript::dumpFields() const {
    using eng::Json;
    Json j = Json::object();
    j.set("speed", speed);
    j.set("buildSlow", buildSlow);
    Json t = Json::object();
    t.set("pos", vec(trans.pos));
    t.set("yaw", trans.yaw);
    j.set("trans", t);
    j.set("sideCam", vec(sideCam));
    j.set("defaultRot", defaultRot);
    j.set("dontMove", dontMove);
    j.set("forcedMove", forcedMove);
    j.set("moveLoc", vec(moveLoc));
    j.set("oldLoc", vec(oldLoc));
    j.set("oldRot", oldRot);
    j.set("oldLocSideCam", vec(oldLocSideCam));
    j.set("oldSpeed", oldSpeed);
    j.set("startDragPos", vec2(startDragPos));
    auto touch = [](const eng::Touch& t) {
        eng::Json x = eng::Json::object();
        x.set("id", t.id);
        x.set("phase", static_cast<int>(t.phase));
        x.set("x", t.x);
        x.set("y", t.y);
        return x;
    };
    j.set("t1", touch(t1));
    j.set("t2", touch(t2));
    j.set("oldDistance", oldDistance);
    j.set("newDistance", newDistance);
    j.set("oldAngle", oldAngle);
    j.set("newAngle", newAngle);
    j.set("deltaAngle", deltaAngle);
    j.set("twoTouch", twoTouch);
    j.set("initialTwoTouch", initialTwoTouch);
    j.set("twoTouchDiff", vec2(twoTouchDiff));
    j.set("cameraShake", cameraShake);
    j.set("cameraShakeDelay", cameraShakeDelay);
    j.set("landscapeOnly", landscapeOnly);
    j.set("neverSleep", neverSleep);
    return j;
}

void CameraScript::registerConsole(eng::Registry& reg) {
    using eng::Args;
    reg.bind("CameraScript.setStartCam", &CameraScript::setStartCam);
    reg.bind("CameraScript.lookAtCity", &CameraScript::lookAtCity);
    // Wrapped because the console passes three plain numbers where moveTo takes a vector.
    reg.bind("CameraScript.moveTo", [this](float x, float y, float z) { moveTo({x, y, z}); });
    reg.bind("CameraScript.moveBack", &CameraScript::moveBack);
    reg.bind("CameraScript.toFromForeignBattle", &CameraScript::toFromForeignBattle);
    reg.bind("CameraScript.newZoom", &CameraScript::newZoom);
    reg.bind("CameraScript.setViewCenter", &CameraScript::setViewCenter);
    reg.command("view", [this](Args& a) {
        // The centre may be clamped, so the preview below is given trans.pos and not the typed
        // numbers. A frame of a thirtieth of a second is then run at once.
        setViewCenter(float(a.f(0)), float(a.f(1)));
        // The placement preview follows the centre of the view.
        if (ConstructionScript::r) ConstructionScript::r->setViewCenter(trans.pos.x, trans.pos.z);
        Game::r->frame(1.0 / 30);
    });
    reg.dump("CameraScript", [this] { return dumpFields(); });
}
