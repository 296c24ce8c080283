#pragma once
// Pixels as an OpenGL texture (the world maps, the map tool's pictures, the interface's atlases).
#include "engine/Png.h"

namespace frontend {

// Linear filtering and clamped edges for the texture bound to `target`.
void linearClamped(unsigned target);
// Uploads w x h pixels of `format` (GL_RED or GL_RGBA, bytes, rows as stored) with linear
// filtering and clamped edges; returns the texture's id.
unsigned makeTexture(int w, int h, unsigned format, const void* data);
// The same for an RGBA image.
unsigned uploadTexture(const eng::Image& img);

}  // namespace frontend
