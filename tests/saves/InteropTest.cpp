// Our save files against the platform's own serializer: Mono reads what we write and we read
// what Mono writes, and both sides' dumps of the graph must agree line for line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gameflow/SaveData.h"
#include "saves/SaveSamples.h"
#include "saves/SaveTestUtil.h"

namespace {

bool have(const char* tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Builds the C# side once per test run.
const std::string& monoProgram() {
    static std::string exe = [] {
        std::string dir = savetest::tempDir("interop");
        std::string out = dir + "/Oikist.exe";
        std::string cmd = "mcs -nologo -out:'" + out + "' '" + std::string(OIKIST_TEST_DIR) +
                          "/interop/SaveInterop.cs' > '" + dir + "/mcs.log' 2>&1";
        return std::system(cmd.c_str()) == 0 ? out : std::string();
    }();
    return exe;
}

int runMono(const std::string& args) {
    std::string cmd = "mono '" + monoProgram() + "' " + args + " 2>&1";
    return std::system(cmd.c_str());
}

// The first line where two dumps differ, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string l, m;
    for (int n = 1;; ++n) {
        bool more1 = bool(std::getline(x, l)), more2 = bool(std::getline(y, m));
        if (!more1 && !more2) return "";
        if (!more1 || !more2 || l != m)
            return "line " + std::to_string(n) + ":\n  ours: " + (more1 ? l : "<end>") +
                   "\n  mono: " + (more2 ? m : "<end>");
    }
}

class Interop : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!have("mcs") || !have("mono"))
            GTEST_SKIP() << "mcs/mono not installed (Debian package mono-mcs): interop not checked";
        ASSERT_FALSE(monoProgram().empty()) << "the C# side did not compile";
        dir = savetest::tempDir("interop-case");
    }
    std::string dir;
};

}  // namespace

TEST_F(Interop, MonoReadsOurFileAndSeesTheSameGraph) {
    for (int n : {0, 1, 40, 300}) {
        SaveData d = samples::city(n);
        std::string sav = dir + "/ours.sav", txt = dir + "/mono.txt";
        savetest::writeFile(sav, saves::encode(d));
        ASSERT_EQ(runMono("dump '" + sav + "' '" + txt + "'"), 0) << n << " buildings";
        std::string mono = savetest::readFile(txt);
        std::string ours = saves::canonicalDump(d);
        EXPECT_EQ(firstDifference(ours, mono), "") << n << " buildings";
        if (n == 40) {
            // The dump names shared buildings by their first number: Mono saw one object.
            EXPECT_NE(mono.find(".workerPrioList[0] = @"), std::string::npos);
            EXPECT_NE(mono.find(".currentFireSpots[0].lb = @"), std::string::npos);
            EXPECT_NE(mono.find(".campaign.cities[1].lb = @"), std::string::npos);
        }
    }
}

TEST_F(Interop, WeReadMonosFileAndSeeTheSameGraph) {
    std::string sav = dir + "/mono.sav", txt = dir + "/mono.txt";
    ASSERT_EQ(runMono("write '" + sav + "' '" + txt + "'"), 0);
    SaveData d;
    std::string why;
    ASSERT_TRUE(saves::decode(savetest::readFile(sav), d, &why)) << why;
    EXPECT_EQ(firstDifference(saves::canonicalDump(d), savetest::readFile(txt)), "");
    std::string v;
    EXPECT_TRUE(saves::validate(d, 100, &v)) << v;
    // The sample shares buildings between the lists: we get one record back for each.
    ASSERT_EQ(d.placedLbs.size(), 4u);
    EXPECT_EQ(d.workerPrioList[0].get(), d.placedLbs[2].get());
    EXPECT_EQ(d.workerPrioList[3].get(), d.placedLbs[1].get());
    EXPECT_EQ(d.currentFireSpots.at(0).lb.get(), d.placedLbs[2].get());
    EXPECT_EQ(d.earthQuakeBlds.at(1).get(), d.placedLbs[3].get());
    EXPECT_EQ(d.campaign.cities.at(1).lb.get(), d.placedLbs[1].get());
}
