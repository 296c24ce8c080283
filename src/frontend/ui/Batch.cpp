#include "frontend/ui/Batch.h"

#include <cstddef>
#include <cstdint>

#include "frontend/Gl.h"
#include "frontend/Shader.h"
#include "frontend/Texture.h"
#include "frontend/ui/Font.h"
#include "frontend/ui/Skin.h"

namespace frontend::ui {

namespace {

const char* kVert = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
out float vMode;
void main() {
    vUv = aUv;
    vColour = aColour;
    vMode = aMode;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kFrag = R"(
in vec2 vUv;
in vec4 vColour;
in float vMode;
uniform sampler2D uTex;
uniform sampler2D uGlyph;
out vec4 fragColour;
void main() {
    if (vMode < 0.5) {
        fragColour = texture(uTex, vUv) * vColour;
    } else if (vMode < 1.5) {
        fragColour = vec4(vColour.rgb, vColour.a * texture(uGlyph, vUv).r);
    } else {
        fragColour = vColour;
    }
}
)";

}  // namespace

Batch::~Batch() {
    if (!program_) return;
    glDeleteProgram(program_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(1, &atlasTex_);
    glDeleteTextures(1, &glyphTex_);
    for (unsigned t : pictureTex_)
        if (t) glDeleteTextures(1, &t);
}

bool Batch::init() {
    program_ = buildProgram(kVert, kFrag);
    if (!program_) return false;
    uScreen_ = glGetUniformLocation(program_, "uScreen");
    uTex_ = glGetUniformLocation(program_, "uTex");
    uGlyph_ = glGetUniformLocation(program_, "uGlyph");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    auto at = [](size_t off) { return reinterpret_cast<const void*>(off); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), at(offsetof(Vertex, rgba)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, mode)));
    glBindVertexArray(0);
    return true;
}

void Batch::upload(Font& font, Skin& skin) {
    if (!glyphTex_) {
        glyphTex_ = makeTexture(Font::kAtlasSize, Font::kAtlasSize, GL_RED, font.pixels().data());
        font.markUploaded();
    } else if (font.dirty()) {
        glBindTexture(GL_TEXTURE_2D, glyphTex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Font::kAtlasSize, Font::kAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                        font.pixels().data());
        font.markUploaded();
    }
    if (skin.atlasDirty) {
        const eng::Image& a = skin.atlasImage();
        static const uint32_t white = 0xFFFFFFFFu;
        if (atlasTex_) glDeleteTextures(1, &atlasTex_);
        atlasTex_ = a.empty() ? makeTexture(1, 1, GL_RGBA, &white)
                              : makeTexture(a.width, a.height, GL_RGBA, a.rgba.data());
        skin.atlasDirty = false;
    }
    auto& pics = skin.pictures();
    if (pictureTex_.size() < pics.size()) pictureTex_.resize(pics.size(), 0);
    for (size_t i = 0; i < pics.size(); ++i) {
        PictureSlot& p = pics[i];
        if (p.missing || p.loaded) continue;
        pictureTex_[i] = makeTexture(p.image.width, p.image.height, GL_RGBA, p.image.rgba.data());
        p.image = eng::Image();  // the pixels live on the GPU now
        p.loaded = true;
    }
}

void Batch::draw(const DrawList& d, Font& font, Skin& skin, int width, int height) {
    drawCalls_ = 0;
    if (!program_) return;
    upload(font, skin);
    if (d.vertices.empty()) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(uScreen_, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(uTex_, 0);
    glUniform1i(uGlyph_, 1);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<long>(d.vertices.size() * sizeof(Vertex)), d.vertices.data(),
                 GL_STREAM_DRAW);
    size_t quads = d.quads();
    if (quads > indexQuads_) {
        // The same two triangles per quad, made once for the largest frame so far.
        size_t n = std::max(quads, indexQuads_ * 2 + 1024);
        std::vector<uint32_t> idx(n * 6);
        for (size_t q = 0; q < n; ++q) {
            uint32_t b = static_cast<uint32_t>(q * 4);
            uint32_t* o = &idx[q * 6];
            o[0] = b;
            o[1] = b + 1;
            o[2] = b + 2;
            o[3] = b;
            o[4] = b + 2;
            o[5] = b + 3;
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<long>(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
        indexQuads_ = n;
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphTex_);
    glActiveTexture(GL_TEXTURE0);
    for (const DrawCommand& c : d.commands) {
        unsigned tex = atlasTex_;
        if (c.picture <= -2) tex = static_cast<unsigned>(-2 - c.picture);
        if (c.picture >= 0 && static_cast<size_t>(c.picture) < pictureTex_.size() && pictureTex_[c.picture])
            tex = pictureTex_[static_cast<size_t>(c.picture)];
        glBindTexture(GL_TEXTURE_2D, tex);
        glDrawElements(GL_TRIANGLES, static_cast<int>(c.count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<size_t>(c.first) * sizeof(uint32_t)));
        ++drawCalls_;
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace frontend::ui
