#pragma once
// The GL side of the interface: the icon atlas and the glyph atlas as the two layers of one
// array texture, so icons, glyphs and plain fills share one program that fetches one texel a
// pixel (a mode switch in the shader would fetch both on a software rasteriser); pictures have a
// program of their own. One VAO/VBO/index buffer; a DrawList goes out in a few calls.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/ui/DrawList.h"

namespace frontend::ui {

class Font;
class Skin;

// The programs: the atlas layers with one colour a quad, the same with colours shading across
// the quad (gradients), a picture's own texture.
enum class Pass : uint8_t { atlas, shaded, picture };

// What the GPU draws: the DrawList's quads with their texture coordinates moved into the layer
// they sample, in runs that share a program and a texture.
struct GpuRun {
    Pass pass = Pass::atlas;
    unsigned texture = 0;           // the picture's GL texture
    uint32_t first = 0, count = 0;  // indices
};

// The layer size for an icon atlas of w × h: both atlases fit.
void layerSize(int atlasW, int atlasH, int& w, int& h);
// Rewrites the list's vertices for the layered atlas (the mode field becomes the layer) and
// splits its commands into runs. `pictureTexture` gives a picture slot's texture, 0 when it has
// none (then the quad samples the atlas, as before its picture loads).
void stage(const DrawList& d, int atlasW, int atlasH, const std::vector<unsigned>& pictureTexture,
           std::vector<Vertex>& out, std::vector<GpuRun>& runs);

class Batch {
  public:
    ~Batch();
    bool init();
    // Uploads what changed (atlas, glyphs, new pictures) and draws the list over the frame.
    void draw(const DrawList& d, Font& font, Skin& skin, int width, int height);
    int drawCalls() const { return drawCalls_; }
    // The shader bodies, for the compile check of both GLSL dialects.
    static const char* vertexSource();
    static const char* atlasFragmentSource();  // COLOUR defined as smooth: the gradients' program
    static const char* pictureFragmentSource();

  private:
    unsigned programs_[3] = {0, 0, 0};  // by Pass
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    unsigned layers_ = 0;  // GL_TEXTURE_2D_ARRAY: 0 the icon atlas, 1 the glyphs
    int atlasW_ = 1, atlasH_ = 1, layerW_ = 0, layerH_ = 0;
    std::vector<unsigned> pictureTex_;
    std::vector<Vertex> staged_;
    std::vector<GpuRun> runs_;
    std::vector<uint8_t> rgba_;  // glyph rows widened to RGBA, the atlas premultiplied, for upload
    size_t indexQuads_ = 0;
    int uScreen_[3] = {-1, -1, -1};
    int drawCalls_ = 0;
    void upload(Font& font, Skin& skin);
    void uploadGlyphRows(const Font& font, int top, int bottom);
};

}  // namespace frontend::ui
