#pragma once
// The map painting tool: a top view of a city's map image in which the developer paints
// tile kinds pixel by pixel and saves the image as PNG.
#include <string>

#include "engine/Color.h"
#include "engine/Png.h"

namespace eng {
class Files;
}

namespace frontend {

class RegistrationScript {
  public:
    eng::Image regTexture;
    int imgSize = 0;
    Color32 currentCol{50, 200, 50, 255};
    std::string currentType = "land";
    bool registrating = false;
    // The top camera: its position over the image (pixels) and orthographic half-height.
    float camX = 0, camZ = 0, camHeight = 0, orthoSize = 40;

    // Loads the image to paint; false with a reason when it cannot be read.
    bool open(const std::string& pngPath, std::string* why);
    void startEndReg();
    void setTileType(const std::string& type);
    // Paints the pixel under a pointer at texture coordinates (u, v), v from the bottom.
    void check(float u, float v, bool hitSurface);
    // Writes the image whole as <outDir>/<name>.png; refuses to replace a shipped map unless allowed.
    bool saveImg(const std::string& outDir, const std::string& name, bool allowShippedOverwrite,
                 std::string* why);
    void resetImg();
    // Zoom by a step; the size never drops below 1.
    void zoom(float step);

    static bool colourOf(const std::string& type, Color32& out);
};

// Runs the tool in its own window for one city's map; returns the exit status.
int runMapTool(const std::string& city, const std::string& outDir, bool allowShippedOverwrite);

}  // namespace frontend
