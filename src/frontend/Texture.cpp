/*
 * Creates two-dimensional OpenGL textures from byte pixels in memory; the image version passes its
 * RGBA data through the general one.
 */
#include "frontend/Texture.h"

#include "frontend/Gl.h"

namespace frontend {

void linearClamped(unsigned target) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

unsigned makeTexture(int w, int h, unsigned format, const void* data) {
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    linearClamped(GL_TEXTURE_2D);
    // Rows are tightly packed: with OpenGL's default alignment of 4, a GL_RED row 5 bytes wide
    // would be read as 8 and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const unsigned internal = format == GL_RED ? GL_R8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<int>(internal), w, h, 0, format, GL_UNSIGNED_BYTE, data);
    return id;
}

unsigned uploadTexture(const eng::Image& img) {
    return makeTexture(img.width, img.height, GL_RGBA, img.rgba.data());
}

}  // namespace frontend
