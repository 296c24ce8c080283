#pragma once
// A scripted player for long runs: it starts a sandbox city and plays it through console
// commands only — it builds, collects, trades, answers battles and keeps the city fed and
// paid — while the invariant checker looks at every tick. Each game year it saves, reloads
// and compares the state before and after.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "TestUtil.h"
#include "engine/Json.h"

namespace soak {

struct Result {
    int yearsPlayed = 0;
    int ticksChecked = 0;
    int buildingsPlaced = 0;
    int ruinsCleared = 0;
    int livedIn = 0;  // households lived in at the end
    int collects = 0;
    int trades = 0;
    int battles = 0;
    int gameOvers = 0;
    int reloads = 0;
    std::string finalLedger;            // treasury, stocks and workers at the end, for the log
    std::vector<std::string> problems;  // invariant violations, reload differences, stuck clock
};

class Bot {
  public:
    Bot(testutil::ConsoleGame& game, std::string city) : g_(game), city_(std::move(city)) {}
    // Starts the sandbox city and plays it for `years` game years.
    Result play(int years);

  private:
    struct Site {
        int type, x, z;
    };
    // One console line; the parsed first output object with `key`, or null.
    eng::Json ask(const std::string& line, const std::string& key);
    eng::Json dump(const std::string& path);
    // The placed building whose origin is (x, z), or null.
    eng::Json buildingAt(int64_t x, int64_t z);
    void begin();
    void readMap();
    void playMonth();
    void answerPanels();
    void fightBattle();
    void build();
    bool tryPlace(int type);
    // The town centre: the market if one stands, else the middle of the grid.
    std::pair<double, double> centre() const;
    bool fits(int type, int x, int z) const;
    void markMine(const Site& s);
    void collectAll();
    void tendRuins();
    void yearLine(int year);
    void trade();
    void saveAndReload();
    void problem(const std::string& p);

    testutil::ConsoleGame& g_;
    std::string city_;
    Result res_;
    eng::Json items_;
    std::vector<eng::Json> tiles_;  // [x][z] tile records as the console prints them
    int n_ = 0;
    std::vector<std::vector<int>> taken_;  // 1 where the bot placed or failed to place
    std::vector<Site> mine_;
    std::vector<eng::Json> types_;
    int stationX_ = -1, stationZ_ = -1;
};

// Paths whose dumps differ between two states (at most `limit` of them).
std::vector<std::string> differences(const eng::Json& a, const eng::Json& b, const std::string& path,
                                     size_t limit = 8);

}  // namespace soak
