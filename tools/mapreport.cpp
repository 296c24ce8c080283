// Prints, for every shipped city map, its grid size and its site counters, each with how many
// buildings of that kind fit on the land side by side: what a map maker reads when drawing a
// city's ground for its goals. The checks themselves are the maps tests.
//
//   mapreport
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "construction/ConstructionScript.h"
#include "gameflow/Game.h"

namespace {

const char* const cities[] = {"Neapolis",   "Athens", "Histiaia", "Sparta", "Corinth",
                              "Anaktorion", "Naxos",  "Miletos",  "Abydos"};
const int siteKind[] = {6, 13, 14, 15, 16, 24};  // Farm stands for every fertile-land kind

bool buildable(const ConstructionScript& cs, int x, int z) {
    const int n = cs.gridSize;
    return x >= 1 && z >= 1 && x <= n - 2 && z <= n - 2 && !cs.tileGrid(x, z).alwaysBlocked;
}

// How many buildings of a kind fit side by side, found greedily with the catalogue's footprint
// and the placement rules' resource test (coastal kinds in any of their four turns).
int placeable(const ConstructionScript& cs, int kind) {
    const Building& b = cs.bldTypes[kind];
    const int n = cs.gridSize;
    std::set<std::pair<int, int>> used;
    int found = 0;
    for (int x = 1; x < n - 1; ++x)
        for (int z = 1; z < n - 1; ++z)
            for (int rot = 0; rot < (b.coastal ? 4 : 1); ++rot) {
                const int w = rot % 2 ? b.depth : b.width, d = rot % 2 ? b.width : b.depth;
                bool ok = w > 0 && d > 0;
                for (int i = 0; ok && i < w; ++i)
                    for (int k = 0; ok && k < d; ++k) {
                        ok = buildable(cs, x + i, z + k) && !used.count({x + i, z + k});
                        if (ok && !b.coastal) ok = cs.tileGrid(x + i, z + k).resource == b.zoneReq;
                    }
                if (ok && b.coastal) {
                    const int sx[] = {0, -1, 0, 1}, sz[] = {-1, 0, 1, 0};
                    for (int i = 0; ok && i < w; ++i)
                        for (int k = 0; ok && k < d; ++k) {
                            const Tile* t = cs.tileGrid.at(x + i + sx[rot], z + k + sz[rot]);
                            ok = t && t->resource == b.zoneReq;
                        }
                }
                if (!ok) continue;
                for (int i = 0; i < w; ++i)
                    for (int k = 0; k < d; ++k) used.insert({x + i, z + k});
                ++found;
                break;
            }
    return found;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "oikist-mapreport-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("mapreport: a temporary data folder");
        return 1;
    }
    const fs::path data = tmpl;
    GameOptions o;
    o.dataDir = data.string();
    int status = 0;
    {
        Game game(o);
        ConstructionScript& cs = *ConstructionScript::r;
        cs.defineBuildingTypes();
        std::printf("%-11s %5s  %-9s %-9s %-9s %-9s %-9s %-9s\n", "city", "grid", "fertile", "lumber",
                    "marble", "copper", "fish", "tower");
        for (const char* city : cities) {
            if (!cs.loadCityMap(city)) {
                std::fprintf(stderr, "mapreport: no map for %s\n", city);
                status = 1;
                continue;
            }
            cs.gridSetup();
            const int32_t counters[] = {cs.fertileAccess, cs.lumberAccess, cs.marbleAccess,
                                        cs.bronzeAccess,  cs.fishAccess,   cs.towerAccess};
            std::printf("%-11s %5d ", city, cs.gridSize);
            for (size_t s = 0; s < std::size(siteKind); ++s) {
                const std::string cell =
                    std::to_string(counters[s]) + " (" + std::to_string(placeable(cs, siteKind[s])) + ")";
                std::printf(" %-9s", cell.c_str());
            }
            std::printf("\n");
        }
    }
    fs::remove_all(data);
    return status;
}
