#pragma once
// An RGBA image as an OpenGL texture (the world maps, the map tool's pictures).
#include "engine/Png.h"

namespace frontend {

// Uploads the image (rows as stored) with linear filtering and clamped edges; returns its id.
unsigned uploadTexture(const eng::Image& img);

}  // namespace frontend
