#pragma once
// The window's settings panel (interface size, picture quality, full screen, music and
// sounds), the same on the desktop and in the browser; only full screen is asked of the host.
#include <functional>

#include "engine/Engine.h"
#include "frontend/UiRenderer.h"

namespace frontend {

class SettingsPanel {
  public:
    // isFullscreen tells the host's state; requestFullscreen asks the host for it.
    SettingsPanel(eng::Engine& e, UiRenderer& ui, std::function<bool()> isFullscreen,
                  std::function<void(bool)> requestFullscreen)
        : e_(e),
          ui_(ui),
          isFullscreen_(std::move(isFullscreen)),
          requestFullscreen_(std::move(requestFullscreen)) {}
    void setUp();
    void toggle();
    void refresh();
    void setFullscreen(bool on);
    bool fullscreen() const { return isFullscreen_(); }

  private:
    void setScale(float s);
    void setQuality(int q);
    void pressSound(const char* which);
    eng::Engine& e_;
    UiRenderer& ui_;
    std::function<bool()> isFullscreen_;
    std::function<void(bool)> requestFullscreen_;
};

}  // namespace frontend
