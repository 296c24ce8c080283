// The number printer of standard libraries without floating-point to_chars (the browser build's)
// must print exactly what std::to_chars prints, or the browser's console would differ from the
// desktop's.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/Json.h"

namespace {

// Prints v with the project's own printer. T matters: 0.3f printed as a float is 0.3, but widened
// to double first it would need many more digits, so callers pass each value in its own type. The
// string takes only the characters written, so buf needs no terminator.
template <class T>
std::string portable(T v) {
    char buf[64];
    return std::string(buf, eng::shortestReal(buf, sizeof buf, v));
}

// The reference text: to_chars without a format or precision gives the shortest digits that read
// back as the same T, and ptr marks the end of them.
template <class T>
std::string standard(T v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

TEST(ShortestReal, MatchesToCharsOnEdgeCases) {
    // Among these are the signed zero, the smallest subnormal and normal, the largest finite
    // value, and numbers on both sides of the switch to an exponent: 100 stays 100, while 1e15
    // becomes 1e+15. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it is stored as
    // ...992.
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -1.0,
                              0.1,
                              0.3,
                              1.0 / 3,
                              2.5,
                              1e15,
                              1e16,
                              1e21,
                              1e22,
                              1e-5,
                              1e-7,
                              123456.789,
                              5e-324,
                              2.2250738585072014e-308,
                              std::numeric_limits<double>::max(),
                              100.0,
                              1234567890123456789.0,
                              0.000123,
                              9007199254740993.0,
                              28.908901,
                              -30.5,
                              1e100};
    for (double d : doubles) EXPECT_EQ(portable(d), standard(d)) << d;
    const float floats[] = {0.0f,   0.3f,     0.075f,        28.908901f,
                            1e-7f,  1e10f,    3.4028235e38f, 1.17549435e-38f,
                            1e-45f, 123.456f, -0.5f,         16777217.0f};
    for (float f : floats) EXPECT_EQ(portable(f), standard(f)) << f;
}

TEST(ShortestReal, MatchesToCharsOnRandomBitPatterns) {
    std::mt19937_64 rng(12345);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        ASSERT_EQ(portable(d), standard(d)) << "bits " << bits;
        // Bits 17 to 48 make the float, so its exponent comes from the double's fraction bits and
        // varies independently of the double's exponent.
        uint32_t fbits = static_cast<uint32_t>(bits >> 17);
        float f;
        std::memcpy(&f, &fbits, sizeof f);
        if (!std::isfinite(f)) continue;
        ASSERT_EQ(portable(f), standard(f)) << "bits " << fbits;
        ++checked;
    }
    // Guards against a loop that skips nearly everything. Infinities and NaNs are about 1 in 2048
    // doubles and 1 in 256 floats, so some 19,900 rounds should count.
    EXPECT_GT(checked, 15000);
}

TEST(ShortestReal, MatchesToCharsOnGameLikeValues) {
    // Coordinates, prices and rates as the game prints them: few digits, many magnitudes.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> digits(0, 999999), scale(-8, 8);
    for (int i = 0; i < 20000; ++i) {
        double d = digits(rng) * std::pow(10.0, scale(rng));
        ASSERT_EQ(portable(d), standard(d)) << d;
        float f = static_cast<float>(d);
        ASSERT_EQ(portable(f), standard(f)) << f;
    }
}

}  // namespace
