#pragma once
// Draws the retained UI model with Dear ImGui and routes clicks back to the buttons' actions.
#include <functional>
#include <string>

namespace eng {
class UiModel;
}

namespace frontend {

class UiRenderer {
  public:
    float scale = 1.0f;
    // World point to screen pixel (origin top left); false when it is behind the camera.
    std::function<bool(float x, float y, float z, float& sx, float& sy)> project;
    void draw(eng::UiModel& ui, int width, int height);
    // True while the pointer is over a drawn panel (so a drag there does not pan the city).
    bool pointerOverUi() const { return overUi_; }

  private:
    bool overUi_ = false;
};

// Draws one rich-text string inline.
void drawRichText(const std::string& s, float wrapWidth);

}  // namespace frontend
