#pragma once
// An RGBA image as an OpenGL texture, for pictures drawn through Dear ImGui.
#include "engine/Png.h"

namespace frontend {

// Uploads the image (rows as stored) with linear filtering and clamped edges; returns its id.
unsigned uploadTexture(const eng::Image& img);

}  // namespace frontend
