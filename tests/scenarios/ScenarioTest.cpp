// Runs every console script in tests/scenarios (*.scn) against a fresh game and checks its output.
//
// Script format: console commands, one per line. A line starting with `>` is an expectation:
// some later output line must contain its text (after the `> `), in the order given.
// A line starting with `>!` says no output line since the previous expectation may contain it.
// An error line (`{"error"...`) must be the very line an expectation matches: a step that fails
// unnoticed would let the rest of the script prove nothing. A script needs at least one command
// and one expectation.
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

bool isError(const std::string& o) { return o.rfind("{\"error\"", 0) == 0; }

// Plays a script against a fresh game; returns what is wrong with its output, one line each.
std::vector<std::string> checkScenario(std::istream& in, const std::string& name) {
    testutil::ConsoleGame g("scn-" + name);
    std::vector<std::string> problems, produced;
    auto where = [&](int lineNo) { return name + ":" + std::to_string(lineNo) + " "; };
    // Error lines in produced[from, to) that no expectation matched.
    auto noErrors = [&](int lineNo, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (isError(produced[i])) problems.push_back(where(lineNo) + "unexpected error: " + produced[i]);
    };
    size_t cursor = 0;  // first output line not yet matched
    int lineNo = 0, commands = 0, expectations = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.rfind(">!", 0) == 0) {
            std::string pat = line.substr(line.size() > 2 && line[2] == ' ' ? 3 : 2);
            for (size_t i = cursor; i < produced.size(); ++i)
                if (produced[i].find(pat) != std::string::npos)
                    problems.push_back(where(lineNo) + "unexpected output: " + produced[i]);
            continue;
        }
        if (line.rfind(">", 0) == 0) {
            ++expectations;
            std::string pat = line.substr(line.size() > 1 && line[1] == ' ' ? 2 : 1);
            size_t i = cursor;
            while (i < produced.size() && produced[i].find(pat) == std::string::npos) ++i;
            if (i == produced.size()) {
                problems.push_back(where(lineNo) + "expected output containing: " + pat +
                                   "\n(unmatched output from line " + std::to_string(cursor) + ")");
                continue;
            }
            noErrors(lineNo, cursor, i);
            cursor = i + 1;
            continue;
        }
        if (!line.empty() && line[0] != '#') ++commands;
        std::istringstream os(g.run(line + "\n"));
        for (std::string o; std::getline(os, o);) produced.push_back(o);
        if (g.con->quitRequested()) break;
    }
    noErrors(lineNo, cursor, produced.size());
    if (commands == 0) problems.push_back(name + ": no commands");
    if (expectations == 0) problems.push_back(name + ": no expectations");
    return problems;
}

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, ProducesExpectedOutput) {
    std::ifstream in(GetParam());
    ASSERT_TRUE(in) << GetParam();
    for (const std::string& p : checkScenario(in, fs::path(GetParam()).stem().string())) ADD_FAILURE() << p;
}

std::string scenarioName(const ::testing::TestParamInfo<std::string>& info) {
    std::string n = fs::path(info.param).stem().string();
    for (auto& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Scripts, Scenario, ::testing::ValuesIn(scenarioFiles()), scenarioName);

// The runner itself: what makes a script fail.
TEST(ScenarioRunner, FailsOnUnnoticedErrorsAndOnScriptsThatProveNothing) {
    struct Case {
        const char* what;
        const char* script;
        const char* problem;  // nullptr: passes
    };
    const Case cases[] = {
        {"expected error", "frobnicate\n> {\"error\":\"unknown command frobnicate\"}\n", nullptr},
        {"error skipped over by a later expectation", "frobnicate\ndump TimeScript.totalDays\n> \"value\"\n",
         "unexpected error"},
        {"error after the last expectation", "dump TimeScript.totalDays\n> \"value\"\nfrobnicate\n",
         "unexpected error"},
        {"empty file", "", "no commands"},
        {"only comments", "# nothing\n", "no commands"},
        {"commands but no expectation", "dump TimeScript.totalDays\n", "no expectations"},
        {"missing output", "dump TimeScript.totalDays\n> nowhere\n", "expected output containing"},
        {"forbidden output", "dump TimeScript.totalDays\n>! totalDays\n> \"value\"\n", "unexpected output"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.script);
        std::vector<std::string> problems = checkScenario(in, "runner");
        if (!c.problem) {
            EXPECT_TRUE(problems.empty()) << c.what << ": " << (problems.empty() ? "" : problems[0]);
            continue;
        }
        bool found = false;
        for (const std::string& p : problems) found = found || p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": wanted a problem with \"" << c.problem << "\"";
    }
}

}  // namespace
