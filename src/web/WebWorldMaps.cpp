/*
 * Paints the open world map's picture from the campaign's city positions and stores it as a PNG
 * among the assets, unless one is already there.
 */
#include "web/WebWorldMaps.h"

#include <set>
#include <string>
#include <vector>

#include "WorldMapPainter.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "world/WorldScript.h"

namespace web {

void preparePicture() {
    static std::set<std::string> tried;
    WorldScript* ws = WorldScript::r;
    GlobalScript* gs = GlobalScript::r;
    // The insert comes last, so calls made before the world is open don't use up the map's single
    // attempt; a failed attempt is not repeated.
    if (!ws || !gs || !ws->worldOpen || ws->worldMap.empty() || !tried.insert(ws->worldMap).second) return;
    const std::string map = ws->worldMap;  // "world maps/<name>"
    // The name becomes a file path, so it must stay under "world maps/".
    if (map.find("..") != std::string::npos || map.rfind("world maps/", 0) != 0) return;
    const std::string path = eng::Files::assetDir() + "/" + map + ".png";
    if (eng::Files::readAbsolute(path)) return;
    std::vector<worldmap::Point> cities;
    for (const City& c : gs->currentCampaign.cities) cities.push_back({c.xPos, c.yPos});
    worldmap::Bounds box;
    eng::Image img = worldmap::paint(map.substr(map.find('/') + 1), cities, box);
    std::string png, why;
    eng::Files assets(eng::Files::assetDir());
    if (!eng::encodePng(img, png, &why) || !assets.writeAtomic(map + ".png", png, &why))
        eng::log("web: could not paint " + map + " (" + why + "); the map paints its own coasts");
}

}  // namespace web
