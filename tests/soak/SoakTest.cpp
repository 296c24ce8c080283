// Every sandbox city played by the scripted player for a few game years with the invariant
// checker on and a save and reload each year. OIKIST_SOAK_YEARS sets the length (scripts/soak
// runs the long one); OIKIST_SOAK_VERBOSE=1 lists the city's buildings at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "soak/SoakBot.h"

namespace {

int soakYears() {
    const char* y = std::getenv("OIKIST_SOAK_YEARS");
    int n = y ? std::atoi(y) : 0;
    if (n > 0) return n;
#if defined(__SANITIZE_ADDRESS__)
    return 1;  // the sanitizer build plays slower: one year and one reload per city
#else
    return 2;
#endif
}

class SoakTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SoakTest, PlaysYearsKeepingEveryRelationAndSurvivingReloads) {
    const std::string city = GetParam();
    testutil::ConsoleGame g("soak-" + city, 20261223);
    soak::Bot bot(g, city);
    const int years = soakYears();
    soak::Result r = bot.play(years);
    std::cout << "[soak] " << city << ": " << r.yearsPlayed << " years, " << r.ticksChecked
              << " ticks checked, " << r.buildingsPlaced << " buildings, " << r.ruinsCleared
              << " ruins cleared, " << r.collects << " collects, " << r.trades << " trades, " << r.battles
              << " battles, " << r.gameOvers << " game overs, " << r.reloads << " reloads, " << r.livedIn
              << " households lived in at the end\n[soak]   ledger at the end: " << r.finalLedger << "\n";
    EXPECT_EQ(r.yearsPlayed, years);
    EXPECT_EQ(r.reloads, years);
    // Every day of every year was looked at (reloading restarts no calendar day twice).
    EXPECT_GE(r.ticksChecked, years * 360 - 1);
    EXPECT_GT(r.buildingsPlaced, 0);
    for (const std::string& p : r.problems) ADD_FAILURE() << p;
}

INSTANTIATE_TEST_SUITE_P(SandboxCities, SoakTest,
                         ::testing::Values("Neapolis", "Athens", "Histiaia", "Sparta", "Corinth",
                                           "Anaktorion", "Naxos", "Miletos", "Abydos"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
