// The codec writes the very bytes the previous codec wrote for the same city. The files in
// tests/saves/reference were written by it: the saves the scenario scripts leave behind, and
// the synthetic sample cities.
#include <gtest/gtest.h>

#include <filesystem>

#include "gameflow/SaveData.h"
#include "saves/SaveSamples.h"
#include "saves/SaveTestUtil.h"

namespace fs = std::filesystem;

namespace {

std::string referenceDir() { return std::string(OIKIST_TEST_DIR) + "/saves/reference"; }

uint64_t fnv1a(const std::string& s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

TEST(SaveBytes, ScenarioCitiesReadBackAndWriteTheSameBytes) {
    int files = 0;
    for (auto& e : fs::directory_iterator(referenceDir())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("sample", 0) == 0) continue;
        const std::string bytes = savetest::readFile(e.path().string());
        SaveData d;
        std::string why;
        ASSERT_TRUE(saves::decode(bytes, d, &why)) << name << ": " << why;
        EXPECT_TRUE(saves::encode(d) == bytes) << name << " is written differently";
        ++files;
    }
    EXPECT_GT(files, 20);
}

TEST(SaveBytes, SampleCitiesAreWrittenAsBefore) {
    for (int n : {0, 1, 4, 12, 300}) {
        const std::string want = savetest::readFile(referenceDir() + "/sample" + std::to_string(n) + ".sav");
        ASSERT_FALSE(want.empty()) << n;
        EXPECT_TRUE(saves::encode(samples::city(n)) == want) << "city of " << n << " buildings";
    }
    // The benchmark city, by its size and digest (the file would be 180 KB).
    const std::string big = saves::encode(samples::city(2500));
    EXPECT_EQ(big.size(), 184086u);
    EXPECT_EQ(fnv1a(big), 0x759d97bc0bf094bdull);
}

}  // namespace
