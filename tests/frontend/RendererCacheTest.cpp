// The city renderer keeps what it worked out about each node between frames. Nodes are changed
// in place, so after any change a renderer that drew the scene before must draw exactly what a
// fresh renderer draws. Drawn off screen through SDL's offscreen driver (Mesa's software GL).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "OffscreenGl.h"
#include "engine/Scene.h"
#include "frontend/Gl.h"
#include "frontend/Renderer.h"

namespace {

using frontend::M4;
using frontend::V3;

// The frame buffer, the viewport and the readback all use this size, so it has to change in one
// place.
constexpr int kW = 256, kH = 144;

// One context serves the whole program. It is built on first use with only its size and title; the
// GL objects come later, in open().
testutil::OffscreenGl& context() {
    static testutil::OffscreenGl c{kW, kH, "renderer-test"};
    return c;
}

// A gentle slope at the buildings' feet; lowered by `drop`, it leaves them on stone plinths.
frontend::TerrainSource terrain(float drop, uint64_t revision) {
    // Kind and height depend only on the arguments, so a different drop needs a different revision
    // to count as new ground. At x = 10 the height is 0.7 with no drop and 0.25 with a drop of
    // 0.45.
    frontend::TerrainSource t;
    t.size = 24;
    t.kind = [](int, int) { return frontend::Ground::Land; };
    t.height = [drop](int x, int) { return 0.5f - drop + 0.02f * static_cast<float>(x); };
    t.revision = revision;
    return t;
}

// Draws one frame and returns its RGBA bytes, bottom row first as OpenGL reads them. Time, camera,
// light and fog are fixed here, so two results can differ only through the renderer, the scene,
// the ground or the layers.
std::vector<uint8_t> draw(frontend::Renderer& r, const eng::Scene& scene, const frontend::TerrainSource& t,
                          const std::vector<std::string>& layers) {
    const V3 eye{12, 16, -6};
    M4 vp = frontend::perspective(45, static_cast<float>(kW) / kH, 0.5f, 300) * frontend::scale({-1, 1, 1}) *
            frontend::lookAt(eye, {12, 0, 12}, {0, 1, 0});
    // Without this binding the frame would go to whatever frame buffer was bound last, and the
    // readback would come from there.
    glBindFramebuffer(GL_FRAMEBUFFER, context().fbo);
    r.setTime(1.5);
    r.beginFrame(kW, kH, 0x9CC4E0);
    r.setViewProj(vp, {-0.4f, -1, -0.3f}, eye);
    r.setFog(0x9CC4E0, 200, 400);
    r.drawTerrain(t);
    r.drawScene(scene, layers);
    // 256 * 144 * 4 = 147456 bytes. A row is 1024 bytes, a multiple of four, so OpenGL's default
    // pack alignment adds no padding.
    std::vector<uint8_t> px(static_cast<size_t>(kW * kH * 4));
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

struct City {
    eng::Scene scene;
    int house = 0, temple = 0, holder = 0, child = 0, walker = 0, away = 0;
    City() {
        // A building with a parent gets an empty layer of its own; its holder carries "city" for
        // it.
        auto building = [&](const std::string& model, float x, float z, int parent = 0) {
            int id = scene.create("b", model, parent);
            eng::SceneNode* n = scene.get(id);
            n->pos = {x, 0.5f, z};
            n->scale = {2, 1.5f, 2};
            n->layer = parent ? "" : "city";
            n->material = "normal";
            return id;
        };
        house = building("bld:0", 8, 10);
        temple = building("bld:12", 14, 8);
        holder = scene.create("holder", "container");
        scene.get(holder)->layer = "city";
        child = building("bld:5", 6, 4, holder);
        away = building("bld:7", -60, 40);  // out of view
        walker = scene.create("w", "walker:1");
        scene.get(walker)->pos = {11, 0.5f, 5};
        scene.get(walker)->layer = "city";
    }
};

class RendererCache : public ::testing::Test {
  protected:
    // Runs before each test, so the context is current again even if something else took it. A
    // machine without one skips the test instead of failing it.
    void SetUp() override {
        if (!context().open()) GTEST_SKIP() << "no OpenGL 3.3 context through SDL's offscreen driver";
    }
};

// One case: a change to the scene, the ground or the layers. Cases that alter only the ground or
// the layers have an empty apply.
struct Change {
    const char* what;
    std::function<void(City&)> apply;
    float drop = 0;  // the ground lowered under the city (a new terrain revision)
    std::vector<std::string> layers{"city"};
};

TEST_F(RendererCache, DrawsAChangedSceneAsAFreshRendererDoes) {
    const std::vector<Change> changes = {
        {"a building moved", [](City& c) { c.scene.get(c.house)->pos.x += 3; }},
        {"a building brought into view",
         [](City& c) {
             c.scene.get(c.away)->pos = {12, 0.5f, 14};
         }},
        {"a building turned", [](City& c) { c.scene.get(c.temple)->rot.y = 90; }},
        {"a building resized",
         [](City& c) {
             c.scene.get(c.house)->scale = {3, 1.5f, 2};
         }},
        {"a building raised", [](City& c) { c.scene.get(c.temple)->pos.y = 0.2f; }},
        {"another kind of building", [](City& c) { c.scene.get(c.house)->model = "bld:20"; }},
        {"a building's other look", [](City& c) { c.scene.get(c.house)->model = "bld:0:1"; }},
        {"a building became a walker", [](City& c) { c.scene.get(c.temple)->model = "walker:2"; }},
        {"a walker became a road", [](City& c) { c.scene.get(c.walker)->model = "properRoad"; }},
        {"a building hidden", [](City& c) { c.scene.get(c.temple)->visible = false; }},
        {"a building's parent hidden", [](City& c) { c.scene.get(c.holder)->visible = false; }},
        {"a building's parent moved",
         [](City& c) {
             // Only the holder is touched. The child's own node stays as it was, so what is kept
             // about the child has to depend on its parent too.
             c.scene.get(c.holder)->pos = {4, 0, 5};
         }},
        {"a building on fire", [](City& c) { c.scene.setEffect(c.house, "fire", true); }},
        {"a building greyed and another tinted",
         [](City& c) {
             c.scene.get(c.house)->material = "inactive";
             c.scene.get(c.temple)->material = "tinted";
             c.scene.get(c.temple)->tint = 0x4080FFFF;
         }},
        {"a building moved to another layer", [](City& c) { c.scene.get(c.temple)->layer = "battle"; }},
        {"the frame shows other layers", [](City&) {}, 0, {"battle"}},
        {"a building removed and another put up",
         [](City& c) {
             // One node goes and one comes, so the number of nodes is the same before and after.
             c.scene.destroy(c.house);
             int id = c.scene.create("b", "bld:3");
             c.scene.get(id)->pos = {9, 0.5f, 12};
             c.scene.get(id)->scale = {2, 1.5f, 2};
             c.scene.get(id)->layer = "city";
         }},
        {"the ground under the city lowered", [](City&) {}, 0.45f},
    };
    // Every case has its own city and renderers, so no change carries over into the next one.
    for (const Change& ch : changes) {
        SCOPED_TRACE(ch.what);
        City city;
        frontend::Renderer warm;
        ASSERT_TRUE(warm.init());
        const std::vector<uint8_t> before = draw(warm, city.scene, terrain(0, 1), {"city"});
        // Drawn again with nothing changed, so the renderer has already had a frame in which it
        // could use what it kept.
        draw(warm, city.scene, terrain(0, 1), {"city"});
        ch.apply(city);
        // Only a case that lowers the ground gets revision 2; the others keep 1, so the warm
        // renderer may go on using its terrain.
        const frontend::TerrainSource after = terrain(ch.drop, ch.drop != 0 ? 2 : 1);
        const std::vector<uint8_t> seen = draw(warm, city.scene, after, ch.layers);
        frontend::Renderer fresh;
        ASSERT_TRUE(fresh.init());
        const std::vector<uint8_t> expected = draw(fresh, city.scene, after, ch.layers);
        // If the change left the picture as it was, a stale frame would match the fresh one and
        // the check below would pass for nothing.
        EXPECT_NE(expected, before) << "the change does not show: the case proves nothing";
        EXPECT_TRUE(seen == expected) << "the renderer drew what it had kept from before the change";
        warm.shutdown();
        fresh.shutdown();
    }
}

}  // namespace
