/*
 * Draws a frame's list of 2D quads in few draw calls by taking icons, glyphs and plain fills from
 * one two-layer texture array, so that neighbouring quads of these kinds can share a call. After a
 * successful init, each draw first uploads what changed in the font and skin, then stages the
 * vertices into layer coordinates and groups them into runs, and lastly issues one call a run.
 * Staging depends on the atlas size and picture textures that the upload leaves behind, so that
 * order matters. A zero first program marks a batch without GL objects, for which drawing and
 * destruction do nothing.
 */
#include "frontend/ui/Batch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "frontend/Gl.h"
#include "frontend/Shader.h"
#include "frontend/Texture.h"
#include "frontend/ui/Font.h"
#include "frontend/ui/Skin.h"

namespace frontend::ui {

namespace {

// Colours are flat (one a quad, cheaper to a software rasteriser) except in the program for
// gradients, which defines COLOUR as smooth. Everything blends premultiplied (source × one costs
// a software rasteriser no multiply): the colour here, the atlas layers on upload.
const char* kVert = R"(
#ifndef COLOUR
#define COLOUR flat
#endif
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aLayer;
layout(location = 4) in vec4 aStretch;
layout(location = 5) in vec2 aStretchUv;
uniform highp vec2 uScreen;
out vec4 vUv;  // the texture coordinate at the corners' rate, then the pixel's place in the stretch
COLOUR out vec4 vColour;
flat out float vLayer;
flat out vec4 vStretch;  // the extra rate, then the stretch's size
void main() {
    vUv = vec4(aUv, aPos - aStretch.xy);
    vColour = vec4(aColour.rgb * aColour.a, aColour.a);
    vLayer = aLayer;
    vStretch = vec4(aStretchUv, aStretch.zw);
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Icons, glyphs (white texels whose alpha is the coverage), plain fills (the solid block) and
// nine-slice frames in one quad: past the stretch's start the coordinate gains its extra rate,
// up to the stretch's end (zero for everything but frames).
const char* kAtlasFrag = R"(
#ifndef COLOUR
#define COLOUR flat
#endif
in vec4 vUv;
COLOUR in vec4 vColour;
flat in float vLayer;
flat in vec4 vStretch;
uniform mediump sampler2DArray uLayers;
out vec4 fragColour;
void main() {
    vec2 uv = vUv.xy + vStretch.xy * clamp(vUv.zw, vec2(0.0), vStretch.zw);
    fragColour = texture(uLayers, vec3(uv, vLayer)) * vColour;
}
)";

// Picture textures keep straight alpha, so the texel is premultiplied here; the vertex colour
// already is, and the product of the two stays premultiplied as the blending needs. Its colour
// input is fixed as flat, so this must be linked with the vertex shader built without the smooth
// define.
const char* kPictureFrag = R"(
in vec4 vUv;
flat in vec4 vColour;
uniform sampler2D uPicture;
out vec4 fragColour;
void main() {
    vec4 t = texture(uPicture, vUv.xy);
    fragColour = vec4(t.rgb * t.a, t.a) * vColour;
}
)";

constexpr int kAtlasUnit = 0, kPictureUnit = 1;
// These are slices of the array texture and also the numbers staged into each vertex for the
// shader. The upload fills the first half of its clear buffer as the icon layer, so icons must
// stay at 0.
constexpr float kIconLayer = 0, kGlyphLayer = 1;

}  // namespace

// All layers of an array texture share one size, so it is the larger of the icon and glyph atlas
// along each axis. Both atlases sit at the layer's origin, which is why staging rescales their
// coordinates.
void layerSize(int atlasW, int atlasH, int& w, int& h) {
    w = std::max(atlasW, Font::kAtlasSize);
    h = std::max(atlasH, Font::kAtlasSize);
}

// Rewrites each quad's atlas coordinates into layer coordinates and joins consecutive quads of
// equal pass and texture into runs, without reordering, since blending depends on the order. Quads
// that go atlas, atlas, picture, atlas give three runs, with first and count 0 and 12, 12 and 6,
// 18 and 6.
void stage(const DrawList& d, int atlasW, int atlasH, const std::vector<unsigned>& pictureTexture,
           std::vector<Vertex>& out, std::vector<GpuRun>& runs) {
    out.resize(d.vertices.size());
    runs.clear();
    int lw = 0, lh = 0;
    layerSize(atlasW, atlasH, lw, lh);
    const float W = static_cast<float>(lw), H = static_cast<float>(lh), G = Font::kAtlasSize;
    // The share of the layer the icon atlas covers: an atlas 512 wide in a layer 1024 wide gives
    // 0.5, so its right edge, u = 1, becomes 0.5.
    const float au = static_cast<float>(atlasW) / W, av = static_cast<float>(atlasH) / H;
    const float gu = G / W, gv = G / H;
    for (const DrawCommand& c : d.commands) {
        unsigned tex = 0;
        // Values from -2 down carry a texture name directly: -7 means texture 5. At -1 the texture
        // stays 0, which leaves texel quads on the icon layer.
        if (c.picture <= -2) tex = static_cast<unsigned>(-2 - c.picture);
        if (c.picture >= 0 && static_cast<size_t>(c.picture) < pictureTexture.size())
            tex = pictureTexture[static_cast<size_t>(c.picture)];
        // Commands count indices, six a quad, while vertices come four a quad: first 12 and count
        // 18 cover quads 2 to 4. The last test stops at the end of the vertices if a command
        // reaches past them.
        for (uint32_t q = c.first / 6; q < (c.first + c.count) / 6 && q * 4 + 3 < d.vertices.size(); ++q) {
            const Vertex* in = &d.vertices[q * 4];
            Vertex* o = &out[q * 4];
            auto mode = static_cast<Mode>(static_cast<int>(in->mode));
            bool picture = mode == Mode::texel && tex != 0;
            bool shaded = false;
            // Corners of different colours need the smooth program, as the flat one would give
            // each triangle a single colour. A picture takes precedence over this and is drawn
            // flat.
            for (int k = 1; k < 4; ++k) shaded = shaded || in[k].rgba != in[0].rgba;
            Pass pass = picture ? Pass::picture : shaded ? Pass::shaded : Pass::atlas;
            for (int k = 0; k < 4; ++k) {
                o[k] = in[k];
                if (picture) continue;
                if (mode == Mode::texel) {
                    o[k].u *= au;
                    o[k].v *= av;
                    o[k].stretch.du *= au;
                    o[k].stretch.dv *= av;
                    // From here the mode field holds the layer number, which the shader reads as
                    // aLayer. The input's mode was read beforehand.
                    o[k].mode = kIconLayer;
                } else if (mode == Mode::glyph) {
                    o[k].u *= gu;
                    o[k].v *= gv;
                    o[k].mode = kGlyphLayer;
                } else {
                    // A fill samples one point, the middle of the solid block, at all four
                    // corners; a stretch left in place would move the coordinate away from it.
                    o[k].stretch = Stretch{};
                    o[k].u = Font::kSolidCentre * gu;
                    o[k].v = Font::kSolidCentre * gv;
                    o[k].mode = kGlyphLayer;
                }
            }
            unsigned runTex = picture ? tex : 0;
            // A run grows by count alone, so it can span several commands, provided their quads
            // follow one another without a gap.
            if (runs.empty() || runs.back().pass != pass || runs.back().texture != runTex)
                runs.push_back({pass, runTex, q * 6, 0});
            runs.back().count += 6;
        }
    }
}

const char* Batch::vertexSource() { return kVert; }
const char* Batch::atlasFragmentSource() { return kAtlasFrag; }
const char* Batch::pictureFragmentSource() { return kPictureFrag; }

Batch::~Batch() {
    // Init zeroes every program when it fails, so this also covers a batch that was never set up.
    // Otherwise the GL context must still be current.
    if (!programs_[0]) return;
    for (unsigned p : programs_) glDeleteProgram(p);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(1, &layers_);
    for (unsigned t : pictureTex_)
        if (t) glDeleteTextures(1, &t);
}

bool Batch::init() {
    programs_[static_cast<int>(Pass::atlas)] = buildProgram(kVert, kAtlasFrag);
    programs_[static_cast<int>(Pass::shaded)] = buildProgram(kVert, kAtlasFrag, "#define COLOUR smooth\n");
    programs_[static_cast<int>(Pass::picture)] = buildProgram(kVert, kPictureFrag);
    // One failed program fails them all: those that did build are deleted and every name is
    // zeroed, which is what draw and the destructor test.
    bool ok = programs_[0] && programs_[1] && programs_[2];
    for (unsigned& p : programs_) {
        if (!ok && p) glDeleteProgram(p);
        if (!ok) p = 0;
    }
    if (!ok) return false;
    for (int i = 0; i < 3; ++i) {
        uScreen_[i] = glGetUniformLocation(programs_[i], "uScreen");
        // A sampler's unit is stored in the program in use, so setting it once here lasts; draw
        // must bind its textures to the same units.
        glUseProgram(programs_[i]);
        if (i == static_cast<int>(Pass::picture))
            glUniform1i(glGetUniformLocation(programs_[i], "uPicture"), kPictureUnit);
        else
            glUniform1i(glGetUniformLocation(programs_[i], "uLayers"), kAtlasUnit);
    }
    glUseProgram(0);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array object records this binding, so it must be bound first. Draw later refills
    // the index buffer through it, but binds the vertex buffer itself because that binding is not
    // recorded.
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
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, stretch)));
    glEnableVertexAttribArray(5);
    // An attribute holds at most four floats, so the stretch's extra rate travels in a second one,
    // read from within the same struct.
    glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, stretch) + offsetof(Stretch, du)));
    glBindVertexArray(0);
    return true;
}

// Sends the full-width rows from top up to but not including bottom; a reversed or empty range
// sends nothing. Coverage goes into all four channels, so 128 becomes 128, 128, 128, 128: white,
// already premultiplied. The caller must have selected the atlas unit, as the bind here would
// otherwise disturb another.
void Batch::uploadGlyphRows(const Font& font, int top, int bottom) {
    top = std::clamp(top, 0, Font::kAtlasSize);
    bottom = std::clamp(bottom, top, Font::kAtlasSize);
    if (bottom == top) return;
    const size_t n = static_cast<size_t>(bottom - top) * Font::kAtlasSize;
    const uint8_t* cover = font.pixels().data() + static_cast<size_t>(top) * Font::kAtlasSize;
    rgba_.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        rgba_[i * 4 + 0] = rgba_[i * 4 + 1] = rgba_[i * 4 + 2] = rgba_[i * 4 + 3] = cover[i];
    }
    glBindTexture(GL_TEXTURE_2D_ARRAY, layers_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, top, static_cast<int>(kGlyphLayer), Font::kAtlasSize,
                    bottom - top, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
}

void Batch::upload(Font& font, Skin& skin) {
    glActiveTexture(GL_TEXTURE0 + kAtlasUnit);
    if (skin.atlasDirty || !layers_) {
        const eng::Image& a = skin.atlasImage();
        atlasW_ = a.empty() ? 1 : a.width;
        atlasH_ = a.empty() ? 1 : a.height;
        int lw = 0, lh = 0;
        layerSize(atlasW_, atlasH_, lw, lh);
        // New storage is made just when the layer size changes. That discards the glyph layer too,
        // so the whole glyph atlas is sent again, not merely its dirty rows.
        if (!layers_ || lw != layerW_ || lh != layerH_) {
            if (layers_) glDeleteTextures(1, &layers_);
            layerW_ = lw;
            layerH_ = lh;
            glGenTextures(1, &layers_);
            glBindTexture(GL_TEXTURE_2D_ARRAY, layers_);
            linearClamped(GL_TEXTURE_2D_ARRAY);
            // Zeros where neither atlas reaches; without art the icon layer is white, as the
            // stand-in texture was.
            std::vector<uint8_t> clear(static_cast<size_t>(lw) * lh * 4 * 2, 0);
            if (a.empty()) std::fill(clear.begin(), clear.begin() + static_cast<long>(clear.size() / 2), 255);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, lw, lh, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         clear.data());
            uploadGlyphRows(font, 0, Font::kAtlasSize);
            font.markUploaded();
        }
        if (!a.empty()) {
            rgba_.resize(a.rgba.size());
            for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
                const unsigned alpha = a.rgba[i + 3];
                // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 =
                // 100, and at alpha 255 it stays 200.
                for (size_t k = 0; k < 3; ++k)
                    rgba_[i + k] = static_cast<uint8_t>((a.rgba[i + k] * alpha + 127) / 255);
                rgba_[i + 3] = static_cast<uint8_t>(alpha);
            }
            glBindTexture(GL_TEXTURE_2D_ARRAY, layers_);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<int>(kIconLayer), a.width, a.height, 1,
                            GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
        }
        skin.atlasDirty = false;
    }
    if (font.dirty()) {
        uploadGlyphRows(font, font.dirtyTop(), font.dirtyBottom());
        font.markUploaded();
    }
    auto& pics = skin.pictures();
    // Indexed like the skin's pictures, which is how staging looks them up. A missing picture
    // keeps texture 0.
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
    if (!programs_[0]) return;
    // Done even for an empty list, so font and skin changes are still taken up. It must precede
    // staging.
    upload(font, skin);
    if (d.vertices.empty()) return;
    stage(d, atlasW_, atlasH_, pictureTex_, staged_, runs_);
    glViewport(0, 0, width, height);
    // Depth testing and culling stay off and blending stays on after the call, so whoever draws
    // next must set its own state.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // A fresh store each frame: the driver may still read last frame's.
    glBufferData(GL_ARRAY_BUFFER, static_cast<long>(staged_.size() * sizeof(Vertex)), staged_.data(),
                 GL_STREAM_DRAW);
    size_t quads = d.quads();
    if (quads > indexQuads_) {
        // The same two triangles per quad, made once for the largest frame so far.
        size_t n = std::max(quads, indexQuads_ * 2 + 1024);
        std::vector<uint32_t> idx(n * 6);
        for (size_t q = 0; q < n; ++q) {
            uint32_t b = static_cast<uint32_t>(q * 4);
            uint32_t* o = &idx[q * 6];
            // Corners must run around the quad, as the triangles are 0 1 2 and 0 2 3. Flat values
            // come from each triangle's last corner, here 2 and 3, so layer and stretch must agree
            // across the quad.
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
    glActiveTexture(GL_TEXTURE0 + kAtlasUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, layers_);
    glActiveTexture(GL_TEXTURE0 + kPictureUnit);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    unsigned current = 0;
    bool screenSet[3] = {false, false, false};
    for (const GpuRun& r : runs_) {
        const int p = static_cast<int>(r.pass);
        if (programs_[p] != current) {
            current = programs_[p];
            glUseProgram(current);
            // Uniforms belong to a program, so the screen size is set at each program's first use
            // in a frame, and again next frame in case it changed.
            if (!screenSet[p]) {
                glUniform2f(uScreen_[p], w, h);
                screenSet[p] = true;
            }
        }
        if (r.pass == Pass::picture) glBindTexture(GL_TEXTURE_2D, r.texture);
        // The last argument is a byte offset into the index buffer: first 12 starts at byte 48.
        glDrawElements(GL_TRIANGLES, static_cast<int>(r.count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<size_t>(r.first) * sizeof(uint32_t)));
        ++drawCalls_;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace frontend::ui
