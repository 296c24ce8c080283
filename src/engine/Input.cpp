/*
 * Holds one frame's touch, mouse and wheel state, and runs the callbacks tied to key names. onKey
 * stores a callback, and pressKey runs those stored for its key in the order they were added.
 * endFrame then clears what belonged to that frame alone; held and mouseButton stay as they are.
 */
#include "engine/Input.h"

#include "engine/Log.h"

namespace eng {

bool Input::isKeyName(const std::string& name) {
    static const char* const named[] = {"Space", "Tab", "Escape", "Return", "Backspace", "Left",
                                        "Right", "Up",  "Down",   "Plus",   "Minus"};
    for (const char* n : named)
        if (name == n) return true;
    if (name.size() == 1) return (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9');
    // F1 to F9 have two characters, F10 to F12 three; F0 and F13 fail.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' && name[1] >= '1' && name[1] <= '9') {
        if (name.size() == 2) return true;
        return name[1] == '1' && name[2] >= '0' && name[2] <= '2';
    }
    return false;
}

bool Input::pressKey(const std::string& name) {
    if (!isKeyName(name)) return false;
    // With the copy, a handler removed by an earlier one still runs for this press, and an added
    // one waits for the next.
    auto hs = handlers_;  // a handler may add or remove handlers
    for (auto& h : hs)
        if (h.key == name) h.fn();
    return true;
}

int Input::onKey(const std::string& name, std::function<void()> fn) {
    handlers_.push_back({nextId_, name, std::move(fn)});
    return nextId_++;
}

void Input::removeKey(int id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
        if (it->id == id) {
            handlers_.erase(it);
            return;
        }
    }
}

bool Input::hasHandler(const std::string& name) const {
    for (auto& h : handlers_)
        if (h.key == name) return true;
    return false;
}

void Input::endFrame() {
    for (auto& t : touches) {
        t.dx = 0;
        t.dy = 0;
    }
    // Ended touches must go before the phases are reset, or they would live on as Stationary.
    std::erase_if(touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches) t.phase = TouchPhase::Stationary;
    for (int i = 0; i < 3; ++i) {
        mouseDownThisFrame[i] = false;
        mouseUpThisFrame[i] = false;
    }
    wheel = 0;
}

}  // namespace eng
