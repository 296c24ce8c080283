#pragma once
// Small helpers shared by the tests: a fresh data folder and a game driven through the console.
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "console/Console.h"
#include "gameflow/Game.h"

namespace testutil {

// An empty folder unique to this test, removed when the test process ends.
inline std::string freshDataDir(const std::string& name) { return tempFolder("test-" + name); }

// A started game with a console whose output is collected.
struct ConsoleGame {
    std::ostringstream out;
    std::unique_ptr<Game> game;
    std::unique_ptr<console::Console> con;

    explicit ConsoleGame(const std::string& name, uint64_t seed = 1, bool start = true) {
        GameOptions o;
        o.dataDir = freshDataDir(name);
        o.seed = seed;
        game = std::make_unique<Game>(o);
        con = std::make_unique<console::Console>(*game, out);
        if (start) game->start();
    }
    // Runs lines and returns what they printed.
    std::string run(const std::string& lines) {
        out.str("");
        std::istringstream in(lines);
        con->run(in);
        return out.str();
    }
    // Runs lines and returns the first output line that is an object with this key (null if none).
    eng::Json jsonWith(const std::string& lines, const std::string& key) {
        std::istringstream out(run(lines));
        std::string l;
        while (std::getline(out, l)) {
            eng::Json j;
            if (eng::Json::parse(l, j) && j.isObject() && j.find(key)) return j;
        }
        return eng::Json();
    }
    // Every output line of these lines that is an object with this key.
    std::vector<eng::Json> allWith(const std::string& lines, const std::string& key) {
        std::vector<eng::Json> found;
        std::istringstream out(run(lines));
        std::string l;
        while (std::getline(out, l)) {
            eng::Json j;
            if (eng::Json::parse(l, j) && j.isObject() && j.find(key)) found.push_back(j);
        }
        return found;
    }
    eng::Json json(const std::string& line) {
        std::string s = run(line);
        eng::Json j;
        eng::Json::parse(s.substr(0, s.find('\n')), j);
        return j;
    }
};

}  // namespace testutil
