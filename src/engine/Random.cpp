/*
 * Expands one seed into four state words and derives every random number from the stream `next`
 * produces. The same seed and the same sequence of calls therefore give the same results, and an
 * added or removed draw shifts all later ones.
 */
#include "engine/Random.h"

#include <cmath>
#include <utility>

namespace eng {

namespace {
// Advances `x` through the reference, so successive calls differ. Even seed 0 cannot give four
// zero words, a state `next` would never leave.
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::reseed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    for (auto& s : s_) s = splitmix(x);
}

uint64_t Random::next() {
    // xoshiro256**
    uint64_t result = rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

float Random::value() {
    // 2^24 + 1 equally likely steps so that both 0 and 1 can come up.
    constexpr uint64_t steps = (1u << 24) + 1;
    uint64_t k = next() % steps;
    // Exact in a float: k = 8388608 gives 0.5 and k = 16777216 gives 1.
    return static_cast<float>(static_cast<double>(k) / static_cast<double>(1u << 24));
}

int Random::range(int a, int b) {
    if (a > b) std::swap(a, b);
    // Widened to 64 bits because the full int range has 2^32 values.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1;
    // Rejection keeps every value equally likely.
    uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t r;
    do {
        r = next();
    } while (r >= limit);
    return static_cast<int>(a + static_cast<int64_t>(r % span));
}

// 2.5 gives 2 and 3.5 gives 4 under the default rounding mode.
int roundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace eng
