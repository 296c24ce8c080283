#include "frontend/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Scene.h"
#include "frontend/Gl.h"
#include "frontend/Looks.h"

namespace frontend {

namespace {

const char* kVert = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec4 aColor;
layout(location=3) in mat4 iModel;
layout(location=7) in vec4 iColor;
uniform mat4 uViewProj;
uniform int uTerrain;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 m = uTerrain == 1 ? mat4(1.0) : iModel;
    vec4 c = uTerrain == 1 ? aColor : iColor;
    vNormal = mat3(m) * aNormal;
    vColor = c;
    gl_Position = uViewProj * m * vec4(aPos, 1.0);
}
)";

const char* kFrag = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLight;
out vec4 frag;
void main() {
    float d = max(dot(normalize(vNormal), -uLight), 0.0);
    frag = vec4(vColor.rgb * (0.45 + 0.55 * d), vColor.a);
}
)";

unsigned compile(unsigned type, const char* text) {
    // The sources are written in what GLSL 3.30 core and GLSL ES 3.00 share; only the first line
    // differs between the desktop and the browser.
    std::string body(text);
    if (body.rfind("#version", 0) == 0) body.erase(0, body.find('\n') + 1);
#ifdef __EMSCRIPTEN__
    body = "#version 300 es\nprecision highp float;\n" + body;
#else
    body = "#version 330 core\n" + body;
#endif
    const char* src = body.c_str();
    unsigned s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "oikist: shader: %s\n", log);
    }
    return s;
}

struct Vtx {
    float p[3], n[3], c[4];
};

void setupInstanceAttribs(unsigned instanceVbo) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (int i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(sizeof(float) * 4 * i));
        glVertexAttribDivisor(3 + i, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(sizeof(float) * 16));
    glVertexAttribDivisor(7, 1);
}

void setupVertexAttribs() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vtx), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vtx), reinterpret_cast<void*>(sizeof(float) * 3));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vtx), reinterpret_cast<void*>(sizeof(float) * 6));
}

void face(std::vector<Vtx>& v, std::vector<unsigned>& idx, V3 a, V3 b, V3 c, V3 d, V3 n) {
    unsigned base = static_cast<unsigned>(v.size());
    for (V3 p : {a, b, c, d}) v.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {1, 1, 1, 1}});
    for (unsigned k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
}

}  // namespace

bool Renderer::init() {
    unsigned vs = compile(GL_VERTEX_SHADER, kVert), fs = compile(GL_FRAGMENT_SHADER, kFrag);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    int ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!ok) return false;
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    uLight_ = glGetUniformLocation(program_, "uLight");
    uTerrain_ = glGetUniformLocation(program_, "uTerrain");
    makeBox();
    makeRoof();
    glGenVertexArrays(1, &terrainVao_);
    glGenBuffers(1, &terrainVbo_);
    return true;
}

void Renderer::shutdown() {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
}

static void upload(unsigned& vao, unsigned& vbo, unsigned& ibo, unsigned& inst, const std::vector<Vtx>& v,
                   const std::vector<unsigned>& idx) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glGenBuffers(1, &inst);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<long>(v.size() * sizeof(Vtx)), v.data(), GL_STATIC_DRAW);
    setupVertexAttribs();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<long>(idx.size() * sizeof(unsigned)), idx.data(),
                 GL_STATIC_DRAW);
    setupInstanceAttribs(inst);
    glBindVertexArray(0);
}

void Renderer::makeBox() {
    // A unit box standing on the origin: x and z in [-0.5, 0.5], y in [0, 1].
    std::vector<Vtx> v;
    std::vector<unsigned> idx;
    float a = -0.5f, b = 0.5f;
    face(v, idx, {a, 0, b}, {b, 0, b}, {b, 1, b}, {a, 1, b}, {0, 0, 1});
    face(v, idx, {b, 0, a}, {a, 0, a}, {a, 1, a}, {b, 1, a}, {0, 0, -1});
    face(v, idx, {b, 0, b}, {b, 0, a}, {b, 1, a}, {b, 1, b}, {1, 0, 0});
    face(v, idx, {a, 0, a}, {a, 0, b}, {a, 1, b}, {a, 1, a}, {-1, 0, 0});
    face(v, idx, {a, 1, b}, {b, 1, b}, {b, 1, a}, {a, 1, a}, {0, 1, 0});
    upload(box_.vao, box_.vbo, box_.ibo, box_.instanceVbo, v, idx);
    box_.indexCount = static_cast<int>(idx.size());
}

void Renderer::makeRoof() {
    // A gabled roof: a prism over the unit square, ridge along x.
    std::vector<Vtx> v;
    std::vector<unsigned> idx;
    float a = -0.5f, b = 0.5f;
    V3 n1 = normalize({0, 0.5f, 1}), n2 = normalize({0, 0.5f, -1});
    face(v, idx, {a, 0, b}, {b, 0, b}, {b, 1, 0}, {a, 1, 0}, n1);
    face(v, idx, {b, 0, a}, {a, 0, a}, {a, 1, 0}, {b, 1, 0}, n2);
    unsigned base = static_cast<unsigned>(v.size());
    for (V3 p : {V3{b, 0, b}, V3{b, 0, a}, V3{b, 1, 0}})
        v.push_back({{p.x, p.y, p.z}, {1, 0, 0}, {1, 1, 1, 1}});
    for (V3 p : {V3{a, 0, a}, V3{a, 0, b}, V3{a, 1, 0}})
        v.push_back({{p.x, p.y, p.z}, {-1, 0, 0}, {1, 1, 1, 1}});
    for (unsigned k = 0; k < 6; ++k) idx.push_back(base + k);
    upload(roof_.vao, roof_.vbo, roof_.ibo, roof_.instanceVbo, v, idx);
    roof_.indexCount = static_cast<int>(idx.size());
}

void Renderer::beginFrame(int width, int height, uint32_t clear) {
    drawCalls_ = 0;
    glViewport(0, 0, width, height);
    glClearColor(((clear >> 16) & 255) / 255.0f, ((clear >> 8) & 255) / 255.0f, (clear & 255) / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // The view mirrors x (a left-handed world), which turns every face around.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
}

void Renderer::setViewProj(const M4& vp, V3 light, V3 eye) {
    eye_ = eye;
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, vp.m);
    V3 l = normalize(light);
    glUniform3f(uLight_, l.x, l.y, l.z);
}

void Renderer::drawTerrain(const TerrainSource& t) {
    if (t.size <= 0 || !t.color || !t.height) return;
    if (t.revision != terrainRevision_ || t.size != terrainSize_) {
        // Flat runs of one colour along z become one quad, sloped tiles stay single: a software
        // renderer then has far fewer vertices to transform. Rebuilt only when the grid changes.
        std::vector<Vtx> v;
        v.reserve(static_cast<size_t>(t.size) * t.size);
        auto quad = [&](V3 p00, V3 p10, V3 p11, V3 p01, uint32_t c) {
            float r = ((c >> 16) & 255) / 255.0f, g = ((c >> 8) & 255) / 255.0f, b = (c & 255) / 255.0f;
            V3 n = normalize(cross(p01 - p00, p10 - p00));
            for (V3 p : {p00, p01, p11, p00, p11, p10})
                v.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {r, g, b, 1}});
        };
        for (int x = 0; x < t.size; ++x) {
            int z = 0;
            while (z < t.size) {
                uint32_t c = t.color(x, z);
                float h00 = t.height(x, z), h10 = t.height(x + 1, z), h11 = t.height(x + 1, z + 1),
                      h01 = t.height(x, z + 1);
                bool flat = h00 == h10 && h10 == h11 && h11 == h01;
                int end = z + 1;
                if (flat) {
                    while (end < t.size && t.color(x, end) == c && t.height(x, end + 1) == h00 &&
                           t.height(x + 1, end + 1) == h00)
                        ++end;
                }
                float fx = static_cast<float>(x), fz = static_cast<float>(z), fe = static_cast<float>(end);
                quad({fx, h00, fz}, {fx + 1, h10, fz}, {fx + 1, flat ? h00 : h11, fe},
                     {fx, flat ? h00 : h01, fe}, c);
                z = end;
            }
        }
        glBindVertexArray(terrainVao_);
        glBindBuffer(GL_ARRAY_BUFFER, terrainVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<long>(v.size() * sizeof(Vtx)), v.data(), GL_STATIC_DRAW);
        setupVertexAttribs();
        glBindVertexArray(0);
        terrainVerts_ = static_cast<int>(v.size());
        terrainRevision_ = t.revision;
        terrainSize_ = t.size;
    }
    glUniform1i(uTerrain_, 1);
    glBindVertexArray(terrainVao_);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, terrainVerts_);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
    ++drawCalls_;
}

namespace {

// A stable colour for a model kind, so every kind is recognisable.
uint32_t modelColor(const std::string& model) {
    uint32_t h = 2166136261u;
    for (unsigned char c : model) h = (h ^ c) * 16777619u;
    uint32_t r = 110 + (h & 0x7F), g = 100 + ((h >> 8) & 0x7F), b = 90 + ((h >> 16) & 0x7F);
    return (r << 16) | (g << 8) | b;
}

void fillInstance(Instance& in, const M4& m, uint32_t rgb, uint32_t tint, float alpha) {
    std::memcpy(in.model, m.m, sizeof in.model);
    float tr = ((tint >> 24) & 255) / 255.0f, tg = ((tint >> 16) & 255) / 255.0f,
          tb = ((tint >> 8) & 255) / 255.0f;
    in.color[0] = ((rgb >> 16) & 255) / 255.0f * tr;
    in.color[1] = ((rgb >> 8) & 255) / 255.0f * tg;
    in.color[2] = (rgb & 255) / 255.0f * tb;
    in.color[3] = alpha;
}

}  // namespace

void Renderer::addBox(V3 base, V3 size, uint32_t rgb) {
    Instance in;
    fillInstance(in, translate(base) * scale(size), rgb, 0xFFFFFFFF, 1);
    extra_.push_back(in);
}

namespace {

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

uint32_t shadeFor(const std::string& material, uint32_t rgb) {
    if (material == "inactive") {
        uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255, grey = (r + g + b) / 3;
        return (grey << 16) | (grey << 8) | grey;
    }
    if (material == "tinted") return rgb;  // the node's tint carries the zone colour
    if (material == "preview")
        return (((rgb >> 16) & 255) / 2) << 16 | ((((rgb >> 8) & 255) / 2 + 110) << 8) | ((rgb & 255) / 2);
    if (material == "previewBad")
        return ((((rgb >> 16) & 255) / 2 + 120) << 16) | ((((rgb >> 8) & 255) / 3) << 8) | ((rgb & 255) / 3);
    return rgb;
}

}  // namespace

void Renderer::addPart(const M4& world, const Part& part, float w0, float d0, float hScale, uint32_t rgb,
                       uint32_t tint) {
    // The part's own scale and offset as one affine matrix: a single product per part.
    float sx = (part.x1 - part.x0) * w0, sy = (part.y1 - part.y0) * hScale, sz = (part.z1 - part.z0) * d0;
    M4 a;
    a(0, 0) = sx;
    a(1, 1) = sy;
    a(2, 2) = sz;
    a(0, 3) = part.x0 * w0 + 0.5f * sx;
    a(1, 3) = part.y0 * hScale;
    a(2, 3) = part.z0 * d0 + 0.5f * sz;
    M4 m = world * a;
    Instance in;
    fillInstance(in, m, rgb, tint, 1);
    (part.roof ? roofs_ : boxes_).push_back(in);
}

void Renderer::drawScene(const eng::Scene& scene, const std::vector<std::string>& layers) {
    boxes_.swap(extra_);
    extra_.clear();
    roofs_.clear();
    for (auto& entry : scene.nodes()) {
        // A plain reference, not a structured binding: the lambdas below capture it.
        const auto& n = entry.second;
        if (!n.visible || n.model.empty() || n.model == "container" || startsWith(n.model, "cities/"))
            continue;
        bool want = false;
        for (auto& l : layers)
            if (l == n.layer) want = true;
        // Children without a layer of their own take their parent's.
        const eng::SceneNode* p = scene.get(n.parent);
        if (!want && n.layer.empty()) {
            const eng::SceneNode* q = p;
            int guard = 0;
            while (q && q->layer.empty() && guard++ < 16) q = scene.get(q->parent);
            if (q)
                for (auto& l : layers)
                    if (l == q->layer) want = true;
        }
        if (!want) continue;
        // Positions and turns of the parents add up.
        M4 parentM;
        int guard = 0;
        while (p && guard++ < 16) {
            if (!p->visible) {
                want = false;
                break;
            }
            parentM = translate({p->pos.x, p->pos.y, p->pos.z}) * rotateY(p->rot.y) * parentM;
            p = scene.get(p->parent);
        }
        if (!want) continue;
        if (startsWith(n.model, "bld:")) {
            // A building's node stands on its footprint's low corner with its turned width and depth.
            int kind = std::atoi(n.model.c_str() + 4);
            size_t colon = n.model.find(':', 4);
            int variant = colon == std::string::npos ? 0 : std::atoi(n.model.c_str() + colon + 1);
            int quarter = (static_cast<int>(std::lround(n.rot.y / 90.0f)) % 4 + 4) % 4;
            float w0 = quarter % 2 ? n.scale.z : n.scale.x, d0 = quarter % 2 ? n.scale.x : n.scale.z;
            M4 world = parentM * translate({n.pos.x + n.scale.x / 2, n.pos.y, n.pos.z + n.scale.z / 2}) *
                       rotateY(90.0f * quarter) * translate({-w0 / 2, 0, -d0 / 2});
            bool building = n.material == "construction" ||
                            std::find(n.effects.begin(), n.effects.end(), "scaffold") != n.effects.end();
            float hs = building ? 0.45f : 1.0f;
            // Far away a building is its main body and roof: the details would not show.
            float dx = n.pos.x - eye_.x, dz = n.pos.z - eye_.z, dy = n.pos.y - eye_.y;
            bool far = dx * dx + dy * dy + dz * dz > lodDistance * lodDistance;
            const auto& look = buildingLook(kind, variant);
            size_t shown = 0;
            for (const Part& part : look) {
                if (far && ++shown > 2) break;
                uint32_t rgb = building ? (part.roof ? 0xC8B48C : 0xB8A070) : shadeFor(n.material, part.rgb);
                if (building && part.roof) continue;
                addPart(world, part, w0, d0, hs, rgb, n.tint);
            }
            if (building) {
                // Scaffolding poles at the corners.
                for (float cx : {0.02f, 0.94f})
                    for (float cz : {0.02f, 0.94f})
                        addPart(world, {cx, cz, cx + 0.04f, cz + 0.04f, 0, 1.0f, 0x6A4A2A}, w0, d0, 1,
                                0x6A4A2A, n.tint);
            }
            if (std::find(n.effects.begin(), n.effects.end(), "fire") != n.effects.end())
                addPart(world, {0.2f, 0.2f, 0.8f, 0.8f, 0.2f, 1.8f, 0xFF6A10}, w0, d0, 1, 0xFF6A10,
                        0xFFFFFFFF);
            continue;
        }
        M4 world = parentM * translate({n.pos.x, n.pos.y, n.pos.z}) * rotateY(n.rot.y);
        Instance in;
        auto box = [&](V3 base, V3 size, uint32_t rgb) {
            fillInstance(in, world * translate(base) * scale(size), shadeFor(n.material, rgb), n.tint, 1);
            boxes_.push_back(in);
        };
        const std::string& m = n.model;
        if (m == "simpleRoad")
            box({0, 0.01f, 0}, {1, 0.03f, 1}, 0xA89060);
        else if (m == "properRoad")
            box({0, 0.01f, 0}, {1, 0.04f, 1}, 0x9C9890);
        else if (startsWith(m, "rubble"))
            box({0.5f, 0, 0.5f}, {0.7f, 0.25f, 0.6f}, 0x6A6258);
        else if (m == "ship") {
            box({0, 0, 0}, {0.9f, 0.5f, 2.2f}, 0x7A4A22);
            box({0, 0.5f, 0}, {0.08f, 1.8f, 0.08f}, 0x5A3A1A);
            box({0, 1.0f, 0}, {1.4f, 0.9f, 0.05f}, 0xF0E8D8);
        } else if (startsWith(m, "soldier")) {
            // A hoplite: tunic in his side's colour, head, shield and spear. Attacking, he leans
            // into the enemy and thrusts; marching, he bobs with the step.
            bool ours = startsWith(m, "soldierPlayer");
            uint32_t tunic = ours ? 0x2050B0 : 0xB02020;
            float lean = n.anim == "attacking" ? 0.12f : 0.0f;
            float bob = n.anim == "marching" ? 0.05f : 0.0f;
            box({0, bob, lean}, {0.35f, 0.9f, 0.3f}, tunic);
            box({0, 0.9f + bob, lean}, {0.2f, 0.2f, 0.2f}, 0xD8B080);
            box({0.22f, 0.25f + bob, 0.1f + lean}, {0.06f, 0.5f, 0.45f}, ours ? 0xC8A040 : 0x8A5A30);
            box({-0.22f, 0.3f + bob, 0.2f + 2 * lean}, {0.04f, 0.04f, 1.4f}, 0x6A4A2A);
        } else if (startsWith(m, "arrow"))
            box({0, 0, 0}, {0.05f, 0.05f, 0.6f}, 0x402010);
        else if (m == "tower")
            box({0, 0, 0}, {1.6f, 4.0f, 1.6f}, 0x9A9488);
        else if (m == "battlefield")
            box({0, -0.05f, 0}, {60, 0.05f, 60}, 0x7A9A50);
        else if (m == "selectionFrame")
            box({0, 0.02f, 0}, {1.05f, 0.05f, 1.05f}, 0xFFF0A0);
        else if (m == "playerCity")
            box({0, 0, 0}, {1.6f, 1.2f, 1.6f}, 0x3060D0);
        else if (m == "greekCity")
            box({0, 0, 0}, {1.4f, 1.0f, 1.4f}, 0xF0E8D0);
        else if (m == "nonGreekCity")
            box({0, 0, 0}, {1.4f, 1.0f, 1.4f}, 0xA07050);
        else if (m == "cityHighlight")
            box({0, -0.02f, 0}, {2.6f, 0.05f, 2.6f}, 0xFFE060);
        else if (startsWith(m, "cityMarker"))
            box({0, 1.3f, 0}, {0.4f, 0.4f, 0.4f}, 0xE04040);
        else if (m.find("Zone") != std::string::npos) {
            // Overlay tiles stand on their low corner and stretch along z over a run of tiles.
            uint32_t c = 0;
            if (m.find("market") != std::string::npos) c = 0xE6C800;
            if (m.find("fireSta") != std::string::npos) c = c ? 0x9ADC80 : 0x5AE1FF;
            if (m.find("ancy") != std::string::npos) c = c ? 0xFFA0B0 : 0xFF78E1;
            if (m == "resourceZone") c = 0xFFFFFF;
            box({0.5f, 0, n.scale.z / 2}, {0.96f, 0.04f, n.scale.z - 0.04f}, c ? c : 0xE0C040);
        } else
            box({0, 0, 0}, {n.scale.x * 0.8f, n.scale.y * 0.8f, n.scale.z * 0.8f}, modelColor(m));
    }
    glUniform1i(uTerrain_, 0);
    drawInstances(box_, boxes_);
    drawInstances(roof_, roofs_);
}

void Renderer::drawInstances(Mesh& m, const std::vector<Instance>& inst) {
    if (inst.empty()) return;
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<long>(inst.size() * sizeof(Instance)), inst.data(),
                 GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<int>(inst.size()));
    glBindVertexArray(0);
    ++drawCalls_;
}

}  // namespace frontend
