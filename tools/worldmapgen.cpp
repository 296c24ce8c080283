// Paints the world map of every campaign: sea, coasts and land in one style, with room for
// every city of the catalogue. Writes "world maps/<name>.png" and, beside it, the world
// rectangle the picture covers ("<name>.json"), so the map view can put the cities on it.
// Deterministic: the same catalogue gives the same bytes.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "WorldMapPainter.h"
#include "campaigns/CampaignMaker.h"
#include "engine/Json.h"
#include "engine/Png.h"
#include "gameflow/Game.h"

namespace {

using worldmap::Point;

bool paint(const std::string& name, const std::vector<Point>& cities, const std::filesystem::path& dir) {
    worldmap::Bounds box;
    eng::Image img = worldmap::paint(name, cities, box);
    std::string bytes, why;
    if (!eng::encodePng(img, bytes, &why)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
        return false;
    }
    std::filesystem::create_directories(dir);
    std::ofstream(dir / (name + ".png"), std::ios::binary) << bytes;
    eng::Json bounds = eng::Json::object();
    bounds.set("minX", box.minX);
    bounds.set("minY", box.minY);
    bounds.set("maxX", box.maxX);
    bounds.set("maxY", box.maxY);
    std::ofstream(dir / (name + ".json")) << bounds.dump() << "\n";
    std::printf("%s: %zu cities\n", name.c_str(), cities.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(OIKIST_ASSET_DIR) / "world maps";
    GameOptions o;
    // The game only lends its campaigns here; its data folder is a private one, removed after.
    std::string data = (std::filesystem::temp_directory_path() / "oikist-worldmapgen-XXXXXX").string();
    if (!::mkdtemp(data.data())) {
        std::perror("worldmapgen: cannot make a temporary folder");
        return 1;
    }
    struct Remove {
        std::string dir;
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } removeAfter{data};
    o.dataDir = data;
    Game game(o);
    CampaignMaker& cm = *CampaignMaker::r;
    // Every map name an episode uses, with every city of its campaign.
    std::map<std::string, std::vector<Point>> maps;
    for (const Campaign& c :
         {cm.neapolis(), cm.athens(), cm.sparta(), cm.corinth(), cm.naxos(), cm.miletos()}) {
        for (const Episode& e : c.episodes) {
            auto& pts = maps[e.worldMap];
            if (!pts.empty()) continue;
            for (const City& city : c.cities) pts.push_back({city.xPos, city.yPos});
        }
    }
    bool ok = true;
    for (auto& [name, pts] : maps) {
        if (name.empty() || name.find('/') != std::string::npos) continue;
        ok = paint(name, pts, dir) && ok;
    }
    return ok ? 0 : 1;
}
