#pragma once
// The GL side of the interface: one program, one VAO/VBO/index buffer, the icon atlas, the
// glyph atlas and the pictures as textures; draws a DrawList in a few calls.
#include <cstddef>
#include <vector>

#include "frontend/ui/DrawList.h"

namespace frontend::ui {

class Font;
class Skin;

class Batch {
  public:
    ~Batch();
    bool init();
    // Uploads what changed (atlas, glyphs, new pictures) and draws the list over the frame.
    void draw(const DrawList& d, Font& font, Skin& skin, int width, int height);
    int drawCalls() const { return drawCalls_; }

  private:
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    unsigned atlasTex_ = 0, glyphTex_ = 0;
    std::vector<unsigned> pictureTex_;
    size_t indexQuads_ = 0;
    int uScreen_ = -1, uTex_ = -1, uGlyph_ = -1;
    int drawCalls_ = 0;
    void upload(Font& font, Skin& skin);
};

}  // namespace frontend::ui
