#pragma once
// The desktop front end: an SDL2 window with OpenGL 3.3, drawing the scene graph and (with our
// own UI renderer) the UI model, feeding real frame time and input to the game.
#include <functional>
#include <string>

#include "gameflow/Game.h"

namespace frontend {

struct WindowOptions {
    GameOptions game;
    std::string script;      // console commands run against the windowed game
    std::string screenshot;  // PNG of the frame drawn after the script
    bool exitAfterScript = false;
    int width = 1280, height = 720;
    bool fullscreen = false;
    // Told about a default data folder that cannot be used (the game plays on unsaved).
    std::function<void(const Game&)> warnAboutDataDir;
};

// False, with the reason, when no window can be opened: no display to show it on and no video
// driver chosen by the user (SDL would quietly fall back to an invisible offscreen window).
bool displayAvailable(std::string* why);

// Returns the process exit status.
int runWindow(const WindowOptions& o);

}  // namespace frontend
