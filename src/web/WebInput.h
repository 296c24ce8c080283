#pragma once
// Mouse, wheel, touch and keys from the page (Emscripten's HTML5 events) into eng::Input, the
// same way the desktop window feeds them: the mouse is one finger to the camera, real touches go
// straight through (two fingers pinch and twist), and a short tap that did not move becomes the
// console's `tap X Z` at the ground point under it. A drag always pans; a tap never builds.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/Engine.h"

namespace web {

class WebInput {
  public:
    // The canvas's size in device pixels and the page's pixel ratio, kept current by the caller.
    int width = 1280, height = 720;
    double pixelRatio = 1;
    // The interface sees the pointer first (canvas pixels, origin top left); what it takes
    // never reaches the city. Each returns true when the interface took it.
    std::function<bool(float x, float y)> overUi, uiDown, uiMove, uiUp;
    std::function<bool(float x, float y, float dy)> uiWheel;
    std::function<bool(const std::string& key)> uiKey;
    // A tap on the city at a canvas pixel: becomes `tap X Z` at the ground point.
    std::function<void(float x, float y)> cityTap;
    // The first touch or key: browsers let a page start sound only then.
    std::function<void()> firstGesture;

    void attach(eng::Engine& e, const char* canvas);
    // Keys held move the camera at a steady rate; called once a frame before the game's frame.
    void update(double dt);

    // Event entry points (public for the C callbacks).
    bool mouse(int type, float cssX, float cssY, int button, float moveX, float moveY);
    bool wheel(double dy, float cssX, float cssY);
    bool touch(int type, int n, const int* ids, const float* xs, const float* ys, const bool* changed);
    bool key(bool down, const std::string& key, const std::string& code);

  private:
    void gesture();
    void beginPress(float x, float y, int id);
    void endPress(float x, float y);
    std::string keyName(const std::string& key, const std::string& code) const;

    eng::Engine* e_ = nullptr;
    bool gestured_ = false;
    bool dragging_ = false, rotating_ = false, moved_ = false;
    float downX_ = 0, downY_ = 0;
    double downAt_ = 0;
    int pressId_ = 0;
    int uiTouch_ = -2;  // the touch the interface owns (a press on a button), or none
    int touchCount_ = 0;
    bool multiTouch_ = false;
    std::set<std::string> held_;
};

}  // namespace web
