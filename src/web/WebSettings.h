#pragma once
// The page's settings panel: the same panels as the desktop window's (interface size, picture
// quality, full screen, music and sounds), with full screen asked of the browser.
#include "engine/Engine.h"
#include "frontend/UiRenderer.h"

namespace web {

class WebSettings {
  public:
    WebSettings(eng::Engine& e, frontend::UiRenderer& ui) : e_(e), ui_(ui) {}
    void setUp();
    void toggle();
    void refresh();

  private:
    void setScale(float s);
    void setQuality(int q);
    void setFullscreen(bool on);
    void pressSound(const char* which);
    eng::Engine& e_;
    frontend::UiRenderer& ui_;
};

}  // namespace web
