/*
 * Reads text commands one line at a time, runs them against the game and answers with JSON
 * objects, one per line. The stream loop takes length-limited lines and hands them to execLine,
 * which tokenizes them and passes the command word and its arguments to runCommand. A refused
 * argument is thrown as an ArgError and becomes an error line in execLine, so the session goes on.
 * Engine notices are printed through the same output as the replies. The quit flag is the shared
 * state that ends the loop, and it is tested before each read.
 */
#include "console/Console.h"

#include <cstdint>
#include <iostream>
#include <istream>
#include <ostream>

#include "engine/Log.h"
#include "gameflow/Game.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"

namespace console {

using eng::Json;

namespace {

// A longer line is no command of ours: it is refused without being kept.
constexpr size_t kMaxLineBytes = 64 * 1024;

// The time commands stop at 100,000 months (about 8,300 years); tick and wait at as much time
// at the clock's normal pace, so no single line runs for hours.
constexpr int64_t kMaxMonths = 100000;
// Counts a month as 30 days, which gives 3,000,000 days and as many ticks.
constexpr int64_t kMaxDays = kMaxMonths * 30;
constexpr int64_t kMaxTicks = kMaxDays;
// 0.3 seconds per tick times 3,000,000 ticks allows a wait of 900,000 seconds; 0.3 is also the
// period advanceTicks falls back to without a clock.
constexpr double kMaxWaitSeconds = 0.3 * double(kMaxTicks);

// An empty line is still `line`; `end` means that not one byte was left to read.
enum class LineRead { line, tooLong, end };

// One line of at most kMaxLineBytes, without its newline; the rest of a longer one is read
// and dropped.
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    // Reading the buffer directly bypasses the stream's own state handling, so the end-of-file bit
    // has to be set by hand below.
    std::streambuf* sb = in.rdbuf();
    bool any = false, tooLong = false;
    while (sb) {
        const int c = sb->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        // Set before the newline test, so that a bare newline counts as an empty line and not as
        // the end of input.
        any = true;
        if (c == '\n') break;
        // A line of exactly 65,536 bytes still fits. The next byte marks it as too long, and
        // reading goes on to the newline so that the tail is not taken for a new command.
        if (line.size() < kMaxLineBytes)
            line.push_back(char(c));
        else
            tooLong = true;
    }
    // A last line without a newline is returned normally; the call after it finds nothing and
    // reports the end.
    if (!any) return LineRead::end;
    return tooLong ? LineRead::tooLong : LineRead::line;
}

// Length of the valid UTF-8 sequence at s[i], 0 when the byte there starts none.
size_t utf8SequenceAt(const std::string& s, size_t i) {
    // Plain char may be signed, so the bytes are compared as unsigned values.
    const auto b = [&](size_t k) { return uint8_t(s[k]); };
    const uint8_t c = b(i);
    if (c < 0x80) return 1;
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    // The length test must come before the loop, which reads up to n - 1 bytes beyond i.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if (c == 0xE0 && b(i + 1) < 0xA0) return 0;
    // ED A0 80, for example, would decode to the surrogate U+D800.
    if (c == 0xED && b(i + 1) > 0x9F) return 0;
    if (c == 0xF0 && b(i + 1) < 0x90) return 0;
    // F4 90 80 80 would decode to U+110000, one past the last code point.
    if (c == 0xF4 && b(i + 1) > 0x8F) return 0;
    return n;
}

// The text with every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string validUtf8(std::string s) {
    size_t i = 0;
    while (i < s.size() && uint8_t(s[i]) < 0x80) ++i;
    // Pure ASCII text, which needs no repair, is returned without building a second string.
    if (i == s.size()) return s;
    std::string out = s.substr(0, i);
    while (i < s.size()) {
        const size_t n = utf8SequenceAt(s, i);
        // Only one byte is skipped, so the bytes after a broken start are examined again: E2 82 41
        // becomes two replacement characters followed by "A".
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

// A time command's count: a whole number from 0 to max.
int64_t timeCount(const eng::Args& args, const char* cmd, int64_t max) {
    // The ArgErrors thrown here name the command and reach the user through execLine. The upper
    // bound also keeps the arithmetic in advanceDays small.
    if (args.size() == 0) throw eng::ArgError(std::string(cmd) + " needs a count");
    const int64_t n = args.i(0);
    if (n < 0) throw eng::ArgError(std::string(cmd) + " takes a count of 0 or more");
    if (n > max) throw eng::ArgError(std::string(cmd) + " takes a count of at most " + std::to_string(max));
    return n;
}

}  // namespace

// Appends to `out` without clearing it, so after a failure the tokens before the bad one remain
// there. `error` may be null. A quote opens a string only at the start of a token: a"b is one bare
// word, while "a"b gives two tokens.
bool tokenize(const std::string& line, std::vector<Json>& out, std::string* error) {
    size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == '\r')) ++p;
        if (p >= line.size()) break;
        if (line[p] == '"') {
            // Find the closing quote, honouring escapes, then let the JSON parser decode it.
            size_t q = p + 1;
            while (q < line.size() && line[q] != '"') q += (line[q] == '\\') ? 2 : 1;
            // A backslash as the last character moves q two places, to one past the size, so the
            // test has to be >= and not ==.
            if (q >= line.size()) {
                if (error) *error = "unterminated string";
                return false;
            }
            Json s;
            std::string err;
            // The substring includes both quotes, since the parser needs a complete JSON string.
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
        // Only words that look like a number and the three literals are tried as JSON, so [1] or
        // {} stays text. A word the parser refuses, such as a lone minus, also becomes a bare
        // word.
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
    // Built on the first call and kept, so the returned reference stays valid. `help` compares the
    // start of each entry, the name plus a space, with registered command names.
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
    // The sink captures this console, so the destructor has to clear it; a later notice would
    // otherwise call into a destroyed object.
    game_.engine->noticeSink = [this](const Json& j) { print(j); };
}

Console::~Console() {
    if (game_.engine) game_.engine->noticeSink = nullptr;
}

void Console::print(const Json& j) {
    // The repair runs on the finished text, so it covers keys and values alike.
    out_ << validUtf8(j.dump()) << '\n';
    // Flushed per line, so a program reading through a pipe gets each reply without waiting for a
    // full buffer.
    out_.flush();
}

static Json error(const std::string& m) {
    Json j = Json::object();
    j.set("error", m);
    return j;
}

bool Console::execLine(const std::string& raw) {
    // Checked here as well as in readLine, because execLine is public and can be called without
    // going through run.
    if (raw.size() > kMaxLineBytes) {
        print(error("line longer than 64 KiB; ignored"));
        return !quit_;
    }
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    // A # starts a comment only as the first non-blank character; later in a line it is an
    // ordinary token.
    if (first == std::string::npos || line[first] == '#') return !quit_;
    std::vector<Json> toks;
    std::string err;
    if (!tokenize(line, toks, &err)) {
        print(error(err));
        return !quit_;
    }
    // Reached by a line such as a carriage return followed by a space: the search above counts the
    // return as text, but tokenize skips it as a blank.
    if (toks.empty()) return !quit_;
    if (!toks[0].isString()) {
        print(error("a line must start with a command"));
        return !quit_;
    }
    std::string cmd = toks[0].asString();
    // With the command word removed, index 0 is the first argument in runCommand.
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
    while (!quit_) {
        const LineRead got = readLine(in, line);
        if (got == LineRead::end) break;
        if (got == LineRead::tooLong)
            print(error("line longer than 64 KiB; ignored"));
        else
            execLine(line);
    }
}

void Console::advanceTicks(double n) {
    // The period is read once and the whole span is advanced in one call: 5 ticks at 0.3 make 1.5
    // seconds.
    double period = TimeScript::r ? TimeScript::r->timeSpeed : 0.3;
    game_.advance(n * period);
}

void Console::advanceDays(int64_t n, bool months) {
    if (n < 0) throw eng::ArgError(std::string(months ? "months" : "days") + " takes a count of 0 or more");
    TimeScript* t = TimeScript::r;
    if (!t || n == 0) return;
    // The target is set on the running totals, so a month already begun counts: `months 1` stops
    // at the next month end, not a full month later.
    int64_t target = (months ? t->totalMonths : t->totalDays) + n;
    // A paused clock never gets there: give up after plenty of ticks.
    int64_t budget = (months ? n * 31 : n) * 4 + 64;
    // Advances one clock period per pass and reads timeSpeed anew each time. The budget is 68
    // passes for one day and 188 for one month.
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
        // Only sets the flag; execLine still settles the saves before it returns false.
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
        // The default has to be chosen here, because timeCount refuses a missing count.
        advanceTicks(static_cast<double>(args.size() ? timeCount(args, "tick", kMaxTicks) : 1));
    } else if (cmd == "wait") {
        double s = args.f(0);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(s >= 0 && s <= kMaxWaitSeconds))
            throw eng::ArgError("wait takes seconds from 0 to " + std::to_string(int64_t(kMaxWaitSeconds)));
        game_.advance(s);
    } else if (cmd == "days") {
        advanceDays(timeCount(args, "days", kMaxDays), false);
    } else if (cmd == "months") {
        advanceDays(timeCount(args, "months", kMaxMonths), true);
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
    } else if (cmd == "layout") {
        if (!layoutReport) throw eng::ArgError("layout needs the window: the headless game draws nothing");
        Json j = Json::object();
        j.set("layout", layoutReport());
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
            // The token's type decides how the value is stored: 5 is written as an integer, while
            // "5" in quotes is written as a string.
            if (v.isInt())
                e.prefs.setInt(key, static_cast<int>(args.i(1, INT32_MIN, INT32_MAX, "a stored number")));
            else
                e.prefs.setString(key, args.s(1));
        }
        Json j = Json::object();
        j.set("pref", key);
        // Read back from the store, so a write and a plain read give the same form of reply.
        j.set("value", e.prefs.get(key));
        print(j);
    } else if (cmd == "ops") {
        // Every operation `call` reaches, optionally of one manager.
        std::string prefix = args.size() ? args.s(0) + "." : "";
        Json list = Json::array();
        // The prefix ends in a dot, so a manager's name does not match a longer name that begins
        // with it. Without an argument it is empty and matches every operation.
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
            // The added space makes the whole name match: `tap` is found in "tap X Z" but not in
            // "tapResource TYPE".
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
        // The conversion wraps a negative number, so -1 becomes the largest 64-bit seed.
        e.random.reseed(static_cast<uint64_t>(args.i(0)));
    } else if (cmd == "key") {
        if (!e.input.pressKey(args.s(0))) throw eng::ArgError("unknown key " + args.s(0));
    } else if (e.registry.hasCommand(cmd)) {
        // Tested after the built-in names, which therefore win over a registered command of the
        // same name. Listed commands without a branch above, such as `tap` and `place`, can only
        // run through here.
        e.registry.runCommand(cmd, args);
    } else {
        throw eng::ArgError("unknown command " + cmd);
    }
}

}  // namespace console
