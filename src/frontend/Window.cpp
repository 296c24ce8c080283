/*
 * Runs the desktop game from start-up to exit status. Start-up opens the data folder, the SDL
 * window, the GL context and the renderers, then hooks them into the engine before the game
 * starts. Each pass of the loop offers input to the interface, then the world map, then the city
 * and the game's keys; it then advances the game, draws the city or the world map, and lays the
 * interface on top. The hooks capture local variables of the loop by reference, above all the
 * window size, which is refreshed at the top of each pass. Screenshots are requested between
 * drawing and swapping.
 */
#include "frontend/Window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>

#include "battle/BattleScript.h"
#include "console/Console.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "frontend/AudioOut.h"
#include "frontend/CityView.h"
#include "frontend/Fades.h"
#include "frontend/Gl.h"
#include "frontend/RichText.h"
#include "frontend/Screenshot.h"
#include "frontend/SettingsPanel.h"
#include "frontend/UiRenderer.h"
#include "frontend/WorldView.h"
#include "gameflow/TimeScript.h"
#include "presentation/SoundScript.h"
#include "presentation/UIScript.h"

namespace frontend {

namespace {

// Turns an SDL key code into the name the game's key bindings use, such as the "F10" and "F11"
// bound in runWindow. The equals key and both keypad signs share a name with plus or minus, so
// zooming in needs no Shift on layouts where plus is the shifted equals.
std::string keyName(SDL_Keycode k) {
    switch (k) {
        case SDLK_SPACE:
            return "Space";
        case SDLK_TAB:
            return "Tab";
        case SDLK_ESCAPE:
            return "Escape";
        case SDLK_RETURN:
            return "Return";
        case SDLK_BACKSPACE:
            return "Backspace";
        case SDLK_LEFT:
            return "Left";
        case SDLK_RIGHT:
            return "Right";
        case SDLK_UP:
            return "Up";
        case SDLK_DOWN:
            return "Down";
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            return "Plus";
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return "Minus";
        default:
            break;
    }
    // The ranges work because SDL numbers these keys consecutively: SDLK_F11 is 10 past SDLK_F1,
    // which gives "F11". Letter codes are lower case whatever Shift does, and the name is upper
    // case.
    if (k >= SDLK_F1 && k <= SDLK_F12) return "F" + std::to_string(k - SDLK_F1 + 1);
    if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('A' + (k - SDLK_a)));
    if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
    return SDL_GetKeyName(k);
}

// A new file in the data folder's screenshots/: date, time and a counter, never an old name.
std::string uniqueShotPath(const std::string& dataDir) {
    // mkdir fails when the folder is already there, which does no harm. When the folder cannot be
    // made, the opens below fail as well and the caller gets an empty path.
    std::string dir = dataDir + "/screenshots";
    ::mkdir(dir.c_str(), 0755);
    std::time_t t = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", std::localtime(&t));
    for (int n = 1; n < 10000; ++n) {
        std::string p = dir + "/oikist_" + stamp + "_" + std::to_string(n) + ".png";
        // O_EXCL makes the test for an old file and the claim on the name one step, so two shots
        // in the same second end in _1 and _2. The empty file stays as a placeholder, to be filled
        // by the shot or removed if it fails.
        int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return p;
        }
    }
    return {};
}

// The developer's overlay (F9 in developer builds): the frame's panels and the draw cost.
void drawDeveloperOverlay(eng::Engine& e, UiRenderer& ui) {
    // Must run between ImGui::NewFrame and ImGui::Render. The position is set only when the window
    // appears, so it can be dragged afterwards. The quad count belongs to the last built frame,
    // because the loop builds the new one after this call.
    ImGui::SetNextWindowPos(ImVec2(8, 200), ImGuiCond_Appearing);
    ImGui::Begin("Developer", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    ImGui::Text("interface quads: %zu", ui.drawList().quads());
    for (auto& [name, p] : e.ui.panels())
        if (p.shown) ImGui::BulletText("%s (order %d)", name.c_str(), p.order);
    ImGui::End();
}

}  // namespace

bool displayAvailable(std::string* why) {
    // A variable that is set but empty counts as unset.
    auto set = [](const char* v) {
        const char* x = std::getenv(v);
        return x && *x;
    };
    if (set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
    if (why) *why = "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
}

// Returns 0 after a normal run, 1 when SDL, the window, GL or a renderer cannot start, and 2 when
// the data folder is in use or the script cannot be read.
int runWindow(const WindowOptions& o) {
    // The data folder first: a second game on it stops before a window opens.
    GameOptions go = o.game;
    go.headless = false;
    Game game(go);
    if (!game.dataDirInUse.empty()) {
        std::cerr << "oikist: " << game.dataDirInUse << "\n";
        return 2;
    }
    if (o.warnAboutDataDir) o.warnAboutDataDir(game);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        std::cerr << "oikist: cannot open a window (" << SDL_GetError()
                  << "). Is there a display? Run `oikist --headless` for the console game.\n";
        return 1;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both. The 3.3 core profile matches the "#version 330" given to ImGui below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* win =
        SDL_CreateWindow("Oikist", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win) {
        std::cerr << "oikist: cannot create the window (" << SDL_GetError()
                  << "). Try `oikist --headless`.\n";
        SDL_Quit();
        return 1;
    }
    SDL_GLContext gl = SDL_GL_CreateContext(win);
    if (!gl) {
        std::cerr << "oikist: no OpenGL 3.3 context (" << SDL_GetError() << "). Try `oikist --headless`.\n";
        SDL_DestroyWindow(win);
        SDL_Quit();
        return 1;
    }
    SDL_GL_MakeCurrent(win, gl);

    // Dear ImGui serves the developer's tools only (the overlay behind F9 in developer builds).
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Without a file name ImGui writes no settings file into the working directory.
    io.IniFilename = nullptr;
    ImGui::StyleColorsDark();
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    struct stat st;
    // The file is checked first because ImGui treats a missing font file as a programming error.
    // With no font added it uses its built-in one.
    if (::stat(font, &st) == 0) io.Fonts->AddFontFromFileTTF(font, 15.0f);
    ImGui_ImplSDL2_InitForOpenGL(win, gl);
    ImGui_ImplOpenGL3_Init("#version 330");

    console::Console con(game, std::cout);
    CityView view;
    if (!view.init()) {
        std::cerr << "oikist: the renderer could not start\n";
        return 1;
    }
    UiRenderer uiDraw;
    if (!uiDraw.init(eng::Files::assetDir(), true)) {
        std::cerr << "oikist: the interface could not start\n";
        return 1;
    }
    // Fixed screenshots show panels at rest, not half way through appearing.
    uiDraw.animate = o.screenshot.empty();
#ifdef OIKIST_DEV
    uiDraw.developer = true;
#endif
    // The hooks below capture these two by reference and the loop rewrites them each pass, so
    // projection, hit tests and layout reports follow a resize. They have to outlive every use of
    // the hooks.
    int winW = o.width, winH = o.height;
    uiDraw.project = [&](float x, float y, float z, float& sx, float& sy) {
        return view.worldToScreen({x, y, z}, winW, winH, sx, sy);
    };
    uiDraw.pixelsPerWorldUnit = [&]() -> float {
        // Two points a world unit apart at the view's centre: how far apart the camera sees them.
        V3 c;
        // The probe starts from the ground point under the window's centre. If the camera sees no
        // ground there, or either point cannot be projected, the answer is 0, which stands for an
        // unknown zoom.
        if (!view.screenToGround(static_cast<float>(winW) / 2, static_cast<float>(winH) / 2, winW, winH, 0,
                                 c))
            return 0;
        float ax, ay, bx, by;
        if (!view.worldToScreen(c, winW, winH, ax, ay) ||
            !view.worldToScreen({c.x + 1, c.y, c.z}, winW, winH, bx, by))
            return 0;
        // The distance is taken in both axes, since a world step along x may run diagonally on
        // screen: points at (600, 300) and (630, 340) give 50 pixels.
        return std::hypot(bx - ax, by - ay);
    };
    uiDraw.collect = [](int x, int z) {
        auto& reg = eng::Engine::r->registry;
        eng::Args a({eng::Json(x), eng::Json(z)});
        try {
            if (reg.hasCommand("collect")) reg.runCommand("collect", a);
        } catch (const eng::ArgError&) {
            // the building went in the meantime: nothing to collect
        }
    };
    WorldView worldView;
    Fades fades;
    auto& eng = *game.engine;
    float dpi = 96;
    if (SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) != 0 || dpi <= 0) dpi = 96;
    // The preference is a percentage, so 125 becomes 1.25. Without one the display decides: 144
    // dpi gives 1.5, held between 1 and 2. A stored value outside 0.5 to 3, such as 400 percent,
    // falls back to 1 rather than to the nearest limit.
    uiDraw.scale = eng.prefs.hasKey("uiScale") ? static_cast<float>(eng.prefs.getInt("uiScale", 100)) / 100.0f
                                               : std::clamp(dpi / 96.0f, 1.0f, 2.0f);
    if (uiDraw.scale < 0.5f || uiDraw.scale > 3.0f) uiDraw.scale = 1.0f;
    // The rules ask whether a screen point is over the interface (origin bottom left).
    eng.ui.hitTest = [&](const std::string&, float x, float y) {
        // The rules count y from the bottom and the renderer from the top: in a window 720 high, y
        // 100 becomes 620.
        return uiDraw.over(x, static_cast<float>(winH) - y);
    };
    // Building first gives a script something to report even before the loop has drawn a frame.
    // The time step of 0 keeps the report from advancing the animations.
    con.layoutReport = [&] {
        uiDraw.build(eng.ui, winW, winH, 0);
        return uiDraw.layoutReport();
    };
    AudioOut audio;
    audio.open();
    // Every frame hands the new cues to the sound device, also the frames a script runs.
    int audioFrames = eng.scheduler.onFrame([&](double) { audio.update(eng.audio); });
    // Starts only after the hit test, the layout report and the audio callback are in place. The
    // vertical sync setting is read afterwards, so a value set during start-up counts.
    game.start();
    SDL_GL_SetSwapInterval(eng.screen.vSync ? 1 : 0);

    // Screenshots are read from the frame after it is drawn.
    std::string pendingShot;
    // Only reserves the file and notes its path; the picture is taken by the loop once the next
    // frame is drawn. An empty result means that no file could be created.
    auto requestShot = [&]() -> std::string {
        std::string p = uniqueShotPath(eng.files.dataDir());
        if (p.empty()) {
            if (UIScript::r) UIScript::r->infoBox("Screenshot failed", 0, 0);
            return {};
        }
        pendingShot = p;
        return p;
    };
    if (UIScript::r)
        UIScript::r->captureScreen = [&](const std::string&, const std::string&) { return requestShot(); };
    // The game's keys are bound by its managers (the same as `key NAME` headless); the window
    // adds only its own settings and full-screen switch.

    bool fullscreen = o.fullscreen || eng.prefs.getInt("fullscreen", 0) == 1;
    // The setter given here changes the flag, the window and the stored preference together, so
    // the panel and F11 stay in step.
    SettingsPanel settings{eng, uiDraw, [&] { return fullscreen; },
                           [&](bool on) {
                               fullscreen = on;
                               SDL_SetWindowFullscreen(win, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                               eng.prefs.setInt("fullscreen", on ? 1 : 0);
                           }};
    settings.setUp();
    eng.input.onKey("F10", [&] { settings.toggle(); });
    // Switches the window directly instead of through the setter, so starting with the full-screen
    // option does not overwrite the player's stored preference.
    if (fullscreen) SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
    eng.input.onKey("F11", [&] { settings.setFullscreen(!settings.fullscreen()); });
    bool devOverlay = false;
#ifdef OIKIST_DEV
    eng.input.onKey("F9", [&] { devOverlay = !devOverlay; });
#endif

    // The script runs against the windowed game before the first frame is shown.
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        if (!in) {
            std::cerr << "oikist: cannot read script " << o.script << "\n";
            return 2;
        }
        con.run(in);
    }

    // The clock starts after the script has run, so the script's duration is not counted in the
    // first frame.
    Uint64 last = SDL_GetPerformanceCounter();
    double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    bool running = true, shotTaken = false, shotRequested = false;
    ScreenshotWriter shots;
    int frames = 0;
    while (running) {
        SDL_Event ev;
        int w = 0, h = 0;
        // The size is asked in drawable pixels, which on a high-density display can be more than
        // the window's nominal size.
        SDL_GL_GetDrawableSize(win, &w, &h);
        winW = w;
        winH = h;
        eng.input.screenWidth = w;
        eng.input.screenHeight = h;
        while (SDL_PollEvent(&ev)) {
            if (devOverlay) ImGui_ImplSDL2_ProcessEvent(&ev);
            if (ev.type == SDL_QUIT) running = false;
            // The interface sees the pointer first; what it takes never reaches the city.
            bool took = false;
            if (ev.type == SDL_MOUSEMOTION)
                took = uiDraw.pointerMove(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
            else if (ev.type == SDL_MOUSEBUTTONDOWN && ev.button.button == SDL_BUTTON_LEFT)
                took = uiDraw.pointerDown(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            else if (ev.type == SDL_MOUSEBUTTONUP && ev.button.button == SDL_BUTTON_LEFT) {
                took = uiDraw.pointerUp(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
                // The world map reacts to the release, and only when the interface did not take
                // it. It tests against the icons of the last drawn map and takes nothing while the
                // map is closed.
                if (!took)
                    took = worldView.click(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            } else if (ev.type == SDL_MOUSEWHEEL) {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                took = uiDraw.wheel(static_cast<float>(mx), static_cast<float>(my),
                                    static_cast<float>(ev.wheel.y));
            } else if (ev.type == SDL_FINGERDOWN || ev.type == SDL_FINGERMOTION || ev.type == SDL_FINGERUP) {
                // SDL gives finger positions as fractions of the window, so 0.5 across a width of
                // 1280 is pixel 640.
                took =
                    uiDraw.over(ev.tfinger.x * static_cast<float>(w), ev.tfinger.y * static_cast<float>(h));
            }
            // ImGui's wishes count only while the overlay is open; otherwise a stale flag could
            // keep input from the game.
            bool devMouse = devOverlay && io.WantCaptureMouse;
            bool uiWantsMouse = took || devMouse || uiDraw.pointerOverUi();
            bool devKeys = devOverlay && io.WantCaptureKeyboard;
            view.handleEvent(ev, eng.input, uiWantsMouse, devKeys, w, h);
            // Repeats are dropped, so a held key acts once. The interface gets the key first, and
            // only a key it declines reaches the game's bindings.
            if (ev.type == SDL_KEYDOWN && !ev.key.repeat && !devKeys) {
                std::string k = keyName(ev.key.keysym.sym);
                if (!uiDraw.key(k)) eng.input.pressKey(k);
            }
        }
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / freq;
        last = now;
        // After a stall, such as a window drag of three seconds, the game advances by a quarter of
        // a second at most instead of leaping ahead.
        if (dt > 0.25) dt = 0.25;
        // A scripted shot is taken on the game's own clock: the same script draws the same frame.
        if (!o.screenshot.empty() && o.exitAfterScript) dt = 1.0 / 30;
        view.update(eng.input, dt);
        // While the menu's pages cover the city, the city's time waits (the rules' own pause state
        // stays as it was, so nothing has to be given back when the menu goes).
        game.frame(eng.ui.shown("mainMenu") ? 0.0 : dt);

        // An ImGui frame is begun and rendered even with the overlay closed, because every
        // NewFrame needs its matching end.
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        // The world map covers the city while it is open.
        bool world = worldView.draw(eng, w, h, uiDraw);
        if (!world)
            view.draw(eng, w, h);
        else {
            // The open map has only filled the interface's backdrop list so far. The window is
            // cleared here, and uiDraw.render draws that list before the panels.
            glClearColor(0.1f, 0.2f, 0.4f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        if (devOverlay) drawDeveloperOverlay(eng, uiDraw);
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        uiDraw.fadeAlpha = fades.alpha(eng);
        uiDraw.build(eng.ui, w, h, dt);
        uiDraw.render(w, h);
        ++frames;
        if (!pendingShot.empty()) {
            std::string path = pendingShot;
            // The request comes after the interface is drawn and before the swap, because the back
            // buffer's content is undefined afterwards. The callback holds its own copy of the
            // path, as pendingShot is cleared at once, and on failure it removes the placeholder
            // file.
            shots.request(path, w, h, [path](bool ok, const std::string& why) {
                if (ok) return;
                ::unlink(path.c_str());
                if (UIScript::r) UIScript::r->infoBox("Screenshot failed", 0, 0);
                eng::log("screenshot failed: " + why);
            });
            pendingShot.clear();
        }
        // Waits for the third frame and asks once. The callback sets shotTaken on failure too, so
        // a failed shot cannot keep a scripted run from ending.
        if (!o.screenshot.empty() && !shotRequested && frames >= 3) {
            shots.request(o.screenshot, w, h, [&shotTaken](bool ok, const std::string& why) {
                if (!ok) std::cerr << "oikist: screenshot failed: " << why << "\n";
                shotTaken = true;
            });
            shotRequested = true;
        }
        shots.poll();
        SDL_GL_SwapWindow(win);
        if (o.exitAfterScript && (o.screenshot.empty() || shotTaken)) running = false;
        if (con.quitRequested()) running = false;
        // Frame pacing: the start-up asks for a frame rate; without vertical sync we sleep.
        int target = eng.screen.targetFrameRate > 0 ? eng.screen.targetFrameRate : 30;
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
        double budget = 1.0 / target;
        // At 30 frames a second the budget is 33.3 ms, so a frame that took 10 ms sleeps for 23.
        // Time spent waiting in the swap counts as spent, and scripted runs do not sleep.
        if (spent < budget && !o.exitAfterScript) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000));
    }

    // The order matters: shots finish while the GL context lives, the audio callback goes before
    // the device it feeds, and ImGui's backends shut down before its context, then the GL context,
    // the window and SDL.
    shots.finish();
    eng.scheduler.removeCallback(audioFrames);
    audio.close();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}

}  // namespace frontend
