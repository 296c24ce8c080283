#pragma once
// The world map: a painted sea with the campaign's coasts, the cities' icons from the scene
// graph with their names and markers; a click on an icon selects that city.
#include <map>
#include <string>

#include <vector>

#include "engine/Engine.h"
#include "frontend/UiRenderer.h"

namespace frontend {

class WorldView {
  public:
    // Draws behind the panels (the interface's backdrop) while the world map is open; true when it drew.
    bool draw(eng::Engine& e, int w, int h, UiRenderer& ui);
    // A click the interface did not take: selects the city under it. True when there was one.
    bool click(float x, float y);

  private:
    // The campaign's painted map (made by tools/worldmapgen) and the world rectangle it covers.
    struct MapImage {
        unsigned texture = 0;
        int width = 0, height = 0;
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
    };
    std::map<std::string, MapImage> maps_;
    const MapImage* mapFor(const std::string& name);
    struct Icon {
        float x, y, r;
        int index;
    };
    std::vector<Icon> icons_;  // where the last frame drew the cities' icons
};

}  // namespace frontend
