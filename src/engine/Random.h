#pragma once
// The one seedable random source of the game.
#include <cstdint>

namespace eng {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    // Uniform over [0, 1], both ends possible.
    float value();
    // A whole number from a to b inclusive, every value equally likely (a > b is swapped).
    int range(int a, int b);
    // Raw 64 bits.
    uint64_t next();

  private:
    uint64_t seed_ = 1;
    uint64_t s_[4] = {};
};

// Real-to-whole conversion, rounding half to even.
int roundHalfEven(double v);

}  // namespace eng
