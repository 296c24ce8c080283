// Faults the long soak and its invariants found, each replayed in a few console lines. The
// game runs as its own process so that a crash fails only this test.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "TestUtil.h"
#include "support/Invariants.h"

namespace {

int playScript(const std::string& name, const std::string& lines, std::string& out) {
    const std::string dir = testutil::freshDataDir(name);
    std::ofstream(dir + "/script.txt") << lines;
    const std::string cmd = std::string(OIKIST_BINARY) + " --headless --data-dir " + dir + "/data --script " +
                            dir + "/script.txt 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// After a battle, going back into the saved city replaces the campaign's cities; the battle's
// enemy city must not be read from the array that was freed.
TEST(FoundBySoak, BattleStateSurvivesReturningToTheSavedCity) {
    std::string out;
    const int rc = playScript("soak-battle-reload",
                              "call GlobalScript.selectSandboxCity \"Athens\"\n"
                              "call GlobalScript.startSandboxCity true\n"
                              "press episodePanel close\n"
                              "call WorldScript.customRaid 0 1\n"
                              "call WorldScript.beforeBattle\n"
                              "press battleAnnouncement fight\n"
                              "call BattleScript.startBattle\n"
                              "wait 8\n"
                              "call BattleScript.flee true\n"
                              "wait 3\n"
                              "call BattleScript.startReturnFromBattle\n"
                              "call GlobalScript.save 0\n"
                              "call GlobalScript.selectSandboxCity \"Athens\"\n"
                              "call GlobalScript.continueSandboxCity\n"
                              "dump BattleScript\n",
                              out);
    EXPECT_EQ(rc, 0) << out.substr(out.size() > 600 ? out.size() - 600 : 0);
    EXPECT_NE(out.find("{\"dump\":\"BattleScript\""), std::string::npos);
}

std::string dumpOf(testutil::ConsoleGame& g, const std::string& path) {
    return g.jsonWith("dump " + path + "\n", "dump")["value"].dump();
}

// A save loaded into the running city (the console's `load FILE false`) replaces the city: the
// saved roads and zones must not stack on the ones of the buildings placed since.
TEST(FoundBySoak, LoadingIntoARunningCityReplacesItsGrid) {
    testutil::ConsoleGame g("soak-load-running");
    g.run(
        "call GlobalScript.selectSandboxCity \"Naxos\"\ncall GlobalScript.startSandboxCity true\n"
        "press episodePanel close\nplace 3 40 30\nplace 0 37 30\nplace 0 43 30\nmonths 2\n");
    // Version 1 is not written again as the city plays on (every placement saves version 0).
    ASSERT_TRUE(g.jsonWith("call GlobalScript.save 1\n", "call")["result"].asBool());
    const std::string grid = dumpOf(g, "ConstructionScript.tileGrid");
    const std::string counts = dumpOf(g, "ConstructionScript.nrOfBlds");
    const std::string lbs = dumpOf(g, "ConstructionScript.placedLbs");
    g.run("place 0 40 27\nplace 0 40 34\nplace 21 46 30\n");
    ASSERT_NE(dumpOf(g, "ConstructionScript.nrOfBlds"), counts) << "the extra buildings were not placed";

    ASSERT_TRUE(
        g.jsonWith("call GlobalScript.load \"Naxos sandbox_1.sav\" false\n", "call")["result"].asBool());
    EXPECT_EQ(dumpOf(g, "ConstructionScript.tileGrid"), grid);
    EXPECT_EQ(dumpOf(g, "ConstructionScript.nrOfBlds"), counts);
    EXPECT_EQ(dumpOf(g, "ConstructionScript.placedLbs"), lbs);
    EXPECT_EQ(invariants::check(), std::vector<std::string>{});

    // The city saved after that load reads back as the same city.
    ASSERT_TRUE(g.jsonWith("call GlobalScript.save 0\n", "call")["result"].asBool());
    g.run("call GlobalScript.selectSandboxCity \"Naxos\"\ncall GlobalScript.continueSandboxCity\n");
    EXPECT_EQ(dumpOf(g, "ConstructionScript.tileGrid"), grid);
    EXPECT_EQ(dumpOf(g, "ConstructionScript.nrOfBlds"), counts);
}

// A raid announced just before a saved city is loaded over it: the announcement's conflict is
// gone, so the announcement goes too and the clock runs again, whichever way the city is loaded.
TEST(FoundBySoak, AnnouncementOfAReplacedConflictDoesNotHoldTheGame) {
    struct Case {
        const char* name;
        const char* reload;
    };
    const Case cases[] = {
        {"continue",
         "call GlobalScript.selectSandboxCity \"Athens\"\ncall GlobalScript.continueSandboxCity\n"},
        {"console load", "call GlobalScript.load \"Athens sandbox_0.sav\" false\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::ConsoleGame g("soak-stale-announcement");
        g.run(
            "call GlobalScript.selectSandboxCity \"Athens\"\ncall GlobalScript.startSandboxCity true\n"
            "press episodePanel close\nmonths 2\ncall GlobalScript.save 0\n"
            "call WorldScript.customRaid 0 1\ncall WorldScript.beforeBattle\n");
        ASSERT_TRUE(
            g.jsonWith("ui battleAnnouncement\n", "ui")["ui"]["battleAnnouncement"]["shown"].asBool());
        g.run(c.reload);
        EXPECT_FALSE(
            g.jsonWith("ui battleAnnouncement\n", "ui")["ui"]["battleAnnouncement"]["shown"].asBool());
        EXPECT_EQ(dumpOf(g, "TimeScript.play"), "true");
        const std::string days = dumpOf(g, "TimeScript.totalDays");
        g.run("days 3\n");
        EXPECT_NE(dumpOf(g, "TimeScript.totalDays"), days);
    }
}

// Pressing fight on an announcement whose conflict has vanished takes the announcement down and
// lets the clock run, instead of leaving the game paused behind it.
TEST(FoundBySoak, FightWithoutAConflictReleasesTheClock) {
    testutil::ConsoleGame g("soak-fight-nothing");
    g.run(
        "call GlobalScript.selectSandboxCity \"Athens\"\ncall GlobalScript.startSandboxCity true\n"
        "press episodePanel close\ncall WorldScript.customRaid 0 1\ncall WorldScript.beforeBattle\n"
        "call WorldScript.resetConflict\npress battleAnnouncement fight\n");
    EXPECT_FALSE(g.jsonWith("ui battleAnnouncement\n", "ui")["ui"]["battleAnnouncement"]["shown"].asBool());
    EXPECT_EQ(dumpOf(g, "TimeScript.play"), "true");
    EXPECT_EQ(dumpOf(g, "BattleScript.inBattle"), "false");
}

// A Market or Park keeps its walkways closed while it is built; a city saved in that time must
// not open them when it is loaded again.
TEST(FoundBySoak, WalkwaysOfABuildingUnderConstructionStayClosedAfterReload) {
    const struct {
        const char* name;
        const char* place;
    } cases[] = {{"Market", "place 3 40 30\n"}, {"Park", "place 3 40 30\nmonths 3\nplace 8 46 30\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::ConsoleGame g("soak-walkways");
        g.run(
            "call GlobalScript.selectSandboxCity \"Naxos\"\ncall GlobalScript.startSandboxCity true\n"
            "press episodePanel close\n");
        g.run(c.place);
        const eng::Json lbs = g.jsonWith("dump ConstructionScript.placedLbs\n", "dump")["value"];
        ASSERT_FALSE(lbs.items().empty());
        ASSERT_FALSE(lbs.items().back()["constCompleted"].asBool()) << "still under construction";
        ASSERT_TRUE(g.jsonWith("call GlobalScript.save 0\n", "call")["result"].asBool());
        const std::string grid = dumpOf(g, "ConstructionScript.tileGrid");
        g.run("call GlobalScript.selectSandboxCity \"Naxos\"\ncall GlobalScript.continueSandboxCity\n");
        EXPECT_EQ(dumpOf(g, "ConstructionScript.tileGrid"), grid);
    }
}

}  // namespace
