#pragma once
// Draws the city: the ground as static chunked meshes, trees and rocks as static instances,
// and every scene node as instanced low-poly shapes, so a city of thousands of buildings takes
// a few dozen draw calls. Everything that moves is driven by the game's own clock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/Math3d.h"
#include "frontend/city/Ground.h"
#include "frontend/city/Mesh.h"

#include "engine/Scene.h"

namespace frontend {

// What the scene node of a building does not say itself, looked up in the rules.
struct BuildingState {
    float progress = -1;  // 0..1 while under construction, else -1
    bool abandoned = false;
};

class Renderer {
  public:
    // The shader sources, without their #version line (see Shader.h); a `#define MODE n` before
    // them picks the way of drawing (0 see-through instances, 1 plain, 2 water, 4 ground, 5 opaque
    // instances, 6 the flat far sea, 7 and 8 the ground and the far sea without the haze).
    static const char* vertexSource();
    static const char* fragmentSource();
    bool init();
    void shutdown();
    void beginFrame(int width, int height, uint32_t clearColor);
    void setViewProj(const M4& vp, V3 lightDir, V3 eye = {0, 1e6f, 0});
    void setTime(double seconds) { time_ = seconds; }
    // Beyond `start` things fade into the sky colour, gone at `end`.
    void setFog(uint32_t rgb, float start, float end);
    float lodDistance = 75;     // beyond it buildings are drawn with their body and roof only
    float detailDistance = 45;  // ground chunks beyond it get the sparse set of trees and rocks
    float closeDistance = 28;   // beyond it round parts of buildings may have fewer sides
    float coarseDistance = 55;  // ground chunks beyond it are drawn at half resolution
    // Draws the ground of a slot (0 the city, 1 a battlefield); rebuilt when its revision changes.
    void drawTerrain(const TerrainSource& t, int slot = 0);
    // Draws every visible node of the given layers ("" matches nodes without a layer).
    void drawScene(const eng::Scene& scene, const std::vector<std::string>& layers);
    int drawCalls() const { return drawCalls_; }
    long triangles() const { return triangles_; }  // submitted in the last frame
    // A plain box drawn with the next drawScene (markers, test scenes).
    void addBox(V3 base, V3 size, uint32_t rgb);
    // A translucent patch over tiles [x, x+w) x [z, z+d) lying on the ground, with an edge line.
    void addDecal(float x, float z, float w, float d, uint32_t rgba, bool edge);
    // Thin lines along the tile edges around a point, while placing.
    bool showGrid = false;
    V3 gridCentre;
    std::function<BuildingState(const eng::SceneNode&)> buildingState;
    const GroundMesh* ground(int slot = 0) const;
    // How high the floor of a look in its usual state covers the whole plinth under it at every
    // level of detail (one of the parts drawn even far away is a block over all of the plinth's
    // top), or 0 if it does not: the plinth then needs no top of its own.
    static float plinthCover(const std::vector<Part>& look);

  private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ibo = 0, instanceVbo = 0, staticVao = 0;
        int indexCount = 0;
        size_t capacity = 0;  // bytes of the instance buffer
    };
    struct GroundGl {
        GroundMesh mesh;
        unsigned vao = 0, vbo = 0, ibo = 0, wvao = 0, wvbo = 0, wibo = 0, texture = 0, textureFar = 0;
        std::array<unsigned, kShapes> detailVbo{}, farVbo{};
        uint64_t revision = ~0ull, occupancy = ~0ull;
        int size = -1;
        bool pendingWater = false, pendingGround = false;
        std::vector<int> visible, nearby, distant;  // chunks in view this frame
        std::vector<uint8_t> drawnAs;               // each chunk: 0 not drawn, 1 full, 2 half resolution
        // Each chunk in view: beyond coarseDistance, and reached by the haze (see clearOfHaze).
        std::vector<uint8_t> far, hazy;
    };
    void makeMeshes();
    static void uploadMesh(Mesh& m, const MeshData& d);
    // A look drawn as one mesh at a level of detail (0 near, 1 close, 2 half way, 3 far): its
    // parts moved into place in a unit footprint, so a building is one instance instead of one
    // per part.
    // All looks' meshes lie in one buffer (and their instances in another, written once a
    // frame): drawing the next look then takes a range of indices and of instances instead of a
    // mesh of its own, which costs a software driver several times less a draw.
    struct Range {
        uint32_t first = 0, count = 0;  // indices
    };
    struct LookMesh {
        Range range;
        std::vector<Instance> inst;
    };
    static constexpr int kLevels = 4;
    // A footprint's meshes of a look by level and by the side the eye is on (see sideOfEye).
    struct LookMeshes {
        float w = 1, d = 1;
        std::array<int, kLevels * 9> mesh;
    };
    // A look's meshes by footprint (how many pixels a part covers depends on it), and its
    // footprint's bounds in fractions (parts may stand out of it a little).
    struct LookEntry {
        std::map<uint32_t, LookMeshes> sized;
        float x0 = 0, z0 = 0, x1 = 1, z1 = 1;
        float top = 0, bottom = 0;
    };
    LookEntry& lookEntry(const std::vector<Part>& look);
    LookMeshes& lookMeshes(LookEntry& e, float w, float d);
    int lookMesh(const std::vector<Part>& look, LookMeshes& sized, int level, int side);
    // The nearest a part of a look on that footprint can be to the eye at a level of detail.
    float nearestAt(const LookEntry& e, float w, float d, int level) const;

    // `pixel`: the tiles a pixel covers at the nearest the look is drawn at this level (0 close
    // up), on a footprint of w x d tiles.
    static MeshData withoutHiddenFaces(const std::vector<Part>& look, const std::vector<Shape>& shapes,
                                       const std::vector<size_t>& firstIndex, const MeshData& d, float w,
                                       float depth, float pixel);
    // Which parts of a look are drawn at a level, and in which shape (a hidden lid left off).
    void pickParts(const std::vector<Part>& look, int level, bool underway, float stageTop, bool abandoned,
                   bool lids, std::vector<Shape>& out);
    void uploadGround(GroundGl& g, bool details);
    void drawDetails(GroundGl& g, bool far, const std::vector<int>& chunks);
    void drawWater();
    // The deep or the see-through water of the chunks in view, near or far, in the haze or not.
    void drawWaterRanges(GroundGl& g, bool far, bool shallow, bool hazy);
    void drawGround(GroundGl& g);
    // Whether all of a chunk lies further than `distance` from the eye.
    bool beyond(const GroundChunk& ch, float distance) const;
    float hazeStart_ = 400, hazeEnd_ = 900;  // the fog's, see setFog
    void drawLooksNearFirst();
    // A buffer of plain triangles written each frame; each list drawn in a frame has its own, as
    // rewriting one the frame already drew from makes a software driver finish that part first.
    struct Stream {
        unsigned vao = 0, vbo = 0;
        size_t capacity = 0;
    };
    void drawDecals(Stream& s, std::vector<Vtx>& verts, bool blend);
    bool sphereVisible(V3 c, float r) const;
    bool boxVisible(float x0, float y0, float z0, float x1, float y1, float z1) const;

    // What drawScene makes of a node, worked out once and kept while the inputs it was worked
    // out from (copied beside it) stay the same: nodes are changed in place, so each frame
    // compares those inputs instead of trusting a revision.
    enum class NodeKind : uint8_t {
        Skip,
        Container,
        Zone,
        Building,
        Road,
        Rubble,
        Walker,
        Ship,
        Soldier,
        Arrow,
        Tower,
        Selection,
        Other
    };
    struct NodeInfo {
        bool known = false;
        std::string model;
        NodeKind kind = NodeKind::Skip;
        uint8_t zoneCode = 0;
        bool paved = false, ours = false;
        int number = 0;  // a building's kind, a walker's or a pile's variant
        int variant = 0;
        const std::vector<Part>* look = nullptr;
        LookEntry* entry = nullptr;
        LookMeshes* sized = nullptr;  // the look's meshes for the footprint it stands on
        float top = 0, bottom = 0;
        const Part* tallest = nullptr;
        // The layer test, for the layers of the frame it was made in.
        std::string layer;
        uint64_t layersKey = 0;
        bool layerOk = false;
        // Where a building stands: kept while its place, turn, size, its parents' moves and the
        // ground under it stay the same.
        bool placed = false;
        eng::Vec3 pos, rot, scale;
        M4 parentM;
        uint64_t groundKey = 0;
        int quarter = 0;
        float w0 = 0, d0 = 0, radius = 0;
        V3 centre, seen;  // the footprint's centre in the node's frame, and in the world
        M4 world, stretched, plinth;
        bool onPlinth = false;
        float foot = 0;        // the plinth's foot under the building's
        float bounds[6] = {};  // what its look (and plinth) can cover in the world: x0 y0 z0 x1 y1 z1
    };
    NodeInfo& infoOf(const eng::SceneNode& n);
    void classify(NodeInfo& c, const eng::SceneNode& n);
    void place(NodeInfo& c, eng::Vec3 pos, eng::Vec3 rot, eng::Vec3 scale, const M4& parentM);
    bool layerWanted(NodeInfo& c, const eng::Scene& scene, const eng::SceneNode& n,
                     const std::vector<std::string>& layers);

    // Scene drawing, by kind of node.
    void addShape(Shape s, const M4& m, uint32_t rgb, float alpha = 1, float shade = 1);
    void addBuilding(const eng::SceneNode& n, NodeInfo& c, eng::Vec3 pos, eng::Vec3 scale, const M4& parentM);
    void addSmoke(V3 top, int seed, uint32_t rgb, float strength);
    void addFlames(const M4& world, float w0, float d0, float top, int seed);
    void addWalker(const eng::SceneNode& n, int variant);
    void addShip(const eng::SceneNode& n, V3 pos);
    void addArrow(const eng::SceneNode& n, V3 pos);
    void addSoldier(const eng::SceneNode& n, const M4& world);
    void addRubble(const eng::SceneNode& n, int k);
    // For each part of a look, a part that hides its top (its index), or -1.
    const std::vector<int>& lidsOf(const std::vector<Part>& look);
    void addZoneTile(const eng::SceneNode& n, uint8_t code);
    void addRoad(const eng::SceneNode& n, bool paved);
    void addSelection(const eng::SceneNode& n);
    void addShoals();
    void quadOnGround(std::vector<Vtx>& out, float x0, float z0, float x1, float z1, uint32_t rgb,
                      float alpha, float lift);
    float groundAt(float x, float z) const;
    float headingOf(int id, V3 pos);

    // One program for each way of drawing: see-through instances, plain triangles, water,
    // ground, opaque instances, the flat far sea, and the last two where the haze shows nothing.
    static constexpr int kInstanceMode = 0, kPlainMode = 1, kWaterMode = 2, kGroundMode = 4, kSolidMode = 5,
                         kFarWaterMode = 6, kClearGroundMode = 7, kClearFarWaterMode = 8;
    static constexpr int kModes[] = {kInstanceMode, kPlainMode,    kWaterMode,       kGroundMode,
                                     kSolidMode,    kFarWaterMode, kClearGroundMode, kClearFarWaterMode};
    struct Program {
        unsigned id = 0;
        int viewProj = -1, light = -1, eye = -1, fogColor = -1, fog = -1, time = -1, flatBeyond = -1;
    };
    void useMode(int mode);
    std::array<Program, 9> programs_;
    std::array<Mesh, kShapes> shapes_;
    // The unit shapes and their sided copies in one buffer, as the looks are: a frame's
    // instances of them go in one upload, the see-through ones in a second buffer (rewriting a
    // buffer the frame already drew from makes a software driver finish that part first).
    Mesh allShapes_;
    std::array<Range, kShapes> shapeRange_;
    std::array<Range, 4 * 9> sidedRange_;
    Stream opaqueInstances_, glassInstances_;
    std::vector<std::pair<Range, const std::vector<Instance>*>> batch_;
    std::vector<Instance> batchInstances_;
    // Writes a frame's data into the bound array buffer, growing it by half when it is too small.
    static void streamInto(size_t& capacity, const void* data, size_t bytes);
    // Draws the lists in batch_, each its range of the mesh buffers bound to `vao`, their
    // instances written together into `vbo`.
    void drawBatch(unsigned vao, unsigned vbo, size_t& capacity);
    std::array<GroundGl, 2> grounds_;
    Stream roadStream_, decalStream_;
    int drawCalls_ = 0;
    long triangles_ = 0;
    int width_ = 0, height_ = 0;
    V3 eye_;
    M4 vp_;
    float planes_[6][4] = {};
    double time_ = 0;
    int activeGround_ = -1;
    std::array<std::vector<Instance>, kShapes> opaque_, glass_, extra_;
    // Blocks and columns without their walls turned away from the eye: four shapes (see
    // sidedIndex) times the eight sides beside them (side 4, over them, is the whole shape).
    static int sidedIndex(Shape s);
    std::array<std::vector<Instance>, 4 * 9> sided_;
    std::vector<Vtx> roads_, decals_;
    std::vector<uint8_t> zoneGrid_;
    std::unordered_map<int, std::pair<V3, float>> headings_;
    std::unordered_map<const void*, std::vector<int>> lids_;
    std::vector<char> drawnParts_;
    std::vector<Shape> partShapes_;
    std::vector<LookMesh> lookMeshes_;
    Mesh looks_;          // every look mesh, and one instance buffer for them all
    MeshData looksData_;  // the same on the CPU, for writing the buffers again when they grow
    bool looksChanged_ = false;
    std::array<size_t, 2> looksRoom_{}, looksWritten_{};  // vertices and indices in the buffers
    std::vector<std::pair<float, size_t>> lookOrder_;
    std::vector<std::pair<float, std::ptrdiff_t>> keyed_;
    std::vector<Instance> sorted_;
    std::unordered_map<const void*, LookEntry> lookIndex_;
    std::unordered_map<int, NodeInfo> nodeInfo_;  // by node id
    std::vector<std::string> lastLayers_;
    uint64_t layersKey_ = 1, groundBuilds_ = 0;
    std::vector<std::pair<const eng::SceneNode*, uint8_t>> zones_;
    std::vector<std::pair<uint32_t, uint32_t>> ranges_;
};

}  // namespace frontend
