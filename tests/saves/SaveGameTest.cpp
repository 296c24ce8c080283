// Saving and loading the running city through GlobalScript, with the files and preferences
// they touch, and what happens when files are missing, damaged or cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "TestUtil.h"
#include "construction/ConstructionScript.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/SaveData.h"
#include "gameflow/TimeScript.h"
#include "saves/SaveTestUtil.h"

namespace fs = std::filesystem;

namespace {

// A few buildings and three years of the clock in the tutorial city.
const char* playScript() {
    // Seven placements in all, of types 0, 3 and 8. The round-trip test asks for only five or more
    // standing after the 36 months, so not every one has to survive the years.
    return "place 0 36 44\nplace 0 39 44\nplace 0 42 44\nplace 0 45 44\nplace 0 48 44\nplace 3 30 50\n"
           "place 8 60 40\ncall TimeScript.returnPausePlay\nmonths 36\n";
}

// Goes through makeSaveData, so two dumps can differ only in what a save record holds. State kept
// outside the record goes unnoticed here. A game must be running, since GlobalScript::r is read on
// every call.
std::string stateDump() { return saves::canonicalDump(GlobalScript::r->makeSaveData()); }

eng::Files& files() { return eng::Engine::r->files; }

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Returns an empty string when the texts agree line by line, otherwise the number of the first
// differing line with both versions, where <end> stands for the text that ran out first. Because
// getline drops the line ends, a missing final newline is not reported.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string l, m;
    for (int n = 1;; ++n) {
        // Both reads are done before either result is tested, which keeps the two streams on the
        // same line number even when one has ended.
        bool more1 = bool(std::getline(x, l)), more2 = bool(std::getline(y, m));
        if (!more1 && !more2) return "";
        if (!more1 || !more2 || l != m)
            return "line " + std::to_string(n) + ":\n  before: " + (more1 ? l : "<end>") +
                   "\n  after:  " + (more2 ? m : "<end>");
    }
}

// Every building a list refers to is the very record placedLbs holds.
void expectSharedBuildings() {
    auto& cs = *ConstructionScript::r;
    // Compares addresses and not contents: a load that rebuilt a building as a separate copy with
    // equal fields has to fail here.
    auto placed = [&](const std::shared_ptr<LocalBuilding>& lb) {
        return std::any_of(cs.placedLbs.begin(), cs.placedLbs.end(),
                           [&](auto& p) { return p.get() == lb.get(); });
    };
    // The loop below only shows that the listed workers' buildings are placed. Comparing the sizes
    // also catches buildings that dropped out of the list.
    EXPECT_EQ(cs.workerPrioList.size(), cs.placedLbs.size());
    for (auto& lb : cs.workerPrioList) EXPECT_TRUE(placed(lb)) << lb->id;
    for (auto& f : cs.currentFireSpots) EXPECT_TRUE(placed(f.lb));
    for (auto& lb : cs.earthQuakeBlds) EXPECT_TRUE(placed(lb));
    for (auto& c : GlobalScript::r->currentCampaign.cities) {
        // A city without a building of its own has a null pointer, which is not an error.
        if (c.lb) {
            EXPECT_TRUE(placed(c.lb)) << c.name;
        }
    }
}

// Runs a game in an existing data folder (start-up loads the recent save).
struct GameIn {
    // The console writes into this stream and refers to the game, so the order of these members
    // matters: they are destroyed in reverse, the console first and the stream last.
    std::ostringstream out;
    std::unique_ptr<Game> game;
    std::unique_ptr<console::Console> con;
    explicit GameIn(const std::string& dir, uint64_t seed = 1) {
        GameOptions o;
        o.dataDir = dir;
        o.seed = seed;
        game = std::make_unique<Game>(o);
        con = std::make_unique<console::Console>(*game, out);
        game->start();
    }
    std::string run(const std::string& lines) {
        // Empties the stream first, so the returned text holds only what these lines printed and
        // not the output of earlier calls.
        out.str("");
        std::istringstream in(lines);
        con->run(in);
        return out.str();
    }
};

}  // namespace

// The first game plays and saves, then its block ends, and a second game starts on the same
// folder. The first runs with seed 7 and the second with the default 1, so equal dumps have to
// come from the file and not from a repeated random sequence.
TEST(SaveGame, ACityAfterYearsOfPlayLoadsBackIdentically) {
    std::string dir, before;
    {
        testutil::ConsoleGame g("save-roundtrip", 7);
        g.run(playScript());
        ASSERT_GE(TimeScript::r->totalMonths, 36);
        ASSERT_GE(ConstructionScript::r->placedLbs.size(), 5u);
        ASSERT_TRUE(GlobalScript::r->save(0));
        before = stateDump();
        // Copied out while the game is alive, because the folder is needed after the block has
        // destroyed it.
        dir = files().dataDir();
    }
    GameIn g(dir);
    EXPECT_EQ(firstDifference(before, stateDump()), "");
    expectSharedBuildings();
    // A change through the worker list is a change of the placed building.
    auto& cs = *ConstructionScript::r;
    ASSERT_FALSE(cs.workerPrioList.empty());
    // 77 is only a marker. If loading had split the lists into separate copies, no placed building
    // would show it.
    cs.workerPrioList.front()->unhappy = 77;
    EXPECT_TRUE(
        std::any_of(cs.placedLbs.begin(), cs.placedLbs.end(), [](auto& lb) { return lb->unhappy == 77; }));
}

// One save writes the same full path under three keys: the recent save, the campaign name and the
// city name. Saving version 1 then has to move the recent one along.
TEST(SaveGame, SavingPointsThePreferencesAtTheFile) {
    testutil::ConsoleGame g("save-prefs");
    ASSERT_TRUE(GlobalScript::r->save(0));
    auto& prefs = eng::Engine::r->prefs;
    const std::string full = files().path("Neapolis_0.sav");
    EXPECT_EQ(prefs.getString("recentSave"), full);
    EXPECT_EQ(prefs.getString("Neapolis campaign"), full);
    EXPECT_EQ(prefs.getString("Neapolis"), full);
    ASSERT_TRUE(GlobalScript::r->save(1));
    EXPECT_EQ(prefs.getString("recentSave"), files().path("Neapolis_1.sav"));
    EXPECT_TRUE(files().exists("Neapolis_1.sav"));
    // Only the two versions exist.
    EXPECT_FALSE(GlobalScript::r->save(2));
    // The refusal has to come without any file being created, so a false result alone is not
    // enough.
    EXPECT_FALSE(files().exists("Neapolis_2.sav"));
}

// Runs through failure, success and failure again. The player's message appears once per run of
// failures and is armed again by a success, while the log records each attempt.
TEST(SaveGame, AFailedWriteKeepsThePreviousSaveAndTellsOnce) {
    testutil::ConsoleGame g("save-fail");
    ASSERT_TRUE(GlobalScript::r->save(0));
    const std::string good = *files().read("Neapolis_0.sav");
    auto& prefs = eng::Engine::r->prefs;
    // A value no save would write, so any change made to the preference by a failed save shows up.
    prefs.setString("recentSave", "sentinel");
    std::vector<std::string> logs;
    // Installed after the first save, so that save's log line is not part of the counts at the
    // end.
    eng::setLogSink([&](const std::string& l) { logs.push_back(l); });
    files().failWrites = true;
    EXPECT_EQ(count(g.run("place 0 36 44\n"), "Saving failed"), 1) << "placing saves at once";
    std::string out = g.run("call GlobalScript.save 0\ncall GlobalScript.save 0\n");
    EXPECT_EQ(count(out, "Saving failed"), 0) << "told once, at the placement";
    EXPECT_TRUE(*files().read("Neapolis_0.sav") == good);
    EXPECT_FALSE(files().exists("Neapolis_0.sav.new"));
    EXPECT_EQ(prefs.getString("recentSave"), "sentinel");
    files().failWrites = false;
    out = g.run("call GlobalScript.save 0\n");
    EXPECT_EQ(count(out, "Saving failed"), 0);
    // The building was placed while writes were failing, so this first successful save holds a
    // city that the old file does not.
    EXPECT_FALSE(*files().read("Neapolis_0.sav") == good);
    EXPECT_TRUE(*files().read("Neapolis_0.sav.bak") == good) << "the previous good save is kept";
    files().failWrites = true;
    out = g.run("call GlobalScript.save 0\n");
    EXPECT_EQ(count(out, "Saving failed"), 1) << "a new failure after a success is told again";
    files().failWrites = false;
    // The sink holds a reference to the local vector, so it has to be removed before the test
    // returns.
    eng::setLogSink(nullptr);
    // Four failed attempts: the placement, the two calls after it, and the one after the
    // successful save. Only the last of these and the first told the player.
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](auto& l) { return l.rfind("Could not write save data", 0) == 0; }),
              4);
    EXPECT_EQ(
        std::count_if(logs.begin(), logs.end(), [](auto& l) { return l.rfind("Wrote save data", 0) == 0; }),
        1);
}

// The third argument of load decides about the clock: with true the running totals stay, with
// false they go back to the saved ones. Both cases read the same bytes, so the flag alone explains
// the difference.
TEST(SaveGame, LoadingWithReturnCityLeavesTheCalendarRunning) {
    testutil::ConsoleGame g("save-return");
    g.run("call TimeScript.returnPausePlay\nmonths 2\n");
    ASSERT_TRUE(GlobalScript::r->save(0));
    const int32_t savedDays = TimeScript::r->totalDays;
    const std::string saved = *files().read("Neapolis_0.sav");
    g.run("months 3\n");  // the clock saves on the way: put the earlier file back
    files().writeAtomic("Neapolis_0.sav", saved);
    const int32_t days = TimeScript::r->totalDays, months = TimeScript::r->totalMonths;
    // Without this the checks below could pass although the clock had never moved past the saved
    // day.
    ASSERT_GT(days, savedDays);
    const std::string path = files().path("Neapolis_0.sav");
    ASSERT_TRUE(GlobalScript::r->load(path, false, true));
    EXPECT_EQ(TimeScript::r->totalDays, days);
    EXPECT_EQ(TimeScript::r->totalMonths, months);
    // Written again so that the second load starts from the same bytes, whatever the first load
    // left in the file.
    files().writeAtomic("Neapolis_0.sav", saved);
    ASSERT_TRUE(GlobalScript::r->load(path, false, false));
    EXPECT_EQ(TimeScript::r->totalDays, savedDays);
}

TEST(SaveGame, AMissingOrForeignFileIsRefusedAndChangesNothing) {
    testutil::ConsoleGame g("save-missing");
    g.run("place 0 36 44\n");
    ASSERT_TRUE(GlobalScript::r->save(0));
    files().remove("Neapolis_0.sav.bak");
    fs::create_directories(files().dataDir() + "/sub");
    // The bytes are those of a good save, so a refusal can only be due to the name or the place
    // and not to the contents.
    savetest::writeFile(files().dataDir() + "/sub/Athens_0.sav", *files().read("Neapolis_0.sav"));
    const std::string before = stateDump();
    const auto listing = files().list("");
    std::vector<std::string> logs;
    eng::setLogSink([&](const std::string& l) { logs.push_back(l); });
    // Only the last part of a path counts, and it is looked up in the data folder itself. That is
    // why even the full path of the existing sub/Athens_0.sav is refused: there is no Athens_0.sav
    // directly in the folder.
    for (const std::string& name :
         std::vector<std::string>{"Nowhere_0.sav", "../../etc/passwd", "Neapolis_2.sav", "Neapolis_0.sav.bak",
                                  "sub/../Athens_0.sav", files().dataDir() + "/sub/Athens_0.sav", ""}) {
        // Cleared for each name, so the message checked below belongs to this attempt and not to
        // the one before.
        logs.clear();
        EXPECT_FALSE(GlobalScript::r->load(name, true)) << name;
        EXPECT_TRUE(!logs.empty() && logs.back().rfind("CAN'T FIND FILE: ", 0) == 0) << name;
    }
    eng::setLogSink(nullptr);
    EXPECT_EQ(stateDump(), before);
    EXPECT_EQ(files().list(""), listing) << "a failed load writes no file";
    EXPECT_EQ(GlobalScript::r->currentCampaign.campName, "Neapolis campaign");

    // A path from elsewhere names the save of that name in our data folder.
    EXPECT_TRUE(GlobalScript::r->load("/somewhere/else/Neapolis_0.sav", true));
    auto& prefs = eng::Engine::r->prefs;
    struct Pref {
        const char* value;
        std::string expect;
    };
    // The result is a path built from the name and does not promise a file: nothing in this test
    // writes Athens sandbox_1.sav, yet its path is returned. A version other than 0 or 1, or a
    // further suffix such as .bak, gives an empty string.
    for (const Pref& p : std::vector<Pref>{{"/x/Neapolis_0.sav", files().path("Neapolis_0.sav")},
                                           {"Athens sandbox_1.sav", files().path("Athens sandbox_1.sav")},
                                           {"/x/../../Evil_0.sav", ""},
                                           {"Neapolis_0.sav.bak", ""},
                                           {"Neapolis_3.sav", ""},
                                           {"", ""}}) {
        prefs.setString("recentSave", p.value);
        EXPECT_EQ(GlobalScript::r->savePathFromPref("recentSave"), p.expect) << p.value;
    }
    // A key that is absent has to behave like one holding an empty value.
    prefs.deleteKey("recentSave");
    EXPECT_EQ(GlobalScript::r->savePathFromPref("recentSave"), "");
}

// Two rounds. In the first only the save is bad and the backup takes over; in the second both are
// bad and the running city has to stay as it was.
TEST(SaveGame, ADamagedSaveIsSetAsideAndTheBackupLoaded) {
    testutil::ConsoleGame g("save-damaged");
    ASSERT_TRUE(GlobalScript::r->save(0));
    g.run("place 0 36 44\n");  // saves: the backup is the city before it
    ASSERT_EQ(ConstructionScript::r->placedLbs.size(), 1u);
    const std::string latest = *files().read("Neapolis_0.sav");
    const std::string path = files().path("Neapolis_0.sav");

    // Garbage in the save: set aside, the backup loaded, the player told.
    files().writeAtomic("Neapolis_0.sav", "garbage");
    // Loaded through the console and not by a direct call, because the message to the player is
    // read from the console's output.
    std::string out = g.run("call GlobalScript.load \"" + path + "\" true false\n");
    EXPECT_NE(out.find("Save restored"), std::string::npos) << out;
    EXPECT_EQ(*files().read("Neapolis_0.sav.damaged-1"), "garbage");
    EXPECT_TRUE(ConstructionScript::r->placedLbs.empty()) << "the backup is the save before the building";

    // A file that decodes but holds an impossible city counts as damaged too.
    SaveData bad;
    // Starting from a good save and encoding it again gives bytes that decode properly, so only
    // the check of the values can reject them. The building at index 0 exists because the size was
    // asserted above.
    ASSERT_TRUE(saves::decode(latest, bad));
    bad.placedLbs.at(0)->rotation = 7;
    files().writeAtomic("Neapolis_0.sav", saves::encode(bad));
    files().writeAtomic("Neapolis_0.sav.bak", "also garbage");
    const std::string before = stateDump();
    out = g.run("call GlobalScript.load \"" + path + "\" true false\n");
    EXPECT_NE(out.find("Save damaged"), std::string::npos) << out;
    // The number goes up because damaged-1 is already taken by the first round. The backup is
    // counted separately and so starts at 1.
    EXPECT_TRUE(files().exists("Neapolis_0.sav.damaged-2"));
    EXPECT_EQ(*files().read("Neapolis_0.sav.bak.damaged-1"), "also garbage");
    EXPECT_FALSE(files().exists("Neapolis_0.sav"));
    EXPECT_EQ(stateDump(), before) << "nothing restored from a damaged file";
    // Both files have been moved away by now, so there is nothing left to load.
    EXPECT_FALSE(GlobalScript::r->load(path, true));
}

TEST(SaveGame, ASaveInterruptedBetweenItsRenamesIsCompletedOnLoad) {
    testutil::ConsoleGame g("save-interrupted");
    // After the second placement the save holds two buildings and the backup one, so the count
    // after loading tells which file was used.
    g.run("place 0 36 44\nplace 0 39 44\n");  // each placement saves
    ASSERT_EQ(ConstructionScript::r->placedLbs.size(), 2u);
    // The state a crash leaves after the new file is written and the old one moved aside.
    ASSERT_TRUE(files().rename("Neapolis_0.sav", "Neapolis_0.sav.new"));
    ASSERT_TRUE(GlobalScript::r->load(files().path("Neapolis_0.sav"), true));
    EXPECT_EQ(ConstructionScript::r->placedLbs.size(), 2u) << "the newest complete save, not the backup";
    EXPECT_TRUE(files().exists("Neapolis_0.sav"));
    EXPECT_FALSE(files().exists("Neapolis_0.sav.new"));
}

TEST(SaveGame, TruncatedOrFlippedSavesAreRefusedOrLoadToAValidCity) {
    testutil::ConsoleGame g("save-flips", 3);
    g.run(playScript());
    ASSERT_TRUE(GlobalScript::r->save(0));
    const std::string good = *files().read("Neapolis_0.sav");
    // Tries every proper prefix, from the empty one up to a single missing byte. Decoding alone
    // has to reject them, without help from validate.
    for (size_t n = 0; n < good.size(); ++n) {
        SaveData d;
        ASSERT_FALSE(saves::decode(std::string_view(good).substr(0, n), d)) << "truncated at " << n;
    }
    int accepted = 0, loaded = 0;
    for (size_t i = 0; i < good.size(); ++i) {
        // Flips all bits, the lowest bit or the highest bit of one byte: 0x05 becomes 0xFA, 0x04
        // or 0x85.
        for (uint8_t mask : {uint8_t(0xFF), uint8_t(0x01), uint8_t(0x80)}) {
            std::string b = good;
            b[i] = char(uint8_t(b[i]) ^ mask);
            SaveData d;
            std::string why;
            // A changed byte may still give a possible city, such as another amount of something,
            // so acceptance is allowed. What matters is that anything accepted can be loaded and
            // is still valid afterwards.
            if (!saves::decode(b, d, &why) || !saves::validate(d, 100, &why)) continue;
            ++accepted;
            // Load a spread of the accepted ones into the game and check what it holds.
            if (accepted % 97 != 1) continue;
            files().writeAtomic("Neapolis_0.sav", b);
            ASSERT_TRUE(GlobalScript::r->load(files().path("Neapolis_0.sav"), true)) << i;
            ASSERT_TRUE(saves::validate(GlobalScript::r->makeSaveData(), 100, &why)) << i << ": " << why;
            ++loaded;
        }
    }
    EXPECT_GT(accepted, 0);
    EXPECT_GT(loaded, 0);
}

// Starts the real program as a child process, kills it at random moments, and after each kill
// requires the save or its backup to decode and validate. The folder is kept between rounds, so
// each run starts on what the last kill left.
TEST(SaveGame, KillingTheGameDuringSavesNeverLeavesAnUnloadableCity) {
    const std::string dir = savetest::tempDir("kill");
    // A short script that founds the city, and a long one that saves over and over: it is
    // always still running when it is killed.
    const std::string shortScript = dir + "/found.scn", longScript = dir + "/saves.scn";
    savetest::writeFile(shortScript,
                        "place 0 36 44\nplace 0 39 44\nplace 3 30 50\ncall GlobalScript.save 0\n");
    {
        std::string s = "call TimeScript.returnPausePlay\n";
        // Every tenth line lets the clock run, which makes 300 ticks among 2,700 saves.
        for (int i = 0; i < 3000; ++i) s += i % 10 == 0 ? "tick 3\n" : "call GlobalScript.save 0\n";
        savetest::writeFile(longScript, s);
    }
    auto spawn = [&](const std::string& script) {
        pid_t pid = fork();
        if (pid == 0) {
            int devnull = ::open("/dev/null", O_WRONLY);
            // Sends the child's output and errors away, so that they do not mix with the test's
            // own.
            dup2(devnull, 1);
            dup2(devnull, 2);
            execl(OIKIST_BINARY, OIKIST_BINARY, "--headless", "--data-dir", dir.c_str(), "--script",
                  script.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves without running the parent's exit
            // handlers or flushing its copied buffers in the child, and 127 fails the status check
            // on the first run.
            _exit(127);
        }
        return pid;
    };
    int status = 0;
    waitpid(spawn(shortScript), &status, 0);
    // The city has to be on disk before the first kill, or an early kill could find no save at all
    // through no fault of the saving.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::mt19937 rng(12345);
    // In microseconds, so 20 to 400 milliseconds. The fixed seed repeats the delays, but where a
    // kill lands still depends on the machine.
    std::uniform_int_distribution<long> when(20000, 400000);  // from start-up well into the saves
    int killedMidRun = 0;
    const int rounds = 200;
    for (int round = 0; round < rounds; ++round) {
        pid_t pid = spawn(longScript);
        usleep(useconds_t(when(rng)));
        if (kill(pid, SIGKILL) == 0) {
            // Waiting also makes sure that the child is gone before its files are read. kill
            // succeeds even on a child that has ended but not been waited for, so only the status
            // tells whether the signal ended it.
            waitpid(pid, &status, 0);
            if (WIFSIGNALED(status)) ++killedMidRun;
        }
        SaveData d;
        std::string why;
        bool ok = false;
        // Tried in this order, and one good file is enough: a kill between the two renames may
        // leave no main save, which reads as empty, while the backup is whole.
        for (const char* name : {"/Neapolis_0.sav", "/Neapolis_0.sav.bak"}) {
            std::string bytes = savetest::readFile(dir + name);
            if (!bytes.empty() && saves::decode(bytes, d, &why) && saves::validate(d, 100, &why)) {
                ok = true;
                break;
            }
        }
        ASSERT_TRUE(ok) << "round " << round << ": " << why;
    }
    RecordProperty("killedMidRun", killedMidRun);
    std::printf("killed %d of %d runs mid-run\n", killedMidRun, rounds);
    // If most runs ended by themselves the rounds would prove little, so more than 100 of the 200
    // must have been killed.
    EXPECT_GT(killedMidRun, rounds / 2);
    // Whatever half-written temporary files the kills left, the next start removes them; and
    // a game started on what is left, after one more complete run, goes on with the city.
    int temps = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) temps += e.path().extension() == ".tmp";
    std::printf("%d temporary files left by the kills\n", temps);
    waitpid(spawn(shortScript), &status, 0);
    GameIn g(dir);
    for (auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path() << " left after the kills";
    EXPECT_EQ(GlobalScript::r->currentEpisode().cityName, "Neapolis");
    EXPECT_FALSE(ConstructionScript::r->placedLbs.empty());
}

namespace {

// A city is checked against its own map when it is read: a building near the far edge of a big
// city is no fault while a smaller city is on screen (a campaign returning from its colony).
TEST(SaveGame, ASaveOfABiggerCityLoadsWhileASmallerOneIsOpen) {
    testutil::ConsoleGame g("save-bigger-city");
    ASSERT_EQ(ConstructionScript::mapGridSize("Miletos"), 96);
    ASSERT_EQ(ConstructionScript::mapGridSize("Abydos sandbox"), 80);
    EXPECT_EQ(ConstructionScript::mapGridSize("Atlantis"), 0);
    g.run(
        "call GlobalScript.selectSandboxCity \"Miletos\"\ncall GlobalScript.startSandboxCity true\n"
        "press episodePanel close\nplace 14 80 60\n");
    const std::string placed = g.jsonWith("dump ConstructionScript.placedLbs\n", "dump")["value"].dump();
    ASSERT_NE(placed.find("\"xPos\":80"), std::string::npos) << "the quarry was not placed";
    ASSERT_TRUE(g.jsonWith("call GlobalScript.save 0\n", "call")["result"].asBool());

    g.run(
        "call GlobalScript.selectSandboxCity \"Abydos\"\ncall GlobalScript.startSandboxCity true\n"
        "press episodePanel close\n");
    // Makes sure that the smaller map is really open, as the load below would otherwise not test
    // the case.
    ASSERT_EQ(ConstructionScript::r->gridSize, 80);
    const std::string out =
        g.run("call GlobalScript.selectSandboxCity \"Miletos\"\ncall GlobalScript.continueSandboxCity\n");
    EXPECT_EQ(out.find("Save damaged"), std::string::npos) << out;
    EXPECT_EQ(ConstructionScript::r->gridSize, 96);
    EXPECT_EQ(g.jsonWith("dump ConstructionScript.placedLbs\n", "dump")["value"].dump(), placed);
    // Nothing was set aside as damaged.
    const fs::path dir = fs::path(GlobalScript::r->saveFilePath("Miletos sandbox", 0)).parent_path();
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().string().find(".damaged"), std::string::npos) << e.path();
}

}  // namespace
