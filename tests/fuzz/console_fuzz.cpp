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

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or values past U+10FFFF.
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = uint8_t(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k < n; ++k) {
            if ((uint8_t(s[i + k]) & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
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
            if (!validUtf8(p)) std::abort();            // and valid UTF-8, whatever came in
        }
    }
    return 0;
}
