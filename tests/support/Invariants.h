#pragma once
// The relations the running game keeps between its records, checked from outside: the
// calendar, the ledger's sums, the worker totals, the grid's zone and road counts, the
// building counts and the lists that refer to placed buildings.
#include <string>
#include <vector>

class Game;

namespace invariants {

// Every relation that does not hold now, one readable line each; empty when all hold.
std::vector<std::string> check();

// Checks after every tick of the clock: a frame callback looks whenever totalDays changed.
// Violations are collected (the first few of each kind, with the day they were seen).
class TickWatch {
  public:
    explicit TickWatch(Game& game);
    ~TickWatch();
    TickWatch(const TickWatch&) = delete;
    TickWatch& operator=(const TickWatch&) = delete;

    // The frame callback is registered again if something cleared the scheduler's callbacks.
    void rearm();
    int ticksChecked() const { return ticks_; }
    const std::vector<std::string>& violations() const { return found_; }

  private:
    void onFrame();
    Game& game_;
    int cb_ = 0;
    int lastDays_ = -1;
    int ticks_ = 0;
    std::vector<std::string> found_;
};

}  // namespace invariants
