/*
 * Edits a square city map image in which the colour of a pixel says what a tile is. open loads a
 * PNG and turns it so that row 0 is the bottom; setTileType then picks the colour and check paints
 * the pixel that was hit, but only while registration is switched on. saveImg turns a copy back
 * and writes it out. Until then all edits stay in regTexture.
 */
#include "frontend/MapTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Files.h"
#include "engine/Log.h"

namespace frontend {

// Names must match exactly; for an unknown one out is left untouched.
bool RegistrationScript::colourOf(const std::string& type, Color32& out) {
    // The colour code of the city map images.
    static const std::pair<const char*, Color32> kinds[] = {
        {"land", {50, 200, 50, 255}},    {"water", {60, 50, 200, 255}}, {"block", {200, 5, 50, 255}},
        {"fertile", {10, 100, 10, 255}}, {"lumber", {90, 70, 0, 255}},  {"marble", {210, 200, 200, 255}},
        {"copper", {190, 150, 20, 255}}, {"fish", {40, 150, 250, 255}}, {"tower", {220, 220, 10, 255}},
        {"nothing", {0, 0, 0, 255}},
    };
    for (auto& [n, c] : kinds) {
        if (type == n) {
            out = c;
            return true;
        }
    }
    return false;
}

// Works on a local image until every check has passed, so a failed open keeps the map loaded
// before. why may be null.
bool RegistrationScript::open(const std::string& pngPath, std::string* why) {
    auto bytes = eng::Files::readAbsolute(pngPath);
    if (!bytes) {
        if (why) *why = "cannot read " + pngPath;
        return false;
    }
    eng::Image img;
    if (!eng::decodePng(*bytes, img, why)) return false;
    if (img.width != img.height) {
        if (why) *why = "the map image is not square";
        return false;
    }
    img.flipRows();  // row 0 is the bottom of the picture, as the grid reads it
    regTexture = std::move(img);
    imgSize = regTexture.width;
    camX = camZ = static_cast<float>(imgSize) / 2;
    return true;
}

// A toggle. The zoom is reset to 40 on entering only.
void RegistrationScript::startEndReg() {
    camHeight = 100;
    registrating = !registrating;
    if (registrating) orthoSize = 40;
}

void RegistrationScript::setTileType(const std::string& type) {
    currentType = type;
    Color32 c;
    if (colourOf(type, c)) currentCol = c;
}

void RegistrationScript::check(float u, float v, bool hitSurface) {
    if (!registrating) return;
    if (!hitSurface) {
        eng::log("Hit nothing!");
        return;
    }
    // Texture coordinates on the image's own size; a hit on the very edge stays inside.
    int x = std::clamp(static_cast<int>(std::floor(u * static_cast<float>(regTexture.width))), 0,
                       regTexture.width - 1);
    // At height 64, v = 0.5 gives row 32, and v = 1 gives 64, which is clamped to 63.
    int z = std::clamp(static_cast<int>(std::floor(v * static_cast<float>(regTexture.height))), 0,
                       regTexture.height - 1);
    if (regTexture.empty()) return;
    eng::log("set x" + std::to_string(x) + " z" + std::to_string(z) + " as " + currentType);
    regTexture.set(x, z, currentCol.r, currentCol.g, currentCol.b, currentCol.a);
}

// Fills the image with the colour of "land".
void RegistrationScript::resetImg() {
    for (int z = 0; z < regTexture.height; ++z)
        for (int x = 0; x < regTexture.width; ++x) regTexture.set(x, z, 50, 200, 50, 255);
}

// The view size never drops below 1: 2 with a step of -5 gives 1.
void RegistrationScript::zoom(float step) { orthoSize = std::max(1.0f, orthoSize + step); }

bool RegistrationScript::saveImg(const std::string& outDir, const std::string& name,
                                 bool allowShippedOverwrite, std::string* why) {
    namespace fs = std::filesystem;
    // The name becomes part of a path, so a slash or ".." could lead out of outDir.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        if (why) *why = "not a map name: " + name;
        return false;
    }
    std::error_code ec;
    fs::path shipped = fs::path(eng::Files::assetDir()) / "city maps";
    // Paths are resolved first, so a relative spelling or a link to the shipped folder is
    // recognised too.
    if (!allowShippedOverwrite && fs::weakly_canonical(outDir, ec) == fs::weakly_canonical(shipped, ec)) {
        if (why) *why = "refusing to replace a shipped map without --overwrite-shipped";
        return false;
    }
    // Flips a copy, so painting can go on after a save.
    eng::Image out = regTexture;
    out.flipRows();  // back to the file's top-down rows
    std::string bytes;
    // Encoding comes before any disk access, so a failure here creates no folder.
    if (!eng::encodePng(out, bytes, why)) return false;
    eng::Files files(outDir);
    if (!files.makeDirs(".")) {
        if (why) *why = "cannot create " + outDir;
        return false;
    }
    return files.writeAtomic(name + ".png", bytes, why);
}

}  // namespace frontend
