// The game against hostile input and an unlucky data folder: lost settings, damaged and odd
// saves, a second game on the same folder, huge files and lines, absurd numbers, bytes that are
// not text. Each point is one table of cases; nothing may lose the player's city, hang, crash
// or take more than the memory budget.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "StrictUtf8.h"
#include "TestUtil.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/SaveData.h"
#include "gameflow/SaveValidation.h"
#include "gameflow/TimeScript.h"
#include "saves/SaveTestUtil.h"

namespace fs = std::filesystem;
using savetest::readFile;
using savetest::writeFile;

namespace {

// A game started on a given data folder, with its console; gone (and the folder free) when it
// goes out of scope.
struct GameOn {
    std::ostringstream out;
    std::unique_ptr<Game> game;
    std::unique_ptr<console::Console> con;
    explicit GameOn(const std::string& dir, bool start = true) {
        GameOptions o;
        o.dataDir = dir;
        o.seed = 5;
        game = std::make_unique<Game>(o);
        con = std::make_unique<console::Console>(*game, out);
        if (start) game->start();
    }
    std::string run(const std::string& lines) {
        std::istringstream in(lines);
        con->run(in);
        return out.str();
    }
    int32_t day() const { return TimeScript::r->totalDays; }
    std::string city() const { return GlobalScript::r->currentEpisode().cityName; }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void age(const std::string& path, int seconds) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
}

// A folder after a first start (the tutorial's two saves) and `days` days of tutorial play.
std::string tutorialFolder(const std::string& name, int days) {
    const std::string dir = testutil::freshDataDir(name);
    GameOn g(dir);
    g.run("call TimeScript.returnPausePlay\ndays " + std::to_string(days) + "\ncall GlobalScript.save 0\n");
    return dir;
}

// The same with an Athens sandbox started afterwards and played for 20 days (it is recentSave).
std::string athensFolder(const std::string& name) {
    const std::string dir = tutorialFolder(name, 91);
    for (const char* f : {"/Neapolis_0.sav", "/Neapolis_0.sav.bak", "/Neapolis_1.sav"}) age(dir + f, 7200);
    GameOn g(dir);
    g.run(
        "call GlobalScript.selectSandboxCity \"Athens\"\ncall GlobalScript.startSandboxCity true\n"
        "press episodePanel close\ndays 20\ncall GlobalScript.save 0\n");
    return dir;
}

void setPref(const std::string& dir, const std::string& key, const std::string& value) {
    eng::Files files(dir);
    eng::Prefs p(files);
    p.load();
    p.setString(key, value);
}

// Every line is one JSON value in valid UTF-8.
void expectJsonLines(const std::string& out, const std::string& what) {
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_TRUE(strictUtf8(line)) << what << ": not UTF-8: " << line.substr(0, 200);
        eng::Json j;
        EXPECT_TRUE(eng::Json::parse(line, j)) << what << ": not JSON: " << line.substr(0, 200);
    }
}

// The game binary on a folder, fed `input`; its exit status, output and peak memory.
struct GameRun {
    int status = -1;
    std::string out, err;
    long maxRssKb = 0;
};

GameRun runGame(const std::vector<std::string>& args, const std::string& inputFile, const std::string& work,
                const std::vector<std::string>& env = {}) {
    const std::string outFile = work + "/run.out", errFile = work + "/run.err";
    pid_t pid = fork();
    if (pid == 0) {
        int in = ::open(inputFile.empty() ? "/dev/null" : inputFile.c_str(), O_RDONLY);
        int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(OIKIST_BINARY)};
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        alarm(120);  // a hang fails the case instead of the whole run
        execv(OIKIST_BINARY, argv.data());
        _exit(127);
    }
    GameRun r;
    int st = 0;
    struct rusage ru {};
    wait4(pid, &st, 0, &ru);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.maxRssKb = ru.ru_maxrss;
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    return r;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasureMemory = false;  // the sanitizer's own shadow memory dwarfs the game
#else
constexpr bool kMeasureMemory = true;
#endif
constexpr long kBudgetKb = 150 * 1024;

}  // namespace

// 1. A start without a usable preference or save never writes over a save it has not read.
TEST(Hostile, StartUpResumesTheNewestReadableSaveAndOverwritesNothingUnread) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> damage;
        const char* city;      // what is played after the start
        int32_t day;           // and its day
        bool resumed;          // "Game resumed" is shown
        const char* setAside;  // a save set aside as damaged (null: none)
    };
    auto remove = [](const std::string& d, std::vector<const char*> names) {
        for (const char* n : names) fs::remove(d + "/" + n);
    };
    const std::vector<Case> cases = {
        {"prefs.json deleted", [&](const std::string& d) { remove(d, {"prefs.json"}); }, "Athens sandbox", 20,
         true, nullptr},
        {"prefs.json damaged",
         [](const std::string& d) { writeFile(d + "/prefs.json", "{\"recentSave\": 12"); }, "Athens sandbox",
         20, true, nullptr},
        {"recentSave names a missing file",
         [](const std::string& d) { setPref(d, "recentSave", d + "/Sparta_0.sav"); }, "Athens sandbox", 20,
         true, nullptr},
        {"recentSave's file unreadable, with no backup or snapshot",
         [&](const std::string& d) {
             writeFile(d + "/Athens sandbox_0.sav", "not a save");
             remove(d, {"Athens sandbox_0.sav.bak", "Athens sandbox_1.sav"});
         },
         "Neapolis", 91, true, "Athens sandbox_0.sav.damaged-1"},
        {"only the tutorial's save, prefs gone",
         [&](const std::string& d) {
             remove(d, {"prefs.json", "Athens sandbox_0.sav", "Athens sandbox_0.sav.bak",
                        "Athens sandbox_1.sav"});
         },
         "Neapolis", 91, true, nullptr},
        {"prefs gone, the tutorial's save the newest",
         [&](const std::string& d) {
             remove(d, {"prefs.json"});
             for (const char* f :
                  {"/Athens sandbox_0.sav", "/Athens sandbox_0.sav.bak", "/Athens sandbox_1.sav"})
                 age(d + f, 10800);
         },
         "Neapolis", 91, true, nullptr},
        {"every save unreadable",
         [](const std::string& d) {
             for (auto& e : fs::directory_iterator(d))
                 if (e.path().extension() == ".sav" || e.path().extension() == ".bak")
                     writeFile(e.path().string(), "damaged " + e.path().filename().string());
         },
         "Neapolis", 0, false, "Neapolis_0.sav.damaged-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = athensFolder("startup");
        c.damage(dir);
        const std::string tutorialSave = readFile(dir + "/Neapolis_0.sav");
        GameOn g(dir);
        const std::string out = g.out.str();
        EXPECT_EQ(g.city(), c.city);
        EXPECT_EQ(g.day(), c.day);
        EXPECT_EQ(has(out, "\"title\":\"Game resumed\""), c.resumed) << out.substr(0, 2000);
        if (c.setAside) {
            EXPECT_TRUE(fs::exists(dir + "/" + c.setAside));
            EXPECT_TRUE(has(out, "\"title\":\"Save damaged\"")) << out.substr(0, 2000);
        }
        // The tutorial's save is never written over unread: still there, or set aside whole.
        const bool neapolisAside = c.setAside && std::string(c.setAside) == "Neapolis_0.sav.damaged-1";
        EXPECT_EQ(readFile(dir + (neapolisAside ? "/Neapolis_0.sav.damaged-1" : "/Neapolis_0.sav")),
                  tutorialSave);
    }
}

// 2. A save that reads cleanly but breaks the game's rules is damaged.
TEST(Hostile, SavesBreakingTheGamesRulesAreRefused) {
    const std::string dir = testutil::freshDataDir("rules");
    GameOn g(dir);  // the catalogues the check compares with
    g.run("place 0 36 44\nplace 0 39 44\nplace 3 30 50\ncall GlobalScript.save 0\n");
    SaveData good;
    std::string why;
    ASSERT_TRUE(saves::decode(readFile(dir + "/Neapolis_0.sav"), good, &why)) << why;
    ASSERT_GE(good.placedLbs.size(), 1u);
    const int32_t grid = ConstructionScript::mapGridSize("Neapolis");
    ASSERT_TRUE(saves::obeysRules(good, "Neapolis", grid, &why)) << why;

    // A building of kind k at (x, z) with the catalogue's size for its rotation.
    auto building = [&](int type, int x, int z, int rot) {
        auto lb = std::make_shared<LocalBuilding>();
        lb->type = uint8_t(type);
        lb->xPos = uint8_t(x);
        lb->zPos = uint8_t(z);
        lb->rotation = uint8_t(rot);
        const Building& t = ConstructionScript::r->bldTypes[size_t(type)];
        lb->width = rot % 2 ? t.depth : t.width;
        lb->depth = rot % 2 ? t.width : t.depth;
        lb->id = std::to_string(x) + " " + std::to_string(z);
        return lb;
    };
    struct Case {
        const char* what;
        std::function<void(SaveData&)> change;
        const char* fileCity;
        const char* reason;  // part of the refusal; null: the save is fine
    };
    const std::vector<Case> cases = {
        {"unchanged", [](SaveData&) {}, "Neapolis", nullptr},
        {"a turned farm with its size turned",
         [&](SaveData& d) { d.placedLbs.push_back(building(BldType::farm, 2, 2, 1)); }, "Neapolis", nullptr},
        {"city renamed", [](SaveData& d) { d.campaign.episodes[0].cityName = "NeaXolis"; }, "Neapolis",
         "unknown city"},
        {"file of another city", [](SaveData&) {}, "Athens", "not of the city"},
        {"file of no city", [](SaveData&) {}, "NeaXolis", "no city the game knows"},
        {"campaign renamed", [](SaveData& d) { d.campaign.campName = "Neapolis campaigN"; }, "Neapolis",
         "campaign is none"},
        {"an episode too many", [](SaveData& d) { d.campaign.episodes.push_back(d.campaign.episodes[0]); },
         "Neapolis", "number of episodes"},
        {"a world city dropped", [](SaveData& d) { d.campaign.cities.pop_back(); }, "Neapolis",
         "number of cities"},
        {"a world city renamed", [](SaveData& d) { d.campaign.cities[1].name = "Atlantis"; }, "Neapolis",
         "none the game knows"},
        {"kind beyond the catalogue", [&](SaveData& d) { d.placedLbs[0]->type = 31; }, "Neapolis", "no kind"},
        {"size not its kind's",
         [&](SaveData& d) {
             d.placedLbs.push_back(building(BldType::farm, 2, 2, 0)), ++d.placedLbs.back()->width;
         },
         "Neapolis", "size"},
        {"turned without its size turned",
         [&](SaveData& d) {
             auto lb = building(BldType::fishery, 2, 2, 0);  // 2 x 1
             lb->rotation = 1;
             d.placedLbs.push_back(lb);
         },
         "Neapolis", "size"},
        {"id not its position", [&](SaveData& d) { d.placedLbs[0]->id = "1 1"; }, "Neapolis", "id"},
        {"two on one tile",
         [&](SaveData& d) {
             d.placedLbs.push_back(building(BldType::tree, 3, 3, 0));
             d.placedLbs.push_back(building(BldType::tree, 3, 3, 0));
         },
         "Neapolis", "overlaps"},
        {"past the map's edge",
         [&](SaveData& d) { d.placedLbs.push_back(building(BldType::farm, grid - 2, 3, 0)); }, "Neapolis",
         "outside"},
        {"a third look", [&](SaveData& d) { d.placedLbs[0]->variant = 2; }, "Neapolis", "look"},
        {"opinion past 10", [](SaveData& d) { d.campaign.cities[1].opinion = 11; }, "Neapolis", "opinion"},
        {"negative stock", [](SaveData& d) { d.items.marbleStockpile = -1; }, "Neapolis", "negative stock"},
        {"authority out of range", [](SaveData& d) { d.items.authority = 1000; }, "Neapolis", "authority"},
        {"control character in a name", [](SaveData& d) { d.campaign.cities[1].adjective = "Spar\x01tan"; },
         "Neapolis", "printable"},
        {"broken UTF-8 in a text", [](SaveData& d) { d.campaign.episodes[0].descText += "\xC3"; }, "Neapolis",
         "printable"},
        {"worker list longer than the city",
         [](SaveData& d) {
             d.workerPrioList = d.placedLbs;
             d.workerPrioList.push_back(d.placedLbs[0]);
         },
         "Neapolis", "longer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData d;
        ASSERT_TRUE(saves::decode(saves::encode(good), d, &why));
        c.change(d);
        why.clear();
        const bool ok = saves::obeysRules(d, c.fileCity, grid, &why);
        if (!c.reason) {
            EXPECT_TRUE(ok) << why;
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(has(why, c.reason)) << why;
        }
    }
}

// 2 and 8. Through the game: a save changed by one byte is damaged, set aside, its backup
// loaded and written back as the save, and the player told; the next start is quiet.
TEST(Hostile, ADamagedSaveIsSetAsideAndItsBackupPutBackInItsPlace) {
    struct Case {
        const char* what;
        std::function<void(const std::string& save)> damage;
    };
    auto patch = [](const std::string& from, const std::string& to) {
        return [from, to](const std::string& save) {
            std::string b = readFile(save);
            const size_t at = b.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            writeFile(save, b.replace(at, from.size(), to));
        };
    };
    const std::vector<Case> cases = {
        {"one byte of the city's name", patch("Neapolis", "NeaXolis")},
        {"the library's version spelt wrong", patch("Version=1.0.0.0", "VXrsion=1.0.0.0")},
        {"a list's library in other case",
         patch("[[ConstructionScript+LocalBuilding, Oikist", "[[ConstructionScript+LocalBuilding, oikist")},
        {"a class name in other case", patch("GlobalScript+SaveData", "GlobalScript+saveData")},
        {"cut short", [](const std::string& s) { fs::resize_file(s, fs::file_size(s) / 2); }},
        {"gone", [](const std::string& s) { fs::remove(s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = tutorialFolder("restore", 40);
        const std::string save = dir + "/Neapolis_0.sav", bak = save + ".bak";
        // A newer save, so the backup holds a real city day.
        {
            GameOn g(dir);
            g.run("call TimeScript.returnPausePlay\ndays 3\ncall GlobalScript.save 0\n");
        }
        const std::string backup = readFile(bak);
        const bool existed = fs::exists(save);
        c.damage(save);
        const bool damagedThere = fs::exists(save);
        const std::string damaged = readFile(save);
        {
            GameOn g(dir);
            const std::string out = g.out.str();
            EXPECT_EQ(g.city(), "Neapolis");
            EXPECT_EQ(g.day(), 40) << "the backup's day";
            EXPECT_TRUE(has(out, "\"title\":\"Save restored\"")) << out.substr(0, 2000);
            EXPECT_EQ(readFile(save), backup) << "the backup is the save again";
            if (existed && damagedThere) {
                EXPECT_EQ(readFile(save + ".damaged-1"), damaged) << "kept whole";
            }
        }
        GameOn again(dir);
        EXPECT_FALSE(has(again.out.str(), "Save restored")) << "told once, not at every start";
        EXPECT_EQ(again.day(), 40);
    }
}

// 2. Whatever stops a save, the player is told once, with the reason.
TEST(Hostile, EveryFailedSaveIsToldOnceWithItsReason) {
    struct Case {
        const char* what;
        std::function<void(testutil::ConsoleGame&)> breakIt;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a city the game does not know",
         [](testutil::ConsoleGame&) { GlobalScript::r->currentEpisode().cityName = "NeaXolis"; },
         "none the game knows"},
        {"a full disk", [](testutil::ConsoleGame& g) { g.game->engine->files.failWrites = true; },
         "no space left on device"},
        {"a folder where the save goes",
         [](testutil::ConsoleGame& g) {
             const std::string s = GlobalScript::r->saveFilePath("Neapolis", 0);
             fs::remove(s);
             fs::create_directories(s + "/x");
             (void)g;
         },
         "could not be put in place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::ConsoleGame g("tell");
        c.breakIt(g);
        std::string out = g.run("call GlobalScript.save 0\n");
        EXPECT_TRUE(has(out, "\"result\":false")) << out;
        EXPECT_TRUE(has(out, "\"title\":\"Saving failed\"")) << out;
        EXPECT_TRUE(has(out, c.reason)) << out;
        out = g.run("call GlobalScript.save 0\ncall GlobalScript.save 0\n");
        EXPECT_FALSE(has(out, "Saving failed")) << "told once: " << out;
    }
}

// 4. One game per data folder; a second one, in either front end, exits 2 naming the folder
// and touches nothing, while the first goes on saving.
TEST(Hostile, ASecondGameOnTheSameFolderStopsAndTheFirstKeepsSaving) {
    const std::string dir = tutorialFolder("lock", 10);
    const std::string work = testutil::tempFolder("lock-work");
    // The first game, alive on a pipe until we close it.
    int toGame[2], fromGame[2];
    ASSERT_EQ(pipe(toGame), 0);
    ASSERT_EQ(pipe(fromGame), 0);
    pid_t first = fork();
    if (first == 0) {
        dup2(toGame[0], 0);
        dup2(fromGame[1], 1);
        int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        close(toGame[1]);
        close(fromGame[0]);
        execl(OIKIST_BINARY, OIKIST_BINARY, "--headless", "--data-dir", dir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toGame[0]);
    close(fromGame[1]);
    FILE* in = fdopen(toGame[1], "w");
    FILE* out = fdopen(fromGame[0], "r");
    auto ask = [&](const std::string& line, const std::string& key) {
        fputs((line + "\n").c_str(), in);
        fflush(in);
        char buf[1 << 16];
        while (fgets(buf, sizeof buf, out))
            if (has(buf, key)) return std::string(buf);
        return std::string();
    };
    ASSERT_TRUE(has(ask("dump TimeScript.totalDays", "\"dump\""), "10")) << "the first game is up";

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> env;
    };
    const std::string script = work + "/script.txt";
    writeFile(script, "call GlobalScript.save 0\n");
    const std::vector<Case> cases = {
        {"headless", {"--headless", "--data-dir", dir}, {}},
        {"headless with a script", {"--headless", "--data-dir", dir, "--script", script}, {}},
        // The folder is refused before any window opens, so no display is needed.
        {"window", {"--data-dir", dir, "--script", script, "--exit"}, {"SDL_VIDEODRIVER=offscreen"}},
    };
    const std::string saveBefore = readFile(dir + "/Neapolis_0.sav"),
                      prefsBefore = readFile(dir + "/prefs.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun r = runGame(c.args, "", work, c.env);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(has(r.err, dir)) << "names the folder: " << r.err;
        EXPECT_TRUE(has(r.err, "another game")) << r.err;
        EXPECT_EQ(r.out, "") << "prints no game output";
        EXPECT_EQ(readFile(dir + "/Neapolis_0.sav"), saveBefore);
        EXPECT_EQ(readFile(dir + "/prefs.json"), prefsBefore);
    }
    // In one process too: the second Game gets no folder and does not even read the settings.
    {
        GameOptions o;
        o.dataDir = dir;
        Game second(o);
        EXPECT_TRUE(has(second.dataDirInUse, dir));
        EXPECT_FALSE(second.engine->prefs.hasKey("recentSave"));
    }
    EXPECT_TRUE(has(ask("call GlobalScript.save 0", "\"call\""), "true")) << "the first game still saves";
    std::vector<std::string> temps;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".tmp") temps.push_back(e.path().filename().string());
    EXPECT_TRUE(temps.empty());
    fclose(in);
    fclose(out);
    int st = 0;
    waitpid(first, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    // The lock goes with the process: the folder is free again.
    GameOn after(dir);
    EXPECT_TRUE(after.game->dataDirInUse.empty());
    EXPECT_EQ(after.city(), "Neapolis");
}

// 5 and 10. Huge files and lines and odd things in a file's place: refused by size or kind,
// the player told as for a damaged file, no hang, and memory inside the budget.
TEST(Hostile, HugeOrOddInputIsRefusedWithinTheMemoryBudget) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir, const std::string& input)> setUp;
        std::vector<const char*> expect;  // in the output
        bool setAside;                    // Neapolis_0.sav.damaged-1 exists afterwards
        int32_t day = 10;                 // the day played on
    };
    const std::string big(10 << 20, 'x');
    const std::vector<Case> cases = {
        {"a 2 GB sparse save",
         [](const std::string& d, const std::string&) { fs::resize_file(d + "/Neapolis_0.sav", 2LL << 30); },
         {"\"title\":\"Save restored\""},
         true},
        {"a save larger than any city",
         [](const std::string& d, const std::string&) { fs::resize_file(d + "/Neapolis_0.sav", 17 << 20); },
         {"\"title\":\"Save restored\""},
         true},
        {"a 200 MB prefs.json",
         [](const std::string& d, const std::string&) { fs::resize_file(d + "/prefs.json", 200 << 20); },
         {"\"title\":\"Settings reset\"", "prefs.json.damaged-1", "\"title\":\"Game resumed\""},
         false},
        {"a 10 MB console line",
         [&](const std::string&, const std::string& in) {
             writeFile(in, "dump " + big + "\ndump TimeScript.totalDays\n" + big + big + "\nquit\n");
         },
         {"longer than 64 KiB", "\"dump\":\"TimeScript.totalDays\""},
         false},
        {"a pipe in the save's place",
         [](const std::string& d, const std::string&) {
             fs::remove(d + "/Neapolis_0.sav");
             ASSERT_EQ(mkfifo((d + "/Neapolis_0.sav").c_str(), 0644), 0);
         },
         {"\"title\":\"Save restored\""},
         true},
        {"a folder in the save's place",
         [](const std::string& d, const std::string&) {
             fs::remove(d + "/Neapolis_0.sav");
             fs::create_directories(d + "/Neapolis_0.sav/inside");
         },
         {"\"title\":\"Save restored\""},
         true},
        {"a dangling link in the save's place",
         [](const std::string& d, const std::string&) {
             fs::remove(d + "/Neapolis_0.sav");
             fs::create_symlink(d + "/nowhere.sav", d + "/Neapolis_0.sav");
         },
         {"\"title\":\"Save restored\""},
         true},
        {"a dangling link and no backup",
         [](const std::string& d, const std::string&) {
             fs::remove(d + "/Neapolis_0.sav");
             fs::remove(d + "/Neapolis_0.sav.bak");
             fs::create_symlink(d + "/nowhere.sav", d + "/Neapolis_0.sav");
         },
         {"\"title\":\"Save damaged\"", "\"title\":\"Game resumed\""},
         true,
         0},  // the episode's snapshot is what is left
        {"a folder as prefs.json",
         [](const std::string& d, const std::string&) {
             fs::remove(d + "/prefs.json");
             fs::create_directories(d + "/prefs.json");
         },
         {"\"title\":\"Settings reset\"", "prefs.json.damaged-1"},
         false},
        {"a pipe as prefs.json",
         [](const std::string& d, const std::string&) {
             fs::remove(d + "/prefs.json");
             ASSERT_EQ(mkfifo((d + "/prefs.json").c_str(), 0644), 0);
         },
         {"\"title\":\"Settings reset\"", "prefs.json.damaged-1"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = tutorialFolder("huge", 10);
        {
            GameOn g(dir);  // a backup of the tutorial city beside its save
            g.run("call GlobalScript.save 0\n");
        }
        const std::string work = testutil::tempFolder("huge-work"), input = work + "/input.txt";
        writeFile(input, "dump TimeScript.totalDays\nquit\n");
        c.setUp(dir, input);
        GameRun r = runGame({"--headless", "--data-dir", dir}, input, work);
        EXPECT_EQ(r.status, 0) << r.err.substr(0, 500);
        for (const char* e : c.expect) EXPECT_TRUE(has(r.out, e)) << e << " in " << r.out.substr(0, 3000);
        EXPECT_TRUE(has(r.out, "{\"dump\":\"TimeScript.totalDays\",\"value\":" + std::to_string(c.day) + "}"))
            << "the city goes on: " << r.out.substr(0, 3000);
        EXPECT_EQ(fs::exists(fs::symlink_status(dir + "/Neapolis_0.sav.damaged-1")), c.setAside);
        expectJsonLines(r.out, c.what);
        if (kMeasureMemory) {
            EXPECT_LT(r.maxRssKb, kBudgetKb) << "peak resident memory";
        }
    }
}

// A full map of the smallest buildings stays well under the size a save may have.
TEST(Hostile, TheLargestCityFitsTheSaveSizeLimit) {
    testutil::ConsoleGame g("largest");
    SaveData d = GlobalScript::r->makeSaveData();
    d.placedLbs.clear();
    for (int x = 0; x < 256; ++x)
        for (int z = 0; z < 256; ++z) {
            auto lb = std::make_shared<LocalBuilding>();
            lb->type = 5;  // a tree, one tile
            lb->xPos = uint8_t(x);
            lb->zPos = uint8_t(z);
            lb->width = lb->depth = 1;
            lb->id = std::to_string(x) + " " + std::to_string(z);
            d.placedLbs.push_back(lb);
        }
    d.workerPrioList = d.placedLbs;
    d.earthQuakeBlds = d.placedLbs;
    const size_t bytes = saves::encode(d).size();
    EXPECT_LT(bytes, saves::maxFileBytes / 2) << bytes;
}

// 6. Every number a time command takes has its range: nothing overflows, nothing runs for
// hours, and the console goes on.
TEST(Hostile, TimeCommandsRefuseNumbersOutOfRange) {
    testutil::ConsoleGame g("numbers");
    g.run("call TimeScript.returnPausePlay\n");
    const char* refused[] = {
        "months 9223372036854775807",
        "days 9223372036854775807",
        "months 1e18",
        "days 1e18",
        "wait 1e308",
        "wait -1",
        "wait 1e6",
        "tick 9223372036854775807",
        "tick 999999999",
        "tick -1",
        "tick 1.5",
        "months 100001",
        "days -3",
        "months -9223372036854775808",
        "wait nan",
        "days",
        "call GlobalScript.fpsCalc 1e300",
        "pref x 99999999999",
    };
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        const int32_t day = TimeScript::r->totalDays;
        const std::string out = g.run(std::string(line) + "\n");
        EXPECT_TRUE(has(out, "{\"error\":")) << out;
        EXPECT_EQ(TimeScript::r->totalDays, day);
        expectJsonLines(out, line);
    }
    // The largest counts are still taken (one tick here; the bound only stops the absurd).
    EXPECT_FALSE(has(g.run("days 2\nmonths 1\nwait 0.5\ntick 3\n"), "error"));
}

// 7. Every output line is valid UTF-8, whatever bytes came in.
TEST(Hostile, OutputIsValidUtf8WhateverTheInput) {
    testutil::ConsoleGame g("utf8");
    const std::vector<std::string> lines = {
        "\xFF\xFE",
        "call \xC3",
        "call GlobalScript.selectCamp \"\xE2\x82\"",
        "frob\xC0\xAF",
        "dump \"\\ud800\"",
        "press \xED\xA0\x80 x",
        "ops \xF4\x90\x80\x80",
        "ui \"caf\xC3\xA9\"",
    };
    for (const std::string& line : lines) {
        const std::string out = g.run(line + "\n");
        EXPECT_FALSE(out.empty()) << line;
        expectJsonLines(out, line);
    }
}

// 8. A temporary file left by a killed game is removed at the next start; saves made later
// never reuse another process's temporary name.
TEST(Hostile, StaleTemporaryFilesAreRemovedAtStart) {
    const std::string dir = tutorialFolder("stale", 3);
    const char* stale[] = {"Neapolis_0.sav.new.tmp", "prefs.json.tmp", "Neapolis_0.sav.new.4242.tmp"};
    for (const char* s : stale) writeFile(dir + "/" + s, "half a write");
    GameOn g(dir);
    for (const char* s : stale) EXPECT_FALSE(fs::exists(dir + "/" + s)) << s;
    EXPECT_EQ(g.day(), 3);
    EXPECT_TRUE(has(eng::Files::tempPathFor("x"), std::to_string(::getpid())));
}
