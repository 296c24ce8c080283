#pragma once
// The city as the player sees it: the camera rig, the terrain, the buildings and everything
// else in the scene graph; mouse, keys and touch mapped onto the camera's gestures.
#ifndef __EMSCRIPTEN__
#include <SDL.h>
#endif

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"
#include "frontend/Math3d.h"
#include "frontend/Renderer.h"

class LocalBuilding;

namespace frontend {

class CityView {
  public:
    bool init();
#ifndef __EMSCRIPTEN__
    // The desktop's events; the browser front end feeds the camera itself (src/web/WebInput).
    void handleEvent(const SDL_Event& ev, eng::Input& in, bool uiHasMouse, bool uiHasKeys, int w, int h);
    void update(eng::Input& in, double dt);
#endif
    void draw(eng::Engine& e, int w, int h);
    // One notch of zoom, for a tap of Plus or Minus (held, the keys zoom smoothly in update).
    void zoomNotch(bool in);
    // Speed indicator and other always-on bits drawn with ImGui over the city.
#ifndef __EMSCRIPTEN__
    void drawOverlay(eng::Engine& e, int w, int h);
#endif

    // Screen pixel (origin top left) to a point on the ground plane y = groundY.
    bool screenToGround(float sx, float sy, int w, int h, float groundY, V3& out) const;
    bool worldToScreen(V3 p, int w, int h, float& sx, float& sy) const;

  private:
    M4 viewProj(int w, int h) const;
    V3 eyePos() const;
    void syncFromRules();
    void syncBattlefield();
    void drawPlacement();
    BuildingState stateOf(const eng::SceneNode& n) const;

    Renderer renderer_;
    TerrainSource terrain_, field_;
    std::vector<uint8_t> occupied_;
    uint64_t nodeMapRevision_ = ~0ull;
    std::unordered_map<int, const LocalBuilding*> nodeBuildings_;
    V3 target_{32, 0, 32};
    float yaw_ = 45, pitch_ = 50, distance_ = 40;
    bool dragging_ = false, rotating_ = false, moved_ = false;
    float downX_ = 0, downY_ = 0;
    uint32_t downTicks_ = 0;
    bool centred_ = false;
    double zoomTimer_ = 0;
};

}  // namespace frontend
