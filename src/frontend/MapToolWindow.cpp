// The map painting tool's window: top camera, keys and pointer painting, kind buttons, reset, save.
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <iostream>

#include "engine/Files.h"
#include "engine/Log.h"
#include "frontend/Gl.h"
#include "frontend/MapTool.h"
#include "frontend/Renderer.h"

namespace frontend {

// Loads one city's map image, opens a window and runs the loop in which tile kinds are painted
// onto it. The name and image are checked before SDL starts, so a bad argument ends with status 2
// and no window; a missing window or OpenGL context gives 1, and closing the window 0. Each frame
// takes events, then held keys and the pointer, then passes the image on as flat terrain and lays
// the panel over it. `reg` owns the pixels and the camera; `t` reads those pixels through a
// callback, so a change is picked up only when `t.revision` moves.
int runMapTool(const std::string& city, const std::string& outDir, bool allowShippedOverwrite) {
    RegistrationScript reg;
    std::string why;
    // The city name becomes part of a path: plain names only.
    if (city.empty() || city.find_first_of("/\\") != std::string::npos ||
        city.find("..") != std::string::npos) {
        std::cerr << "oikist: map tool: not a city name: " << city << "\n";
        return 2;
    }
    std::string src = eng::Files::assetDir() + "/city maps/" + city + ".png";
    if (!reg.open(src, &why)) {
        std::cerr << "oikist: map tool: " << why << "\n";
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cerr << "oikist: cannot open a window (" << SDL_GetError() << ")\n";
        return 1;
    }
    // These attributes apply to windows and contexts created afterwards, so they must come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* win =
        SDL_CreateWindow(("Oikist map tool: " + city).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    // A failed window leaves gl null as well, so the one test below covers both failures.
    SDL_GLContext gl = win ? SDL_GL_CreateContext(win) : nullptr;
    if (!gl) {
        std::cerr << "oikist: no OpenGL 3.3 context (" << SDL_GetError() << ")\n";
        return 1;
    }
    ImGui::CreateContext();
    // With no file name ImGui writes no settings file, so the panel's position is not kept between
    // runs.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(win, gl);
    ImGui_ImplOpenGL3_Init("#version 330");
    Renderer renderer;
    renderer.init();
    reg.startEndReg();

    TerrainSource t;
    t.size = reg.imgSize;
    // Holds reg by reference, so a rebuild reads the pixels as they are by then. Packs them as
    // 0xRRGGBB without alpha: (50, 200, 50) becomes 0x32C832.
    t.color = [&](int x, int z) -> uint32_t {
        const uint8_t* p = reg.regTexture.pixel(x, z);
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    t.height = [](int, int) { return 0.0f; };
    t.revision = 1;
    t.margin = 0;
    std::string status = "F1-F7: land water block fertile lumber marble copper; WASD move; Tab/Shift zoom";
    bool running = true;
    while (running) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            ImGui_ImplSDL2_ProcessEvent(&ev);
            if (ev.type == SDL_QUIT) running = false;
            // F1 to F7 have consecutive key codes, so the difference is the index: F3 gives 2,
            // "block". The list must keep seven entries in this order.
            if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym >= SDLK_F1 && ev.key.keysym.sym <= SDLK_F7) {
                static const char* kinds[] = {"land",   "water",  "block", "fertile",
                                              "lumber", "marble", "copper"};
                reg.setTileType(kinds[ev.key.keysym.sym - SDLK_F1]);
            }
        }
        int w, h;
        SDL_GL_GetDrawableSize(win, &w, &h);
        const Uint8* ks = SDL_GetKeyboardState(nullptr);
        // ImGui sets its capture flags in NewFrame, further down, so here they still tell of the
        // previous frame.
        if (!ImGui::GetIO().WantCaptureKeyboard) {
            // Keys act on every frame they are held.
            if (ks[SDL_SCANCODE_W]) reg.camZ += 1;
            if (ks[SDL_SCANCODE_S]) reg.camZ -= 1;
            if (ks[SDL_SCANCODE_D]) reg.camX += 1;
            if (ks[SDL_SCANCODE_A]) reg.camX -= 1;
            if (ks[SDL_SCANCODE_TAB]) reg.zoom(1);
            if (ks[SDL_SCANCODE_LSHIFT]) reg.zoom(-1);
        }
        float aspect = static_cast<float>(w) / static_cast<float>(std::max(1, h));
        float hs = reg.orthoSize, ws = hs * aspect;
        int mx, my;
        Uint32 buttons = SDL_GetMouseState(&mx, &my);
        if ((buttons & SDL_BUTTON_LMASK) && !ImGui::GetIO().WantCaptureMouse) {
            // Straight down from the top camera: the pointer maps linearly onto the image.
            float wx = reg.camX - ws + 2 * ws * static_cast<float>(mx) / static_cast<float>(w);
            // Window rows count downwards while z grows upwards, hence the subtraction. At 1280 x
            // 720 with orthoSize 40, hs is 40 and ws about 71.1, so the pointer at (960, 180)
            // gives camX + 35.6 and camZ + 20.
            float wz = reg.camZ + hs - 2 * hs * static_cast<float>(my) / static_cast<float>(h);
            // Tested before the casts below, which cut towards zero and would turn -0.5 into pixel
            // 0. The upper bound is exclusive, as the last pixel is imgSize - 1.
            bool hit = wx >= 0 && wz >= 0 && wx < reg.imgSize && wz < reg.imgSize;
            int before = 0;
            if (hit) {
                const uint8_t* p = reg.regTexture.pixel(static_cast<int>(wx), static_cast<int>(wz));
                before = p[0] << 16 | p[1] << 8 | p[2];
            }
            reg.check(wx / static_cast<float>(reg.imgSize), wz / static_cast<float>(reg.imgSize), hit);
            if (hit) {
                const uint8_t* p = reg.regTexture.pixel(static_cast<int>(wx), static_cast<int>(wz));
                // A new revision makes drawTerrain rebuild the whole ground, so it is raised only
                // when the colour really changed, not on every frame the button is held.
                if ((p[0] << 16 | p[1] << 8 | p[2]) != before) ++t.revision;
            }
        }
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        renderer.beginFrame(w, h, 0x202020);
        M4 vp = ortho(reg.camX - ws, reg.camX + ws, reg.camZ - hs, reg.camZ + hs, 0.1f, 500.0f) *
                lookAt({reg.camX, reg.camHeight, reg.camZ}, {reg.camX, 0, reg.camZ}, {0, 0, 1});
        renderer.setViewProj(vp, {0, -1, 0});
        renderer.drawTerrain(t);
        ImGui::Begin("Map tool", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
        ImGui::Text("%s  painting: %s", city.c_str(), reg.currentType.c_str());
        for (const char* k : {"land", "water", "block", "fertile", "lumber", "marble", "copper", "fish",
                              "tower", "nothing"}) {
            // Fish, tower and nothing have no function key: these buttons are the only way to
            // choose them.
            if (ImGui::Button(k)) reg.setTileType(k);
            ImGui::SameLine();
        }
        ImGui::NewLine();
        if (ImGui::Button("Reset")) {
            reg.resetImg();
            ++t.revision;
        }
        ImGui::SameLine();
        if (ImGui::Button("Save")) {
            std::string err;
            status = reg.saveImg(outDir, city, allowShippedOverwrite, &err)
                         ? "saved " + outDir + "/" + city + ".png"
                         : "not saved: " + err;
        }
        // Unformatted, because the status can hold a path or an error text in which a percent sign
        // must not be read as a format.
        ImGui::TextUnformatted(status.c_str());
        ImGui::End();
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(win);
        // Holds the loop to at most about 66 frames a second, which also limits the held keys,
        // since they move the camera one pixel a frame.
        SDL_Delay(15);
    }
    // The backends go before the ImGui context they are attached to, and the OpenGL one while its
    // GL context still exists.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}

}  // namespace frontend
