// The game under faults of its surroundings: a disk that fills up while it saves, a data
// folder it cannot write, and console input found by fuzzing.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestUtil.h"
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A sandbox city started through the menu's calls, playing.
void startAthens(testutil::ConsoleGame& g) {
    g.run(
        "call GlobalScript.selectSandboxCity \"Athens\"\ncall GlobalScript.startSandboxCity true\n"
        "press episodePanel close\ndays 20\n");
}

bool saved(testutil::ConsoleGame& g) {
    return g.jsonWith("call GlobalScript.save 0\n", "call")["result"].asBool();
}

std::vector<std::string> leftovers(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.ends_with(".tmp") || n.ends_with(".new")) out.push_back(n);
    }
    return out;
}

// A small tmpfs of our own, when this process may mount one (root in a container that allows it).
struct Tmpfs {
    std::string dir;
    bool mounted = false;
    Tmpfs(const std::string& name, const char* options) {
        dir = testutil::freshDataDir(name);
        mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options) == 0;
    }
    void remountReadOnly() {
        mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~Tmpfs() {
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST(FaultTest, FailedWritesKeepThePreviousSaveAndTellThePlayerOnce) {
    testutil::ConsoleGame g("fault-fullsave", 3);
    startAthens(g);
    ASSERT_TRUE(saved(g));
    const std::string path = GlobalScript::r->saveFilePath("Athens sandbox", 0);
    const std::string good = slurp(path);
    const int32_t savedDay = TimeScript::r->totalDays;
    ASSERT_FALSE(good.empty());

    eng::Engine::r->files.failWrites = true;
    // The calendar's own save at the month's end fails first and tells the player.
    std::string out = g.run("days 15\n");
    EXPECT_NE(out.find("\"title\":\"Saving failed\""), std::string::npos) << out;
    out = g.run("call GlobalScript.save 0\n");
    EXPECT_NE(out.find("\"result\":false"), std::string::npos) << out;
    EXPECT_EQ(slurp(path), good);
    EXPECT_TRUE(leftovers(g.game->engine->files.dataDir()).empty());
    EXPECT_TRUE(GlobalScript::r->saveFailureShown);
    // Told once, not at every later attempt.
    EXPECT_EQ(out.find("Saving failed"), std::string::npos) << "told again: " << out;

    eng::Engine::r->files.failWrites = false;
    ASSERT_TRUE(saved(g));
    EXPECT_NE(slurp(path), good);
    eng::Engine::r->files.failWrites = true;
    out = g.run("call GlobalScript.save 0\n");
    EXPECT_NE(out.find("\"title\":\"Saving failed\""), std::string::npos) << out;
    EXPECT_NE(out.find("Your previous save is kept."), std::string::npos) << out;
    EXPECT_LT(savedDay, TimeScript::r->totalDays);
}

TEST(FaultTest, FirstFailureOfASessionIsShownAsAMessage) {
    testutil::ConsoleGame g("fault-firstfail", 3);
    startAthens(g);
    eng::Engine::r->files.failWrites = true;
    std::string out = g.run("call GlobalScript.save 0\n");
    EXPECT_NE(out.find("{\"notice\":\"message\",\"title\":\"Saving failed\""), std::string::npos) << out;
    EXPECT_NE(out.find("no space left on device"), std::string::npos) << out;
}

TEST(FaultTest, RealFullDiskLeavesTheLastSaveLoadable) {
    Tmpfs disk("fault-tmpfs", "size=2m");
    if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    int32_t savedDay = 0;
    std::string good;
    {
        GameOptions o;
        o.dataDir = disk.dir;
        o.seed = 3;
        Game game(o);
        std::ostringstream sink;
        console::Console con(game, sink);
        game.start();
        std::istringstream in(
            "call GlobalScript.selectSandboxCity \"Athens\"\ncall GlobalScript.startSandboxCity true\n"
            "press episodePanel close\ndays 20\ncall GlobalScript.save 0\n");
        con.run(in);
        savedDay = TimeScript::r->totalDays;
        const std::string path = GlobalScript::r->saveFilePath("Athens sandbox", 0);
        good = slurp(path);
        ASSERT_FALSE(good.empty());
        // Fill the disk to the last byte.
        {
            std::ofstream fill(disk.dir + "/filler", std::ios::binary);
            std::string block(4096, 'x');
            while (fill.write(block.data(), block.size())) {
            }
        }
        sink.str("");
        std::istringstream more("days 30\ncall GlobalScript.save 0\n");
        con.run(more);
        const std::string out = sink.str();
        EXPECT_NE(out.find("\"title\":\"Saving failed\""), std::string::npos) << out;
        EXPECT_NE(out.find("\"result\":false"), std::string::npos) << out;
        EXPECT_EQ(slurp(path), good);
        EXPECT_TRUE(leftovers(disk.dir).empty());
    }
    // Started again once there is room: the city of the last good save comes back.
    fs::remove(disk.dir + "/filler");
    GameOptions o;
    o.dataDir = disk.dir;
    Game again(o);
    again.start();
    EXPECT_EQ(GlobalScript::r->currentEpisode().cityName, "Athens sandbox");
    EXPECT_EQ(TimeScript::r->totalDays, savedDay);
}

// Runs the game binary headless; its exit status, and standard output and error together.
int runGame(const std::string& args, const std::string& input, std::string& out) {
    const std::string script = testutil::freshDataDir("fault-script") + "/in.txt";
    std::ofstream(script) << input;
    const std::string cmd = args + " --headless --script " + script + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    out.clear();
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FaultTest, ReadOnlyDataFolderNamedOnTheCommandLineIsRefusedClearly) {
    Tmpfs disk("fault-readonly", "size=1m");
    std::string dir;
    if (disk.mounted) {
        disk.remountReadOnly();
        ASSERT_TRUE(disk.mounted);
        dir = disk.dir;
    } else {
        // Without a mount: a folder that can never exist, under a plain file.
        dir = testutil::freshDataDir("fault-notafolder") + "/file/saves";
        std::ofstream(fs::path(dir).parent_path()) << "x";
    }
    std::string out;
    EXPECT_EQ(runGame(std::string(OIKIST_BINARY) + " --data-dir " + dir, "dump TimeScript\n", out), 2);
    EXPECT_NE(out.find("oikist: "), std::string::npos) << out;
    EXPECT_NE(out.find(dir), std::string::npos) << out;
    EXPECT_NE(out.find(disk.mounted ? "is not writable" : "cannot create the data folder"), std::string::npos)
        << out;
}

TEST(FaultTest, UnusableDefaultDataFolderIsReportedAndPlayGoesOn) {
    const std::string base = testutil::freshDataDir("fault-xdg") + "/plainfile";
    std::ofstream(base) << "x";
    std::string out;
    const int rc = runGame("env XDG_DATA_HOME=" + base + " " + std::string(OIKIST_BINARY),
                           "dump TimeScript.totalDays\n", out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("cannot create the data folder " + base + "/oikist"), std::string::npos) << out;
    EXPECT_NE(out.find("the game cannot be saved this session"), std::string::npos) << out;
    EXPECT_NE(out.find("{\"dump\":\"TimeScript.totalDays\""), std::string::npos) << out;
}

// Lines the console fuzzer found; each must be refused with an error line, never crash.
TEST(FaultTest, HostileConsoleLinesAreRefused) {
    testutil::ConsoleGame g("fault-hostile", 1);
    const char* lines[] = {
        "place 0 92 2e43 1",  // a real far outside any whole number type
        "tick -1e300",        // and below
        "days 1e19",          // just past int64
        "call TimeScript.loadTime 9.3e18",
    };
    for (const char* l : lines) {
        const eng::Json j = g.jsonWith(std::string(l) + "\n", "error");
        EXPECT_TRUE(j.isObject()) << l << " printed: " << g.run(std::string(l) + "\n");
    }
    eng::Json big(2e43), whole(-9.2e18);
    std::vector<eng::Json> v{big, whole};
    eng::Args a(v);
    EXPECT_THROW(a.i(0), eng::ArgError);
    EXPECT_EQ(a.i(1), int64_t(-9.2e18));
}

}  // namespace
