// The terrain grid: decoding a city's map image into tiles, the site counters, tile heights
// from the city's terrain, and the city's scenery with its ship routes.
#include <cmath>
#include <string>

#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"

namespace {

// Building positions are stored in 8-bit fields, so no grid may be wider than this.
constexpr int maxGridSize = 256;
// Terrain used when a city ships no description: flat, reaching well beyond any grid.
constexpr float defaultGroundHeight = 0.2f;
constexpr float defaultGroundExtent = 1000.0f;

// City names come from campaign records and save files; a name that could reach outside the
// asset folders is never used as part of a path.
bool safeCityName(const std::string& city) {
    // Refuses an empty name, either kind of slash and two dots in a row anywhere, so even "a..b"
    // fails. Spaces and single dots pass.
    return !city.empty() && city.find('/') == std::string::npos && city.find('\\') == std::string::npos &&
           city.find("..") == std::string::npos;
}

// Rounds to three decimals in double before narrowing to float, with ties going to the even digit:
// 0.0625 becomes 62.5 thousandths, then 62, so 0.062.
float roundTo3(double v) { return static_cast<float>(eng::roundHalfEven(v * 1000.0) / 1000.0); }

eng::Json colourJson(const MapColor& c) {
    eng::Json j = eng::Json::object();
    j.set("r", c.r);
    j.set("g", c.g);
    j.set("b", c.b);
    j.set("a", c.a);
    return j;
}

// One tile of the dump built by tileGridJson. The keys carry the field names unchanged.
eng::Json tileJson(const Tile& t) {
    eng::Json j = eng::Json::object();
    j.set("roadVal", t.roadVal);
    j.set("hasRoad", t.hasRoad);
    j.set("height", t.height);
    j.set("clear", t.clear);
    j.set("alwaysBlocked", t.alwaysBlocked);
    j.set("building", t.building);
    j.set("resource", t.resource);
    j.set("marketAccess", t.marketAccess);
    j.set("inspectorAccess", t.inspectorAccess);
    j.set("fancyAccess", t.fancyAccess);
    return j;
}

// The map's bottom row is land up to its first black pixel: that many tiles a side.
int gridWidthOf(const eng::Image& img) {
    // Only the red channel is read, so any colour with red 0 ends the grid, not just black. Red 0
    // first met at x = 64 gives 64 tiles, at x = 0 none, and a row without it uses the full width.
    // The image must already be flipped.
    for (int x = 0; x < img.width; ++x)
        if (img.pixel(x, 0)[0] == 0) return x;
    return img.width;
}

// "city maps/<city>.png", its rows turned so that row 0 is the bottom of the picture.
bool readCityMapImage(const std::string& city, eng::Image& img) {
    auto bytes = eng::Files::readAbsolute(eng::Files::assetDir() + "/city maps/" + city + ".png");
    if (!bytes) {
        eng::log("no map image for " + city);
        return false;
    }
    std::string why;
    // Far more than any grid needs (at most 256 tiles a side), far less than a bomb.
    eng::PngLimits limits;
    limits.maxSide = 2048;
    limits.maxPixels = int64_t{2048} * 2048;
    if (!eng::decodePng(*bytes, img, &why, limits)) {
        eng::log("map image of " + city + " refused: " + why);
        return false;
    }
    // The grid counts rows from the bottom of the picture; the file stores the top row first.
    img.flipRows();
    return true;
}

}  // namespace

// Turns the map image into tiles and counts the building sites for each resource. Either the whole
// square grid is decoded, or the image is refused and the grid is left empty.
void ConstructionScript::readGridImg(const eng::Image& img) {
    // Tiles are told apart by red alone, so the red values in this legend must stay different from
    // one another. Two entries sharing one would make the later test below unreachable.
    landCol = MapColor(50, 200, 50, 255);
    waterCol = MapColor(60, 50, 200, 255);
    blockCol = MapColor(200, 5, 50, 255);
    fertileCol = MapColor(10, 100, 10, 255);
    marbleCol = MapColor(210, 200, 200, 255);
    lumberCol = MapColor(90, 70, 0, 255);
    copperCol = MapColor(190, 150, 20, 255);
    fishCol = MapColor(40, 150, 250, 255);
    towerCol = MapColor(220, 220, 10, 255);
    nothingCol = MapColor(0, 0, 0, 255);
    // Zeroed before the first possible refusal, so a refused image leaves no counts from the
    // previous city.
    fertileAccess = fishAccess = lumberAccess = marbleAccess = bronzeAccess = towerAccess = 0;

    auto refuse = [&](const std::string& why) {
        eng::log("map image refused: " + why);
        // Size and array are emptied together, so loops bounded by either one do nothing.
        gridSize = 0;
        tileGrid = TileGrid(0);
    };
    // Checked before any pixel is read: a 100x80 image must hold exactly 32000 bytes, four to a
    // pixel.
    if (img.width <= 0 || img.height <= 0 ||
        img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4) {
        refuse("no pixels");
        return;
    }

    auto decode = [&](int x, int z) {
        const uint8_t* p = img.pixel(x, z);
        currentCol = MapColor(p[0], p[1], p[2], p[3]);
    };
    const int n = gridWidthOf(img);
    // 256 itself is accepted, since positions then run from 0 to 255 and just fit in 8 bits.
    if (n > maxGridSize) {
        refuse("grid of " + std::to_string(n) + " tiles is wider than " + std::to_string(maxGridSize));
        return;
    }
    // The grid is square but its side comes from the bottom row alone, so the image needs at least
    // that many rows or the decoding would read past its end.
    if (n > img.height) {
        refuse("grid of " + std::to_string(n) + " tiles is taller than the image (" +
               std::to_string(img.height) + " rows)");
        return;
    }

    gridSize = n;
    tileGrid = TileGrid(n);
    for (int x = 0; x < n; ++x) {
        for (int z = 0; z < n; ++z) {
            Tile& t = tileGrid(x, z);
            // Starts from a default tile, so each branch below sets only what differs from plain
            // land.
            t = Tile();
            decode(x, z);
            const uint8_t r = currentCol.r;
            if (r == landCol.r) {
                // plain land
            } else if (r == blockCol.r || r == waterCol.r) {
                // Water and blocked ground end up the same: no building and no resource.
                t.alwaysBlocked = true;
            } else if (r == fertileCol.r) {
                t.resource = TileResource::fertile;
                ++fertileAccess;
            } else if (r == lumberCol.r) {
                t.resource = TileResource::lumber;
                ++lumberAccess;
            } else if (r == marbleCol.r) {
                t.resource = TileResource::marble;
                ++marbleAccess;
            } else if (r == copperCol.r) {
                t.resource = TileResource::copper;
                ++bronzeAccess;
            } else if (r == fishCol.r) {
                // Fish tiles lie in water, so they are blocked like it, yet they still count as a
                // resource.
                t.alwaysBlocked = true;
                t.resource = TileResource::fish;
                ++fishAccess;
            } else if (r == towerCol.r) {
                t.resource = TileResource::tower;
                ++towerAccess;
            } else {
                // An unknown colour is only logged, and the tile stays as plain land.
                eng::log("unidentified color in pixel x" + std::to_string(x) + " z" + std::to_string(z));
            }
        }
    }
    // A fertile-land building covers 16 tiles, the other resource buildings 4.
    fertileAccess /= 16;
    // Whole sites only, the remainder is dropped: 35 fertile tiles make 2 sites, 7 fish tiles make
    // 1. Tiles are counted wherever they lie, so scattered ones add up too.
    fishAccess /= 4;
    lumberAccess /= 4;
    marbleAccess /= 4;
    bronzeAccess /= 4;
    towerAccess /= 4;
}

// Needs loadCityMap to have run, as it reads both cityMap and terrain. A refused image leaves
// gridSize at 0 and the height loop does nothing.
void ConstructionScript::gridSetup() {
    readGridImg(cityMap);
    for (int x = 0; x < gridSize; ++x) {
        for (int z = 0; z < gridSize; ++z) {
            Tile& t = tileGrid(x, z);
            if (t.alwaysBlocked) {
                t.height = 0;
                continue;
            }
            // Samples the terrain at the tile's centre and stores the height 0.01 lower: flat
            // default ground at 0.2 gives 0.19. Where the terrain has no height, the tile keeps
            // its default.
            if (std::optional<float> hit = groundHeight(x + 0.5f, z + 0.5f))
                t.height = roundTo3(static_cast<double>(*hit) - 0.01);
        }
    }
}

std::optional<float> ConstructionScript::groundHeight(float x, float z) const {
    return terrain.heightAt(x, z);
}

std::string ConstructionScript::mapCityName(const std::string& cityName) {
    static const std::string suffix = " sandbox";
    // Cuts one trailing " sandbox" of 8 characters, so "Athens sandbox" uses the files of
    // "Athens". The length test comes first because the unsigned subtraction would wrap for
    // shorter names. A name that is nothing but the suffix becomes empty, which safeCityName
    // refuses.
    if (cityName.size() >= suffix.size() &&
        cityName.compare(cityName.size() - suffix.size(), suffix.size(), suffix) == 0)
        return cityName.substr(0, cityName.size() - suffix.size());
    return cityName;
}

bool ConstructionScript::loadCityMap(const std::string& cityName) {
    const std::string city = mapCityName(cityName);
    const std::string dir = eng::Files::assetDir();

    // Defaults go in first, so every early return leaves flat ground and an empty image, which
    // gridSetup turns into an empty grid, not the previous city's.
    terrain = Terrain::flat(defaultGroundHeight, defaultGroundExtent);
    cityMap = eng::Image();
    if (!safeCityName(city)) {
        eng::log("no map for a city named \"" + city + "\"");
        return false;
    }
    if (auto text = eng::Files::readAbsolute(dir + "/terrain/" + city + ".json")) {
        std::string why;
        // Parsed into a separate object, so a refused description cannot leave the terrain half
        // changed. Missing or refused terrain is no failure of the load: only the name and the map
        // image decide the result.
        Terrain t;
        if (t.fromJson(*text, &why))
            terrain = std::move(t);
        else
            eng::log("terrain of " + city + " refused: " + why);
    } else {
        eng::log("no terrain for " + city + ": flat ground");
    }

    eng::Image img;
    if (!readCityMapImage(city, img)) return false;
    cityMap = std::move(img);
    return true;
}

// Reads just the size of a city's grid, leaving the loaded map and terrain untouched. It applies
// the same limits as readGridImg and returns 0 where that would refuse.
int32_t ConstructionScript::mapGridSize(const std::string& cityName) {
    const std::string city = mapCityName(cityName);
    eng::Image img;
    if (!safeCityName(city) || !readCityMapImage(city, img)) return 0;
    const int n = gridWidthOf(img);
    return n <= maxGridSize && n <= img.height ? n : 0;
}

void ConstructionScript::loadCityModel(const std::string& cityName) {
    eng::Scene& scene = eng::Engine::r->scene;
    // An id of 0 means no model yet. The previous city's model goes first, so only one is held at
    // a time.
    if (cityModel) scene.destroy(cityModel);
    const std::string city = mapCityName(cityName);
    cityModel = scene.create("city model", "cities/" + city);
    if (eng::SceneNode* n = scene.get(cityModel)) n->layer = "city";
    if (!safeCityName(city)) return;

    auto text = eng::Files::readAbsolute(eng::Files::assetDir() + "/ship routes/" + city + ".json");
    if (!text) return;  // an inland city, or one without shipping
    eng::Json j;
    std::string why;
    const eng::Json* list = nullptr;
    // The order matters: the list is looked up only after a successful parse. If parsing worked
    // but the list is missing or of another kind, why is still empty and the log names that reason
    // instead.
    if (!eng::Json::parse(*text, j, &why) || !(list = j.find("ships")) || !list->isArray()) {
        eng::log("ship routes of " + city + " refused: " + (why.empty() ? "no list of ships" : why));
        return;
    }
    // Accepts exactly three numbers, and leaves out unchanged otherwise.
    auto point = [](const eng::Json& p, eng::Vec3& out) {
        if (!p.isArray() || p.size() != 3 || !p.at(0).isNumber() || !p.at(1).isNumber() ||
            !p.at(2).isNumber())
            return false;
        out = {static_cast<float>(p.at(0).asDouble()), static_cast<float>(p.at(1).asDouble()),
               static_cast<float>(p.at(2).asDouble())};
        return true;
    };
    const int container = scene.create("ship container", "", cityModel);
    // Skipped routes are counted too, so a ship's number is its place in the file: if route 1 is
    // bad, the ships are 0 and 2.
    int nr = 0;
    for (const eng::Json& route : list->items()) {
        eng::Vec3 start;
        if (!route.isArray() || route.size() < 2 || !point(route.at(0), start)) {
            eng::log("ship route " + std::to_string(nr) + " of " + city +
                     " skipped: needs a start and a point");
            ++nr;
            continue;
        }
        const int ship = scene.create("ship " + std::to_string(nr++), "ship", container);
        scene.get(ship)->pos = start;
        // Markers sit under their ship, so their positions are relative to it.
        for (size_t i = 1; i < route.size(); ++i) {
            eng::Vec3 p;
            // A bad point is left out but the route goes on, with a gap in the marker numbers.
            if (!point(route.at(i), p)) continue;
            const int m = scene.create("marker " + std::to_string(i), "", ship);
            // With a start at (10, 0, 5), the point (14, 0, 5) is stored as (4, 0, 0).
            scene.get(m)->pos = {p.x - start.x, p.y - start.y, p.z - start.z};
        }
    }
}

// The outer array runs over x and the inner over z, so entry [3][7] is tile x 3, z 7.
eng::Json ConstructionScript::tileGridJson() const {
    eng::Json xs = eng::Json::array();
    for (int x = 0; x < tileGrid.size(); ++x) {
        eng::Json zs = eng::Json::array();
        for (int z = 0; z < tileGrid.size(); ++z) zs.push(tileJson(tileGrid(x, z)));
        xs.push(zs);
    }
    return xs;
}

// Adds the grid's state to a dump. Of the map image only the dimensions go in, not its pixels.
void ConstructionScript::addGridFields(eng::Json& dump) const {
    dump.set("gridSize", gridSize);
    dump.set("tileGrid", tileGridJson());
    eng::Json map = eng::Json::object();
    map.set("width", cityMap.width);
    map.set("height", cityMap.height);
    dump.set("cityMap", map);
    eng::Json ter;
    // The terrain writes itself as text, so it is parsed back to nest as an object instead of a
    // quoted string.
    eng::Json::parse(terrain.toJson(), ter);
    dump.set("terrain", ter);
    dump.set("currentCol", colourJson(currentCol));
    dump.set("landCol", colourJson(landCol));
    dump.set("waterCol", colourJson(waterCol));
    dump.set("blockCol", colourJson(blockCol));
    dump.set("fertileCol", colourJson(fertileCol));
    dump.set("marbleCol", colourJson(marbleCol));
    dump.set("lumberCol", colourJson(lumberCol));
    dump.set("copperCol", colourJson(copperCol));
    dump.set("fishCol", colourJson(fishCol));
    dump.set("towerCol", colourJson(towerCol));
    dump.set("nothingCol", colourJson(nothingCol));
    dump.set("fertileAccess", fertileAccess);
    dump.set("fishAccess", fishAccess);
    dump.set("lumberAccess", lumberAccess);
    dump.set("marbleAccess", marbleAccess);
    dump.set("bronzeAccess", bronzeAccess);
    dump.set("towerAccess", towerAccess);
    dump.set("cityModel", cityModel);
}

void ConstructionScript::registerGridConsole(eng::Registry& reg) {
    using C = ConstructionScript;
    reg.bind("ConstructionScript.gridSetup", &C::gridSetup);
    // Wrapped so that the command needs no image argument and decodes the loaded cityMap again.
    // The lambda holds this, so the script has to outlive the binding.
    reg.bind("ConstructionScript.readGridImg", [this] { readGridImg(cityMap); });
    reg.bind("ConstructionScript.groundHeight", &C::groundHeight);
    reg.bind("ConstructionScript.mapCityName", &C::mapCityName);
    reg.bind("ConstructionScript.loadCityMap", &C::loadCityMap);
    reg.bind("ConstructionScript.loadCityModel", &C::loadCityModel);
}
