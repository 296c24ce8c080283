// Fuzz target for the console's command parser: up to a few lines of any bytes go to the
// tokenizer and then to a started game. Each line must print at least one whole JSON line
// or nothing at all; nothing may crash. Time commands are kept short so a run stays quick.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../StrictUtf8.h"
#include "FuzzFolder.h"
#include "console/Console.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "gameflow/Game.h"

namespace {

// A line that would advance virtual time by more than a few seconds is left out.
bool tooSlow(const std::vector<eng::Json>& toks) {
    if (toks.empty() || !toks[0].isString()) return false;
    const std::string& c = toks[0].asString();
    if (c != "tick" && c != "wait" && c != "days" && c != "months") return false;
    if (toks.size() < 2) return c == "days" || c == "months";  // these need an argument anyway
    const eng::Json& n = toks[1];
    if (n.isInt()) return n.asInt() > 3;
    if (n.isNumber()) return !(n.asDouble() <= 3);
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogSink([](const std::string&) {});  // refusals are expected; keep the run readable
    if (size > 4096) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Tokenizer on its own: tokens only on success, and never an empty bare word.
    std::vector<eng::Json> toks;
    std::string err;
    if (console::tokenize(input, toks, &err))
        for (auto& t : toks)
            if (t.isString() && t.asString().empty() && input.find('"') == std::string::npos) std::abort();

    // A fresh data folder each time: a save written by one input must not start the next.
    GameOptions o;
    o.dataDir = fuzzing::privateFolder() + "/data";
    std::error_code ec;
    std::filesystem::remove_all(o.dataDir, ec);
    Game game(o);
    std::ostringstream out;
    console::Console con(game, out);
    game.start();
    std::istringstream lines(input);
    std::string line;
    for (int n = 0; n < 6 && std::getline(lines, line); ++n) {
        std::vector<eng::Json> t;
        if (console::tokenize(line, t, nullptr) && tooSlow(t)) continue;
        out.str("");
        if (!con.execLine(line)) break;
        std::istringstream printed(out.str());
        std::string p;
        while (std::getline(printed, p)) {
            eng::Json j;
            if (!eng::Json::parse(p, j)) std::abort();  // every output line is JSON
            if (!strictUtf8(p)) std::abort();           // and valid UTF-8, whatever came in
        }
    }
    return 0;
}
