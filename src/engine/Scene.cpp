/*
 * Stores nodes by id, with a second map from each parent to its children's ids; `create` and
 * `destroy` keep the two in step. Parent 0 means no parent. `revision_` rises with changes made
 * through the methods here, but not when a caller edits a node through the pointer from `get`.
 */
#include "engine/Scene.h"

#include <algorithm>

namespace eng {

int Scene::create(const std::string& name, const std::string& model, int parent) {
    int id = nextId_++;
    SceneNode& n = nodes_[id];
    n.id = id;
    n.name = name;
    n.model = model;
    n.parent = parent;
    if (parent) children_[parent].push_back(id);
    ++revision_;
    return id;
}

SceneNode* Scene::get(int id) {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

const SceneNode* Scene::get(int id) const {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

void Scene::destroy(int id) {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) return;
    int parent = it->second.parent;
    if (auto k = children_.find(id); k != children_.end()) {
        // The list is moved out and its entry erased before recursing, because each child's own
        // `destroy` removes its id from the parent's list and would otherwise alter the vector
        // being walked.
        std::vector<int> kids = std::move(k->second);
        children_.erase(k);
        for (int c : kids) destroy(c);
    }
    if (parent) {
        if (auto p = children_.find(parent); p != children_.end()) {
            std::erase(p->second, id);
            // Empty lists are dropped, so an entry in `children_` means the node has children.
            if (p->second.empty()) children_.erase(p);
        }
    }
    nodes_.erase(id);
    // Counts once per node removed: destroying a node with two leaf children raises the revision
    // by three.
    ++revision_;
}

// `nextId_` is left running, so ids from before the clear are not handed out again.
void Scene::clear() {
    nodes_.clear();
    children_.clear();
    ++revision_;
}

bool Scene::setEffect(int id, const std::string& effect, bool on) {
    SceneNode* n = get(id);
    if (!n) return false;
    auto it = std::find(n->effects.begin(), n->effects.end(), effect);
    // An effect is listed at most once by this method. Adding one already present or removing an
    // absent one leaves the list alone, yet still raises the revision and returns true; false
    // means only that the node does not exist.
    if (on && it == n->effects.end()) n->effects.push_back(effect);
    if (!on && it != n->effects.end()) n->effects.erase(it);
    ++revision_;
    return true;
}

static Json vec(const Vec3& v) {
    Json j = Json::array();
    j.push(v.x);
    j.push(v.y);
    j.push(v.z);
    return j;
}

// Writes a flat array in which the hierarchy survives only as each node's `parent` id. Effects
// keep the order in which they were added.
Json Scene::toJson() const {
    Json a = Json::array();
    for (auto& [id, n] : nodes_) {
        Json j = Json::object();
        j.set("id", n.id);
        j.set("name", n.name);
        j.set("parent", n.parent);
        j.set("model", n.model);
        j.set("pos", vec(n.pos));
        j.set("rot", vec(n.rot));
        j.set("scale", vec(n.scale));
        j.set("visible", n.visible);
        j.set("material", n.material);
        j.set("tint", n.tint);
        j.set("anim", n.anim);
        Json e = Json::array();
        for (auto& x : n.effects) e.push(x);
        j.set("effects", e);
        j.set("layer", n.layer);
        a.push(j);
    }
    return a;
}

}  // namespace eng
