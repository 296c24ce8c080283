#pragma once
// The headless console: one command per line in, JSON lines out.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/Json.h"

class Game;

namespace console {

// Splits a line into tokens: blanks separate, "strings" use JSON escapes, numbers and
// true/false/null become JSON values, anything else is a bare word. False on a bad quote.
bool tokenize(const std::string& line, std::vector<eng::Json>& out, std::string* error);

// The console's commands with their arguments, one line each ("tick [N]"), as `help` and
// `--help` list them.
const std::vector<std::string>& commandHelp();

class Console {
  public:
    Console(Game& game, std::ostream& out);
    ~Console();

    // Runs one line. Returns false after `quit`.
    bool execLine(const std::string& line);
    // Runs every line of a stream until its end or `quit`.
    void run(std::istream& in);
    bool quitRequested() const { return quit_; }

    void print(const eng::Json& j);
    // What the window draws this frame, for `layout`; headless there is none.
    std::function<eng::Json()> layoutReport;

  private:
    void runCommand(const std::string& cmd, std::vector<eng::Json>& args);
    void advanceTicks(double n);
    void advanceDays(int64_t n, bool months);

    Game& game_;
    std::ostream& out_;
    bool quit_ = false;
};

}  // namespace console
