// Makes the shipped city content: for each of the nine cities a map image (one pixel per tile,
// the kind of tile coded by colour), its terrain heights and its ship routes.
//
//   mapgen [ASSET_DIR]     (default: the source tree's assets/)
//
// Deterministic: the same program always writes the same bytes.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "construction/Terrain.h"
#include "engine/Json.h"
#include "engine/Png.h"

namespace {

enum Kind { Land, Water, Block, Fertile, Marble, Lumber, Copper, Fish, Tower };

struct Rgba {
    uint8_t r, g, b, a;
};
// The map colours the grid reader knows (only red tells them apart).
const Rgba colours[] = {
    {50, 200, 50, 255}, {60, 50, 200, 255},  {200, 5, 50, 255},   {10, 100, 10, 255},  {210, 200, 200, 255},
    {90, 70, 0, 255},   {190, 150, 20, 255}, {40, 150, 250, 255}, {220, 220, 10, 255},
};

struct Point {
    float x, y, z;
};

// One city being drawn. Coordinates are tiles: x to the right, z up, (0, 0) the bottom-left.
class Map {
  public:
    std::string name;
    int n;
    std::vector<Kind> tiles;
    Terrain terrain;
    std::vector<std::vector<Point>> ships;

    Map(std::string nm, int size, float baseHeight) : name(std::move(nm)), n(size), tiles(size * size, Land) {
        terrain.baseHeight = baseHeight;
        // The ground reaches well past the grid so battles beside the city stand on it.
        terrain.minX = terrain.minZ = -80;
        terrain.maxX = terrain.maxZ = static_cast<float>(size + 80);
    }

    void set(int x, int z, Kind k) {
        if (x >= 0 && z >= 0 && x < n && z < n) tiles[x * n + z] = k;
    }
    Kind at(int x, int z) const { return tiles[x * n + z]; }

    // Half-open rectangle x0 <= x < x1, z0 <= z < z1.
    void rect(int x0, int z0, int x1, int z1, Kind k) {
        for (int x = x0; x < x1; ++x)
            for (int z = z0; z < z1; ++z) set(x, z, k);
    }
    void disc(float cx, float cz, float r, Kind k) {
        for (int x = 0; x < n; ++x)
            for (int z = 0; z < n; ++z) {
                float dx = x + 0.5f - cx, dz = z + 0.5f - cz;
                if (dx * dx + dz * dz <= r * r) set(x, z, k);
            }
    }
    // A flat rise of the ground: a terrace at height h over the rectangle.
    void terrace(float x0, float z0, float x1, float z1, float h) {
        terrain.rects.push_back({x0, z0, x1, z1, h});
    }
    // The 21 x 10 battle field of an episode, kept flat at its battle height.
    void battleField(float x, float z, float h) {
        terrain.rects.push_back({x - 1, z - 1, x + 22, z + 11, h});
    }
    void ship(std::vector<Point> route) { ships.push_back(std::move(route)); }

    // A ragged edge: `edge` (the sea, or a mountain wall) lies beyond `base` on one side (south:
    // z < base, north: z >= base, west: x < base, east: x >= base), the line wandering by up
    // to `amp` tiles, except over the spans kept straight (fishing grounds), where it stays at
    // `base`. Only the band within `amp` of the line is redrawn, so draw edges before sites.
    enum Side { south, north, west, east };
    void shore(Side side, int base, int amp, int from, int to, std::vector<std::pair<int, int>> straight,
               float seed, Kind edge = Water) {
        for (int t = from; t < to; ++t) {
            bool flat = false;
            for (auto [a, b] : straight) flat = flat || (t >= a - 1 && t < b + 1);
            const double w = 0.6 * std::sin(0.23 * t + seed) + 0.4 * std::sin(0.071 * t + 2.3 * seed);
            const int line = base + (flat ? 0 : static_cast<int>(std::lround(amp * w)));
            for (int d = base - amp; d <= base + amp; ++d) {
                const bool beyond = (side == south || side == west) ? d < line : d >= line;
                const Kind k = beyond ? edge : Land;
                if (side == south || side == north)
                    set(t, d, k);
                else
                    set(d, t, k);
            }
        }
    }
};

// ---- The cities ----------------------------------------------------------------------------

// The tutorial city: every site the tutorial asks for lies within a short walk of the start
// view, fishing water on the shore just south of it and forest to its west.
Map neapolis() {
    Map m("Neapolis", 96, 0.2f);
    m.rect(0, 0, 96, 10, Water);
    m.shore(Map::south, 12, 2, 0, 96, {{22, 40}}, 1.0f);
    m.rect(50, 12, 64, 14, Water);  // a small bay
    m.disc(88, 8, 7, Water);
    m.rect(22, 10, 40, 12, Fish);
    m.rect(8, 20, 16, 32, Lumber);
    m.rect(20, 64, 30, 72, Lumber);
    m.rect(40, 24, 56, 36, Fertile);
    m.disc(80, 36, 4, Water);  // a lake
    m.disc(50, 76, 4, Block);
    m.rect(84, 86, 96, 96, Block);
    m.terrace(56, 60, 82, 84, 0.7f);
    m.terrace(64, 68, 76, 80, 1.2f);
    m.rect(58, 62, 64, 68, Marble);
    m.rect(76, 62, 80, 66, Copper);
    m.rect(68, 72, 70, 74, Tower);
    m.rect(36, 46, 38, 48, Tower);
    m.rect(86, 20, 88, 22, Tower);
    m.battleField(63, 46, 0.2f);
    m.ship({{-10, 0, 5}, {20, 0, 6}, {50, 0, 5}, {106, 0, 6}});
    m.ship({{106, 0, 3}, {70, 0, 3}, {30, 0, 4}, {-10, 0, 3}});
    return m;
}

// A valley in Attica between mountain ridges: olive land, the Acropolis, marble on Pentelikon,
// and a long fishing shore because grain will not grow here.
Map athens() {
    Map m("Athens", 96, 0.2f);
    m.rect(0, 0, 96, 4, Water);
    m.rect(64, 0, 96, 8, Water);
    m.shore(Map::south, 6, 2, 0, 64, {{14, 46}}, 2.0f);
    m.shore(Map::south, 10, 2, 64, 96, {}, 3.0f);
    m.rect(14, 4, 46, 6, Fish);
    m.rect(0, 24, 2, 96, Block);
    m.shore(Map::west, 4, 2, 24, 96, {}, 4.0f, Block);  // Aigaleo
    m.rect(86, 20, 96, 70, Block);
    m.shore(Map::east, 84, 2, 20, 70, {}, 5.0f, Block);  // Hymettus
    m.rect(0, 88, 96, 96, Block);
    m.shore(Map::north, 86, 2, 0, 96, {}, 6.0f, Block);  // Parnes
    m.rect(36, 16, 56, 32, Fertile);
    m.rect(60, 40, 68, 48, Lumber);
    m.rect(74, 40, 76, 44, Copper);
    m.terrace(60, 60, 80, 80, 0.7f);
    m.terrace(68, 70, 78, 78, 1.2f);
    m.rect(66, 64, 72, 70, Marble);
    m.terrace(36, 40, 48, 50, 0.7f);  // the Acropolis
    m.terrace(39, 43, 45, 47, 1.2f);
    m.rect(41, 44, 43, 46, Tower);
    m.rect(50, 8, 52, 10, Tower);
    m.battleField(10, 52, 0.2f);
    m.ship({{-10, 0, 2}, {40, 0, 2}, {70, 0, 4}, {106, 0, 7}});
    return m;
}

// Farmland on the north shore of Euboea.
Map histiaia() {
    Map m("Histiaia", 80, 0.2f);
    m.rect(0, 0, 80, 8, Water);
    m.shore(Map::south, 10, 2, 0, 80, {{12, 36}}, 7.0f);
    m.rect(0, 10, 2, 40, Water);
    m.shore(Map::west, 4, 2, 10, 40, {}, 8.0f);
    m.rect(12, 8, 36, 10, Fish);
    m.rect(28, 16, 56, 36, Fertile);
    m.rect(8, 40, 16, 48, Lumber);
    m.terrace(56, 54, 76, 76, 0.7f);
    m.terrace(62, 64, 72, 74, 1.2f);
    m.rect(64, 58, 68, 62, Marble);
    m.rect(70, 56, 72, 60, Copper);
    m.rect(66, 68, 68, 70, Tower);
    m.rect(40, 50, 42, 52, Tower);
    m.battleField(-58, -10, 0.2f);
    m.ship({{-10, 0, 4}, {40, 0, 3}, {90, 0, 5}});
    return m;
}

// The fertile Eurotas valley between Taygetos and Parnon, far from the sea.
Map sparta() {
    Map m("Sparta", 96, 0.2f);
    m.rect(0, 40, 2, 96, Block);
    m.shore(Map::west, 4, 2, 40, 96, {}, 22.0f, Block);  // Taygetos
    m.rect(92, 0, 96, 96, Block);
    m.shore(Map::east, 90, 2, 0, 96, {}, 23.0f, Block);  // Parnon
    m.rect(0, 92, 96, 96, Block);
    m.shore(Map::north, 90, 2, 0, 96, {}, 24.0f, Block);
    // The Eurotas winds through the valley; two fords keep both banks in reach.
    for (int z = 0; z < 96; ++z) {
        if ((z >= 30 && z < 34) || (z >= 62 && z < 66)) continue;
        const int x = 46 + static_cast<int>(std::lround(2 * std::sin(z * 0.12)));
        m.rect(x, z, x + 2, z + 1, Water);
    }
    m.rect(20, 24, 44, 44, Fertile);
    m.rect(52, 20, 68, 36, Fertile);
    m.rect(70, 50, 78, 58, Lumber);
    m.terrace(5, 34, 18, 80, 0.7f);
    m.terrace(5, 52, 11, 70, 1.2f);
    m.rect(8, 42, 14, 46, Copper);
    m.rect(72, 70, 76, 74, Marble);
    m.rect(30, 60, 32, 62, Tower);
    m.rect(60, 80, 62, 82, Tower);
    m.battleField(11, -11, 0.2f);
    return m;
}

// A narrow, poor isthmus between two seas, under the rock of Acrocorinth.
Map corinth() {
    Map m("Corinth", 80, 0.2f);
    m.rect(0, 0, 80, 8, Water);
    m.shore(Map::south, 10, 2, 0, 80, {{14, 30}}, 9.0f);
    m.rect(0, 56, 80, 80, Water);
    m.shore(Map::north, 54, 2, 0, 80, {{52, 68}}, 10.0f);
    m.rect(30, 10, 50, 14, Water);
    m.rect(30, 48, 50, 54, Water);
    m.rect(14, 8, 30, 10, Fish);
    m.rect(52, 54, 68, 56, Fish);
    m.rect(60, 20, 68, 24, Fertile);
    m.rect(8, 30, 12, 32, Lumber);
    m.terrace(52, 24, 70, 40, 0.7f);
    m.terrace(58, 30, 66, 38, 1.2f);
    m.rect(56, 28, 58, 30, Marble);
    m.rect(20, 40, 22, 42, Copper);
    m.rect(62, 34, 64, 36, Tower);
    m.disc(40, 30, 4, Block);
    m.rect(0, 36, 6, 54, Block);
    m.battleField(-4, -10, 0.2f);
    m.ship({{-10, 0, 4}, {40, 0, 5}, {90, 0, 3}});
    m.ship({{90, 0, 70}, {40, 0, 66}, {-10, 0, 68}});
    return m;
}

// Rugged land on the Ambracian gulf: copper and marble everywhere, little food and no forest (its
// lumber is all imported).
Map anaktorion() {
    Map m("Anaktorion", 96, 0.2f);
    m.rect(0, 0, 96, 6, Water);
    m.shore(Map::south, 8, 2, 0, 96, {{16, 20}}, 11.0f);
    m.rect(16, 6, 20, 8, Fish);
    m.terrace(30, 30, 90, 90, 0.7f);
    m.terrace(50, 50, 80, 80, 1.2f);
    m.terrace(58, 58, 70, 70, 1.7f);
    for (auto [x, z, r] : {std::tuple{40.f, 30.f, 5.f},
                           {60.f, 50.f, 6.f},
                           {30.f, 60.f, 4.f},
                           {75.f, 25.f, 5.f},
                           {85.f, 70.f, 6.f},
                           {50.f, 85.f, 5.f}})
        m.disc(x, z, r, Block);
    m.rect(34, 40, 38, 44, Copper);
    m.rect(66, 76, 70, 80, Copper);
    m.rect(78, 40, 82, 44, Copper);
    m.rect(54, 34, 58, 38, Marble);
    m.rect(60, 60, 64, 64, Marble);
    m.rect(84, 52, 88, 56, Marble);
    m.rect(24, 14, 32, 18, Fertile);
    m.rect(64, 66, 66, 68, Tower);
    m.rect(40, 80, 42, 82, Tower);
    m.battleField(0, 71, 0.2f);
    m.ship({{-10, 0, 3}, {50, 0, 4}, {106, 0, 2}});
    return m;
}

// An island of marble with fish all round its shores, rough ground, poor soil and no forest.
Map naxos() {
    Map m("Naxos", 80, 0.44f);
    m.rect(0, 0, 80, 80, Water);
    m.rect(6, 6, 74, 74, Land);
    m.shore(Map::north, 74, 2, 6, 74, {}, 12.0f);
    m.shore(Map::east, 74, 2, 6, 74, {}, 13.0f);
    m.shore(Map::south, 6, 2, 8, 72, {{12, 38}}, 14.0f);
    m.shore(Map::west, 6, 2, 8, 72, {{20, 40}}, 15.0f);
    m.disc(6, 74, 10, Water);
    m.disc(74, 74, 8, Water);
    m.disc(74, 6, 10, Water);
    m.disc(6, 6, 5, Water);
    m.rect(40, 6, 50, 12, Water);  // a bay
    m.rect(12, 4, 38, 6, Fish);
    m.rect(4, 20, 6, 40, Fish);
    m.terrace(26, 36, 50, 66, 0.94f);
    m.terrace(32, 52, 44, 62, 1.44f);  // the island's peak
    m.rect(30, 40, 38, 48, Marble);
    m.rect(56, 20, 60, 24, Marble);
    m.rect(24, 24, 32, 28, Fertile);
    m.rect(60, 56, 62, 58, Copper);
    m.rect(44, 60, 46, 62, Tower);
    m.disc(50, 40, 4, Block);
    m.disc(20, 64, 4, Block);
    m.disc(64, 40, 3, Block);
    m.battleField(-49, 10, 0.44f);
    m.ship({{-10, 0, 2}, {40, 0, 2}, {77, 0, 3}, {77, 0, 40}, {77, 0, 77}, {40, 0, 77}, {-10, 0, 77}});
    return m;
}

// A peninsula reaching west from the Anatolian coast, water to its north, west and south.
Map miletos() {
    Map m("Miletos", 96, 0.442f);
    m.rect(0, 0, 4, 96, Water);
    m.rect(0, 0, 96, 2, Water);
    m.shore(Map::south, 4, 2, 4, 96, {{10, 40}}, 16.0f);
    m.shore(Map::west, 6, 2, 4, 72, {{20, 40}}, 17.0f);
    m.rect(0, 75, 64, 96, Water);
    m.shore(Map::north, 72, 3, 0, 64, {}, 18.0f);
    m.shore(Map::west, 64, 3, 73, 96, {}, 21.0f);
    m.rect(10, 2, 40, 4, Fish);
    m.rect(4, 20, 6, 40, Fish);
    m.rect(20, 16, 44, 32, Fertile);
    m.rect(70, 20, 78, 28, Lumber);
    m.terrace(66, 50, 96, 96, 0.942f);
    m.terrace(76, 70, 92, 92, 1.442f);
    m.rect(80, 60, 84, 62, Marble);
    m.rect(70, 40, 72, 44, Copper);
    m.rect(12, 60, 14, 62, Tower);
    m.rect(56, 66, 58, 68, Tower);
    m.rect(88, 80, 90, 82, Tower);
    m.battleField(30, 48, 0.442f);
    m.ship({{-10, 0, 2}, {30, 0, 1}, {70, 0, 2}, {106, 0, 1}});
    m.ship({{-10, 0, 84}, {3, 0, 50}, {3, 0, 10}, {-10, 0, -10}});
    return m;
}

// Abydos on the Hellespont: the strait runs along the north, the far shore beyond it; no forest.
Map abydos() {
    Map m("Abydos", 80, 0.442f);
    m.rect(0, 58, 80, 72, Water);
    m.shore(Map::north, 58, 2, 0, 80, {{14, 30}}, 19.0f);
    m.shore(Map::south, 72, 2, 0, 80, {}, 20.0f);
    m.rect(14, 58, 30, 60, Fish);
    m.rect(24, 12, 40, 24, Fertile);
    m.rect(56, 20, 60, 24, Marble);
    m.rect(36, 36, 38, 38, Marble);
    m.rect(64, 10, 66, 14, Copper);
    m.terrace(44, 26, 76, 50, 0.942f);
    m.terrace(60, 32, 72, 44, 1.442f);
    m.rect(20, 50, 22, 52, Tower);
    m.rect(50, 54, 52, 56, Tower);
    m.rect(66, 40, 68, 42, Tower);
    m.disc(10, 76, 3, Block);
    m.battleField(1, -9, 0.442f);
    m.ship({{-10, 0, 65}, {40, 0, 64}, {90, 0, 66}});
    m.ship({{90, 0, 62}, {40, 0, 61}, {-10, 0, 62}});
    return m;
}

// ---- Output ----------------------------------------------------------------------------------

bool writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

bool write(const Map& m, const std::filesystem::path& dir) {
    // The file stores the top row of the picture first; the grid's row 0 is the bottom row.
    eng::Image img(m.n, m.n);
    for (int x = 0; x < m.n; ++x)
        for (int z = 0; z < m.n; ++z) {
            const Rgba& c = colours[m.at(x, z)];
            img.set(x, m.n - 1 - z, c.r, c.g, c.b, c.a);
        }
    std::string png, why;
    if (!eng::encodePng(img, png, &why)) {
        std::fprintf(stderr, "%s: %s\n", m.name.c_str(), why.c_str());
        return false;
    }
    bool ok = writeFile(dir / "city maps" / (m.name + ".png"), png);
    ok = writeFile(dir / "terrain" / (m.name + ".json"), m.terrain.toJson() + "\n") && ok;
    if (!m.ships.empty()) {
        eng::Json ships = eng::Json::array();
        for (const auto& route : m.ships) {
            eng::Json r = eng::Json::array();
            for (const Point& p : route) {
                eng::Json pt = eng::Json::array();
                pt.push(p.x);
                pt.push(p.y);
                pt.push(p.z);
                r.push(pt);
            }
            ships.push(r);
        }
        eng::Json j = eng::Json::object();
        j.set("ships", ships);
        ok = writeFile(dir / "ship routes" / (m.name + ".json"), j.dump() + "\n") && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = argc > 1 ? argv[1] : OIKIST_ASSET_DIR;
    bool ok = true;
    for (const Map& m : {neapolis(), athens(), histiaia(), sparta(), corinth(), anaktorion(), naxos(),
                         miletos(), abydos()}) {
        if (!write(m, dir)) {
            std::fprintf(stderr, "could not write %s\n", m.name.c_str());
            ok = false;
            continue;
        }
        std::printf("%s: %d x %d, %zu terraces, %zu ships\n", m.name.c_str(), m.n, m.n,
                    m.terrain.rects.size(), m.ships.size());
    }
    return ok ? 0 : 1;
}
