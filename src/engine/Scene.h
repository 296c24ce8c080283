#pragma once
// Scene graph: the state a front end draws. The rules create, move, tint and hide nodes;
// headless, the same state exists and tests read it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Json.h"

namespace eng {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

struct SceneNode {
    int id = 0;
    std::string name;
    int parent = 0;     // 0: the root
    std::string model;  // template / model kind, e.g. "bld:12", "rubble", "soldier"
    Vec3 pos;
    Vec3 rot;  // Euler angles in degrees
    Vec3 scale{1, 1, 1};
    bool visible = true;
    std::string material;              // e.g. "normal", "inactive", "construction", "preview", "previewBad"
    uint32_t tint = 0xFFFFFFFF;        // RGBA
    std::string anim;                  // current animation state
    std::vector<std::string> effects;  // running particle effects, e.g. "smoke", "fire"
    std::string layer;                 // "city", "world", "battle", "overlay", ...
};

class Scene {
  public:
    int create(const std::string& name, const std::string& model, int parent = 0);
    SceneNode* get(int id);
    const SceneNode* get(int id) const;
    // Destroys the node and its children. Unknown ids are ignored.
    void destroy(int id);
    void clear();
    bool setEffect(int id, const std::string& effect, bool on);
    const std::map<int, SceneNode>& nodes() const { return nodes_; }
    size_t size() const { return nodes_.size(); }
    // Bumped on every change so a front end can rebuild cached meshes lazily.
    uint64_t revision() const { return revision_; }
    void touch() { ++revision_; }
    Json toJson() const;

  private:
    std::map<int, SceneNode> nodes_;
    // Children of each node, so destroying a node never scans the whole scene. A node's
    // parent is fixed when it is created.
    std::map<int, std::vector<int>> children_;
    int nextId_ = 1;
    uint64_t revision_ = 0;
};

}  // namespace eng
