// The windowed game as a player starts it: with sound on (SDL's dummy audio driver, whose
// callback runs on its own thread as a real device's does), without a display, and with an
// unusable data folder. Under AddressSanitizer (CI's front-end build) the sound runs catch any
// memory the audio thread reads after the game thread freed or moved it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "TempRoot.h"

namespace fs = std::filesystem;

namespace {

struct GameRun {
    int status = -1;
    std::string out;  // standard output and error together
};

// Runs the game binary with `env` before it and `args` after it.
GameRun runGame(const std::string& env, const std::string& args) {
    GameRun r;
    std::string cmd = "timeout 170 env " + env + " '" + std::string(OIKIST_BINARY) + "' " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string freshDir(const std::string& name) { return testutil::tempFolder("window-" + name); }

// The window with an explicitly chosen offscreen video driver and sound through the dummy driver.
const char* kWindowEnv = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";

// Every cue the rules can ask for, one per frame: each new cue grows the mixer's cache while
// earlier cues still sound on the audio thread.
std::string everyCueInConsecutiveFrames() {
    static const char* const cues[] = {"Arrow",
                                       "BattleInterSuccess",
                                       "BattleInterfail",
                                       "BattleLoose",
                                       "BattleWin",
                                       "BeginBattle",
                                       "Birds",
                                       "BldCollapse",
                                       "BldConstr",
                                       "BldPlacement",
                                       "BldProd",
                                       "ButtonPress",
                                       "BuySell",
                                       "Cancel",
                                       "ChooseGod",
                                       "CitySelection",
                                       "ClearRubble",
                                       "ClosePanel",
                                       "CollectResource",
                                       "CollectTax",
                                       "DeathSound",
                                       "Demolish",
                                       "Dispatch",
                                       "EarthQuake",
                                       "EpisodeComplete",
                                       "EpisodePanel",
                                       "ExtraTax",
                                       "Festival",
                                       "Fire",
                                       "GameOver",
                                       "HelpBox",
                                       "HireAdvisor",
                                       "InfoBox",
                                       "Message",
                                       "NextTut",
                                       "Ocean",
                                       "PalacePanel",
                                       "PalaceUpgrade",
                                       "StartCampaign",
                                       "StartEpisode",
                                       "TemplePanel",
                                       "BattleMusic"};
    std::string s;
    for (const char* c : cues) s += std::string("call SoundScript.play") + c + "\nwait 0.034\n";
    return s;
}

}  // namespace

TEST(Window, PlaysEveryCueInConsecutiveFramesWithSoundOn) {
    std::string dir = freshDir("cues");
    std::string script = dir + "/cues.txt";
    // The three tutorial notes closed quickly, each with its cue, then every cue, twice over.
    std::ofstream(script)
        << "press tutorialLarge close\npress tutorialLarge close\npress tutorialLarge close\n"
        << everyCueInConsecutiveFrames() << everyCueInConsecutiveFrames() << "wait 1.5\n";
    GameRun r = runGame(kWindowEnv, "--data-dir '" + dir + "/data' --script '" + script + "' --exit");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("audio: playing through dummy"), std::string::npos) << "sound was on: " << r.out;
    EXPECT_EQ(r.out.find("{\"error\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("AddressSanitizer"), std::string::npos) << r.out;
}

// Five minutes of game time with sound on: building, the build menu and its keys, the world map
// and its corner controls, cues and music, then frames drawn and a screenshot taken.
TEST(Window, FiveMinuteSessionWithSound) {
    std::string dir = freshDir("session");
    std::string shot = dir + "/session.png";
    GameRun r =
        runGame(kWindowEnv, "--data-dir '" + dir + "/data' --script '" + std::string(OIKIST_TEST_DIR) +
                                "/frontend/sound_session.txt' --screenshot '" + shot + "' --exit");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("audio: playing through dummy"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("{\"error\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"dump\":\"TimeScript.totalDays\",\"value\":"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(shot)) << r.out;
}

// Without a display and without a video driver the player chose, the game says so and stops at
// once instead of running an invisible window; the map tool the same.
TEST(Window, NoDisplayIsToldAndEndsAtOnce) {
    std::string dir = freshDir("nodisplay");
    const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    for (const std::string& args :
         {"--data-dir '" + dir + "'", "--data-dir '" + dir + "' --map-tool Naxos"}) {
        GameRun r = runGame(noDisplay, args);
        EXPECT_NE(r.status, 0) << args << ": " << r.out;
        EXPECT_NE(r.status, -1) << args << " ended by the time limit: " << r.out;
        EXPECT_NE(r.out.find("cannot open a window"), std::string::npos) << args << ": " << r.out;
        EXPECT_NE(r.out.find("--headless"), std::string::npos) << args << ": " << r.out;
    }
    // An empty DISPLAY is no display either.
    GameRun r = runGame("-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=", "--data-dir '" + dir + "'");
    EXPECT_NE(r.out.find("cannot open a window"), std::string::npos) << r.out;
}

// Both front ends refuse an unusable data folder the same way, before anything runs: status 2
// and a message, never a game that claims to keep saves it cannot write.
TEST(Window, UnusableDataFolderIsRefusedLikeHeadless) {
    std::string dir = freshDir("datadir");
    std::string file = dir + "/plainfile";
    std::ofstream(file) << "x";
    struct Case {
        std::string dataDir, message;
    } cases[] = {
        {"''", "--data-dir needs a folder"},
        {"'" + file + "/saves'", "cannot create the data folder"},
    };
    for (const auto& c : cases)
        for (const char* mode : {"", "--headless "}) {
            GameRun r = runGame(kWindowEnv, std::string(mode) + "--data-dir " + c.dataDir + " --exit");
            EXPECT_EQ(r.status, 2) << mode << c.dataDir << ": " << r.out;
            EXPECT_NE(r.out.find(c.message), std::string::npos) << mode << c.dataDir << ": " << r.out;
            EXPECT_EQ(r.out.find("Your previous save is kept"), std::string::npos) << r.out;
        }
    EXPECT_FALSE(fs::exists(file + "/saves"));
}
