#pragma once
#include <string>

namespace frontend {

// Reads the current frame buffer and writes it as a PNG, whole (temporary file, then rename).
bool saveScreenshot(const std::string& path, int width, int height, std::string* why);

}  // namespace frontend
