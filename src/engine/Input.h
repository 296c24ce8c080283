#pragma once
// Input events as a front end (or the console) feeds them.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;    // screen pixels, origin bottom left
    float dx = 0, dy = 0;  // movement since the last frame
};

class Input {
  public:
    // Current frame's state, filled by the front end before each frame.
    std::vector<Touch> touches;
    float mouseX = 0, mouseY = 0;
    bool mouseButton[3] = {false, false, false};
    bool mouseDownThisFrame[3] = {false, false, false};
    bool mouseUpThisFrame[3] = {false, false, false};
    float wheel = 0;
    std::set<std::string> held;  // keys held down
    int screenWidth = 1280, screenHeight = 720;

    // A key press by name ("Space", "Tab", "Escape", "F12", "A", ...): runs its handlers.
    // False, with nothing run, for a name that is no key (a front end and the console both
    // come here, so a key does the same in each).
    bool pressKey(const std::string& name);
    // The names keys go by: Space, Tab, Escape, Return, Backspace, Left, Right, Up, Down, Plus,
    // Minus, F1 to F12, A to Z and 0 to 9.
    static bool isKeyName(const std::string& name);
    int onKey(const std::string& name, std::function<void()> fn);
    void removeKey(int id);
    bool hasHandler(const std::string& name) const;

    // Clears the per-frame parts after a frame.
    void endFrame();

  private:
    struct Handler {
        int id;
        std::string key;
        std::function<void()> fn;
    };
    std::vector<Handler> handlers_;
    int nextId_ = 1;
};

}  // namespace eng
