#pragma once
// The camera rig over the city: one finger pans, two fingers pinch to zoom and twist to turn.
// Other managers glide it to a point, take it away and back, shake it, slow or lock it.
#include <cstdint>
#include <string>

#include "engine/Input.h"
#include "engine/Registry.h"
#include "engine/Scene.h"

// A position and a turn about the vertical axis (the rig only ever turns that way).
struct CamTransform {
    eng::Vec3 pos;
    float yaw = 0;  // degrees
};

struct Vec2f {
    float x = 0, y = 0;
};

class CameraScript {
  public:
    static CameraScript* r;

    CameraScript();
    ~CameraScript();
    CameraScript(const CameraScript&) = delete;
    CameraScript& operator=(const CameraScript&) = delete;

    // Scene start: landscape only, no screen sleep, the per-frame work.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    float speed = 0.9f;
    float buildSlow = 1;
    CamTransform trans;             // the rig; trans.pos is the centre of the view
    eng::Vec3 sideCam{0, 28, -28};  // the tilted camera's local position; y is the zoom
    float defaultRot = 0;
    bool dontMove = false;
    bool forcedMove = false;
    eng::Vec3 moveLoc;
    eng::Vec3 oldLoc;
    float oldRot = 0;
    eng::Vec3 oldLocSideCam;
    float oldSpeed = 0.9f;
    Vec2f startDragPos;
    eng::Touch t1, t2;
    float oldDistance = 0, newDistance = 0;
    float oldAngle = 0, newAngle = 0, deltaAngle = 0;
    bool twoTouch = false, initialTwoTouch = false;
    Vec2f twoTouchDiff;
    int32_t cameraShake = 0;
    int32_t cameraShakeDelay = 3;
    // Screen settings fixed at start.
    bool landscapeOnly = false;
    bool neverSleep = false;

    // The centre of the view on the ground: where a placement preview follows.
    eng::Vec3 viewCenter() const { return {trans.pos.x, 0, trans.pos.z}; }
    // Puts the centre of the view on world point (x, z), clamped to the grid.
    void setViewCenter(float x, float z);

    // Where on the screen (pixels, origin bottom left) the camera sees a world point.
    Vec2f worldToScreen(const eng::Vec3& p) const;

    void setStartCam(const std::string& city);
    // A city resumed from its save: the view goes to its buildings (the start position when it
    // has none yet).
    void lookAtCity(const std::string& city);
    // How far the view may stray past the land into open sea, in tiles.
    static constexpr float seaMargin = 6;
    void moveTo(const eng::Vec3& point);
    void moveBack();
    void toFromForeignBattle(bool toBattle);
    void newZoom(bool zoomIn);
    // One notch of the keyboard's Plus or Minus: the side camera slides along its line, within
    // the pinch's own limits.
    void zoomNotch(bool zoomIn);

    // Per frame: touch input, the glide, the shake, in that order.
    void frameUpdate(double dt);

  private:
    int frameCb_ = 0;
    int plusKey_ = 0, minusKey_ = 0;
    bool angleStarted_ = false;
    double dt_ = 0;
    float gridSize() const;
    bool worldOpen() const;
    bool inBattle() const;
    void clampToGrid();
    // The part of the grid the view centre may be in: the land with a strip of sea around it.
    void viewBounds(float& x0, float& z0, float& x1, float& z1) const;
    void touchInput(double dt, bool& stopFrame);
    void glide(double dt);
    void shake();
    void movedPops();
    eng::Json dumpFields() const;
};
