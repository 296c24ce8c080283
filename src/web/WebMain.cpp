// oikist in the browser: the same game as the desktop window, drawn into a WebGL2 canvas, with
// its data folder in the page's IndexedDB and the headless console offered to JavaScript.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>

#include "battle/BattleScript.h"
#include "console/Console.h"
#include "construction/ConstructionScript.h"
#include "engine/Log.h"
#include "engine/Png.h"
#include "frontend/CityView.h"
#include "frontend/Fades.h"
#include "frontend/Gl.h"
#include "frontend/SettingsPanel.h"
#include "frontend/UiRenderer.h"
#include "frontend/WorldView.h"
#include "gameflow/Game.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "presentation/SoundScript.h"
#include "presentation/UIScript.h"
#include "web/WebAudio.h"
#include "web/WebInput.h"
#include "web/WebWorldMaps.h"
#include "world/WorldScript.h"

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kDataDir = "/data";

bool isFullscreen() {
    EmscriptenFullscreenChangeEvent s;
    return emscripten_get_fullscreen_status(&s) == EMSCRIPTEN_RESULT_SUCCESS && s.isFullscreen;
}

// Browsers grant full screen only inside the player's own press: the request waits for it.
void requestFullscreen(bool on) {
    if (on) {
        EmscriptenFullscreenStrategy s{};
        s.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_STRETCH;
        s.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_NONE;
        s.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
        emscripten_request_fullscreen_strategy(kCanvas, true, &s);
    } else {
        emscripten_exit_fullscreen();
    }
}

struct WebGame {
    std::unique_ptr<Game> game;
    std::ostringstream out;  // what the console prints
    std::unique_ptr<console::Console> con;
    frontend::CityView view;
    frontend::UiRenderer ui;
    frontend::WorldView worldView;
    std::unique_ptr<frontend::SettingsPanel> settings;
    bool uiReady = false;
    bool menuHeld = false;
    frontend::Fades fades;
    web::WebInput input;
    web::WebAudio audio;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
    bool drawing = false;
    bool storageDirty = false;
    bool storageFailureShown = false;
    double last = 0;
    int width = 0, height = 0;
    long frames = 0;
    std::string pendingShot;  // data-folder name of a screenshot to take after the next frame
};

WebGame* g = nullptr;

// Lines the console printed since the last call, each handed to the page's log as well.
EM_JS(void, oikist_emit, (const char* line), { Module.oikistEmit(UTF8ToString(line)); });

// Copies the in-memory data folder to IndexedDB; one copy at a time, a change meanwhile queues
// another. The result comes back through oikist_storage_result.
EM_JS(void, oikist_sync_request, (), { Module.oikistSync(); });

// clang-format off
// Hands a finished screenshot to the player as a download (the page cannot write their folders).
EM_JS(void, oikist_offer_download, (const char* name, const char* data, int size), {
    var bytes = HEAPU8.slice(data, data + size);
    var url = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
    var a = document.createElement('a');
    a.href = url;
    a.download = UTF8ToString(name);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
    Module.oikistLastShot = UTF8ToString(name);
});
// clang-format on

EM_JS(double, oikist_wall_ms, (), { return Date.now(); });

std::string drainConsole() {
    std::string text = g->out.str();
    g->out.str("");
    g->out.clear();
    size_t p = 0;
    while (p < text.size()) {
        size_t q = text.find('\n', p);
        if (q == std::string::npos) q = text.size();
        std::string line = text.substr(p, q - p);
        if (!line.empty()) oikist_emit(line.c_str());
        p = q + 1;
    }
    return text;
}

void syncIfChanged() {
    if (!g->storageDirty) return;
    g->storageDirty = false;
    oikist_sync_request();
}

float autoScale(double ratio) { return std::clamp(static_cast<float>(ratio), 1.0f, 2.0f); }

void fitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    double ratio = emscripten_get_device_pixel_ratio();
    if (ratio <= 0) ratio = 1;
    int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    if (w != g->width || h != g->height) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        g->width = w;
        g->height = h;
    }
    // Until the player picks an interface size, it follows the page's pixel ratio (a window moved
    // to another screen, a phone's 2 or 3 device pixels to the CSS pixel).
    if (ratio != g->input.pixelRatio && g->uiReady && !g->game->engine->prefs.hasKey("uiScale"))
        g->ui.scale = autoScale(ratio);
    g->input.width = w;
    g->input.height = h;
    g->input.pixelRatio = ratio;
    auto& in = g->game->engine->input;
    in.screenWidth = w;
    in.screenHeight = h;
}

// While a menu page covers the city its clock waits, as in the desktop window.
void holdClockUnderMenu(eng::Engine& e) {
    TimeScript* t = TimeScript::r;
    if (!t) return;
    bool covered = e.ui.shown("mainMenu");
    if (covered && !g->menuHeld && !t->forced) {
        t->forcePause();
        g->menuHeld = true;
    } else if (!covered && g->menuHeld) {
        if (t->forced) t->returnPausePlay();
        g->menuHeld = false;
    }
}

void drawFrame(double dt) {
    if (!g->drawing) return;
    emscripten_webgl_make_context_current(g->gl);
    auto& e = *g->game->engine;
    // The world map covers the city while it is open.
    web::preparePicture();
    bool world = g->uiReady && g->worldView.draw(e, g->width, g->height, g->ui);
    if (world) {
        glViewport(0, 0, g->width, g->height);
        glClearColor(0.1f, 0.2f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        g->view.draw(e, g->width, g->height);
    }
    if (g->uiReady) {
        g->ui.fadeAlpha = g->fades.alpha(e);
        g->ui.build(e.ui, g->width, g->height, dt);
        g->ui.render(g->width, g->height);
    }
}

// A new name under the data folder's screenshots/: date, time and a counter, never an old name.
std::string newShotName(eng::Files& files) {
    files.makeDirs("screenshots");
    std::time_t t = static_cast<std::time_t>(oikist_wall_ms() / 1000.0);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", std::gmtime(&t));
    for (int n = 1; n < 10000; ++n) {
        std::string p = std::string("screenshots/oikist_") + stamp + "_" + std::to_string(n) + ".png";
        if (!files.exists(p)) return p;
    }
    return {};
}

// Reads the frame just drawn into a PNG in the data folder and offers it for download.
void takeShot() {
    std::string rel = std::move(g->pendingShot);
    g->pendingShot.clear();
    eng::Image img(g->width, g->height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, g->width, g->height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    img.flipRows();  // GL's rows start at the bottom
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    std::string png, why;
    auto& files = g->game->engine->files;
    if (!eng::encodePng(img, png, &why) || !files.writeAtomic(rel, png, &why)) {
        eng::log("screenshot failed: " + why);
        if (UIScript::r) UIScript::r->infoBox("Screenshot failed", 0, 0);
        return;
    }
    std::string name = rel.substr(rel.rfind('/') + 1);
    oikist_offer_download(name.c_str(), png.data(), static_cast<int>(png.size()));
}

void frame() {
    double now = emscripten_get_now() / 1000.0;
    double dt = std::clamp(now - g->last, 0.0, 0.25);
    g->last = now;
    fitCanvas();
    g->input.update(dt);
    g->game->frame(dt);
    holdClockUnderMenu(*g->game->engine);
    g->audio.update(g->game->engine->audio);
    drawFrame(dt);
    if (!g->pendingShot.empty() && g->drawing) takeShot();
    ++g->frames;
    if (g->frames == 1) EM_ASM({ Module.oikistFirstFrame(); });
    drainConsole();
    syncIfChanged();
}

// A phone may take the page's GL context away (the tab in the background, the GPU reset). The
// picture stops until the browser gives one back; then the page starts afresh from what the game
// last saved (the store is brought up to date first), which rebuilds every GL resource.
EM_BOOL onContextLost(int, const void*, void*) {
    g->drawing = false;
    eng::log("web: the browser took the GL context away; waiting for it to come back");
    return EM_TRUE;  // asks the browser to restore it
}

EM_BOOL onContextRestored(int, const void*, void*) {
    eng::log("web: the GL context is back; restarting the page from the last save");
    EM_ASM({ Module.oikistRestart(); });
    return EM_TRUE;
}

bool startGl() {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.depth = true;
    a.alpha = false;
    // Multisampling costs a software-rendered page (and a phone) dearly; the low-poly city reads
    // well without it.
    a.antialias = false;
    a.preserveDrawingBuffer = false;
    a.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    g->gl = emscripten_webgl_create_context(kCanvas, &a);
    if (g->gl <= 0) {
        eng::log("web: no WebGL2 context; the game runs without a picture");
        return false;
    }
    emscripten_webgl_make_context_current(g->gl);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, true, onContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, true, onContextRestored);
    if (!g->view.init()) {
        eng::log("web: the renderer could not start");
        return false;
    }
    return true;
}

// The interface: the same renderer and layout table as the desktop, fed the page's pointer.
void startUi(eng::Engine& e) {
    g->uiReady = g->ui.init(eng::Files::assetDir(), g->drawing);
    if (!g->uiReady) {
        eng::log("web: the interface renderer could not start");
        return;
    }
    auto& ui = g->ui;
    ui.project = [](float x, float y, float z, float& sx, float& sy) {
        return g->view.worldToScreen({x, y, z}, g->width, g->height, sx, sy);
    };
    ui.pixelsPerWorldUnit = []() -> float {
        frontend::V3 c;
        int w = g->width, h = g->height;
        if (!g->view.screenToGround(static_cast<float>(w) / 2, static_cast<float>(h) / 2, w, h, 0, c))
            return 0;
        float ax, ay, bx, by;
        if (!g->view.worldToScreen(c, w, h, ax, ay) ||
            !g->view.worldToScreen({c.x + 1, c.y, c.z}, w, h, bx, by))
            return 0;
        return std::hypot(bx - ax, by - ay);
    };
    ui.collect = [](int x, int z) {
        auto& reg = eng::Engine::r->registry;
        eng::Args a({eng::Json(x), eng::Json(z)});
        try {
            if (reg.hasCommand("collect")) reg.runCommand("collect", a);
        } catch (const eng::ArgError&) {
            // the building went in the meantime: nothing to collect
        }
    };
    // The player's scale, else the page's pixel ratio (a phone's 2 or 3 reads as 2).
    double ratio = emscripten_get_device_pixel_ratio();
    ui.scale = e.prefs.hasKey("uiScale") ? static_cast<float>(e.prefs.getInt("uiScale", 100)) / 100.0f
                                         : autoScale(ratio);
    if (ui.scale < 0.5f || ui.scale > 3.0f) ui.scale = 1.0f;
    e.ui.hitTest = [](const std::string&, float x, float y) {
        return g->ui.over(x, static_cast<float>(g->height) - y);
    };
    g->con->layoutReport = [&e] {
        g->ui.build(e.ui, g->width, g->height, 0);
        return g->ui.layoutReport();
    };
    g->input.overUi = [](float x, float y) { return g->ui.over(x, y); };
    g->input.uiDown = [](float x, float y) { return g->ui.pointerDown(x, y); };
    g->input.uiMove = [](float x, float y) { return g->ui.pointerMove(x, y); };
    // A release the interface did not take may pick a city on the world map.
    g->input.uiUp = [](float x, float y) { return g->ui.pointerUp(x, y) || g->worldView.click(x, y); };
    g->input.uiWheel = [](float x, float y, float dy) { return g->ui.wheel(x, y, dy); };
    g->input.uiKey = [](const std::string& k) { return g->ui.key(k); };
}

void tapCity(float x, float y) {
    frontend::V3 p;
    if (!g->view.screenToGround(x, y, g->width, g->height, 0, p)) return;
    eng::Args a({eng::Json(static_cast<int>(std::floor(p.x))), eng::Json(static_cast<int>(std::floor(p.z)))});
    auto& reg = g->game->engine->registry;
    try {
        if (reg.hasCommand("tap")) reg.runCommand("tap", a);
    } catch (const eng::ArgError& e) {
        eng::log(std::string("tap: ") + e.what());
    }
}

}  // namespace

extern "C" {

// Starts the game once the data folder has been read back from IndexedDB. `storageOk` is 0 when
// the browser refused the store (private mode, storage switched off): the game plays on and says
// that nothing will be kept. `script` holds console commands to run right after start-up.
EMSCRIPTEN_KEEPALIVE void oikist_boot(int storageOk, const char* storageWhy, const char* script,
                                      double seed) {
    g = new WebGame;
    GameOptions o;
    o.dataDir = kDataDir;
    o.headless = false;
    if (seed >= 0) o.seed = static_cast<uint64_t>(seed);
    const double t0 = emscripten_get_now();
    g->game = std::make_unique<Game>(o);
    const double tGame = emscripten_get_now();
    auto& eng = *g->game->engine;
    eng.files.onChanged = [] { g->storageDirty = true; };
    g->con = std::make_unique<console::Console>(*g->game, g->out);
    g->drawing = startGl();
    const double tGl = emscripten_get_now();
    g->input.cityTap = tapCity;
    g->input.firstGesture = [] { EM_ASM({ Module.oikistGesture(); }); };
    g->input.attach(eng, kCanvas);
    startUi(eng);
    const double tUi = emscripten_get_now();
    auto requestShot = []() -> std::string {
        auto& files = g->game->engine->files;
        std::string rel = newShotName(files);
        if (rel.empty() || !g->drawing) {
            if (UIScript::r) UIScript::r->infoBox("Screenshot failed", 0, 0);
            return {};
        }
        g->pendingShot = rel;
        return files.path(rel);
    };
    if (UIScript::r)
        UIScript::r->captureScreen = [requestShot](const std::string&, const std::string&) {
            return requestShot();
        };
    fitCanvas();
    g->game->start();
    const double tStart = emscripten_get_now();
    if (g->uiReady) {
        g->settings = std::make_unique<frontend::SettingsPanel>(eng, g->ui, isFullscreen, requestFullscreen);
        g->settings->setUp();
        eng.input.onKey("F10", [] { g->settings->toggle(); });
    }
    if (!storageOk && UIScript::r)
        UIScript::r->message("Saving failed",
                             std::string("The browser does not let this page keep data (") + storageWhy +
                                 "). You can play, but nothing will be kept when the page closes.",
                             2, "");
    if (script && *script) {
        std::istringstream in(script);
        g->con->run(in);
    }
    drainConsole();
    syncIfChanged();
    g->last = emscripten_get_now() / 1000.0;
    eng::log("web: start-up " + std::to_string(static_cast<int>(emscripten_get_now() - t0)) +
             " ms (managers " + std::to_string(static_cast<int>(tGame - t0)) + ", renderer " +
             std::to_string(static_cast<int>(tGl - tGame)) + ", interface " +
             std::to_string(static_cast<int>(tUi - tGl)) + ", start-up sequence " +
             std::to_string(static_cast<int>(tStart - tUi)) + ")");
    emscripten_set_main_loop(frame, 0, false);
}

// Runs console commands (one per line) and returns the JSON lines they printed.
EMSCRIPTEN_KEEPALIVE const char* oikist_console(const char* text) {
    static std::string result;
    if (!g || !g->con) return "";
    drainConsole();  // what the frames printed belongs to no command
    std::istringstream in(text ? text : "");
    std::string line;
    while (!g->con->quitRequested() && std::getline(in, line)) g->con->execLine(line);
    result = drainConsole();
    syncIfChanged();
    return result.c_str();
}

// The store's answer to the last copy: a failure (a full quota, a store taken away) is told to
// the player once, as a failed save is on the desktop, and again only after a copy went through.
EMSCRIPTEN_KEEPALIVE void oikist_storage_result(int ok, const char* why) {
    if (!g) return;
    if (ok) {
        g->storageFailureShown = false;
        return;
    }
    eng::log(std::string("web: the browser's storage refused the save: ") + (why ? why : ""));
    if (g->storageFailureShown || !UIScript::r) return;
    g->storageFailureShown = true;
    UIScript::r->message("Saving failed",
                         std::string("The browser's storage refused the save (") + (why ? why : "") +
                             "). Your previous save is kept; free some space for this site and play on.",
                         2, "");
    drainConsole();
}

// A world point's place on the page in CSS pixels ("x y"), or "" when it is behind the camera:
// for the page's own overlays and for tests that touch a building.
EMSCRIPTEN_KEEPALIVE const char* oikist_world_to_screen(float x, float y, float z) {
    static std::string result;
    float sx = 0, sy = 0;
    result.clear();
    if (g && g->view.worldToScreen({x, y, z}, g->width, g->height, sx, sy)) {
        double r = g->input.pixelRatio > 0 ? g->input.pixelRatio : 1;
        result = std::to_string(sx / r) + " " + std::to_string(sy / r);
    }
    return result.c_str();
}

}  // extern "C"

int main() {
    // The page mounts the data folder, reads it back from IndexedDB and then calls oikist_boot.
    EM_ASM({ Module.oikistMain(); });
    return 0;
}
