#pragma once
// The world map: a painted sea with the campaign's coasts, the cities' icons from the scene
// graph with their names and markers; a click on an icon selects that city.
#include "engine/Engine.h"

namespace frontend {

class WorldView {
  public:
    // Draws behind the panels while the world map is open; true when it drew.
    bool draw(eng::Engine& e, int w, int h);
};

}  // namespace frontend
