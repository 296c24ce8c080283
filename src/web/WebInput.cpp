/*
 * Turns the page's mouse, wheel, touch and key events into engine input, camera movement and city
 * taps. The callbacks registered by attach reach the one WebInput through self and pass plain
 * values to its methods. Presses are checked against the interface first; those left for the city
 * run from beginPress to endPress, which decide between a tap and a drag. Events change state as
 * they arrive, while update applies the held keys once a frame. attach must come before any event
 * method, since they use e_ unchecked.
 */
#include "web/WebInput.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "presentation/CameraScript.h"

namespace web {

namespace {

// Must differ from -2, which uiTouch_ uses for no touch.
constexpr int kMouseTouchId = -1;
constexpr double kTapSeconds = 0.4;
constexpr float kTapSlop = 6;  // CSS pixels a tap may wander

// The C callbacks use this without a null check, so attach sets it before registering them. A
// second attach on another object would take over the events.
WebInput* self = nullptr;

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* ev, void*) {
    return self->mouse(type, static_cast<float>(ev->targetX), static_cast<float>(ev->targetY), ev->button,
                       static_cast<float>(ev->movementX), static_cast<float>(ev->movementY));
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* ev, void*) {
    return self->wheel(ev->deltaY, static_cast<float>(ev->mouse.targetX),
                       static_cast<float>(ev->mouse.targetY));
}

// Copies at most 32 touches. The list also holds fingers that did not change, so the changed flags
// go along and touch skips the rest.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* ev, void*) {
    int ids[32];
    float xs[32], ys[32];
    bool changed[32];
    int n = std::min(ev->numTouches, 32);
    for (int i = 0; i < n; ++i) {
        ids[i] = static_cast<int>(ev->touches[i].identifier);
        xs[i] = static_cast<float>(ev->touches[i].targetX);
        ys[i] = static_cast<float>(ev->touches[i].targetY);
        changed[i] = ev->touches[i].isChanged;
    }
    return self->touch(type, n, ids, xs, ys, changed);
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* ev, void*) {
    return self->key(type == EMSCRIPTEN_EVENT_KEYDOWN, ev->key, ev->code);
}

}  // namespace

// Both the engine and this object must outlive the registered callbacks. A callback that returns
// true suppresses the browser's default action for that event.
void WebInput::attach(eng::Engine& e, const char* canvas) {
    e_ = &e;
    self = this;
    emscripten_set_mousedown_callback(canvas, nullptr, true, onMouse);
    // Moves and releases are followed outside the canvas too, so a drag never sticks.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, onMouse);
    emscripten_set_wheel_callback(canvas, nullptr, true, onWheel);
    emscripten_set_touchstart_callback(canvas, nullptr, true, onTouch);
    emscripten_set_touchmove_callback(canvas, nullptr, true, onTouch);
    emscripten_set_touchend_callback(canvas, nullptr, true, onTouch);
    emscripten_set_touchcancel_callback(canvas, nullptr, true, onTouch);
    // Keys are taken from the window, so the canvas does not need the focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onKey);
}

// The flag is set before the call, so firstGesture cannot run twice. It must be assigned before
// the first event, because a gesture without it still uses up the one chance.
void WebInput::gesture() {
    if (gestured_) return;
    gestured_ = true;
    if (firstGesture) firstGesture();
}

// Positions stay in CSS pixels, so kTapSlop means the same distance on screens of any pixel ratio.
void WebInput::beginPress(float x, float y, int id) {
    dragging_ = true;
    moved_ = false;
    downX_ = x;
    downY_ = y;
    downAt_ = emscripten_get_now() / 1000.0;
    pressId_ = id;
}

// Clearing dragging_ first makes a second call for the same press do nothing. A tap needs a still,
// single pointer and less than 0.4 seconds; the interface is asked again at the release point
// before the city gets it.
void WebInput::endPress(float x, float y) {
    if (!dragging_) return;
    dragging_ = false;
    if (moved_ || multiTouch_ || emscripten_get_now() / 1000.0 - downAt_ >= kTapSeconds) return;
    float px = x * static_cast<float>(pixelRatio), py = y * static_cast<float>(pixelRatio);
    if (overUi && overUi(px, py)) return;
    if (cityTap) cityTap(px, py);
}

bool WebInput::mouse(int type, float cssX, float cssY, int button, float moveX, float moveY) {
    eng::Input& in = e_->input;
    float r = static_cast<float>(pixelRatio);
    // Engine input counts y up from the bottom, the interface down from the top. With ratio 2 and
    // height 1440, cssY 100 becomes y 1240 here and py 200 below.
    float x = cssX * r, y = static_cast<float>(height) - cssY * r;
    in.mouseX = x;
    in.mouseY = y;
    float px = cssX * r, py = cssY * r;
    bool took = false;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && uiMove) took = uiMove(px, py);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && button == 0 && uiDown) took = uiDown(px, py);
    if (type == EMSCRIPTEN_EVENT_MOUSEUP && button == 0 && uiUp) took = uiUp(px, py);
    // Being over the interface is enough to keep a press from the city, even when uiDown did not
    // take it.
    bool onUi = took || (overUi && overUi(px, py));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        gesture();
        if (button <= 2) {
            int b = button == 2 ? 1 : button == 1 ? 2 : 0;  // left, right, middle as the desktop counts
            in.mouseButton[b] = true;
            in.mouseDownThisFrame[b] = true;
        }
        if (button == 0 && !onUi) {
            beginPress(cssX, cssY, kMouseTouchId);
            multiTouch_ = false;
            {
                eng::Touch t;
                t.id = kMouseTouchId;
                t.phase = eng::TouchPhase::Began;
                t.x = x;
                t.y = y;
                // An entry from an earlier click may still be listed, as release only marks it
                // Ended. Removing it keeps one entry for the mouse.
                std::erase_if(in.touches, [](const eng::Touch& o) { return o.id == kMouseTouchId; });
                in.touches.push_back(t);
            }
        } else if (button == 2) {
            rotating_ = true;
        }
        return true;
    }
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (button <= 2) {
            int b = button == 2 ? 1 : button == 1 ? 2 : 0;
            in.mouseButton[b] = false;
            in.mouseUpThisFrame[b] = true;
        }
        if (button == 0) {
            for (auto& t : in.touches)
                if (t.id == kMouseTouchId) t.phase = eng::TouchPhase::Ended;
            endPress(cssX, cssY);
        }
        if (button == 2) rotating_ = false;
        return false;
    }
    // A move.
    if (dragging_ && pressId_ == kMouseTouchId) {
        // The distance is the sum of both axes: 4 across and 3 down make 7, over the slop of 6.
        // moved_ stays set for the whole press, so coming back to the start does not make a tap.
        if (std::fabs(cssX - downX_) + std::fabs(cssY - downY_) > kTapSlop) moved_ = true;
        for (auto& t : in.touches) {
            if (t.id != kMouseTouchId) continue;
            // Deltas add up, since several moves can arrive between two frames.
            t.dx += x - t.x;
            t.dy += y - t.y;
            t.x = x;
            t.y = y;
            // A Began not yet replaced is kept, so a move in the same frame does not hide the
            // start of the touch.
            if (t.phase != eng::TouchPhase::Began) t.phase = eng::TouchPhase::Moved;
        }
    }
    // Yaw is in degrees: moving 100 units sideways turns the camera by 30.
    if (rotating_ && CameraScript::r) CameraScript::r->trans.yaw += moveX * 0.3f;
    (void)moveY;
    return false;
}

// Only the sign of dy counts, so each event is one step whatever its size.
bool WebInput::wheel(double dy, float cssX, float cssY) {
    if (dy == 0) return true;
    float r = static_cast<float>(pixelRatio);
    // A scrolling list under the pointer takes the wheel; elsewhere it zooms the city.
    if (uiWheel && uiWheel(cssX * r, cssY * r, dy < 0 ? 1.0f : -1.0f)) return true;
    e_->input.wheel += dy < 0 ? 1.0f : -1.0f;
    if (CameraScript::r) CameraScript::r->newZoom(dy < 0);
    return true;  // the page itself never scrolls or zooms under the game
}

bool WebInput::touch(int type, int n, const int* ids, const float* xs, const float* ys, const bool* changed) {
    eng::Input& in = e_->input;
    float r = static_cast<float>(pixelRatio);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) gesture();
    for (int i = 0; i < n; ++i) {
        if (!changed[i]) continue;
        float x = xs[i] * r, y = static_cast<float>(height) - ys[i] * r;
        auto it = std::find_if(in.touches.begin(), in.touches.end(),
                               [&](const eng::Touch& t) { return t.id == ids[i]; });
        if (ids[i] == uiTouch_) {
            // A finger pressing the interface stays the interface's until it lifts.
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE && uiMove) uiMove(xs[i] * r, ys[i] * r);
            if (type == EMSCRIPTEN_EVENT_TOUCHEND && uiUp) uiUp(xs[i] * r, ys[i] * r);
            // A cancelled press is released at a point outside the canvas, not where the finger
            // was.
            if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL && uiUp) uiUp(-1, -1);
            if (type != EMSCRIPTEN_EVENT_TOUCHMOVE) uiTouch_ = -2;
            continue;
        }
        // The interface can claim a finger only while no city finger is down; otherwise the new
        // one joins the camera gesture, even over a button.
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            // A touch that starts on the interface belongs to it, not to the camera.
            if (uiTouch_ == -2 && touchCount_ == 0 && overUi && overUi(xs[i] * r, ys[i] * r)) {
                // A finger does not hover, so the interface learns the pointer's place before the
                // press.
                if (uiMove) uiMove(xs[i] * r, ys[i] * r);
                if (uiDown) uiDown(xs[i] * r, ys[i] * r);
                uiTouch_ = ids[i];
                continue;
            }
            ++touchCount_;
            // Only the first finger starts a press. multiTouch_ then stays set until the next
            // first finger, so lifting a pinch one finger at a time gives no tap.
            if (touchCount_ == 1) {
                multiTouch_ = false;
                beginPress(xs[i], ys[i], ids[i]);
            } else {
                multiTouch_ = true;  // a pinch or a twist is never a tap
            }
            eng::Touch t;
            t.id = ids[i];
            t.phase = eng::TouchPhase::Began;
            t.x = x;
            t.y = y;
            // An ended touch with the same id may still be listed. It goes before push_back, which
            // could invalidate the iterator.
            if (it != in.touches.end()) in.touches.erase(it);
            in.touches.push_back(t);
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            if (dragging_ && ids[i] == pressId_ &&
                std::fabs(xs[i] - downX_) + std::fabs(ys[i] - downY_) > kTapSlop)
                moved_ = true;
            if (it == in.touches.end()) continue;
            it->dx += x - it->x;
            it->dy += y - it->y;
            it->x = x;
            it->y = y;
            if (it->phase != eng::TouchPhase::Began) it->phase = eng::TouchPhase::Moved;
        } else {
            // An end for a finger that is neither listed nor the press is ignored, so it cannot
            // lower the count.
            if (it == in.touches.end() && ids[i] != pressId_) continue;
            touchCount_ = std::max(0, touchCount_ - 1);
            if (it != in.touches.end())
                it->phase =
                    type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? eng::TouchPhase::Canceled : eng::TouchPhase::Ended;
            if (ids[i] == pressId_) {
                // With dragging_ cleared, endPress returns at once and a cancelled touch never
                // becomes a tap.
                if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) dragging_ = false;
                endPress(xs[i], ys[i]);
            }
        }
    }
    return true;  // no page scrolling, zooming or synthetic mouse events under the game
}

// Plus and equals share one name, so letting go of Shift before the key still releases the same
// held entry.
std::string WebInput::keyName(const std::string& key, const std::string& code) const {
    static const std::map<std::string, std::string> names = {{" ", "Space"},
                                                             {"Tab", "Tab"},
                                                             {"Escape", "Escape"},
                                                             {"Enter", "Return"},
                                                             {"Backspace", "Backspace"},
                                                             {"ArrowLeft", "Left"},
                                                             {"ArrowRight", "Right"},
                                                             {"ArrowUp", "Up"},
                                                             {"ArrowDown", "Down"},
                                                             {"+", "Plus"},
                                                             {"=", "Plus"},
                                                             {"-", "Minus"}};
    if (auto it = names.find(key); it != names.end()) return it->second;
    if (code == "Space") return "Space";
    // Letters become upper case, so "w" and "W" are one key whatever Shift does. The cast is
    // needed because isalpha is undefined for negative char values.
    if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])))
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
    if (key.size() == 1 && std::isdigit(static_cast<unsigned char>(key[0]))) return key;
    if (key.size() >= 2 && key[0] == 'F' && std::isdigit(static_cast<unsigned char>(key[1]))) return key;
    return key;
}

// Auto-repeat sends more key-down events, but only the first finds k absent from held_ and goes on
// to the interface or a handler. A key the interface takes never reaches the handler, though it
// still counts as held.
bool WebInput::key(bool down, const std::string& key, const std::string& code) {
    std::string k = keyName(key, code);
    if (!down) {
        held_.erase(k);
        e_->input.held.erase(k);
        return false;
    }
    gesture();
    bool fresh = held_.insert(k).second;
    e_->input.held.insert(k);
    if (fresh && !(uiKey && uiKey(k)) && e_->input.hasHandler(k)) e_->input.pressKey(k);
    // The game's own keys do not scroll the page or move the focus.
    return k == "Space" || k == "Tab" || k == "Up" || k == "Down" || k == "Left" || k == "Right" ||
           e_->input.hasHandler(k);
}

void WebInput::update(double dt) {
    CameraScript* cam = CameraScript::r;
    if (!cam) return;
    auto isHeld = [&](const char* k) { return held_.count(k) > 0; };
    // Turns the keys' direction by the camera's yaw, so W moves along the view. At yaw 90, c is 0
    // and sn is 1, and W moves the centre along positive x.
    float a = cam->trans.yaw * 3.14159265f / 180.0f, c = std::cos(a), sn = std::sin(a);
    // The speed is 30 units a second whatever the frame rate: a frame of 1/60 second moves 0.5.
    // Opposite keys cancel out.
    float lx = 0, lz = 0, k = static_cast<float>(dt) * 30;
    if (isHeld("W") || isHeld("Up")) lz += k;
    if (isHeld("S") || isHeld("Down")) lz -= k;
    if (isHeld("D") || isHeld("Right")) lx += k;
    if (isHeld("A") || isHeld("Left")) lx -= k;
    if ((lx != 0 || lz != 0) && !cam->dontMove)
        cam->setViewCenter(cam->trans.pos.x + lx * c + lz * sn, cam->trans.pos.z - lx * sn + lz * c);
    // Turning runs at 60 degrees a second and, unlike moving, ignores dontMove.
    if (isHeld("Q")) cam->trans.yaw -= static_cast<float>(dt) * 60;
    if (isHeld("E")) cam->trans.yaw += static_cast<float>(dt) * 60;
}

}  // namespace web
