/*
 * Writes a five-building sample city to a file and checks the JSON that console::saveDump prints
 * for it, field by field. The same file then goes through the game's binary, whose output must
 * match the direct call byte for byte. Last come a file that is no save and a missing one, which
 * must both return 1.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "console/SaveDump.h"
#include "engine/Json.h"
#include "saves/SaveSamples.h"
#include "saves/SaveTestUtil.h"

TEST(SaveDump, PrintsTheSaveAsJsonByFieldNames) {
    const std::string dir = savetest::tempDir("savedump");
    const std::string file = dir + "/Athens_0.sav";
    savetest::writeFile(file, saves::encode(samples::city(5)));
    std::ostringstream out, err;
    ASSERT_EQ(console::saveDump(file, out, err), 0) << err.str();
    eng::Json j;
    ASSERT_TRUE(eng::Json::parse(out.str(), j));
    EXPECT_EQ(j["totalDays"].asInt(), 1234);
    EXPECT_EQ(j["placedLbs"].size(), 5u);
    EXPECT_EQ(j["placedLbs"].at(1)["id"].asString(), "2 0");
    // The worker list runs backwards through placedLbs, so its first entry is building 4, "8 0",
    // where building 1 is "2 0".
    EXPECT_EQ(j["workerPrioList"].at(0).asString(), "8 0") << "other lists name buildings by id";
    EXPECT_EQ(j["currentFireSpots"].at(0)["lb"].asString(), "6 0");
    EXPECT_EQ(j["campaign"]["cities"].at(1)["lb"].asString(), "2 0");
    EXPECT_EQ(j["campaign"]["episodes"].at(1)["modifiers"].at(0)["type"].asInt(), 13) << "enums as numbers";
    EXPECT_EQ(j["items"]["authority"].asInt(), -999);
    EXPECT_TRUE(err.str().empty());

    // Through the game's command line, and refusing what is no save.
    std::string cmd = std::string(OIKIST_BINARY) + " save-dump '" + file + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string line;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) line.append(buf, n);
    // The pipe is read to its end first, so the program can finish writing; the status is 0 only
    // if it also exited with 0.
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(line, out.str());

    savetest::writeFile(dir + "/bad.sav", "not a save");
    std::ostringstream out2, err2;
    EXPECT_EQ(console::saveDump(dir + "/bad.sav", out2, err2), 1);
    EXPECT_TRUE(out2.str().empty());
    EXPECT_NE(err2.str().find("not a readable save"), std::string::npos);
    EXPECT_EQ(console::saveDump(dir + "/missing.sav", out2, err2), 1);
}
