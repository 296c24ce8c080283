#include "console/Console.h"

#include <iostream>
#include <istream>
#include <ostream>

#include "engine/Log.h"
#include "gameflow/Game.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"

namespace console {

using eng::Json;

bool tokenize(const std::string& line, std::vector<Json>& out, std::string* error) {
    size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == '\r')) ++p;
        if (p >= line.size()) break;
        if (line[p] == '"') {
            // Find the closing quote, honouring escapes, then let the JSON parser decode it.
            size_t q = p + 1;
            while (q < line.size() && line[q] != '"') q += (line[q] == '\\') ? 2 : 1;
            if (q >= line.size()) {
                if (error) *error = "unterminated string";
                return false;
            }
            Json s;
            std::string err;
            if (!Json::parse(line.substr(p, q - p + 1), s, &err)) {
                if (error) *error = "bad string: " + err;
                return false;
            }
            out.push_back(s);
            p = q + 1;
            continue;
        }
        size_t q = p;
        while (q < line.size() && line[q] != ' ' && line[q] != '\t' && line[q] != '\r') ++q;
        std::string word = line.substr(p, q - p);
        Json v;
        bool numberLike = !word.empty() && (word[0] == '-' || (word[0] >= '0' && word[0] <= '9'));
        if ((numberLike || word == "true" || word == "false" || word == "null") && Json::parse(word, v)) {
            out.push_back(v);
        } else {
            out.push_back(Json(word));
        }
        p = q;
    }
    return true;
}

const std::vector<std::string>& commandHelp() {
    static const std::vector<std::string> lines = {
        "call Manager.operation ARGS...  calls an operation of a manager",
        "tap X Z                         taps the building covering tile (X, Z)",
        "tapResource TYPE                taps a scenery resource of that type",
        "collect X Z                     taps the collect popup of the building at (X, Z)",
        "key NAME                        presses a key (Space, Tab, Escape, B, F12, ...)",
        "view X Z                        moves the centre of the view to (X, Z)",
        "place TYPE X Z [ROT]            places a building with its origin at (X, Z)",
        "tick [N]                        advances N clock periods (default 1)",
        "wait SECONDS                    advances time by SECONDS",
        "days N, months N                advances until N more days or month ends have passed",
        "dump [PATH]                     prints state: a manager or a field path",
        "ui [PANEL]                      prints the shown panels, or one panel",
        "press PANEL BUTTON              presses a shown, enabled button",
        "pref KEY [VALUE]                reads or writes a stored preference",
        "help                            lists these commands",
        "ops [MANAGER]                   lists the operations call reaches",
        "layout                          what the window draws this frame (window only)",
        "echo VALUE                      prints {\"echo\":VALUE}, a marker to wait for",
        "seed N                          reseeds the random source",
        "quit                            ends",
    };
    return lines;
}

Console::Console(Game& game, std::ostream& out) : game_(game), out_(out) {
    game_.engine->noticeSink = [this](const Json& j) { print(j); };
}

Console::~Console() {
    if (game_.engine) game_.engine->noticeSink = nullptr;
}

void Console::print(const Json& j) {
    out_ << j.dump() << '\n';
    out_.flush();
}

static Json error(const std::string& m) {
    Json j = Json::object();
    j.set("error", m);
    return j;
}

bool Console::execLine(const std::string& raw) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') return !quit_;
    std::vector<Json> toks;
    std::string err;
    if (!tokenize(line, toks, &err)) {
        print(error(err));
        return !quit_;
    }
    if (toks.empty()) return !quit_;
    if (!toks[0].isString()) {
        print(error("a line must start with a command"));
        return !quit_;
    }
    std::string cmd = toks[0].asString();
    toks.erase(toks.begin());
    try {
        runCommand(cmd, toks);
    } catch (const eng::ArgError& e) {
        print(error(e.what()));
    }
    // Saves the command started are told about before its output ends, the same on any disk.
    if (GlobalScript::r) GlobalScript::r->settleSaves();
    return !quit_;
}

void Console::run(std::istream& in) {
    std::string line;
    while (!quit_ && std::getline(in, line)) execLine(line);
}

void Console::advanceTicks(double n) {
    double period = TimeScript::r ? TimeScript::r->timeSpeed : 0.3;
    game_.advance(n * period);
}

void Console::advanceDays(int64_t n, bool months) {
    if (n < 0) throw eng::ArgError(std::string(months ? "months" : "days") + " takes a count of 0 or more");
    TimeScript* t = TimeScript::r;
    if (!t || n == 0) return;
    int64_t target = (months ? t->totalMonths : t->totalDays) + n;
    // A paused clock never gets there: give up after plenty of ticks.
    int64_t budget = (months ? n * 31 : n) * 4 + 64;
    while ((months ? t->totalMonths : t->totalDays) < target) {
        if (budget-- <= 0) {
            print(error("time did not advance (the clock is paused)"));
            return;
        }
        game_.advance(t->timeSpeed);
    }
}

void Console::runCommand(const std::string& cmd, std::vector<Json>& toks) {
    auto& e = *game_.engine;
    eng::Args args(toks);
    if (cmd == "quit") {
        quit_ = true;
    } else if (cmd == "call") {
        std::string name = args.s(0);
        std::vector<Json> rest(toks.begin() + 1, toks.end());
        eng::Args a(rest);
        Json result = e.registry.call(name, a);
        Json j = Json::object();
        j.set("call", name);
        j.set("result", result);
        print(j);
    } else if (cmd == "tick") {
        double n = static_cast<double>(args.i(0, 1));
        if (n < 0) throw eng::ArgError("tick takes a count of 0 or more");
        advanceTicks(n);
    } else if (cmd == "wait") {
        double s = args.f(0);
        if (s < 0) throw eng::ArgError("wait takes seconds of 0 or more");
        game_.advance(s);
    } else if (cmd == "days") {
        advanceDays(args.i(0), false);
    } else if (cmd == "months") {
        advanceDays(args.i(0), true);
    } else if (cmd == "dump") {
        std::string path = args.s(0, "");
        Json j = Json::object();
        j.set("dump", path.empty() ? Json() : Json(path));
        j.set("value", e.registry.dumpPath(path));
        print(j);
    } else if (cmd == "ui") {
        std::string panel = args.s(0, "");
        if (!panel.empty() && !e.ui.find(panel)) throw eng::ArgError("unknown panel " + panel);
        Json j = Json::object();
        j.set("ui", e.ui.toJson(panel));
        print(j);
    } else if (cmd == "press") {
        std::string why, panel = args.s(0), button = args.s(1);
        if (!e.ui.press(panel, button, &why)) {
            print(error(why));
            return;
        }
        Json j = Json::object();
        j.set("press", panel);
        j.set("button", button);
        print(j);
    } else if (cmd == "pref") {
        std::string key = args.s(0);
        if (args.size() > 1) {
            const Json& v = args.raw(1);
            if (v.isInt())
                e.prefs.setInt(key, static_cast<int>(v.asInt()));
            else
                e.prefs.setString(key, args.s(1));
        }
        Json j = Json::object();
        j.set("pref", key);
        j.set("value", e.prefs.get(key));
        print(j);
    } else if (cmd == "ops") {
        // Every operation `call` reaches, optionally of one manager.
        std::string prefix = args.size() ? args.s(0) + "." : "";
        Json list = Json::array();
        for (auto& [name, fn] : e.registry.ops())
            if (name.rfind(prefix, 0) == 0) list.push(name);
        if (!prefix.empty() && list.size() == 0) throw eng::ArgError("unknown manager " + args.s(0));
        Json j = Json::object();
        j.set("ops", list);
        print(j);
    } else if (cmd == "help") {
        Json list = Json::array();
        for (const auto& l : commandHelp()) list.push(l);
        // Commands the managers add beyond the fixed set (developer commands in such builds).
        for (const auto& [name, fn] : e.registry.commands()) {
            bool listed = false;
            for (const auto& l : commandHelp()) listed = listed || l.rfind(name + " ", 0) == 0;
            if (!listed) list.push(name);
        }
        Json j = Json::object();
        j.set("help", list);
        print(j);
    } else if (cmd == "echo") {
        // A marker a driving program waits for: everything before it has been printed.
        Json j = Json::object();
        j.set("echo", args.size() ? args.raw(0) : Json());
        print(j);
    } else if (cmd == "seed") {
        e.random.reseed(static_cast<uint64_t>(args.i(0)));
    } else if (cmd == "key") {
        if (!e.input.pressKey(args.s(0))) throw eng::ArgError("unknown key " + args.s(0));
    } else if (e.registry.hasCommand(cmd)) {
        e.registry.runCommand(cmd, args);
    } else {
        throw eng::ArgError("unknown command " + cmd);
    }
}

}  // namespace console
