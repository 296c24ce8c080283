#pragma once
// Draws the retained UI model with Dear ImGui and routes clicks back to the buttons' actions.
#include <functional>
#include <map>
#include <string>

namespace eng {
class UiModel;
struct UiPanel;
}  // namespace eng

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
    // Pictures shipped under assets/ ("campaign pictures/Athens"), loaded once as textures.
    struct Picture {
        unsigned texture = 0;
        int width = 0, height = 0;
    };
    std::map<std::string, Picture> pictures_;
    // Where each drawn button stood ("panel.button"), for the tutorial's pointing arrows.
    std::map<std::string, std::pair<float, float>> buttonAt_;
    void drawIndicators(eng::UiModel& ui);
    void drawMenuMap(const eng::UiPanel& p);
    const Picture* picture(const std::string& sprite);
};

// Draws one rich-text string inline.
void drawRichText(const std::string& s, float wrapWidth);

}  // namespace frontend
