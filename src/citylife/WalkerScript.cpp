/*
 * Moves walkers along road tiles and ships along fixed routes, both driven by one repeating
 * routine that calls moveStep while the game is playing. A walker heads for one neighbouring road
 * tile at a time and asks newDestination for the next on arrival; a ship follows the points
 * loadShips read from the scene and sails only after yearlyEvents has activated it. All walkers
 * share the options list of directions, which newDestination reorders for each choice. Figures are
 * scene nodes referred to by id, so nodes are looked up again on each step and may have vanished.
 * start must run before anything moves by itself.
 */
#include "citylife/WalkerScript.h"

#include <algorithm>
#include <cmath>

#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "construction/LbArg.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/TimeScript.h"

WalkerScript* WalkerScript::r = nullptr;

namespace {

constexpr double tickSeconds = 0.05;  // the movement routine's period
constexpr float arriveDistance = 0.05f;
// Marks "no road found" while a direction is being searched for; a walker still holding it after
// the search is destroyed.
const WalkerScript::V2 noDir{999, 999};

eng::Scene& scene() { return eng::Engine::r->scene; }

// A missing grid or tile counts as no road, so callers can probe neighbouring coordinates without
// testing for null themselves.
bool roadAt(int x, int z) {
    const ConstructionScript* cs = ConstructionScript::r;
    if (!cs) return false;
    const Tile* t = cs->tileGrid.at(x, z);
    return t && t->hasRoad;
}

float distance(const eng::Vec3& a, const eng::Vec3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Moves `from` straight toward `to` by at most `step`, never past it.
eng::Vec3 moveTowards(const eng::Vec3& from, const eng::Vec3& to, float step) {
    const float d = distance(from, to);
    // The d == 0 test keeps the division below from dividing by zero when step is negative.
    if (d <= step || d == 0) return to;
    const float k = step / d;
    return {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k, from.z + (to.z - from.z) * k};
}

// Turns a node about the vertical axis to face a point (no pitch).
void face(eng::SceneNode& n, const eng::Vec3& from, const eng::Vec3& target) {
    const float dx = target.x - from.x, dz = target.z - from.z;
    if (dx == 0 && dz == 0) return;
    // Taking dx first measures the angle from the z axis: a target straight along +z gives 0
    // degrees, one along +x gives 90. Identical x and z return earlier, which keeps the present
    // heading.
    n.rot.y = static_cast<float>(std::atan2(dx, dz) * 180.0 / 3.14159265358979323846);
}

// Where a node stands in the world: its own position plus its parents'.
eng::Vec3 worldPos(int id) {
    // Adds positions only, so a parent's rotation or scale has no effect on the result. The climb
    // ends at a parent id of 0 or at a node that no longer exists.
    eng::Vec3 p;
    for (const eng::SceneNode* n = scene().get(id); n; n = n->parent ? scene().get(n->parent) : nullptr) {
        p.x += n->pos.x;
        p.y += n->pos.y;
        p.z += n->pos.z;
    }
    return p;
}

eng::Json vec3(const eng::Vec3& v) {
    eng::Json j = eng::Json::object();
    j.set("x", v.x);
    j.set("y", v.y);
    j.set("z", v.z);
    return j;
}

eng::Json v2(const WalkerScript::V2& v) {
    eng::Json j = eng::Json::object();
    j.set("x", v.x);
    j.set("z", v.z);
    return j;
}

// The wait decides how often figures move and frameDt how far they go each time. While the game is
// paused the loop keeps waking without moving anything. It holds plain pointers into the
// WalkerScript, so it must be stopped before that object goes away.
eng::Routine timeCounter(WalkerScript* ws, const double* frameDt) {
    for (;;) {
        co_await eng::wait(tickSeconds);
        if (TimeScript::r && TimeScript::r->play) ws->moveStep(*frameDt);
    }
}

}  // namespace

WalkerScript::WalkerScript() { r = this; }

// The routine and the frame hook both point into this object, so they are withdrawn first. The
// engine may already be gone, hence the check. r is cleared only if no newer instance has taken it
// over.
WalkerScript::~WalkerScript() {
    if (eng::Engine::r) {
        if (routineId_) eng::Engine::r->scheduler.stop(routineId_);
        if (frameCb_) eng::Engine::r->scheduler.removeCallback(frameCb_);
    }
    if (r == this) r = nullptr;
}

void WalkerScript::start() {
    eng::Scheduler& s = eng::Engine::r->scheduler;
    // Each tick moves by the length of the frame it runs in; the frame hook remembers it.
    if (!frameCb_) frameCb_ = s.onFrame([this](double dt) { frameDt_ = dt; });
    if (!routineId_) routineId_ = s.start(timeCounter(this, &frameDt_), "timeCounter");
}

// ---- Walkers ----------------------------------------------------------------------------------

void WalkerScript::newWalker(const std::shared_ptr<LocalBuilding>& lb) {
    if (lb) newWalkerAt(lb->id, lb->accessX, lb->accessZ, lb->yPos);
}

// Creates the figure on the building's access tile, then hands it to newDestination for its first
// step. Nothing happens when the limit is reached or the access tile has no road.
void WalkerScript::newWalkerAt(const std::string& bldId, int accessX, int accessZ, float yPos) {
    if (static_cast<int>(walkers.size()) >= walkerLimit || !roadAt(accessX, accessZ)) return;

    const std::string figure = walkerObjs.empty() ? "walker" : walkerObjs[static_cast<size_t>(walkerVariant)];
    const int g = scene().create("walker", figure);
    eng::SceneNode* node = scene().get(g);
    node->pos = {static_cast<float>(accessX), yPos, static_cast<float>(accessZ)};
    node->layer = "city";
    // Figures are handed out in turn: with three of them the index runs 0, 1, 2, 0. It moves on
    // even when the walker is dropped just below.
    walkerVariant = walkerObjs.empty() ? 0 : (walkerVariant + 1) % static_cast<int32_t>(walkerObjs.size());

    Walker w;
    w.g = g;
    w.bldId = bldId;
    w.dest = node->pos;
    w.dir = noDir;
    // There is no break, so the last direction with a road wins. Since options is reordered by
    // every walker, that start direction varies from call to call.
    for (const V2& d : options)
        if (roadAt(accessX + d.x, accessZ + d.z)) w.dir = d;
    if (w.dir == noDir) {
        // The node already exists at this point, so a walker with no road beside its start must
        // remove it or an idle figure would stay in the scene.
        scene().destroy(g);
        return;
    }
    walkers.push_back(w);
    newDestination(walkers.size() - 1);
}

// newInd is the final place of the entry: moving 0 to 2 in A B C D gives B C A D. Erasing before
// inserting keeps newInd in range even when it is the last place.
void WalkerScript::moveIndex(int oldInd, int newInd) {
    const int n = static_cast<int>(options.size());
    if (oldInd < 0 || oldInd >= n || newInd < 0 || newInd >= n) return;
    V2 d = options[static_cast<size_t>(oldInd)];
    options.erase(options.begin() + oldInd);
    options.insert(options.begin() + newInd, d);
}

// Picks the next tile for walker i. False means there is no such walker or it was destroyed; after
// a destruction the following walker has moved into index i, so callers must not step past it.
bool WalkerScript::newDestination(size_t i) {
    if (i >= walkers.size()) return false;
    Walker& w = walkers[i];
    const V2 reverse{-w.dir.x, -w.dir.z};

    // Current direction first, its reverse last, the two sides between.
    for (int p = 0; p < 4; ++p) {
        if (options[static_cast<size_t>(p)] == w.dir) moveIndex(p, 0);
        if (options[static_cast<size_t>(p)] == reverse) moveIndex(p, 3);
    }
    eng::Random& rnd = eng::Engine::r->random;
    // A draw below 0.5 swaps the second and third choices. A draw below 0.2 then moves the first
    // choice to third place, so a walker sometimes turns off even where the first direction has a
    // road.
    if (rnd.value() < 0.5f) moveIndex(1, 2);
    if (rnd.value() < 0.2f) moveIndex(0, 2);

    const int x = eng::roundHalfEven(w.dest.x), z = eng::roundHalfEven(w.dest.z);
    for (const V2& d : options) {
        if (!roadAt(x + d.x, z + d.z)) continue;
        const float nx = static_cast<float>(x + d.x), nz = static_cast<float>(z + d.z);
        w.dest = {nx, w.dest.y, nz};
        if (!(d == w.dir)) {
            // The point to look at midway through a turn is the new tile shifted by the old
            // direction. Walking +x at (5, 5) and turning to +z, the goal is (5, 6) and the look
            // point (6, 6), a diagonal. Setting rot to 0 starts the turn, and w.dir must still
            // hold the old direction here.
            w.rotLook = {nx + static_cast<float>(w.dir.x), w.dest.y, nz + static_cast<float>(w.dir.z)};
            w.rot = 0;
        }
        w.dir = d;
        return true;
    }

    // Cut off from the roads: jump to a random road piece, if there is one with a road beside it.
    const ConstructionScript* cs = ConstructionScript::r;
    std::vector<int> pieces;
    // used is the number of entries in service, which may differ from the length of nodes, so both
    // bound the loop.
    if (cs)
        for (size_t k = 0; k < cs->roadTiles.used && k < cs->roadTiles.nodes.size(); ++k)
            pieces.push_back(cs->roadTiles.nodes[k]);
    if (!pieces.empty()) {
        const int pick = pieces[static_cast<size_t>(rnd.range(0, static_cast<int>(pieces.size()) - 1))];
        const eng::Vec3 at = worldPos(pick);
        eng::SceneNode* node = scene().get(w.g);
        // Walkers stand on whole tile coordinates while road nodes sit half a unit further on: a
        // piece at (12.5, 8.5) puts the walker at (12, 8).
        eng::Vec3 pos{at.x - 0.5f, at.y, at.z - 0.5f};
        if (node) node->pos = pos;
        const int px = eng::roundHalfEven(pos.x), pz = eng::roundHalfEven(pos.z);
        w.dir = noDir;
        for (const V2& d : options)
            if (roadAt(px + d.x, pz + d.z)) {
                w.dir = d;
                w.dest = {static_cast<float>(px + d.x), pos.y, static_cast<float>(pz + d.z)};
            }
        // Skips the diagonal stage, so moveStep faces the walker straight to its new goal in the
        // same pass.
        w.rot = maxRot;
        if (!(w.dir == noDir)) return true;
    }
    destroyWalker(i);
    return false;
}

void WalkerScript::destroyWalker(size_t i) {
    if (i >= walkers.size()) return;
    scene().destroy(walkers[i].g);
    // Closes the gap, so every later walker moves down one index and pointers or references to
    // them no longer hold.
    walkers.erase(walkers.begin() + static_cast<ptrdiff_t>(i));
}

void WalkerScript::removeWalker(const std::shared_ptr<LocalBuilding>& lb) {
    if (lb) removeWalkerOf(lb->id);
}

// Removes only the first walker of the building and then stops, which also ends the loop before
// the shortened list is read again.
void WalkerScript::removeWalkerOf(const std::string& bldId) {
    for (size_t i = 0; i < walkers.size(); ++i)
        if (walkers[i].bldId == bldId) {
            destroyWalker(i);
            return;
        }
}

void WalkerScript::removeAllWalkers() {
    while (!walkers.empty()) destroyWalker(walkers.size() - 1);
    // The ships' models belong to the city's scenery and go with it.
    ships.clear();
}

// ---- Ships ------------------------------------------------------------------------------------

void WalkerScript::loadShips() {
    ships.clear();
    int container = 0;
    for (const auto& [id, node] : scene().nodes())
        if (node.name == "ship container") {
            container = id;
            break;
        }
    if (!container) return;

    // Ids are gathered before any work is done, because the loop below destroys marker nodes and
    // that must not happen while the scene's node list is being walked.
    std::vector<int> shipIds;
    for (const auto& [id, node] : scene().nodes())
        if (node.parent == container) shipIds.push_back(id);
    for (int id : shipIds) {
        Ship s;
        s.g = id;
        s.path.push_back(worldPos(id));
        std::vector<int> markers;
        for (const auto& [mid, node] : scene().nodes())
            if (node.parent == id) markers.push_back(mid);
        for (int m : markers) {
            // The world position must be read before the marker is destroyed, and it is fixed from
            // then on, so the route does not move along with the ship that was the marker's
            // parent.
            s.path.push_back(worldPos(m));
            scene().destroy(m);
        }
        eng::SceneNode* node = scene().get(id);
        if (s.path.size() < 2) {
            // A ship with nowhere to go would sail toward a point that does not exist.
            eng::log("ship " + node->name + " has no route and stays in port");
            node->visible = false;
            continue;
        }
        s.nextNode = 1;
        s.active = false;
        face(*node, s.path[0], s.path[1]);
        node->visible = false;
        ships.push_back(std::move(s));
    }
}

void WalkerScript::yearlyEvents() {
    for (Ship& s : ships) {
        // Each ship gets its own draw, and 0.4 or less sends it out. One already at sea just
        // carries on, as its position and next point are not reset.
        if (eng::Engine::r->random.value() <= 0.4f) {
            s.active = true;
            if (eng::SceneNode* n = scene().get(s.g)) n->visible = true;
        }
    }
}

// ---- Movement ---------------------------------------------------------------------------------

void WalkerScript::moveStep(double dt) {
    const float step = walkSpeed * static_cast<float>(dt);
    // i advances only past walkers that survive. When one is erased the next slides into its
    // place, so a plain ++i in the loop head would skip it.
    for (size_t i = 0; i < walkers.size();) {
        Walker* w = &walkers[i];
        eng::SceneNode* node = scene().get(w->g);
        if (!node) {  // its figure went with the scene: nothing left to walk
            walkers.erase(walkers.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        node->pos = moveTowards(node->pos, w->dest, step);
        // Being within 0.05 counts as arrival, so a walker may set off again slightly short of the
        // tile; the error does not build up because the next goal is again a whole coordinate.
        if (distance(node->pos, w->dest) < arriveDistance) {
            if (!newDestination(i)) continue;  // stranded and destroyed
            w = &walkers[i];
            node = scene().get(w->g);
        }
        // A turn takes two steps: at 0 the figure looks at the diagonal point, at maxRot at its
        // goal. Going straight on does not reset rot, so once past maxRot the figure keeps its
        // heading.
        if (w->rot <= maxRot) {
            if (w->rot == 0) face(*node, node->pos, {w->rotLook.x + 0.5f, node->pos.y, w->rotLook.z + 0.5f});
            if (w->rot == maxRot) face(*node, node->pos, {w->dest.x + 0.5f, node->pos.y, w->dest.z + 0.5f});
            ++w->rot;
        }
        ++i;
    }

    const float shipStep = walkSpeed * 3 * static_cast<float>(dt);
    for (Ship& s : ships) {
        // Besides skipping ships in port, this guards the path lookups below against an index
        // outside the route.
        if (!s.active || s.nextNode < 1 || s.nextNode >= static_cast<int32_t>(s.path.size())) continue;
        eng::SceneNode* node = scene().get(s.g);
        if (!node) continue;
        // Ship nodes sit under the city's scenery; the route is in world positions.
        const eng::Vec3 parent = node->parent ? worldPos(node->parent) : eng::Vec3{};
        eng::Vec3 at{node->pos.x + parent.x, node->pos.y + parent.y, node->pos.z + parent.z};
        at = moveTowards(at, s.path[static_cast<size_t>(s.nextNode)], shipStep);
        if (distance(at, s.path[static_cast<size_t>(s.nextNode)]) < arriveDistance) {
            ++s.nextNode;
            // With four points nextNode runs 1, 2, 3, and reaching 4 ends the voyage: the ship is
            // put back at its first point, hidden, and waits for yearlyEvents to send it out
            // again. The reset must come before face, which reads path at nextNode.
            if (s.nextNode >= static_cast<int32_t>(s.path.size())) {
                at = s.path[0];
                s.nextNode = 1;
                s.active = false;
                node->visible = false;
            }
            face(*node, at, s.path[static_cast<size_t>(s.nextNode)]);
        }
        // Turns the world position back into one relative to the parent, undoing the sum made
        // before the move.
        node->pos = {at.x - parent.x, at.y - parent.y, at.z - parent.z};
    }
}

// ---- Console ----------------------------------------------------------------------------------

eng::Json WalkerScript::toJson() const {
    eng::Json j = eng::Json::object();
    eng::Json ws = eng::Json::array();
    for (const Walker& w : walkers) {
        eng::Json o = eng::Json::object();
        o.set("g", w.g);
        o.set("bldId", w.bldId);
        o.set("dir", v2(w.dir));
        o.set("dest", vec3(w.dest));
        o.set("rot", w.rot);
        o.set("rotLook", vec3(w.rotLook));
        // The position is left out when there is no engine or the figure has gone, so a dump still
        // works in both cases.
        if (const eng::SceneNode* n = eng::Engine::r ? scene().get(w.g) : nullptr) o.set("pos", vec3(n->pos));
        ws.push(o);
    }
    j.set("walkers", ws);
    eng::Json ss = eng::Json::array();
    for (const Ship& s : ships) {
        eng::Json o = eng::Json::object();
        o.set("active", s.active);
        o.set("g", s.g);
        eng::Json path = eng::Json::array();
        for (const eng::Vec3& p : s.path) path.push(vec3(p));
        o.set("path", path);
        o.set("nextNode", s.nextNode);
        ss.push(o);
    }
    j.set("ships", ss);
    eng::Json opts = eng::Json::array();
    for (const V2& d : options) opts.push(v2(d));
    j.set("options", opts);
    j.set("walkerLimit", walkerLimit);
    j.set("walkSpeed", walkSpeed);
    j.set("maxRot", maxRot);
    j.set("walkerVariant", walkerVariant);
    eng::Json objs = eng::Json::array();
    for (const std::string& o : walkerObjs) objs.push(o);
    j.set("walkerObjs", objs);
    return j;
}

void WalkerScript::registerConsole(eng::Registry& reg) {
    reg.dump("WalkerScript", [this] { return toJson(); });
    using W = WalkerScript;
    reg.bind("WalkerScript.newWalker", &W::newWalker);
    reg.bind("WalkerScript.removeWalker", &W::removeWalkerOf);
    // A walker by its place in the list, which changes as walkers come and go.
    const eng::Param walker =
        eng::named("walker").within(0, [this] { return static_cast<int64_t>(walkers.size()) - 1; });
    reg.bind("WalkerScript.destroyWalker", &W::destroyWalker, {walker});
    reg.bind("WalkerScript.newDestination", &W::newDestination, {walker});
    reg.bind("WalkerScript.removeAllWalkers", &W::removeAllWalkers);
    reg.bind("WalkerScript.loadShips", &W::loadShips);
    reg.bind("WalkerScript.yearlyEvents", &W::yearlyEvents);
    reg.bind("WalkerScript.moveIndex", &W::moveIndex,
             {eng::named("oldInd").within(0, 3), eng::named("newInd").within(0, 3)});
}
