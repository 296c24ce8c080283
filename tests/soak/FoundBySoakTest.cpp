// Faults the long soak and its invariants found, each replayed in a few console lines. The
// game runs as its own process so that a crash fails only this test.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "TestUtil.h"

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

}  // namespace
