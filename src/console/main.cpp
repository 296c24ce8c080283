// oikist: the game. With --headless, the console; otherwise the desktop window.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "console/Console.h"
#include "console/SaveDump.h"
#include "engine/Log.h"
#include "gameflow/Game.h"
#ifdef OIKIST_HAS_FRONTEND
#include "frontend/MapTool.h"
#include "frontend/Window.h"
#endif

namespace {

void usage(std::ostream& o) {
    o << "Usage: oikist [--headless] [--data-dir DIR] [--seed N] [--script FILE]\n"
         "              [--window WxH] [--fullscreen] [--screenshot OUT.png] [--exit]\n"
         "       oikist --help | --version\n\n"
         "  --headless         run without a window or sound, reading console commands\n"
         "                     from FILE or standard input and writing JSON lines\n"
         "  --data-dir DIR     where saves, preferences and screenshots live\n"
         "                     (default $XDG_DATA_HOME/oikist or ~/.local/share/oikist)\n"
         "  --seed N           seed of the random source\n"
         "  --script FILE      console commands to run\n"
         "  --screenshot FILE  with a window: save the frame after the script as PNG\n"
         "  --exit             with a window: quit after the script\n"
         "  --window WxH       the window's size in pixels (default 1280x720)\n"
         "  --fullscreen       start in full screen\n"
         "       oikist --map-tool CITY [--map-out DIR] [--overwrite-shipped]\n"
         "                     paint a city's map image (saved to DIR, default the\n"
         "                     data folder's maps/)\n"
         "       oikist save-dump FILE\n"
         "                     print a save file as JSON\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "save-dump") return console::saveDumpMain(argc, argv);
    GameOptions opt;
    bool headless = false;
    std::string script, screenshot;
    bool exitAfter = false;
    int winW = 1280, winH = 720;
    bool fullscreen = false;
    std::string mapTool, mapOut;
    bool overwriteShipped = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto need = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "oikist: " << a << " needs " << what << "\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(std::cout);
            return 0;
        } else if (a == "--version") {
            std::cout << "oikist " << OIKIST_VERSION << "\n";
            return 0;
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--data-dir") {
            opt.dataDir = need("a folder");
        } else if (a == "--seed") {
            std::string s = need("a number");
            char* end = nullptr;
            unsigned long long v = std::strtoull(s.c_str(), &end, 10);
            if (s.empty() || *end || s[0] == '-') {
                std::cerr << "oikist: --seed needs a whole number, not " << s << "\n";
                return 2;
            }
            opt.seed = v;
        } else if (a == "--script") {
            script = need("a file");
        } else if (a == "--screenshot") {
            screenshot = need("a file");
        } else if (a == "--exit") {
            exitAfter = true;
        } else if (a == "--window") {
            std::string v = need("a size such as 1280x720");
            int w = 0, h = 0;
            char x = 0, rest = 0;
            if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
                w < 320 || h < 240 || w > 16384 || h > 16384) {
                std::cerr << "oikist: --window needs WIDTHxHEIGHT between 320x240 and 16384x16384, not " << v
                          << "\n";
                return 2;
            }
            winW = w;
            winH = h;
        } else if (a == "--fullscreen") {
            fullscreen = true;
        } else if (a == "--map-tool") {
            mapTool = need("a city name");
        } else if (a == "--map-out") {
            mapOut = need("a folder");
        } else if (a == "--overwrite-shipped") {
            overwriteShipped = true;
        } else {
            std::cerr << "oikist: unknown argument " << a << "\n";
            usage(std::cerr);
            return 2;
        }
    }

#ifdef OIKIST_HAS_FRONTEND
    if (!mapTool.empty()) {
        std::string out = mapOut.empty() ? eng::Files::resolveDataDir(opt.dataDir) + "/maps" : mapOut;
        return frontend::runMapTool(mapTool, out, overwriteShipped);
    }
    if (!headless) {
        frontend::WindowOptions w;
        w.game = opt;
        w.script = script;
        w.screenshot = screenshot;
        w.exitAfterScript = exitAfter;
        w.width = winW;
        w.height = winH;
        w.fullscreen = fullscreen;
        return frontend::runWindow(w);
    }
#else
    if (!mapTool.empty()) {
        std::cerr << "oikist: the map tool needs the window front end\n";
        return 2;
    }
    (void)mapOut;
    (void)overwriteShipped;
    if (!headless) std::cerr << "oikist: this build has no window; running the headless console\n";
    (void)exitAfter;
    (void)winW;
    (void)winH;
    (void)fullscreen;
    if (!screenshot.empty()) {
        std::cerr << "oikist: --screenshot needs the window front end\n";
        return 2;
    }
#endif

    std::ifstream file;
    if (!script.empty()) {
        file.open(script);
        if (!file) {
            std::cerr << "oikist: cannot read script " << script << "\n";
            return 2;
        }
    }
    opt.headless = true;
    Game game(opt);
    if (!game.dataDirProblem.empty() && !opt.dataDir.empty()) {
        // A folder the player named but that cannot hold saves is an unusable argument.
        std::cerr << "oikist: " << game.dataDirProblem << "\n";
        return 2;
    }
    // The default folder is unusable: play on, but say plainly that nothing will be kept.
    if (!game.dataDirProblem.empty())
        std::cerr << "oikist: " << game.dataDirProblem << "; the game cannot be saved this session\n";
    console::Console con(game, std::cout);
    game.start();
    con.run(script.empty() ? std::cin : file);
    return 0;
}
