#include "frontend/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/Scene.h"
#include "frontend/Gl.h"
#include "frontend/Looks.h"
#include "frontend/Shader.h"
#include "frontend/Texture.h"

namespace frontend {

using namespace std::string_view_literals;

namespace {

// A sine's cheap stand-in, a parabola each half period (a software rasteriser's sin is dear
// per pixel): one text for both stages, so the near water's vertices and the far water's
// pixels make the same waves.
#define CITY_WAVE                                        \
    "float wave(float x) {\n"                            \
    "    x = fract(x * 0.15915494 + 0.5) * 2.0 - 1.0;\n" \
    "    return 4.0 * x * (1.0 - abs(x));\n"             \
    "}"

// The ground (7) and the far sea (8) where the haze is too thin to change a colour are drawn as
// 4 and 6 are, without working the haze out for every pixel.
#define CITY_KIND         \
    "#if MODE == 7\n"     \
    "#define KIND 4\n"    \
    "#elif MODE == 8\n"   \
    "#define KIND 6\n"    \
    "#else\n"             \
    "#define KIND MODE\n" \
    "#endif\n"

// Lighting and fog are worked out per vertex: the fragment stage only writes the colour, which
// keeps a software rasteriser's per-pixel work to a minimum. Each way of drawing (MODE) is its
// own program: a software rasteriser runs both sides of a branch, so a branch on a uniform
// would make every pixel pay for the ground's texture fetch and every vertex for the waves.
const char* kVert = R"(
#ifndef MODE
#define MODE 0
#endif
)" CITY_KIND R"(
const int uMode = KIND;
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec4 aColor;
layout(location=3) in vec4 iR0;
layout(location=4) in vec4 iR1;
layout(location=5) in vec4 iR2;
layout(location=6) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uLight;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform float uTime;
uniform float uFlatBeyond;
// Opaque instances (MODE 5) pass no alpha: one value less to set up for every triangle.
#if MODE == 5
out vec3 vColor;
#define COLOR_OUT vec3
#else
out vec4 vColor;
#define COLOR_OUT vec4
#endif
out vec2 vUV;
out float vFog;
#if KIND == 6
out float vAmp;
#elif KIND == 4
out float vLight;
#endif
)" CITY_WAVE R"(
void main() {
    vec3 p;
    vec3 n;
    vec4 c;
    if (uMode == 0 || uMode == 5) {
        // The placement's rows; the normal goes through its inverse transpose, which for a turn
        // times a stretch is the placement divided by the squared stretch along each axis.
        vec4 a = vec4(aPos, 1.0);
        p = vec3(dot(iR0, a), dot(iR1, a), dot(iR2, a));
        vec3 s2 = iR0.xyz * iR0.xyz + iR1.xyz * iR1.xyz + iR2.xyz * iR2.xyz;
        vec3 q = aNormal / max(s2, vec3(1e-6));
        n = vec3(dot(iR0.xyz, q), dot(iR1.xyz, q), dot(iR2.xyz, q));
        c = iColor * aColor;
    } else {
        p = aPos;
        n = aNormal;
        c = aColor;
    }
    if (uMode == 2) {
        float amp = aNormal.x;
        float a = uTime * 1.3 + p.x * 0.9 + p.z * 0.6;
        float b = uTime * 0.8 - p.x * 0.4 + p.z * 1.1;
        float w = 0.5 * wave(a) + 0.5 * wave(b);
        // The waves settle towards the distance where the sea is flat (MODE 6), so the two
        // meet without a gap; there they are under a pixel high.
        p.y += w * 0.04 * amp * clamp((uFlatBeyond - length(p - uEye)) / 15.0, 0.0, 1.0);
        float ca = wave(a + 1.5707963), cb = wave(b + 1.5707963);
        n = vec3(-0.18 * amp * (0.45 * ca - 0.2 * cb), 1.0, -0.18 * amp * (0.3 * ca + 0.55 * cb));
        c.rgb *= 0.94 + 0.1 * w * amp;
    }
    n = normalize(n);
    float d = max(dot(n, -uLight), 0.0);
    vec3 lit = c.rgb * (0.42 + 0.16 * (0.5 + 0.5 * n.y) + 0.52 * d);
    if (uMode == 3) lit = c.rgb;
    float f = clamp((length(p - uEye) - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
    vFog = f * f;
    // The far sea's two waves' phases in turns, half a turn on (as `wave` takes them): each
    // changes evenly over the surface, so it is interpolated exactly.
    vUV = uMode == 6 ? vec2(uTime * 1.3 + p.x * 0.9 + p.z * 0.6, uTime * 0.8 - p.x * 0.4 + p.z * 1.1) *
                               0.15915494 + 0.5
                     : aColor.xy;
#if KIND == 4
    // The ground takes its colour from its texture: here only its light, which is white (one
    // value to interpolate, not three), and the haze.
    vLight = 0.42 + 0.16 * (0.5 + 0.5 * n.y) + 0.52 * d;
#elif KIND == 6
    // The flat far sea is lit per pixel: here only its colour and its waves' height.
    vAmp = aNormal.x;
    vColor = c;
#else
    vColor = COLOR_OUT(vec4(mix(lit, uFogColor, vFog), c.a));
#endif
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* kFrag = R"(
#ifndef MODE
#define MODE 0
#endif
)" CITY_KIND R"(
#if MODE == 5
in vec3 vColor;
#else
in vec4 vColor;
#endif
in vec2 vUV;
in float vFog;
#if KIND == 6
in float vAmp;
#elif KIND == 4
in float vLight;
#endif
uniform vec3 uFogColor;
uniform sampler2D uGround;
uniform vec3 uLight;
uniform float uTime;
out vec4 frag;
)" CITY_WAVE R"(
void main() {
#if KIND == 4
    vec3 ground = texture(uGround, vUV).rgb * vLight;
#if MODE == 4
    frag = vec4(mix(ground, uFogColor, vFog), 1.0);
#else
    frag = vec4(ground, 1.0);
#endif
#elif KIND == 6
    // The same waves as the near water's vertices, from their phases at the pixel (vUV): a
    // few large flat triangles shaded this way cost a software rasteriser less than many small
    // ones. Each wave's height and slope (a quarter turn on) a quarter of `wave`'s.
    vec2 s = fract(vUV) * 2.0 - 1.0, c = fract(vUV + 0.25) * 2.0 - 1.0;
    vec2 h = s * (1.0 - abs(s)), slope = c * (1.0 - abs(c));
    float amp = vAmp;
    // The sun on the surface tilted by the slopes (by at most an eighth; left unnormalised,
    // the light is off by under 1.5 %), which is linear in them.
    vec2 k = -0.72 * vec2(0.45 * -uLight.x + 0.3 * -uLight.z, -0.2 * -uLight.x + 0.55 * -uLight.z);
    float d = max(-uLight.y + amp * dot(k, slope), 0.0);
    vec3 lit = vColor.rgb * ((0.94 + 0.2 * amp * (h.x + h.y)) * (0.58 + 0.52 * d));
#if MODE == 6
    frag = vec4(mix(lit, uFogColor, vFog), vColor.a);
#else
    frag = vec4(lit, vColor.a);
#endif
#elif MODE == 5
    frag = vec4(vColor, 1.0);
#else
    frag = vColor;
#endif
}
)";

void vertexAttribs() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vtx), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vtx), reinterpret_cast<void*>(sizeof(float) * 3));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vtx), reinterpret_cast<void*>(sizeof(float) * 6));
}

void instanceAttribs(unsigned vbo, size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t base = first * sizeof(Instance);
    for (int i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + sizeof(float) * 4 * static_cast<size_t>(i)));
        glVertexAttribDivisor(3 + i, 1);
    }
}

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool has(const std::vector<std::string>& v, const char* x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

uint32_t greyed(uint32_t rgb, float amount, float dark) {
    float r = static_cast<float>((rgb >> 16) & 255), g = static_cast<float>((rgb >> 8) & 255),
          b = static_cast<float>(rgb & 255), grey = (r + g + b) / 3;
    auto ch = [&](float c) {
        return static_cast<uint32_t>(std::clamp((c + (grey - c) * amount) * dark, 0.0f, 255.0f));
    };
    return ch(r) << 16 | ch(g) << 8 | ch(b);
}

uint32_t tinted(uint32_t rgb, uint32_t tint) {
    auto ch = [&](int sh, int tsh) { return ((rgb >> sh) & 255) * ((tint >> tsh) & 255) / 255; };
    return ch(16, 24) << 16 | ch(8, 16) << 8 | ch(0, 8);
}

float fract(float x) { return x - std::floor(x); }

}  // namespace

const char* Renderer::vertexSource() { return kVert; }
const char* Renderer::fragmentSource() { return kFrag; }

bool Renderer::init() {
#ifdef __GLIBC__
    // A software driver takes and frees megabytes of binning memory every frame: handing the
    // top of the heap back to the system each time costs page faults on the next frame.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
#endif
    for (int mode : kModes) {
        Program& p = programs_[static_cast<size_t>(mode)];
        std::string define = "#define MODE " + std::to_string(mode) + "\n";
        p.id = buildProgram(kVert, kFrag, define.c_str());
        if (!p.id) return false;
        p.viewProj = glGetUniformLocation(p.id, "uViewProj");
        p.light = glGetUniformLocation(p.id, "uLight");
        p.eye = glGetUniformLocation(p.id, "uEye");
        p.fogColor = glGetUniformLocation(p.id, "uFogColor");
        p.fog = glGetUniformLocation(p.id, "uFog");
        p.time = glGetUniformLocation(p.id, "uTime");
        p.flatBeyond = glGetUniformLocation(p.id, "uFlatBeyond");
        glUseProgram(p.id);
        glUniform1i(glGetUniformLocation(p.id, "uGround"), 0);
    }
    makeMeshes();
    for (Stream* st : {&roadStream_, &decalStream_}) {
        glGenVertexArrays(1, &st->vao);
        glGenBuffers(1, &st->vbo);
        glBindVertexArray(st->vao);
        glBindBuffer(GL_ARRAY_BUFFER, st->vbo);
        vertexAttribs();
    }
    glBindVertexArray(0);
    setFog(0x9CC4E0, 400, 900);
    return true;
}

void Renderer::shutdown() {
    for (Program& p : programs_) {
        if (p.id) glDeleteProgram(p.id);
        p.id = 0;
    }
}

void Renderer::useMode(int mode) { glUseProgram(programs_[static_cast<size_t>(mode)].id); }

void Renderer::uploadMesh(Mesh& m, const MeshData& d) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glGenBuffers(1, &m.instanceVbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<long>(d.verts.size() * sizeof(Vtx)), d.verts.data(),
                 GL_STATIC_DRAW);
    vertexAttribs();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<long>(d.idx.size() * sizeof(uint32_t)), d.idx.data(),
                 GL_STATIC_DRAW);
    instanceAttribs(m.instanceVbo, 0);
    // A second binding of the same shape for the static instance buffers of the ground.
    glGenVertexArrays(1, &m.staticVao);
    glBindVertexArray(m.staticVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    vertexAttribs();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBindVertexArray(0);
    m.indexCount = static_cast<int>(d.idx.size());
}

int Renderer::sidedIndex(Shape s) {
    switch (s) {
        case Shape::Box:
            return 0;
        case Shape::Walls:
            return 1;
        case Shape::Cyl:
            return 2;
        case Shape::Post:
            return 3;
        default:
            return -1;
    }
}

void Renderer::makeMeshes() {
    MeshData all;
    auto append = [&](const MeshData& d) {
        const Range r{static_cast<uint32_t>(all.idx.size()), static_cast<uint32_t>(d.idx.size())};
        const auto base = static_cast<uint32_t>(all.verts.size());
        all.verts.insert(all.verts.end(), d.verts.begin(), d.verts.end());
        for (uint32_t i : d.idx) all.idx.push_back(base + i);
        return r;
    };
    for (int s = 0; s < kShapes; ++s) {
        MeshData d = unitShape(static_cast<Shape>(s));
        uploadMesh(shapes_[static_cast<size_t>(s)], d);
        shapeRange_[static_cast<size_t>(s)] = append(d);
        int k = sidedIndex(static_cast<Shape>(s));
        if (k < 0) continue;
        for (int side = 0; side < 9; ++side)
            if (side != 4)
                sidedRange_[static_cast<size_t>(k * 9 + side)] = append(withoutFacesTurnedAway(d, side));
    }
    uploadMesh(allShapes_, all);
    for (Stream* st : {&opaqueInstances_, &glassInstances_}) glGenBuffers(1, &st->vbo);
}

// Writes a frame's data into the bound array buffer. The buffer only grows: re-allocating it
// every frame costs a software driver page faults.
void Renderer::streamInto(size_t& capacity, const void* data, size_t bytes) {
    if (bytes > capacity) {
        capacity = bytes + bytes / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<long>(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<long>(bytes), data);
}

void Renderer::drawBatch(unsigned vao, unsigned vbo, size_t& capacity) {
    batchInstances_.clear();
    for (auto [range, list] : batch_)
        batchInstances_.insert(batchInstances_.end(), list->begin(), list->end());
    if (batchInstances_.empty()) return;
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    streamInto(capacity, batchInstances_.data(), batchInstances_.size() * sizeof(Instance));
    size_t first = 0;
    for (auto [range, list] : batch_) {
        if (list->empty()) continue;
        instanceAttribs(vbo, first);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<int>(range.count), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<size_t>(range.first) * sizeof(uint32_t)),
                                static_cast<int>(list->size()));
        ++drawCalls_;
        triangles_ += static_cast<long>(range.count / 3) * static_cast<long>(list->size());
        first += list->size();
    }
    glBindVertexArray(0);
}

void Renderer::pickParts(const std::vector<Part>& look, int level, bool underway, float stageTop,
                         bool abandoned, bool lids, std::vector<Shape>& out) {
    // Which parts are drawn, first: a block under a drawn roof loses its hidden lid.
    drawnParts_.assign(look.size(), 0);
    for (size_t idx = 1; idx <= look.size(); ++idx) {
        const Part& part = look[idx - 1];
        // Far away a building is its main body and roof: the details would not show.
        if (level == 3 && (part.fine || idx > 2)) break;
        // Half way, the small things (columns, jars, fences) are left out.
        if (level == 2 && part.fine) continue;
        if (underway && (part.roof || part.y0 >= stageTop)) continue;
        if (abandoned && part.roof && idx % 2 == 0) continue;  // fallen roofs
        drawnParts_[idx - 1] = 1;
    }
    const std::vector<int>* lid = lids ? &lidsOf(look) : nullptr;
    out.assign(look.size(), Shape::Count);
    for (size_t i = 0; i < look.size(); ++i) {
        if (!drawnParts_[i]) continue;
        Shape shape = look[i].shape;
        if (lid && (*lid)[i] >= 0 && drawnParts_[static_cast<size_t>((*lid)[i])])
            shape = shape == Shape::Box ? Shape::Walls : Shape::Post;
        if (level > 0) {
            const Shape afar = shapeFromAfar(
                look[i], shape, level == 3 ? lodDistance : (level == 2 ? detailDistance : closeDistance));
            // Close by, a ball keeps the sides its size needs (see sidesFor).
            if (level > 1 || afar != Shape::Puff) shape = afar;
        }
        out[i] = shape;
    }
}

Renderer::LookEntry& Renderer::lookEntry(const std::vector<Part>& look) {
    auto [it, fresh] = lookIndex_.try_emplace(&look);
    LookEntry& e = it->second;
    if (fresh) {
        for (const Part& p : look) {
            e.x0 = std::min(e.x0, p.x0);
            e.z0 = std::min(e.z0, p.z0);
            e.x1 = std::max(e.x1, p.x1);
            e.z1 = std::max(e.z1, p.z1);
            e.top = std::max(e.top, p.y1);
            e.bottom = std::min(e.bottom, p.y0);
        }
    }
    return e;
}

Renderer::LookMeshes& Renderer::lookMeshes(LookEntry& e, float w, float d) {
    const auto step = [](float v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 255.0f) * 64));
    };
    auto [it, fresh] = e.sized.try_emplace(step(w) << 16 | step(d));
    if (fresh) {
        it->second.w = w;
        it->second.d = d;
        it->second.mesh.fill(-1);
    }
    return it->second;
}

float Renderer::nearestAt(const LookEntry& e, float w, float d, int level) const {
    if (level == 0) return 0;
    // The level is chosen by the distance to the middle of the footprint's base: a part may be
    // as much nearer as the furthest corner of the look's bounds is from there.
    const float rx = std::max(0.5f - e.x0, e.x1 - 0.5f) * w, rz = std::max(0.5f - e.z0, e.z1 - 0.5f) * d,
                ry = std::max(e.top, -e.bottom);
    const float start = level == 1 ? closeDistance : (level == 2 ? detailDistance : lodDistance);
    return std::max(start - std::sqrt(rx * rx + ry * ry + rz * rz), 1.0f);
}

int Renderer::lookMesh(const std::vector<Part>& look, LookMeshes& sized, int level, int side) {
    int& index = sized.mesh[static_cast<size_t>(level * 9 + side)];
    if (index >= 0) return index;
    // The parts in a footprint of 1 x 1 (x and z in fractions, y in tiles): the instance
    // stretches it to the building's width and depth.
    std::vector<Shape> shapes;
    pickParts(look, level, false, 1e9f, false, true, shapes);
    const float nearest = nearestAt(lookEntry(look), sized.w, sized.d, level);
    std::map<int, MeshData> units;
    MeshData d;
    std::vector<size_t> firstIndex(look.size() + 1, 0);
    for (size_t i = 0; i < look.size(); ++i) {
        firstIndex[i] = d.idx.size();
        if (shapes[i] == Shape::Count) continue;
        const Part& p = look[i];
        // A round part with no more sides than show at the nearest it can be.
        const int sides = sidesFor(p, shapes[i], sized.w, sized.d, nearest);
        MeshData& u = units[static_cast<int>(shapes[i]) * 8 + sides];
        if (u.verts.empty()) u = roundShape(shapes[i], sides);
        const M4 a = partInUnit(p);
        const float c[4] = {static_cast<float>((p.rgb >> 16) & 255) / 255.0f,
                            static_cast<float>((p.rgb >> 8) & 255) / 255.0f,
                            static_cast<float>(p.rgb & 255) / 255.0f, 1};
        appendPlaced(d, u, a, c);
    }
    firstIndex[look.size()] = d.idx.size();
    index = static_cast<int>(lookMeshes_.size());
    lookMeshes_.emplace_back();
    LookMesh& added = lookMeshes_.back();
    MeshData whole = withoutRepeatedFaces(withoutHiddenFaces(look, shapes, firstIndex, d, sized.w, sized.d,
                                                             nearest > 0 ? tilesPerPixel(nearest) : 0));
    // Over the building (side 4) every wall may show. The eye is above it on the other sides
    // (see addBuilding).
    const MeshData mesh = withoutFacesTurnedAwayFromAbove(whole, side);
    const auto base = static_cast<uint32_t>(looksData_.verts.size());
    added.range = {static_cast<uint32_t>(looksData_.idx.size()), static_cast<uint32_t>(mesh.idx.size())};
    looksData_.verts.insert(looksData_.verts.end(), mesh.verts.begin(), mesh.verts.end());
    for (uint32_t i : mesh.idx) looksData_.idx.push_back(base + i);
    looksChanged_ = true;
    return index;
}

MeshData Renderer::withoutHiddenFaces(const std::vector<Part>& look, const std::vector<Shape>& shapes,
                                      const std::vector<size_t>& firstIndex, const MeshData& d, float w,
                                      float depth, float pixel) {
    // A triangle lying inside (or on the surface of) another drawn block is never seen: the
    // block's own faces cover it. Blocks are solid but open below, so a face turned downwards
    // is kept unless that block stands on the ground. Of two equal blocks, both keep their faces.
    // From far enough away a block's face that shows less than a pixel wide outside the others
    // is left out too (see showsAsSliver).
    const float e = 1e-4f;
    auto inside = [&](const Part& b, const float* q) {
        return q[0] >= b.x0 - e && q[0] <= b.x1 + e && q[1] >= b.y0 - e && q[1] <= b.y1 + e &&
               q[2] >= b.z0 - e && q[2] <= b.z1 + e;
    };
    auto within = [&](const Part& a, const Part& b) {
        return a.x0 >= b.x0 - e && a.x1 <= b.x1 + e && a.y0 >= b.y0 - e && a.y1 <= b.y1 + e &&
               a.z0 >= b.z0 - e && a.z1 <= b.z1 + e;
    };
    // Which part each triangle belongs to.
    std::vector<size_t> partOf(d.idx.size() / 3, look.size());
    for (size_t i = 0; i < look.size(); ++i)
        for (size_t t = firstIndex[i]; t < firstIndex[i + 1]; t += 3) partOf[t / 3] = i;
    return keepTriangles(d, [&](size_t t) {
        const size_t i = partOf[t / 3];
        if (i == look.size()) return false;
        const float* v[3] = {d.verts[d.idx[t]].p, d.verts[d.idx[t + 1]].p, d.verts[d.idx[t + 2]].p};
        V3 a{v[0][0], v[0][1], v[0][2]}, b{v[1][0], v[1][1], v[1][2]}, c{v[2][0], v[2][1], v[2][2]};
        bool down = cross(b - a, c - a).y < -1e-6f;
        if (showsAsSliver(look, shapes, i, v[0], v[1], v[2], w, depth, pixel)) return false;
        for (size_t j = 0; j < look.size(); ++j) {
            if (j == i || (shapes[j] != Shape::Box && shapes[j] != Shape::Walls && shapes[j] != Shape::Lid))
                continue;
            const Part& block = look[j];
            if (within(block, look[i]) || (down && block.y0 > 0.01f)) continue;
            if (inside(block, v[0]) && inside(block, v[1]) && inside(block, v[2])) return false;
        }
        return true;
    });
}

void Renderer::beginFrame(int width, int height, uint32_t clear) {
    drawCalls_ = 0;
    triangles_ = 0;
    width_ = width;
    height_ = height;
    glViewport(0, 0, width, height);
    glClearColor(static_cast<float>((clear >> 16) & 255) / 255.0f,
                 static_cast<float>((clear >> 8) & 255) / 255.0f, static_cast<float>(clear & 255) / 255.0f,
                 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    // The view mirrors x (a left-handed world), which turns every face around.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    for (auto& g : grounds_) g.pendingWater = g.pendingGround = false;
    activeGround_ = -1;
    showGrid = false;
}

void Renderer::setViewProj(const M4& vp, V3 light, V3 eye) {
    eye_ = eye;
    vp_ = vp;
    V3 l = normalize(light);
    for (int mode : kModes) {
        const Program& p = programs_[static_cast<size_t>(mode)];
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, vp.m);
        glUniform3f(p.light, l.x, l.y, l.z);
        glUniform3f(p.eye, eye.x, eye.y, eye.z);
        glUniform1f(p.time, static_cast<float>(std::fmod(time_, 3600.0)));
        glUniform1f(p.flatBeyond, coarseDistance);
    }
    // The clip planes, for culling (rows of the matrix added and subtracted).
    for (int p = 0; p < 6; ++p) {
        int row = p / 2;
        float sgn = p % 2 ? -1.0f : 1.0f;
        for (int c = 0; c < 4; ++c) planes_[p][c] = vp(3, c) + sgn * vp(row, c);
        float len = std::sqrt(planes_[p][0] * planes_[p][0] + planes_[p][1] * planes_[p][1] +
                              planes_[p][2] * planes_[p][2]);
        if (len > 0)
            for (float& v : planes_[p]) v /= len;
    }
}

void Renderer::setFog(uint32_t rgb, float start, float end) {
    for (int mode : kModes) {
        const Program& p = programs_[static_cast<size_t>(mode)];
        glUseProgram(p.id);
        glUniform3f(p.fogColor, static_cast<float>((rgb >> 16) & 255) / 255.0f,
                    static_cast<float>((rgb >> 8) & 255) / 255.0f, static_cast<float>(rgb & 255) / 255.0f);
        glUniform2f(p.fog, start, end);
    }
    hazeStart_ = start;
    hazeEnd_ = end;
}

bool Renderer::sphereVisible(V3 c, float r) const {
    for (const auto& p : planes_)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    return true;
}

bool Renderer::boxVisible(float x0, float y0, float z0, float x1, float y1, float z1) const {
    for (const auto& p : planes_) {
        float x = p[0] >= 0 ? x1 : x0, y = p[1] >= 0 ? y1 : y0, z = p[2] >= 0 ? z1 : z0;
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
    }
    return true;
}

const GroundMesh* Renderer::ground(int slot) const {
    if (slot < 0 || slot > 1 || grounds_[static_cast<size_t>(slot)].size < 0) return nullptr;
    return &grounds_[static_cast<size_t>(slot)].mesh;
}

float Renderer::groundAt(float x, float z) const {
    if (activeGround_ < 0) return 0;
    return grounds_[static_cast<size_t>(activeGround_)].mesh.heightAt(x, z);
}

void Renderer::uploadGround(GroundGl& g, bool details) {
    auto buffers = [](unsigned& vao, unsigned& vbo, unsigned& ibo, const MeshData& d) {
        if (!vao) {
            glGenVertexArrays(1, &vao);
            glGenBuffers(1, &vbo);
            glGenBuffers(1, &ibo);
        }
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<long>(d.verts.size() * sizeof(Vtx)), d.verts.data(),
                     GL_STATIC_DRAW);
        vertexAttribs();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<long>(d.idx.size() * sizeof(uint32_t)),
                     d.idx.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
    };
    if (!details) {
        buffers(g.vao, g.vbo, g.ibo, g.mesh.ground);
        buffers(g.wvao, g.wvbo, g.wibo, g.mesh.water);
        if (!g.texture) glGenTextures(1, &g.texture);
        glBindTexture(GL_TEXTURE_2D, g.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.mesh.texSize, g.mesh.texSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     g.mesh.texture.data());
        linearClamped(GL_TEXTURE_2D);
        if (!g.textureFar) glGenTextures(1, &g.textureFar);
        glBindTexture(GL_TEXTURE_2D, g.textureFar);
        const int far = g.mesh.texSize * g.mesh.farTexels;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, far, far, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     g.mesh.textureFar.data());
        linearClamped(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The driver keeps its own copy of the large texture (a few MB for a 128-tile map).
        std::vector<uint32_t>().swap(g.mesh.textureFar);
    }
    for (int s = 0; s < kShapes; ++s) {
        for (auto [vbo, list] :
             {std::pair{&g.detailVbo[static_cast<size_t>(s)], &g.mesh.detail[static_cast<size_t>(s)]},
              std::pair{&g.farVbo[static_cast<size_t>(s)], &g.mesh.detailFar[static_cast<size_t>(s)]}}) {
            if (!*vbo) glGenBuffers(1, vbo);
            glBindBuffer(GL_ARRAY_BUFFER, *vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<long>(list->size() * sizeof(Instance)), list->data(),
                         GL_STATIC_DRAW);
        }
    }
}

void Renderer::drawTerrain(const TerrainSource& t, int slot) {
    if (t.size <= 0 || slot < 0 || slot > 1) return;
    GroundGl& g = grounds_[static_cast<size_t>(slot)];
    if (t.revision != g.revision || t.size != g.size) {
        g.mesh = buildGround(t);
        uploadGround(g, false);
        ++groundBuilds_;
        g.revision = t.revision;
        g.occupancy = t.occupancy;
        g.size = t.size;
    } else if (t.occupancy != g.occupancy) {
        buildDetails(t, g.mesh);
        uploadGround(g, true);
        g.occupancy = t.occupancy;
    }
    activeGround_ = slot;
    g.visible.clear();
    for (size_t c = 0; c < g.mesh.chunks.size(); ++c) {
        const GroundChunk& ch = g.mesh.chunks[c];
        if ((ch.count || ch.waterCount || ch.deepCount) &&
            boxVisible(ch.minX, ch.minY, ch.minZ, ch.maxX, ch.maxY + 2.5f, ch.maxZ))
            g.visible.push_back(static_cast<int>(c));
    }
    g.far.assign(g.mesh.chunks.size(), 0);
    g.hazy.assign(g.mesh.chunks.size(), 0);
    for (int c : g.visible) {
        const GroundChunk& ch = g.mesh.chunks[static_cast<size_t>(c)];
        g.far[static_cast<size_t>(c)] = beyond(ch, coarseDistance);
        g.hazy[static_cast<size_t>(c)] = !clearOfHaze(ch, eye_, hazeStart_, hazeEnd_);
    }
    // Drawn after the buildings, so the ground hidden under them is rejected early.
    g.pendingGround = true;
    g.pendingWater = true;
}

bool Renderer::beyond(const GroundChunk& ch, float distance) const {
    float cx = std::clamp(eye_.x, ch.minX, ch.maxX) - eye_.x,
          cz = std::clamp(eye_.z, ch.minZ, ch.maxZ) - eye_.z;
    float dy = eye_.y - ch.maxY;
    return cx * cx + cz * cz + dy * dy > distance * distance;
}

void Renderer::drawGround(GroundGl& g) {
    g.pendingGround = false;
    // Trees and rocks first, so the ground their crowns hide fails the depth test before it
    // is shaded: near chunks get the full set, far ones a crown for every other tile.
    g.nearby.clear();
    g.distant.clear();
    for (int c : g.visible) {
        const GroundChunk& ch = g.mesh.chunks[static_cast<size_t>(c)];
        float cx = std::clamp(eye_.x, ch.minX, ch.maxX) - eye_.x,
              cz = std::clamp(eye_.z, ch.minZ, ch.maxZ) - eye_.z;
        float dy = eye_.y - ch.maxY;
        (cx * cx + cz * cz + dy * dy < detailDistance * detailDistance ? g.nearby : g.distant).push_back(c);
    }
    drawDetails(g, false, g.nearby);
    drawDetails(g, true, g.distant);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g.vao);
    // Distant chunks are drawn from every other corner: small triangles cost a software
    // rasteriser dearly and add nothing at that size. They take their colours from the large
    // texture without filtering. Neighbouring ranges go in one call.
    // How each chunk is drawn this frame (0 not, 1 full, 2 half resolution), for the stitches.
    g.drawnAs.assign(g.mesh.chunks.size(), 0);
    for (int c : g.visible) {
        const GroundChunk& ch = g.mesh.chunks[static_cast<size_t>(c)];
        g.drawnAs[static_cast<size_t>(c)] =
            g.far[static_cast<size_t>(c)] && ch.coarseCount < ch.count ? 2 : 1;
    }
    int side = 1;
    while (static_cast<size_t>(side * side) < g.mesh.chunks.size()) ++side;
    // Chunks the haze does not reach are drawn by a program that leaves it out.
    for (auto group : {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
        const bool far = group.first, hazy = group.second;  // named, as lambdas below use them
        std::vector<std::pair<uint32_t, uint32_t>>& ranges = ranges_;
        ranges.clear();
        auto inGroup = [&](int c) {
            return (g.far[static_cast<size_t>(c)] != 0) == far &&
                   (g.hazy[static_cast<size_t>(c)] != 0) == hazy;
        };
        auto add = [&](uint32_t first, uint32_t count) {
            if (!ranges.empty() && ranges.back().second == first)
                ranges.back().second += count;
            else if (count)
                ranges.push_back({first, first + count});
        };
        for (int c : g.visible) {
            const GroundChunk& ch = g.mesh.chunks[static_cast<size_t>(c)];
            if (!inGroup(c)) continue;
            bool coarse = g.drawnAs[static_cast<size_t>(c)] == 2;
            add(coarse ? ch.coarseFirst : ch.first, coarse ? ch.coarseCount : ch.count);
        }
        // Where a chunk at half resolution meets one at full resolution.
        for (int c : g.visible) {
            const GroundChunk& ch = g.mesh.chunks[static_cast<size_t>(c)];
            if (g.drawnAs[static_cast<size_t>(c)] != 2 || !inGroup(c)) continue;
            const int cx = c % side, cz = c / side;
            const int next[4][2] = {{cx - 1, cz}, {cx + 1, cz}, {cx, cz - 1}, {cx, cz + 1}};
            for (size_t k = 0; k < 4; ++k) {
                auto [nx, nz] = std::pair{next[k][0], next[k][1]};
                if (nx < 0 || nz < 0 || nx >= side || nz >= side ||
                    g.drawnAs[static_cast<size_t>(nz * side + nx)] != 1)
                    continue;
                add(ch.stitchFirst[k], ch.stitchCount[k]);
            }
        }
        if (ranges.empty()) continue;
        useMode(hazy ? kGroundMode : kClearGroundMode);
        glBindTexture(GL_TEXTURE_2D, far && g.mesh.farTexels ? g.textureFar : g.texture);
        for (auto [first, end] : ranges) {
            glDrawElements(GL_TRIANGLES, static_cast<int>(end - first), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<size_t>(first) * sizeof(uint32_t)));
            ++drawCalls_;
            triangles_ += (end - first) / 3;
        }
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::drawDetails(GroundGl& g, bool far, const std::vector<int>& visible) {
    const auto& chunks = far ? g.mesh.detailFarChunks : g.mesh.detailChunks;
    const auto& vbos = far ? g.farVbo : g.detailVbo;
    useMode(kSolidMode);
    for (int s = 0; s < kShapes; ++s) {
        Mesh& m = shapes_[static_cast<size_t>(s)];
        bool bound = false;
        for (size_t i = 0; i < visible.size();) {
            const DetailChunk& a = chunks[static_cast<size_t>(visible[i])];
            uint32_t first = a.first[static_cast<size_t>(s)], end = first + a.count[static_cast<size_t>(s)];
            size_t j = i + 1;
            while (j < visible.size() &&
                   chunks[static_cast<size_t>(visible[j])].first[static_cast<size_t>(s)] == end)
                end += chunks[static_cast<size_t>(visible[j++])].count[static_cast<size_t>(s)];
            i = j;
            if (end == first) continue;
            if (!bound) {
                glBindVertexArray(m.staticVao);
                bound = true;
            }
            instanceAttribs(vbos[static_cast<size_t>(s)], first);
            glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<int>(end - first));
            ++drawCalls_;
            triangles_ += static_cast<long>(m.indexCount / 3) * static_cast<long>(end - first);
        }
    }
    glBindVertexArray(0);
}

void Renderer::drawWaterRanges(GroundGl& g, bool far, bool shallow, bool hazy) {
    // Near water works its haze out per vertex: one program for all of it.
    if (!far && !hazy) return;
    useMode(far ? (hazy ? kFarWaterMode : kClearFarWaterMode) : kWaterMode);
    ranges_.clear();
    for (int c : g.visible) {
        const GroundChunk& ch = g.mesh.chunks[static_cast<size_t>(c)];
        if ((g.far[static_cast<size_t>(c)] != 0) != far ||
            (far && (g.hazy[static_cast<size_t>(c)] != 0) != hazy))
            continue;
        uint32_t first = shallow ? (far ? ch.shallowCoarseFirst : ch.waterFirst)
                                 : (far ? ch.deepCoarseFirst : ch.deepFirst),
                 count = shallow ? (far ? ch.shallowCoarseCount : ch.waterCount)
                                 : (far ? ch.deepCoarseCount : ch.deepCount);
        if (!ranges_.empty() && ranges_.back().second == first)
            ranges_.back().second += count;
        else if (count)
            ranges_.push_back({first, first + count});
    }
    for (auto [first, end] : ranges_) {
        glDrawElements(GL_TRIANGLES, static_cast<int>(end - first), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(first) * sizeof(uint32_t)));
        ++drawCalls_;
        triangles_ += (end - first) / 3;
    }
}

void Renderer::drawWater() {
    for (auto& g : grounds_) {
        if (!g.pendingWater) continue;
        g.pendingWater = false;
        glBindVertexArray(g.wvao);
        // The water is opaque, the colour of the bed mixed into its own over the shallows: the
        // bed under the open sea is not drawn, and along the shore the land above the water
        // hides it. Near the eye the water's vertices move with the waves; further away it is
        // flat, two by two tiles a quad or more, and its waves are shaded per pixel.
        for (bool shallow : {false, true})
            for (bool far : {false, true})
                for (bool hazy : {false, true}) drawWaterRanges(g, far, shallow, hazy);
        glBindVertexArray(0);
    }
}

void Renderer::addBox(V3 base, V3 size, uint32_t rgb) {
    Instance in;
    fillInstance(in, translate(base) * scale(size), rgb);
    extra_[static_cast<size_t>(Shape::Box)].push_back(in);
}

void Renderer::addShape(Shape s, const M4& m, uint32_t rgb, float alpha, float shade) {
    Instance in;
    fillInstance(in, m, rgb, alpha, shade);
    if (alpha < 0.999f) {
        glass_[static_cast<size_t>(s)].push_back(in);
        return;
    }
    // Upright walls turned away from the eye are left out (see withoutFacesTurnedAway).
    int k = sidedIndex(s), side = k < 0 ? 4 : sideOfEye(m, eye_, -0.5f, -0.5f, 0.5f, 0.5f);
    (side == 4 ? opaque_[static_cast<size_t>(s)] : sided_[static_cast<size_t>(k * 9 + side)]).push_back(in);
}

void Renderer::quadOnGround(std::vector<Vtx>& out, float x0, float z0, float x1, float z1, uint32_t rgb,
                            float alpha, float lift) {
    float r = static_cast<float>((rgb >> 16) & 255) / 255.0f,
          g = static_cast<float>((rgb >> 8) & 255) / 255.0f, b = static_cast<float>(rgb & 255) / 255.0f;
    V3 p[4] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
    for (V3& q : p) q.y = groundAt(q.x, q.z) + lift;
    V3 n = normalize(cross(p[3] - p[0], p[1] - p[0]));
    if (n.y < 0) n = n * -1.0f;
    for (int k : {0, 3, 2, 0, 2, 1})
        out.push_back({{p[k].x, p[k].y, p[k].z}, {n.x, n.y, n.z}, {r, g, b, alpha}});
}

void Renderer::addDecal(float x, float z, float w, float d, uint32_t rgba, bool edge) {
    uint32_t rgb = rgba >> 8;
    float a = static_cast<float>(rgba & 255) / 255.0f;
    quadOnGround(decals_, x, z, x + w, z + d, rgb, a, 0.05f);
    if (!edge) return;
    const float e = 0.08f;
    uint32_t line = mixRgb(rgb, 0xFFFFFF, 0.3f);
    quadOnGround(decals_, x, z, x + w, z + e, line, 0.9f, 0.06f);
    quadOnGround(decals_, x, z + d - e, x + w, z + d, line, 0.9f, 0.06f);
    quadOnGround(decals_, x, z, x + e, z + d, line, 0.9f, 0.06f);
    quadOnGround(decals_, x + w - e, z, x + w, z + d, line, 0.9f, 0.06f);
}

float Renderer::headingOf(int id, V3 pos) {
    // Heading from the way a thing moved since the last frame (kept while it stands still).
    auto it = headings_.find(id);
    if (it == headings_.end()) {
        headings_[id] = {pos, 0};
        return 0;
    }
    V3 d = pos - it->second.first;
    if (d.x * d.x + d.z * d.z > 1e-6f) {
        it->second.second = std::atan2(d.x, d.z) * 180.0f / 3.14159265f;
        it->second.first = pos;
    }
    return it->second.second;
}

void Renderer::addSmoke(V3 top, int seed, uint32_t rgb, float strength) {
    // Puffs rise, grow, drift with the wind and thin out, over and over; far away a wisp.
    V3 d = top - eye_;
    int puffs =
        dot(d, d) > lodDistance * lodDistance ? 1 : (dot(d, d) > detailDistance * detailDistance ? 2 : 4);
    const bool close = dot(d, d) < closeDistance * closeDistance;
    for (int k = 0; k < puffs; ++k) {
        float ph = fract(static_cast<float>(time_) * 0.35f +
                         static_cast<float>(k) / static_cast<float>(puffs) + hash01(seed, k) * 0.2f);
        float s = (0.3f + ph * 0.9f) * strength;
        V3 at{top.x + ph * 0.9f + 0.1f * std::sin(static_cast<float>(k) * 2.1f), top.y + ph * 2.6f * strength,
              top.z + ph * 0.4f};
        // Close by a puff is a ball whose facets catch the light; from the default zoom on a disc
        // turned to the eye draws the same in a third of the triangles.
        const float alpha = 0.55f * (1 - ph), shade = 0.9f + 0.2f * (1 - ph);
        if (close)
            addShape(Shape::Blob, placeAt(at, {s, s * 0.8f, s}, static_cast<float>(k) * 40), rgb, alpha,
                     shade);
        else
            addShape(Shape::Billow, facingEye(at, s, s * 0.8f, eye_), rgb, alpha, shade);
    }
}

void Renderer::addFlames(const M4& world, float w0, float d0, float top, int seed) {
    // Tongues of fire over the roof, flickering, with a yellow heart and embers above.
    float t = static_cast<float>(time_);
    int n = static_cast<int>(std::clamp(w0 * d0, 3.0f, 7.0f));
    for (int i = 0; i < n; ++i) {
        float fx = (0.2f + 0.6f * hash01(seed, i, 1)) * w0, fz = (0.2f + 0.6f * hash01(seed, i, 2)) * d0;
        float flick = 0.7f + 0.3f * std::sin(t * 11.0f + static_cast<float>(i) * 1.7f) +
                      0.15f * std::sin(t * 23.0f + static_cast<float>(i));
        float h = (0.8f + 0.6f * hash01(seed, i, 3)) * flick;
        M4 base = world * translate({fx, top * 0.6f, fz}) * rotateY(hash01(seed, i, 5) * 60);
        // Fire gives its own light: brighter than the sun would make it. Slim tongues licking up
        // out of a wider yellow heart, so both show.
        addShape(Shape::Cone, base * scale({0.6f, h * 1.2f, 0.6f}), 0xF06010, 1, 1.4f);
        addShape(Shape::Cone, base * scale({0.85f, h * 0.55f, 0.85f}), 0xFFD040, 1, 1.4f);
        float ember = fract(t * 0.9f + hash01(seed, i, 4));
        addShape(Shape::Box,
                 base * translate({0.1f, h * 1.2f + ember * 1.2f, 0}) * scale({0.06f, 0.06f, 0.06f}),
                 0xFFB020, 1, 1.4f);
    }
}

Renderer::NodeInfo& Renderer::infoOf(const eng::SceneNode& n) {
    NodeInfo& c = nodeInfo_[n.id];
    if (!c.known || c.model != n.model) classify(c, n);
    return c;
}

void Renderer::classify(NodeInfo& c, const eng::SceneNode& n) {
    c = NodeInfo{};
    c.known = true;
    c.model = n.model;
    const std::string& m = n.model;
    auto numberAt = [&](size_t at) { return m.size() >= at ? std::atoi(m.c_str() + at) : 0; };
    if (m == "container"sv) {
        c.kind = NodeKind::Container;
    } else if (m.empty() || m == "battlefield"sv || startsWith(m, "cities/")) {
        c.kind = NodeKind::Skip;
    } else if (m.find("Zone") != std::string::npos) {
        c.kind = NodeKind::Zone;
        c.zoneCode = static_cast<uint8_t>((m.find("market") != std::string::npos ? 1 : 0) |
                                          (m.find("ireSta") != std::string::npos ? 2 : 0) |
                                          (m.find("ancy") != std::string::npos ? 4 : 0) |
                                          (m == "resourceZone"sv ? 8 : 0));
    } else if (startsWith(m, "bld:")) {
        c.kind = NodeKind::Building;
        c.number = std::atoi(m.c_str() + 4);
        size_t colon = m.find(':', 4);
        c.variant = colon == std::string::npos ? 0 : std::atoi(m.c_str() + colon + 1);
    } else if (m == "simpleRoad"sv || m == "properRoad"sv) {
        c.kind = NodeKind::Road;
        c.paved = m == "properRoad"sv;
    } else if (startsWith(m, "rubble")) {
        c.kind = NodeKind::Rubble;
        c.number = numberAt(7);
    } else if (startsWith(m, "walker")) {
        c.kind = NodeKind::Walker;
        c.number = numberAt(7);
    } else if (m == "ship"sv) {
        c.kind = NodeKind::Ship;
    } else if (startsWith(m, "soldier")) {
        c.kind = NodeKind::Soldier;
    } else if (startsWith(m, "arrow")) {
        c.kind = NodeKind::Arrow;
    } else if (m == "tower"sv) {
        // A battlefield's watch tower: the city's own Tower look on a 2x2 footprint.
        c.kind = NodeKind::Tower;
        c.number = 24;
    } else if (m == "selectionFrame"sv) {
        c.kind = NodeKind::Selection;
    } else {
        c.kind = NodeKind::Other;
    }
    if (c.kind == NodeKind::Building || c.kind == NodeKind::Tower) {
        c.look = &buildingLook(c.number, c.variant);
        c.entry = &lookEntry(*c.look);
        c.sized = nullptr;
        for (const Part& p : *c.look) {
            c.top = std::max(c.top, p.y1);
            c.bottom = std::min(c.bottom, p.y0);
            if (!c.tallest || p.y1 > c.tallest->y1) c.tallest = &p;
        }
    }
}

bool Renderer::layerWanted(NodeInfo& c, const eng::Scene& scene, const eng::SceneNode& n,
                           const std::vector<std::string>& layers) {
    if (c.layersKey != layersKey_ || c.layer != n.layer) {
        c.layer = n.layer;
        c.layersKey = layersKey_;
        c.layerOk = std::find(layers.begin(), layers.end(), n.layer) != layers.end();
    }
    if (c.layerOk || !n.layer.empty()) return c.layerOk;
    // Children without a layer of their own take their parent's.
    const eng::SceneNode* q = scene.get(n.parent);
    int guard = 0;
    while (q && q->layer.empty() && guard++ < 16) q = scene.get(q->parent);
    return q && std::find(layers.begin(), layers.end(), q->layer) != layers.end();
}

void Renderer::place(NodeInfo& c, eng::Vec3 pos, eng::Vec3 rot, eng::Vec3 size, const M4& parentM) {
    const uint64_t groundKey = groundBuilds_ * 4 + static_cast<uint64_t>(activeGround_ + 1);
    if (c.placed && c.groundKey == groundKey && c.pos == pos && c.rot == rot && c.scale == size &&
        std::memcmp(c.parentM.m, parentM.m, sizeof parentM.m) == 0)
        return;
    c.placed = true;
    c.groundKey = groundKey;
    c.pos = pos;
    c.rot = rot;
    c.scale = size;
    c.parentM = parentM;
    // A building's node stands on its footprint's low corner with its turned width and depth.
    c.quarter = (static_cast<int>(std::lround(rot.y / 90.0f)) % 4 + 4) % 4;
    c.w0 = c.quarter % 2 ? size.z : size.x;
    c.d0 = c.quarter % 2 ? size.x : size.z;
    c.centre = {pos.x + size.x / 2, pos.y, pos.z + size.z / 2};
    c.radius = 0.75f * std::max(size.x, size.z) + 1.5f;
    c.seen = {parentM(0, 3) + c.centre.x, parentM(1, 3) + c.centre.y + 1, parentM(2, 3) + c.centre.z};
    c.world = parentM * translate(c.centre) * rotateY(90.0f * static_cast<float>(c.quarter)) *
              translate({-c.w0 / 2, 0, -c.d0 / 2});
    c.stretched = c.world * scale({c.w0, 1, c.d0});
    // A plinth of stone where the building meets the ground on a slope.
    float g0 = groundAt(pos.x, pos.z), g1 = groundAt(pos.x + size.x, pos.z + size.z),
          g2 = groundAt(pos.x + size.x, pos.z), g3 = groundAt(pos.x, pos.z + size.z);
    c.onPlinth = std::min({g0, g1, g2, g3}) < pos.y - 0.03f;
    // Down to where the ground or the water hides its foot, and no further than half a tile.
    float foot = -0.5f;
    if (c.onPlinth && activeGround_ >= 0) {
        float x0 = 1e30f, z0 = 1e30f, x1 = -1e30f, z1 = -1e30f;
        for (float x : {0.0f, c.w0})
            for (float z : {0.0f, c.d0}) {
                const M4& m = c.world;
                float wx = m(0, 0) * x + m(0, 2) * z + m(0, 3), wz = m(2, 0) * x + m(2, 2) * z + m(2, 3);
                x0 = std::min(x0, wx);
                x1 = std::max(x1, wx);
                z0 = std::min(z0, wz);
                z1 = std::max(z1, wz);
            }
        float base = c.world(1, 3);
        foot =
            std::clamp(plinthFoot(grounds_[static_cast<size_t>(activeGround_)].mesh, x0, z0, x1, z1) - base,
                       -0.5f, -0.05f);
    }
    c.foot = foot;
    c.plinth =
        c.world * translate({c.w0 / 2, foot, c.d0 / 2}) * scale({c.w0 * 0.98f, 0.02f - foot, c.d0 * 0.98f});
    c.sized = &lookMeshes(*c.entry, c.w0, c.d0);
    // The corners of the look's bounds (with a little room, and the scaffolding's poles over the
    // top), in the world.
    const LookEntry& e = *c.entry;
    const float m = 0.05f, y0 = std::min(c.bottom, c.onPlinth ? -0.5f : 0.0f) - m, y1 = c.top + 0.4f;
    for (int k = 0; k < 3; ++k) {
        c.bounds[k] = 1e30f;
        c.bounds[k + 3] = -1e30f;
    }
    for (float x : {e.x0 - m, e.x1 + m})
        for (float y : {y0, y1})
            for (float z : {e.z0 - m, e.z1 + m}) {
                const M4& s = c.stretched;
                const float w[3] = {s(0, 0) * x + s(0, 1) * y + s(0, 2) * z + s(0, 3),
                                    s(1, 0) * x + s(1, 1) * y + s(1, 2) * z + s(1, 3),
                                    s(2, 0) * x + s(2, 1) * y + s(2, 2) * z + s(2, 3)};
                for (int k = 0; k < 3; ++k) {
                    c.bounds[k] = std::min(c.bounds[k], w[k]);
                    c.bounds[k + 3] = std::max(c.bounds[k + 3], w[k]);
                }
            }
}

float Renderer::plinthCover(const std::vector<Part>& look) {
    // The plinth's top: 0.01 to 0.99 of the footprint, 0.02 over the building's foot. Far away
    // only the first two parts that are not details are drawn.
    for (size_t i = 0; i < look.size() && i < 2; ++i) {
        const Part& p = look[i];
        if (p.fine) break;
        if (p.shape == Shape::Box && !p.roof && p.y0 <= 0.02f && p.y1 >= 0.02f && p.x0 <= 0.01f &&
            p.x1 >= 0.99f && p.z0 <= 0.01f && p.z1 >= 0.99f)
            return p.y1;
    }
    return 0;
}

void Renderer::addBuilding(const eng::SceneNode& n, NodeInfo& c, eng::Vec3 pos, eng::Vec3 size,
                           const M4& parentM) {
    place(c, pos, n.rot, size, parentM);
    if (!sphereVisible(c.seen, c.radius)) return;
    // Without flames or smoke rising from it, nothing of a building shows outside its bounds.
    const float* b = c.bounds;
    if (n.effects.empty() && !boxVisible(b[0], b[1], b[2], b[3], b[4], b[5])) return;
    const M4& world = c.world;
    const float w0 = c.w0, d0 = c.d0;
    const V3 centre = c.centre;
    BuildingState st = buildingState ? buildingState(n) : BuildingState{};
    bool preview = n.name == "preview"sv;
    bool scaffold = false, burning = false, smoke = false;
    for (const std::string& e : n.effects) {
        scaffold = scaffold || e == "scaffold"sv;
        burning = burning || e == "fire"sv;
        smoke = smoke || e == "smoke"sv;
    }
    const bool tintedLook = n.material == "tinted"sv, inactive = n.material == "inactive"sv;
    bool underway = !preview && (n.material == "construction"sv || scaffold);
    if (underway && st.progress < 0) st.progress = 0.5f;
    float dx = centre.x - eye_.x, dz = centre.z - eye_.z, dy = centre.y - eye_.y;
    float d2 = dx * dx + dy * dy + dz * dz;
    bool far = d2 > lodDistance * lodDistance, middle = d2 > detailDistance * detailDistance,
         close = d2 > closeDistance * closeDistance;
    const auto& look = *c.look;
    const float top = c.top;
    const bool usual = !underway && !st.abandoned && !preview && !inactive && !burning;
    // Its sides only, where the building's own floor covers its top: up to the floor's top, as
    // far away the floor is only its top, with no sides down to the plinth.
    const float cover = usual && c.onPlinth ? plinthCover(look) : 0;
    if (cover > 0)
        addShape(
            Shape::Walls,
            world * translate({w0 / 2, c.foot, d0 / 2}) * scale({w0 * 0.98f, cover - c.foot, d0 * 0.98f}),
            0xA89E8C);
    else if (c.onPlinth)
        addShape(Shape::Box, c.plinth, 0xA89E8C);
    float stageTop = 1e9f;
    int stage = 3;
    if (underway) {
        // Foundation, then walls rising in scaffolding, then the roof's frame.
        stage = st.progress < 0.34f ? 0 : (st.progress < 0.67f ? 1 : 2);
        stageTop = stage == 0 ? 0.12f : top * 0.45f;
        // Last the walls are up to the roof, which is a timber frame (drawn with the scaffolding).
        if (stage == 2) {
            stageTop = top;
            for (const Part& p : look)
                if (p.roof) stageTop = std::min(stageTop, p.y0 + 0.01f);
        }
    }
    const int level = far ? 3 : (middle ? 2 : (close ? 1 : 0));
    if (usual) {
        // The usual case: the whole building as one instance of its look's merged mesh.
        Instance in;
        fillInstance(in, c.stretched, tintedLook ? n.tint >> 8 : 0xFFFFFF);
        const LookEntry& e = *c.entry;
        // An eye as low as the building's top may see under the balls' sides: it gets every face.
        int side = eye_.y > c.bounds[4] ? sideOfEye(c.stretched, eye_, e.x0, e.z0, e.x1, e.z1) : 4;
        int mesh = c.sized->mesh[static_cast<size_t>(level * 9 + side)];
        if (mesh < 0) mesh = lookMesh(look, *c.sized, level, side);
        lookMeshes_[static_cast<size_t>(mesh)].inst.push_back(in);
        partShapes_.clear();
    } else {
        // A sagging roof or a see-through preview shows what is under it.
        pickParts(look, level, underway, stageTop, st.abandoned, !(underway || st.abandoned || preview),
                  partShapes_);
    }
    for (size_t i = 0; i < partShapes_.size(); ++i) {
        if (partShapes_[i] == Shape::Count) continue;
        const Part& part = look[i];
        Shape shape = partShapes_[i];
        uint32_t rgb = part.rgb;
        float alpha = 1, shade = 1;
        if (underway) rgb = stage == 0 ? 0xB8AE98 : mixRgb(rgb, 0xC8B08A, 0.5f);
        if (tintedLook) rgb = tinted(rgb, n.tint);
        if (inactive && !preview) rgb = greyed(rgb, 0.55f, 0.82f);
        if (st.abandoned) rgb = greyed(mixRgb(rgb, 0x9A8A74, 0.4f), 0.3f, 0.9f);
        if (burning) rgb = mixRgb(rgb, 0x2A2018, 0.55f);
        if (preview) {
            rgb = mixRgb(rgb, inactive ? 0xE03020 : 0x40D040, 0.55f);
            alpha = 0.85f;
        }
        float y0 = part.y0, y1 = underway ? std::min(part.y1, stageTop) : part.y1;
        if (st.abandoned && part.roof) {
            y0 -= 0.15f;  // the roof sags
            shade = 0.8f;
        }
        float sx = (part.x1 - part.x0) * w0, sy = y1 - y0, sz = (part.z1 - part.z0) * d0;
        M4 a;
        a(0, 0) = sx;
        a(1, 1) = sy;
        a(2, 2) = sz;
        a(0, 3) = part.x0 * w0 + 0.5f * sx;
        a(1, 3) = y0;
        a(2, 3) = part.z0 * d0 + 0.5f * sz;
        addShape(shape, world * a, rgb, alpha, shade);
    }
    int seed = static_cast<int>(pos.x * 131 + pos.z * 7);
    if (underway && !far) {
        // Scaffolding poles and planks, stones and timber waiting on the site.
        float h = stage == 0 ? 0.6f : stageTop + 0.35f;
        for (float cx : {0.03f, 0.97f})
            for (float cz : {0.03f, 0.97f})
                addShape(Shape::Box, world * translate({cx * w0, 0, cz * d0}) * scale({0.06f, h, 0.06f}),
                         0x7A5230);
        if (stage > 0) {
            addShape(Shape::Box,
                     world * translate({w0 / 2, h * 0.6f, 0.03f * d0}) * scale({w0, 0.04f, 0.12f}), 0x9A7040);
            addShape(Shape::Box,
                     world * translate({w0 / 2, h * 0.6f, 0.97f * d0}) * scale({w0, 0.04f, 0.12f}), 0x9A7040);
        }
        if (stage == 2)
            for (const Part& p : look) {
                if (!p.roof) continue;
                // Trusses across the ridge and the ridge beam; a hipped roof gets two crossing trusses.
                float x0 = p.x0 * w0, x1 = p.x1 * w0, z0 = p.z0 * d0, z1 = p.z1 * d0, h = p.y1 - p.y0;
                bool alongX = p.shape == Shape::Roof, hipped = p.shape == Shape::Pyramid;
                float len = alongX ? x1 - x0 : z1 - z0;
                int trusses = hipped ? 3 : std::max(2, static_cast<int>(len / 0.6f) + 1);
                for (int i = 0; i < trusses; ++i) {
                    float f = hipped
                                  ? 0.25f * static_cast<float>(i + 1)
                                  : 0.04f + 0.92f * static_cast<float>(i) / static_cast<float>(trusses - 1);
                    // Under a hipped roof the trusses away from the middle are lower.
                    float th = hipped ? h * (1 - 2 * std::fabs(f - 0.5f)) : h;
                    if (alongX || hipped)
                        addShape(Shape::Roof,
                                 world * translate({x0 + f * (x1 - x0), p.y0, (z0 + z1) / 2}) *
                                     scale({0.05f, th, z1 - z0}),
                                 0x9A7040);
                    if (!alongX)
                        addShape(Shape::RoofZ,
                                 world * translate({(x0 + x1) / 2, p.y0, z0 + f * (z1 - z0)}) *
                                     scale({x1 - x0, th, 0.05f}),
                                 0x9A7040);
                }
                if (!hipped)
                    addShape(Shape::Box,
                             world * translate({(x0 + x1) / 2, p.y1 - 0.05f, (z0 + z1) / 2}) *
                                 scale({alongX ? x1 - x0 : 0.06f, 0.05f, alongX ? 0.06f : z1 - z0}),
                             0x7A5230);
            }
        addShape(Shape::Box, world * translate({0.2f * w0, 0, -0.05f * d0}) * scale({0.3f, 0.18f, 0.2f}),
                 0xD8D2C4);
        addShape(Shape::Box, world * translate({0.75f * w0, 0, -0.05f * d0}) * scale({0.35f, 0.12f, 0.15f}),
                 0xA07040);
    }
    if (st.abandoned && !far) {
        addShape(Shape::Blob, world * translate({0.2f * w0, 0, 0.1f * d0}) * scale({0.3f, 0.15f, 0.25f}),
                 0x8A7A66);
        addShape(Shape::Blob, world * translate({0.85f * w0, 0, 0.6f * d0}) * scale({0.25f, 0.12f, 0.3f}),
                 0x7A6A58);
    }
    if (burning) {
        addFlames(world, w0, d0, top, seed);
        M4 c = world * translate({w0 / 2, top + 0.5f, d0 / 2});
        addSmoke({c(0, 3), c(1, 3), c(2, 3)}, seed, 0x3A3632, 1.3f);
    } else if (smoke && !preview && !far) {
        // A working kiln's smoke (from its tallest part), or the dust of new building work.
        if (underway) {
            M4 c = world * translate({w0 / 2, 0.2f, d0 / 2});
            addSmoke({c(0, 3), c(1, 3), c(2, 3)}, seed, 0xC8BCA4, 0.6f);
        } else {
            const Part* tall = c.tallest;
            M4 c =
                world * translate({(tall->x0 + tall->x1) / 2 * w0, tall->y1, (tall->z0 + tall->z1) / 2 * d0});
            addSmoke({c(0, 3), c(1, 3), c(2, 3)}, seed, 0x8A8A88, 0.7f);
        }
    }
}

const std::vector<int>& Renderer::lidsOf(const std::vector<Part>& look) {
    auto [it, fresh] = lids_.try_emplace(&look);
    if (!fresh) return it->second;
    // A part covers a block's top when it stands right on it and its base holds the whole top:
    // its own faces then hide the lid from every side the lid could be seen from.
    std::vector<int>& out = it->second;
    out.assign(look.size(), -1);
    auto rectBase = [](Shape s) {
        return s == Shape::Box || s == Shape::Roof || s == Shape::RoofZ || s == Shape::Pyramid;
    };
    for (size_t i = 0; i < look.size(); ++i) {
        const Part& p = look[i];
        if (p.shape != Shape::Box && p.shape != Shape::Cyl) continue;
        for (size_t j = 0; j < look.size(); ++j) {
            const Part& c = look[j];
            // A trunk's top is also hidden when it ends inside a crown.
            if (j != i && endsInsideCrown(p, c)) {
                out[i] = static_cast<int>(j);
                break;
            }
            bool fits = rectBase(c.shape) ||
                        (p.shape == Shape::Cyl && (c.shape == Shape::Cone || c.shape == Shape::Cyl));
            const float e = 1e-4f;
            if (j == i || !fits || std::fabs(c.y0 - p.y1) > 1e-3f || c.x0 > p.x0 + e || c.z0 > p.z0 + e ||
                c.x1 < p.x1 - e || c.z1 < p.z1 - e)
                continue;
            out[i] = static_cast<int>(j);
            break;
        }
    }
    return out;
}

void Renderer::addRubble(const eng::SceneNode& n, int k) {
    // A pile of broken wall, roof tiles and a column drum: each tile of a ruin is one pile.
    // Rubble is placed by the rules at its own position in the world, not its holder's.
    V3 at{n.pos.x, std::max(n.pos.y, groundAt(n.pos.x, n.pos.z)), n.pos.z};
    if (!sphereVisible(at, 1.5f)) return;
    float yaw = n.rot.y + static_cast<float>(k) * 37;
    M4 w = translate(at) * rotateY(yaw);
    int seed = static_cast<int>(at.x * 17 + at.z * 5);
    addShape(Shape::Blob, w * scale({0.95f, 0.35f + 0.1f * static_cast<float>(k), 0.9f}), 0x9A8E7C);
    addShape(Shape::Box, w * translate({-0.2f, 0.05f, 0.15f}) * rotateY(25) * scale({0.4f, 0.2f, 0.25f}),
             0xE6DECE);
    addShape(Shape::Box, w * translate({0.22f, 0.1f, -0.18f}) * rotateY(-40) * scale({0.3f, 0.12f, 0.22f}),
             0xA4503A);
    if (k % 2 == 0)
        addShape(Shape::Cyl,
                 w * translate({0.25f, 0, 0.25f}) * scale({0.14f, 0.3f + 0.2f * hash01(seed), 0.14f}),
                 0xF0ECE2);
    addShape(Shape::Blob, w * translate({-0.3f, 0, -0.25f}) * scale({0.3f, 0.18f, 0.3f}), 0x6E6658);
}

void Renderer::addWalker(const eng::SceneNode& n, int variant) {
    V3 at{n.pos.x + 0.5f, 0, n.pos.z + 0.5f};
    at.y = std::max(n.pos.y, groundAt(at.x, at.z));
    if (!sphereVisible({at.x, at.y + 0.3f, at.z}, 0.6f)) return;
    // A walk cycle: legs and arms swing, the body bobs with each step.
    float ph = static_cast<float>(time_) * 9.0f + static_cast<float>(n.id) * 1.3f;
    float sw = std::sin(ph), bob = std::fabs(std::cos(ph)) * 0.025f;
    M4 w = translate({at.x, at.y + bob, at.z}) * rotateY(n.rot.y);
    V3 d = at - eye_;
    if (dot(d, d) > detailDistance * detailDistance) {
        // Far away a walker is one instance of its look from afar, bobbing with the step.
        const std::vector<Part>& look = walkerLookFromAfar(variant);
        LookEntry& e = lookEntry(look);
        LookMeshes& sized = lookMeshes(e, 1, 1);
        Instance in;
        const M4 placed = w * translate({-0.5f, 0, -0.5f});
        fillInstance(in, placed, 0xFFFFFF);
        const int side = eye_.y > at.y + bob + e.top ? sideOfEye(placed, eye_, e.x0, e.z0, e.x1, e.z1) : 4;
        int mesh = sized.mesh[static_cast<size_t>(2 * 9 + side)];
        if (mesh < 0) mesh = lookMesh(look, sized, 2, side);
        lookMeshes_[static_cast<size_t>(mesh)].inst.push_back(in);
        return;
    }
    for (const FigurePart& p : walkerLook(variant)) {
        float dz = p.swing ? static_cast<float>(p.swing) * sw * 0.07f : 0;
        Shape shape = p.shape;
        // A carried sack a few pixels across needs no more than the five sides of a Puff.
        if (shape == Shape::Blob && sidesFor(boxOf(p), shape, 1, 1, std::sqrt(dot(d, d))) < 6)
            shape = Shape::Puff;
        addShape(shape, w * translate({p.x, p.y, p.z + dz}) * scale({p.sx, p.sy, p.sz}), p.rgb);
    }
}

void Renderer::addShip(const eng::SceneNode& n, V3 pos) {
    if (!sphereVisible(pos, 3)) return;
    // The rules turn a ship to face its next mark; moving, its course tells the same.
    float yaw = n.rot.y != 0 ? n.rot.y : headingOf(n.id, pos);
    float t = static_cast<float>(time_);
    float roll = std::sin(t * 1.4f + static_cast<float>(n.id)) * 0.04f;
    M4 w = translate({pos.x, kWaterLevel - 0.15f + roll, pos.z}) * rotateY(yaw);
    addShape(Shape::Box, w * scale({0.8f, 0.4f, 2.0f}), 0x6A3E1E);
    addShape(Shape::Pyramid, w * translate({0, 0, 1.0f}) * rotateY(0) * scale({0.8f, 0.4f, 0.6f}), 0x6A3E1E);
    addShape(Shape::Box, w * translate({0, 0.4f, 0}) * scale({0.84f, 0.06f, 2.05f}), 0xC8A060);
    addShape(Shape::Box, w * translate({0, 0.4f, -0.95f}) * scale({0.7f, 0.25f, 0.3f}), 0x8A5A2A);
    addShape(Shape::Cyl, w * translate({0, 0.4f, 0.15f}) * scale({0.08f, 2.0f, 0.08f}), 0x5A3A1A);
    // A square sail with a red stripe, bellied by the wind.
    float belly = 0.08f + 0.03f * std::sin(t * 2 + static_cast<float>(n.id));
    addShape(Shape::Box, w * translate({0, 1.0f, 0.15f + belly}) * scale({1.5f, 1.2f, 0.05f}), 0xF2EDE0);
    addShape(Shape::Box, w * translate({0, 1.45f, 0.17f + belly}) * scale({1.52f, 0.22f, 0.05f}), 0xB83A2A);
    addShape(Shape::Box, w * translate({0, 2.2f, 0.15f}) * scale({1.6f, 0.05f, 0.05f}), 0x5A3A1A);
    // Oars along both sides.
    for (int i = 0; i < 4; ++i)
        for (float side : {-1.0f, 1.0f})
            addShape(Shape::Box,
                     w * translate({side * 0.6f, 0.15f, -0.6f + 0.4f * static_cast<float>(i)}) *
                         scale({0.55f, 0.03f, 0.05f}),
                     0x8A5A2A);
}

void Renderer::addArrow(const eng::SceneNode& n, V3 pos) {
    float yaw = headingOf(n.id, pos);
    M4 w = translate(pos) * rotateY(yaw);
    addShape(Shape::Box, w * translate({0, 0, -0.35f}) * scale({0.04f, 0.04f, 0.7f}), 0x5A3A1A);
    addShape(Shape::Pyramid, w * translate({0, -0.03f, 0.35f}) * scale({0.08f, 0.12f, 0.08f}), 0x404040);
    addShape(Shape::Box, w * translate({0, 0, -0.35f}) * scale({0.14f, 0.1f, 0.12f}), 0xF0F0F0);
}

void Renderer::addSoldier(const eng::SceneNode& n, const M4& world) {
    // A hoplite: tunic in his side's colour, head, shield and spear. Attacking, he leans
    // into the enemy and thrusts; marching, he bobs with the step.
    bool ours = startsWith(n.model, "soldierPlayer");
    uint32_t tunic = ours ? 0x2050B0 : 0xB02020;
    float lean = n.anim == "attacking" ? 0.12f : 0.0f;
    float bob = n.anim == "marching" ? 0.05f : 0.0f;
    auto box = [&](V3 base, V3 size, uint32_t rgb) {
        addShape(Shape::Box, world * translate(base) * scale(size), rgb);
    };
    box({0, bob, lean}, {0.35f, 0.9f, 0.3f}, tunic);
    box({0, 0.9f + bob, lean}, {0.2f, 0.2f, 0.2f}, 0xD8B080);
    box({0, 1.1f + bob, lean}, {0.22f, 0.12f, 0.22f}, ours ? 0xC8A040 : 0x6A6A6A);
    box({0.22f, 0.25f + bob, 0.1f + lean}, {0.06f, 0.5f, 0.45f}, ours ? 0xC8A040 : 0x8A5A30);
    box({-0.22f, 0.3f + bob, 0.2f + 2 * lean}, {0.04f, 0.04f, 1.4f}, 0x6A4A2A);
}

void Renderer::addRoad(const eng::SceneNode& n, bool paved) {
    // Roads lie on the ground as strips: packed earth, or paving with a kerb of darker stones.
    float x = n.pos.x - 0.5f, z = n.pos.z - 0.5f;
    int ix = static_cast<int>(std::floor(x)), iz = static_cast<int>(std::floor(z));
    float v = hash01(ix, iz, 5);
    if (!paved) {
        quadOnGround(roads_, x, z, x + 1, z + 1, mixRgb(0xB89C6C, 0xB0945F, v), 1, 0.03f);
    } else {
        quadOnGround(roads_, x, z, x + 1, z + 1, mixRgb(0xAEA99C, 0xA4A094, v), 1, 0.035f);
    }
}

void Renderer::addZoneTile(const eng::SceneNode& n, uint8_t code) {
    // Overlay tiles stand on their low corner and stretch along z over a run of tiles; they lie
    // on the ground as a tint, with an edge line where the zone ends.
    uint32_t c = 0xE0C040;
    bool market = code & 1, fire = code & 2, fancy = code & 4;
    if (market) c = 0xE6C800;
    if (fire) c = market ? 0x9ADC80 : 0x5AE1FF;
    if (fancy) c = market || fire ? 0xFFA0B0 : 0xFF78E1;
    if (code & 8) c = 0xFFFFFF;
    float x0 = n.pos.x, z0 = n.pos.z, len = std::max(1.0f, n.scale.z);
    if (!sphereVisible({x0 + 0.5f, n.pos.y, z0 + len / 2}, len)) return;
    quadOnGround(decals_, x0, z0, x0 + 1, z0 + len, c, 0.42f, 0.07f);
    int size = activeGround_ >= 0 ? grounds_[static_cast<size_t>(activeGround_)].mesh.size : 0;
    if (size <= 0 || zoneGrid_.size() != static_cast<size_t>(size * size)) return;
    int ix = static_cast<int>(x0), iz0 = static_cast<int>(z0), iz1 = iz0 + static_cast<int>(len);
    auto same = [&](int x, int z) {
        return x >= 0 && z >= 0 && x < size && z < size &&
               zoneGrid_[static_cast<size_t>(x * size + z)] == code;
    };
    const float e = 0.09f;
    uint32_t line = mixRgb(c, 0xFFFFFF, 0.35f);
    for (int z = iz0; z < iz1; ++z) {
        float fz = static_cast<float>(z), fx = static_cast<float>(ix);
        if (!same(ix - 1, z)) quadOnGround(decals_, fx, fz, fx + e, fz + 1, line, 0.85f, 0.08f);
        if (!same(ix + 1, z)) quadOnGround(decals_, fx + 1 - e, fz, fx + 1, fz + 1, line, 0.85f, 0.08f);
        if (!same(ix, z - 1)) quadOnGround(decals_, fx, fz, fx + 1, fz + e, line, 0.85f, 0.08f);
        if (!same(ix, z + 1)) quadOnGround(decals_, fx, fz + 1 - e, fx + 1, fz + 1, line, 0.85f, 0.08f);
    }
}

void Renderer::addSelection(const eng::SceneNode& n) {
    // A glowing outline around the footprint, pulsing gently.
    float a = 0.75f + 0.25f * std::sin(static_cast<float>(time_) * 5);
    float x = n.pos.x, z = n.pos.z, w = n.scale.x, d = n.scale.z, e = 0.12f;
    uint32_t c = 0xFFE870;
    quadOnGround(decals_, x - e, z - e, x + w + e, z, c, a, 0.12f);
    quadOnGround(decals_, x - e, z + d, x + w + e, z + d + e, c, a, 0.12f);
    quadOnGround(decals_, x - e, z, x, z + d, c, a, 0.12f);
    quadOnGround(decals_, x + w, z, x + w + e, z + d, c, a, 0.12f);
    for (float cx : {x, x + w})
        for (float cz : {z, z + d})
            addShape(Shape::Box, translate({cx, groundAt(cx, cz), cz}) * scale({0.1f, 1.2f, 0.1f}), c, 0.6f);
}

void Renderer::addShoals() {
    // Fish flick silver at the surface of the fishing grounds.
    if (activeGround_ < 0) return;
    const GroundMesh& g = grounds_[static_cast<size_t>(activeGround_)].mesh;
    float t = static_cast<float>(time_);
    for (size_t i = 0; i < g.shoals.size(); ++i) {
        V3 p = g.shoals[i];
        if (!sphereVisible(p, 1)) continue;
        for (int k = 0; k < 3; ++k) {
            float ph = t * 0.7f + static_cast<float>(i) * 0.37f + static_cast<float>(k) * 2.1f;
            V3 at{p.x + 0.35f * std::sin(ph), kWaterLevel + 0.01f, p.z + 0.35f * std::cos(ph * 0.8f)};
            addShape(Shape::Blob, placeAt(at, {0.09f, 0.04f, 0.22f}, ph * 57.3f), 0xD8E4EC);
        }
        // A ripple spreading on the surface, over the crests of the waves (the water hides what
        // lies under it).
        float ring = fract(t * 0.4f + static_cast<float>(i) * 0.21f), r = 0.2f + ring * 0.3f,
              y = kWaterLevel + 0.04f, a = 0.35f * (1 - ring);
        const float c[3] = {0xE8 / 255.0f, 0xF4 / 255.0f, 0xF8 / 255.0f};
        const V3 q[4] = {
            {p.x - r, y, p.z - r}, {p.x + r, y, p.z - r}, {p.x + r, y, p.z + r}, {p.x - r, y, p.z + r}};
        for (int k : {0, 3, 2, 0, 2, 1})
            decals_.push_back({{q[k].x, y, q[k].z}, {0, 1, 0}, {c[0], c[1], c[2], a}});
    }
}

void Renderer::drawDecals(Stream& st, std::vector<Vtx>& verts, bool blend) {
    if (verts.empty()) return;
    useMode(kPlainMode);
    glBindVertexArray(st.vao);
    glBindBuffer(GL_ARRAY_BUFFER, st.vbo);
    streamInto(st.capacity, verts.data(), verts.size() * sizeof(Vtx));
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -2);
    glDisable(GL_CULL_FACE);
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(verts.size()));
    ++drawCalls_;
    triangles_ += static_cast<long>(verts.size() / 3);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void Renderer::drawScene(const eng::Scene& scene, const std::vector<std::string>& layers) {
    for (int s = 0; s < kShapes; ++s) {
        opaque_[static_cast<size_t>(s)].swap(extra_[static_cast<size_t>(s)]);
        for (int side = 0; side < 9 && s < 4; ++side) sided_[static_cast<size_t>(s * 9 + side)].clear();
        extra_[static_cast<size_t>(s)].clear();
        glass_[static_cast<size_t>(s)].clear();
    }
    roads_.clear();
    for (LookMesh& l : lookMeshes_) l.inst.clear();
    // Zone tiles first into a grid, so each can tell where its zone ends.
    int size = activeGround_ >= 0 ? grounds_[static_cast<size_t>(activeGround_)].mesh.size : 0;
    zoneGrid_.assign(static_cast<size_t>(std::max(size, 0) * std::max(size, 0)), 0);
    if (layers != lastLayers_) {
        lastLayers_ = layers;
        ++layersKey_;
    }
    // Whether every parent is shown, and their moves and turns.
    auto parentsShown = [&](const eng::SceneNode& n, M4* parentM) {
        const eng::SceneNode* p = scene.get(n.parent);
        int guard = 0;
        while (p && guard++ < 16) {
            if (!p->visible) return false;
            if (parentM && (p->pos.x != 0 || p->pos.y != 0 || p->pos.z != 0 || p->rot.y != 0))
                *parentM = translate({p->pos.x, p->pos.y, p->pos.z}) * rotateY(p->rot.y) * *parentM;
            p = scene.get(p->parent);
        }
        return true;
    };
    zones_.clear();
    for (auto& [id, n] : scene.nodes()) {
        NodeInfo& c = infoOf(n);
        if (c.kind == NodeKind::Container) {
            if (n.visible && n.anim == "ruin"sv && has(n.effects, "smoke")) {
                // Dust still rising from a building that has just collapsed.
                V3 at{n.pos.x + n.scale.x / 2, n.pos.y + 0.2f, n.pos.z + n.scale.z / 2};
                if (sphereVisible(at, 4)) addSmoke(at, n.id, 0xB8AC96, 1.2f);
            }
            continue;
        }
        if (!n.visible || c.kind == NodeKind::Skip || !layerWanted(c, scene, n, layers)) continue;
        M4 parentM;
        if (n.parent && !parentsShown(n, c.kind == NodeKind::Zone ? nullptr : &parentM)) continue;
        switch (c.kind) {
            case NodeKind::Zone: {
                zones_.push_back({&n, c.zoneCode});
                int x = static_cast<int>(n.pos.x), z0 = static_cast<int>(n.pos.z);
                for (int z = z0; z < z0 + static_cast<int>(std::max(1.0f, n.scale.z)); ++z)
                    if (x >= 0 && z >= 0 && x < size && z < size)
                        zoneGrid_[static_cast<size_t>(x * size + z)] = c.zoneCode;
                break;
            }
            case NodeKind::Building:
                addBuilding(n, c, n.pos, n.scale, parentM);
                break;
            case NodeKind::Road:
                if (sphereVisible({n.pos.x, n.pos.y, n.pos.z}, 1)) addRoad(n, c.paved);
                break;
            case NodeKind::Rubble:
                addRubble(n, c.number);
                break;
            case NodeKind::Walker:
                addWalker(n, c.number);
                break;
            case NodeKind::Ship:
                addShip(n, {parentM(0, 3) + n.pos.x, parentM(1, 3) + n.pos.y, parentM(2, 3) + n.pos.z});
                break;
            case NodeKind::Soldier: {
                M4 world = parentM * translate({n.pos.x, n.pos.y, n.pos.z}) * rotateY(n.rot.y);
                if (n.rot.x != 0) world = world * M4{{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}};
                addSoldier(n, world);
                break;
            }
            case NodeKind::Arrow:
                addArrow(n, {parentM(0, 3) + n.pos.x, parentM(1, 3) + n.pos.y, parentM(2, 3) + n.pos.z});
                break;
            case NodeKind::Tower:
                addBuilding(n, c, {n.pos.x - 1, n.pos.y, n.pos.z - 1}, {2, 1, 2}, parentM);
                break;
            case NodeKind::Selection:
                addSelection(n);
                break;
            default: {
                M4 world = parentM * translate({n.pos.x, n.pos.y, n.pos.z}) * rotateY(n.rot.y);
                addShape(Shape::Box, world * scale({n.scale.x * 0.8f, n.scale.y * 0.8f, n.scale.z * 0.8f}),
                         0xB0A090);
            }
        }
    }
    // Forget the nodes that are gone.
    if (nodeInfo_.size() > scene.size() + 1024)
        std::erase_if(nodeInfo_, [&](const auto& kv) { return scene.get(kv.first) == nullptr; });
    for (auto [z, code] : zones_) addZoneTile(*z, code);
    if (showGrid && activeGround_ >= 0) {
        // A faint grid around the preview while placing.
        int cx = static_cast<int>(gridCentre.x), cz = static_cast<int>(gridCentre.z);
        for (int x = cx - 8; x <= cx + 8; ++x)
            quadOnGround(decals_, static_cast<float>(x) - 0.02f, static_cast<float>(cz - 8),
                         static_cast<float>(x) + 0.02f, static_cast<float>(cz + 8), 0xFFFFFF, 0.22f, 0.06f);
        for (int z = cz - 8; z <= cz + 8; ++z)
            quadOnGround(decals_, static_cast<float>(cx - 8), static_cast<float>(z) - 0.02f,
                         static_cast<float>(cx + 8), static_cast<float>(z) + 0.02f, 0xFFFFFF, 0.22f, 0.06f);
    }
    addShoals();
    // The buildings first: they hide most of what stands behind or under them (plinths,
    // walkers, the ground), which then fails the depth test before it is shaded.
    useMode(kSolidMode);
    drawLooksNearFirst();
    batch_.clear();
    for (size_t s = 0; s < opaque_.size(); ++s) batch_.push_back({shapeRange_[s], &opaque_[s]});
    for (size_t k = 0; k < sided_.size(); ++k) batch_.push_back({sidedRange_[k], &sided_[k]});
    drawBatch(allShapes_.vao, opaqueInstances_.vbo, opaqueInstances_.capacity);
    // Roads lie on the ground, lifted and pulled towards the eye: drawn before it, the ground
    // they cover fails the depth test instead of being shaded and then painted over.
    drawDecals(roadStream_, roads_, false);
    for (auto& g : grounds_)
        if (g.pendingGround) drawGround(g);
    drawWater();
    drawDecals(decalStream_, decals_, true);
    decals_.clear();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    useMode(kInstanceMode);
    batch_.clear();
    for (size_t s = 0; s < glass_.size(); ++s) batch_.push_back({shapeRange_[s], &glass_[s]});
    drawBatch(allShapes_.vao, glassInstances_.vbo, glassInstances_.capacity);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Forget the headings of things that are gone.
    if (headings_.size() > 4096) headings_.clear();
}

void Renderer::drawLooksNearFirst() {
    // Nearer buildings first, so the pixels they hide behind them fail the depth test before
    // they are shaded.
    auto dist2 = [&](const Instance& in) {
        float dx = in.at(0, 3) - eye_.x, dy = in.at(1, 3) - eye_.y, dz = in.at(2, 3) - eye_.z;
        return dx * dx + dy * dy + dz * dz;
    };
    lookOrder_.clear();
    for (size_t i = 0; i < lookMeshes_.size(); ++i) {
        auto& inst = lookMeshes_[i].inst;
        if (inst.empty()) continue;
        keyed_.clear();
        for (const Instance& in : inst) keyed_.push_back({dist2(in), &in - inst.data()});
        std::sort(keyed_.begin(), keyed_.end());
        sorted_.clear();
        for (auto [d, k] : keyed_) sorted_.push_back(inst[static_cast<size_t>(k)]);
        inst.swap(sorted_);
        lookOrder_.push_back({keyed_.front().first, i});
    }
    std::sort(lookOrder_.begin(), lookOrder_.end());
    if (lookOrder_.empty()) return;
    if (looksChanged_) {
        looksChanged_ = false;
        if (!looks_.vao) uploadMesh(looks_, {});
        glBindVertexArray(looks_.vao);
        glBindBuffer(GL_ARRAY_BUFFER, looks_.vbo);
        // Looks are added in a city's first frames and now and then after: the buffers grow by
        // half again when full, and otherwise only the new looks are written.
        const size_t verts = looksData_.verts.size(), idx = looksData_.idx.size();
        if (verts > looksRoom_[0] || idx > looksRoom_[1]) {
            looksRoom_ = {verts + verts / 2, idx + idx / 2};
            looksWritten_ = {0, 0};
            glBufferData(GL_ARRAY_BUFFER, static_cast<long>(looksRoom_[0] * sizeof(Vtx)), nullptr,
                         GL_STATIC_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<long>(looksRoom_[1] * sizeof(uint32_t)),
                         nullptr, GL_STATIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<long>(looksWritten_[0] * sizeof(Vtx)),
                        static_cast<long>((verts - looksWritten_[0]) * sizeof(Vtx)),
                        looksData_.verts.data() + looksWritten_[0]);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<long>(looksWritten_[1] * sizeof(uint32_t)),
                        static_cast<long>((idx - looksWritten_[1]) * sizeof(uint32_t)),
                        looksData_.idx.data() + looksWritten_[1]);
        looksWritten_ = {verts, idx};
    }
    batch_.clear();
    for (auto [d, i] : lookOrder_) batch_.push_back({lookMeshes_[i].range, &lookMeshes_[i].inst});
    drawBatch(looks_.vao, looks_.instanceVbo, looks_.capacity);
}

}  // namespace frontend
