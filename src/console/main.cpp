// oikist: the game. With --headless, the console; otherwise the desktop window.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "console/Console.h"
#include "console/SaveDump.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "gameflow/Game.h"
#ifdef OIKIST_HAS_FRONTEND
#include "frontend/MapTool.h"
#include "frontend/Window.h"
#endif

namespace {

// The stream is a parameter because --help prints to standard output with status 0, while an
// unknown argument prints the same text to standard error with status 2.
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
         "                     print a save file as JSON\n"
         "\nConsole commands (one a line, with --headless or --script):\n";
    for (const auto& l : console::commandHelp()) o << "  " << l << "\n";
}

// What the command line asked for.
struct CommandLine {
    GameOptions game;
    bool dataDirGiven = false;  // --data-dir was on the line, even with an empty folder name
    bool headless = false;
    // An empty string stands for "not given" in these two and in mapTool and mapOut, so `--script
    // ""` runs like a line without --script.
    std::string script, screenshot;
    bool exitAfter = false;
    int width = 1280, height = 720;  // --window WxH
    bool fullscreen = false;
    std::string mapTool, mapOut;
    bool overwriteShipped = false;
};

// Reads the arguments; returns -1 to go on, otherwise the exit status (help, version, errors).
int parseArgs(int argc, char** argv, CommandLine& c) {
    // Arguments are taken left to right and the first that settles the matter returns: `--help
    // --bogus` prints the help with 0, `--bogus --help` ends with 2. A repeated option overwrites
    // its earlier value.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Fetches an option's value from the next argument and moves i past it, so the loop does
        // not read the value as an option. The content is not looked at: a value that starts with
        // dashes is taken as it stands.
        auto need = [&](const char* what, std::string& into) {
            if (i + 1 >= argc) {
                std::cerr << "oikist: " << a << " needs " << what << "\n";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            usage(std::cout);
            return 0;
        } else if (a == "--version") {
            std::cout << "oikist " << OIKIST_VERSION << "\n";
            return 0;
        } else if (a == "--headless") {
            c.headless = true;
        } else if (a == "--data-dir") {
            if (!need("a folder", c.game.dataDir)) return 2;
            c.dataDirGiven = true;
        } else if (a == "--seed") {
            std::string s;
            if (!need("a number", s)) return 2;
            char* end = nullptr;
            // strtoull sets errno on overflow but does not clear it on success, so a stale ERANGE
            // would refuse a good seed.
            errno = 0;
            unsigned long long v = std::strtoull(s.c_str(), &end, 10);
            // Each test catches what the others let through: an empty string leaves *end at zero,
            // "12x" stops at the x, a number too large gives ERANGE, and strtoull takes a minus
            // and wraps, turning "-1" into the largest value.
            if (s.empty() || *end || s[0] == '-' || errno == ERANGE) {
                std::cerr << "oikist: --seed needs a whole number, not " << s << "\n";
                return 2;
            }
            c.game.seed = v;
        } else if (a == "--script") {
            if (!need("a file", c.script)) return 2;
        } else if (a == "--screenshot") {
            if (!need("a file", c.screenshot)) return 2;
        } else if (a == "--exit") {
            c.exitAfter = true;
        } else if (a == "--window") {
            std::string v;
            if (!need("a size such as 1280x720", v)) return 2;
            int w = 0, h = 0;
            char x = 0, rest = 0;
            // The fourth field is there to catch leftovers: "1280x720" converts three, "1280x720p"
            // four and "1280" one, so only exactly three passes. The limits themselves are
            // allowed.
            if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
                w < 320 || h < 240 || w > 16384 || h > 16384) {
                std::cerr << "oikist: --window needs WIDTHxHEIGHT between 320x240 and 16384x16384, not " << v
                          << "\n";
                return 2;
            }
            c.width = w;
            c.height = h;
        } else if (a == "--fullscreen") {
            c.fullscreen = true;
        } else if (a == "--map-tool") {
            if (!need("a city name", c.mapTool)) return 2;
        } else if (a == "--map-out") {
            if (!need("a folder", c.mapOut)) return 2;
        } else if (a == "--overwrite-shipped") {
            c.overwriteShipped = true;
        } else {
            std::cerr << "oikist: unknown argument " << a << "\n";
            usage(std::cerr);
            return 2;
        }
    }
    // Zero already means that help or the version was shown, so "go on" has to be a negative
    // value.
    return -1;
}

// The checks both front ends share, before any window or game exists. Returns -1 to go on,
// otherwise the exit status.
int checkArgs(const CommandLine& c) {
    // Only a folder named on the line is an argument error. A bad default folder is left to the
    // Game, whose report warnAboutDefaultFolder prints without stopping play.
    if (c.dataDirGiven) {
        // A folder the player named but that cannot hold saves is an unusable argument; an empty
        // name is one too, never a quiet way back to the home folder.
        if (c.game.dataDir.empty()) {
            std::cerr << "oikist: --data-dir needs a folder, not an empty name\n";
            return 2;
        }
        eng::Files f(c.game.dataDir);
        std::string why;
        if (!f.prepare(&why)) {
            std::cerr << "oikist: " << why << "\n";
            return 2;
        }
    }
    // The temporary stream closes again at once; only the name is handed on, and main opens the
    // file anew for the console.
    if (!c.script.empty() && !std::ifstream(c.script)) {
        std::cerr << "oikist: cannot read script " << c.script << "\n";
        return 2;
    }
    if (!c.screenshot.empty() && c.headless) {
        std::cerr << "oikist: --screenshot needs the window, not --headless\n";
        return 2;
    }
#ifndef OIKIST_HAS_FRONTEND
    // In a build without the window, main goes on to the console whatever was asked, so these two
    // options would be dropped without a word if they were not refused here.
    if (!c.mapTool.empty()) {
        std::cerr << "oikist: the map tool needs the window front end\n";
        return 2;
    }
    if (!c.screenshot.empty()) {
        std::cerr << "oikist: --screenshot needs the window front end\n";
        return 2;
    }
#endif
    return -1;
}

// The default folder is unusable: play on, but say plainly that nothing will be kept.
void warnAboutDefaultFolder(const Game& game) {
    if (!game.dataDirProblem.empty())
        std::cerr << "oikist: " << game.dataDirProblem << "; the game cannot be saved this session\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Tested before parseArgs, which would refuse the word as an unknown argument; it counts only
    // in first place.
    if (argc >= 2 && std::string(argv[1]) == "save-dump") return console::saveDumpMain(argc, argv);
    CommandLine c;
    if (int rc = parseArgs(argc, argv, c); rc >= 0) return rc;
    // Runs on the finished command line, because options may come in either order: --headless can
    // follow the --screenshot it conflicts with.
    if (int rc = checkArgs(c); rc >= 0) return rc;

#ifdef OIKIST_HAS_FRONTEND
    if (!c.mapTool.empty() || !c.headless) {
        std::string why;
        if (!frontend::displayAvailable(&why)) {
            std::cerr << "oikist: cannot open a window: " << why
                      << ". Run `oikist --headless` for the console game.\n";
            return 1;
        }
    }
    // Stands before the game's own branch, so --map-tool wins with or without --headless.
    // --map-out is used as given; otherwise the images go to maps/ under the data folder, which
    // follows --data-dir.
    if (!c.mapTool.empty()) {
        std::string out = c.mapOut.empty() ? eng::Files::resolveDataDir(c.game.dataDir) + "/maps" : c.mapOut;
        return frontend::runMapTool(c.mapTool, out, c.overwriteShipped);
    }
    if (!c.headless) {
        frontend::WindowOptions w;
        w.game = c.game;
        w.script = c.script;
        w.screenshot = c.screenshot;
        w.exitAfterScript = c.exitAfter;
        w.width = c.width;
        w.height = c.height;
        w.fullscreen = c.fullscreen;
        // No Game exists yet at this point, so the warning is passed as a function to be called
        // with one.
        w.warnAboutDataDir = [](const Game& g) { warnAboutDefaultFolder(g); };
        return frontend::runWindow(w);
    }
#else
    if (!c.headless) std::cerr << "oikist: this build has no window; running the headless console\n";
#endif

    std::ifstream file;
    if (!c.script.empty()) file.open(c.script);
    GameOptions opt = c.game;
    // Set on the copy because a build without the window gets here with c.headless still false.
    opt.headless = true;
    Game game(opt);
    if (!game.dataDirInUse.empty()) {
        std::cerr << "oikist: " << game.dataDirInUse << "\n";
        return 2;
    }
    warnAboutDefaultFolder(game);
    console::Console con(game, std::cout);
    game.start();
    // Both arms are lvalues with istream as their common type, so run reads standard input or the
    // script without a copy of either stream.
    con.run(c.script.empty() ? std::cin : file);
    return 0;
}
