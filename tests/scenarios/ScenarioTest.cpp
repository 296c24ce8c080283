// Runs every console script in tests/scenarios (*.scn) against a fresh game and checks its output.
//
// Script format: console commands, one per line. A line starting with `>` is an expectation:
// some later output line must contain its text (after the `> `), in the order given.
// A line starting with `>!` says no output line since the previous expectation may contain it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../TestUtil.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> scenarioFiles() {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(std::string(OIKIST_TEST_DIR) + "/scenarios"))
        if (e.path().extension() == ".scn") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, ProducesExpectedOutput) {
    std::ifstream in(GetParam());
    ASSERT_TRUE(in) << GetParam();
    std::string name = fs::path(GetParam()).stem().string();
    testutil::ConsoleGame g("scn-" + name);
    std::string line;
    std::vector<std::string> produced;
    size_t cursor = 0;  // first output line not yet matched
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.rfind(">!", 0) == 0) {
            std::string pat = line.substr(line.size() > 2 && line[2] == ' ' ? 3 : 2);
            for (size_t i = cursor; i < produced.size(); ++i)
                EXPECT_EQ(produced[i].find(pat), std::string::npos)
                    << name << ":" << lineNo << " unexpected output: " << produced[i];
            continue;
        }
        if (line.rfind(">", 0) == 0) {
            std::string pat = line.substr(line.size() > 1 && line[1] == ' ' ? 2 : 1);
            bool found = false;
            for (size_t i = cursor; i < produced.size(); ++i) {
                if (produced[i].find(pat) != std::string::npos) {
                    cursor = i + 1;
                    found = true;
                    break;
                }
            }
            EXPECT_TRUE(found) << name << ":" << lineNo << " expected output containing: " << pat
                               << "\n(unmatched output from line " << cursor << ")";
            continue;
        }
        std::string out = g.run(line + "\n");
        std::istringstream os(out);
        std::string o;
        while (std::getline(os, o)) produced.push_back(o);
        if (g.con->quitRequested()) break;
    }
}

std::string scenarioName(const ::testing::TestParamInfo<std::string>& info) {
    std::string n = fs::path(info.param).stem().string();
    for (auto& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Scripts, Scenario, ::testing::ValuesIn(scenarioFiles()), scenarioName);

}  // namespace
