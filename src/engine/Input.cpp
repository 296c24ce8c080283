#include "engine/Input.h"

#include "engine/Log.h"

namespace eng {

void Input::pressKey(const std::string& name) {
    auto hs = handlers_;  // a handler may add or remove handlers
    bool any = false;
    for (auto& h : hs) {
        if (h.key == name) {
            any = true;
            h.fn();
        }
    }
    if (!any) log("input: no action for key " + name);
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
