#pragma once
// The city in the page's WebGL2 canvas: the shared renderer draws the terrain and the scene
// graph from the camera rig of the rules, exactly as the desktop window does.
#include "engine/Engine.h"
#include "frontend/Math3d.h"
#include "frontend/Renderer.h"

namespace web {

class WebView {
  public:
    bool init() { return renderer_.init(); }
    void draw(eng::Engine& e, int w, int h);
    // Canvas pixel (origin top left) to the ground plane y = groundY.
    bool screenToGround(float sx, float sy, int w, int h, float groundY, frontend::V3& out) const;
    bool worldToScreen(frontend::V3 p, int w, int h, float& sx, float& sy) const;
    int drawCalls() const { return renderer_.drawCalls(); }

  private:
    frontend::M4 viewProj(int w, int h) const;
    frontend::V3 eyePos() const;
    void syncTerrain();

    frontend::Renderer renderer_;
    frontend::TerrainSource terrain_;
};

}  // namespace web
